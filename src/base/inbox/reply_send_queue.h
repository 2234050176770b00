#pragma once

#include "base/data/reply_queue.h"
#include "base/outbox/send_session.h"

class DbConnection;

// The reply queue as the send session sees it: ResBoxSMS rows read by ResID
// and moved to ResBoxSMSHistory through the reply queue module, with its
// statements prepared at the first use and kept while the queue lives.
// Replies are always due; a flag is on only when it holds 1. Throws
// AppError as the queue module does.
class ReplySendQueue : public SendQueue {
public:
    explicit ReplySendQueue(const DbConnection& db);

    QString journalName() const override { return QStringLiteral("replies"); }
    std::optional<QueuedMessage> read(const QVariant& key) override;
    qint64 lastKey() override;
    void moveToHistory(const QueuedMessage& message, const QDateTime& sentAt) override;

private:
    const DbConnection& m_db;
    QueueSendStatements<ReplyRow> m_statements;
};
