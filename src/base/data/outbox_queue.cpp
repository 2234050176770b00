#include "base/data/outbox_queue.h"

#include "base/app/error_record.h"
#include "base/data/db_connection.h"
#include "base/data/db_values.h"
#include "base/data/queue_table.h"

#include <QVariantList>

namespace OutboxQueue {

namespace {

// RowOf reads these by index, so the order here and the numbers there must change together.
const QString Columns = QStringLiteral(
    "OutID, OutName, OutTel, OutMsg, OutDate, OutFlash, OutLong, OutUnicode, WapType, WapUrl, "
    "SendType, StartDate, StartTime");

OutboxRow RowOf(const DbKeptStatement& select)
{
    OutboxRow row;
    row.outId = select.key(0);
    row.outName = select.text(1);
    row.outTel = select.text(2);
    row.outMsg = select.text(3);
    row.outDate = select.text(4);
    row.outFlash = select.number(5);
    row.outLong = select.number(6);
    row.outUnicode = select.number(7);
    row.wapType = select.optionalNumber(8);
    row.wapUrl = select.text(9);
    row.sendType = select.optionalNumber(10);
    row.startDate = select.text(11);
    row.startTime = select.text(12);
    return row;
}

QString ReadSql()
{
    return QStringLiteral("SELECT ") + Columns + QStringLiteral(" FROM OutBoxSMS WHERE OutID = ?");
}

const QString CopySql = QStringLiteral("INSERT INTO OutBoxSMSHistory (OutName, OutTel, OutMsg, OutDate, SendDate1) "
                                       "SELECT OutName, OutTel, ?, OutDate, ? FROM OutBoxSMS WHERE OutID = ?");
const QString DeleteSql = QStringLiteral("DELETE FROM OutBoxSMS WHERE OutID = ?");

AppError Gone(qint64 outId)
{
    // The key goes into the message so that the user can tell which row was missing.
    return AppError(ErrorNumber::RowNotFound, QStringLiteral("Message %1 is no longer in the outbox").arg(outId),
                    QStringLiteral("OutBoxSMS"));
}

} // namespace

Writer::Writer(const DbConnection& db)
    : m_insert(db,
               QStringLiteral("INSERT INTO OutBoxSMS (OutName, OutTel, OutMsg, OutDate, OutFlash, OutLong, "
                              "OutUnicode, WapType, WapUrl, SendType, StartDate, StartTime) "
                              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))
{
}

qint64 Writer::add(const OutboxRow& row)
{
    m_insert.bind(0, row.outName);
    m_insert.bind(1, row.outTel);
    m_insert.bind(2, row.outMsg);
    m_insert.bind(3, row.outDate);
    m_insert.bind(4, qint64(row.outFlash));
    m_insert.bind(5, qint64(row.outLong));
    m_insert.bind(6, qint64(row.outUnicode));
    m_insert.bind(7, row.wapType);
    m_insert.bind(8, row.wapUrl);
    m_insert.bind(9, row.sendType);
    m_insert.bind(10, row.startDate);
    m_insert.bind(11, row.startTime);
    m_insert.run();
    return m_insert.lastInsertKey();
}

QList<qint64> Insert(const DbConnection& db, const QList<OutboxRow>& rows)
{
    QList<qint64> keys;
    keys.reserve(rows.size());
    DbTransaction transaction(db);
    Writer writer(db);
    for (const OutboxRow& row : rows)
        keys.append(writer.add(row));
    transaction.commit();
    return keys;
}

std::optional<OutboxRow> Read(const DbConnection& db, qint64 outId)
{
    return ReadQueueRow<OutboxRow>(db, ReadSql(), outId, RowOf);
}

QList<OutboxRow> ReadAll(const DbConnection& db)
{
    return ReadQueueRows<OutboxRow>(
        db, QStringLiteral("SELECT ") + Columns + QStringLiteral(" FROM OutBoxSMS ORDER BY OutID"), RowOf);
}

qint64 MoveToHistory(const DbConnection& db, qint64 outId, const QDateTime& sentAt, const QString& sentText)
{
    return MoveQueueRow(db, CopySql, DeleteSql, outId, sentAt, sentText, Gone(outId));
}

QueueSendStatements<OutboxRow> SendStatements(const DbConnection& db)
{
    return QueueSendStatements<OutboxRow>(db, QueueSendSql{ReadSql(), CopySql, DeleteSql}, RowOf, Gone);
}

bool Delete(const DbConnection& db, qint64 outId)
{
    return DeleteQueueRow(db, QStringLiteral("DELETE FROM OutBoxSMS WHERE OutID = ?"), outId);
}

ListedTable List()
{
    return {QStringLiteral("OutBoxSMS"), Key, {Created}};
}

ListedTable HistoryList()
{
    return {QStringLiteral("OutBoxSMSHistory"), Key, {SentAt}};
}

void DeleteHistory(const DbConnection& db, const QList<QVariant>& outIds)
{
    DeleteQueueRows(db, QStringLiteral("DELETE FROM OutBoxSMSHistory WHERE OutID = ?"), outIds);
}

} // namespace OutboxQueue
