#pragma once

#include "base/data/outbox_queue.h"
#include "base/outbox/send_session.h"

class DbConnection;

// The outbox as the send session sees it: OutBoxSMS rows read by OutID and
// moved to OutBoxSMSHistory through the outbox queue module, with its
// statements prepared at the first use and kept while the queue lives.
// Throws AppError as the queue module does.
class OutboxSendQueue : public SendQueue {
public:
    explicit OutboxSendQueue(const DbConnection& db);

    QString journalName() const override { return QStringLiteral("outbox"); }
    std::optional<QueuedMessage> read(const QVariant& key) override;
    qint64 lastKey() override;
    void moveToHistory(const QueuedMessage& message, const QDateTime& sentAt) override;

private:
    const DbConnection& m_db;
    QueueSendStatements<OutboxRow> m_statements;
};
