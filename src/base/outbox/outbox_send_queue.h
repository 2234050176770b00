#pragma once

#include "base/outbox/send_session.h"

class DbConnection;

// The outbox as the send session sees it: OutBoxSMS rows read by OutID and
// moved to OutBoxSMSHistory through the outbox queue module.
class OutboxSendQueue : public SendQueue {
public:
    explicit OutboxSendQueue(const DbConnection& db) : m_db(db) {}

    std::optional<QueuedMessage> read(const QVariant& key) override;
    void moveToHistory(const QueuedMessage& message, const QDateTime& sentAt) override;

private:
    const DbConnection& m_db;
};
