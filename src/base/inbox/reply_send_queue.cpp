#include "base/inbox/reply_send_queue.h"

#include "base/data/db_connection.h"

ReplySendQueue::ReplySendQueue(const DbConnection& db) : m_db(db), m_statements(ReplyQueue::SendStatements(db)) {}

std::optional<QueuedMessage> ReplySendQueue::read(const QVariant& key)
{
    const std::optional<ReplyRow> row = m_statements.read(key.toLongLong());
    if (!row)
        return std::nullopt;
    QueuedMessage message;
    message.key = key;
    message.name = row->resName;
    message.phone = row->resTel;
    message.text = row->sendMsg;
    message.flash = row->resFlash == 1;
    message.longMessage = row->resLong == 1;
    message.unicode = row->resUnicode == 1;
    message.kind = QueuedMessage::Kind::Sms;
    return message;
}

qint64 ReplySendQueue::lastKey()
{
    return LastQueueKey(m_db, ReplyQueue::List());
}

void ReplySendQueue::moveToHistory(const QueuedMessage& message, const QDateTime& sentAt)
{
    m_statements.moveToHistory(message.key.toLongLong(), sentAt, message.text);
}
