#include "base/outbox/outbox_send_queue.h"

#include "base/data/db_connection.h"

namespace {

constexpr int TextMessage = 0;
constexpr int WapPush = 1;

QueuedMessage::Kind KindOf(const std::optional<int>& wapType)
{
    // A row without a type is a text message. A number other than 0 and 1 becomes Unknown, which
    // the session leaves queued and unsent.
    switch (wapType.value_or(TextMessage)) {
    case TextMessage: return QueuedMessage::Kind::Sms;
    case WapPush: return QueuedMessage::Kind::WapPush;
    default: return QueuedMessage::Kind::Unknown;
    }
}

} // namespace

OutboxSendQueue::OutboxSendQueue(const DbConnection& db) : m_db(db), m_statements(OutboxQueue::SendStatements(db)) {}

std::optional<QueuedMessage> OutboxSendQueue::read(const QVariant& key)
{
    const std::optional<OutboxRow> row = m_statements.read(key.toLongLong());
    if (!row)
        return std::nullopt;
    QueuedMessage message;
    message.key = key;
    // A column without a value reads as the empty text: the device then
    // refuses an empty phone and the row stays queued.
    message.name = row->outName;
    message.phone = row->outTel;
    message.text = row->outMsg;
    message.flash = row->outFlash == 1;
    message.longMessage = row->outLong == 1;
    message.unicode = row->outUnicode == 1;
    message.kind = KindOf(row->wapType);
    message.url = row->wapUrl.trimmed();
    if (row->sendType)
        message.sendType = *row->sendType;
    message.startDate = row->startDate;
    message.startTime = row->startTime;
    return message;
}

qint64 OutboxSendQueue::lastKey()
{
    return LastQueueKey(m_db, OutboxQueue::List());
}

void OutboxSendQueue::moveToHistory(const QueuedMessage& message, const QDateTime& sentAt)
{
    m_statements.moveToHistory(message.key.toLongLong(), sentAt, message.text);
}
