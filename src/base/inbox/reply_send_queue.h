#pragma once

#include "base/outbox/send_session.h"

class DbConnection;

// The reply queue as the send session sees it: ResBoxSMS rows read by ResID
// and moved to ResBoxSMSHistory through the reply queue module. Replies are
// always due; a flag is on only when it holds 1.
class ReplySendQueue : public SendQueue {
public:
    explicit ReplySendQueue(const DbConnection& db) : m_db(db) {}

    std::optional<QueuedMessage> read(const QVariant& key) override;
    void moveToHistory(const QueuedMessage& message, const QDateTime& sentAt) override;

private:
    const DbConnection& m_db;
};
