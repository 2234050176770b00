/*
 * Queues, reads and retires outgoing messages by giving the shared queue helpers the SQL of this
 * table and the mapping between OutboxRow and its columns. Transactions and prepared statements
 * are left to those helpers. The column list, the row reader and the value list of the INSERT
 * match by position, so a new column has to be added to all of them.
 */
#include "base/data/outbox_queue.h"

#include "base/app/error_record.h"
#include "base/data/db_connection.h"
#include "base/data/db_values.h"
#include "base/data/queue_table.h"

#include <QSqlQuery>
#include <QVariantList>

namespace OutboxQueue {

namespace {

// RowOf reads these by index, so the order here and the numbers there must change together.
const QString Columns = QStringLiteral(
    "OutID, OutName, OutTel, OutMsg, OutDate, OutFlash, OutLong, OutUnicode, WapType, WapUrl, "
    "SendType, StartDate, StartTime");

OutboxRow RowOf(const QSqlQuery& query)
{
    OutboxRow row;
    row.outId = query.value(0).toLongLong();
    row.outName = DbText(query.value(1));
    row.outTel = DbText(query.value(2));
    row.outMsg = DbText(query.value(3));
    row.outDate = DbText(query.value(4));
    row.outFlash = DbNumber(query.value(5));
    row.outLong = DbNumber(query.value(6));
    row.outUnicode = DbNumber(query.value(7));
    // Read as an optional so that NULL stays apart from a stored 0; sendType below is read the
    // same way.
    row.wapType = DbOptionalNumber(query.value(8));
    row.wapUrl = DbText(query.value(9));
    row.sendType = DbOptionalNumber(query.value(10));
    row.startDate = DbText(query.value(11));
    row.startTime = DbText(query.value(12));
    return row;
}

AppError Gone(qint64 outId)
{
    // The key goes into the message so that the user can tell which row was missing.
    return AppError(ErrorNumber::RowNotFound, QStringLiteral("Message %1 is no longer in the outbox").arg(outId),
                    QStringLiteral("OutBoxSMS"));
}

} // namespace

QList<qint64> Insert(const DbConnection& db, const QList<OutboxRow>& rows)
{
    return InsertQueueRows(db,
                           QStringLiteral("INSERT INTO OutBoxSMS (OutName, OutTel, OutMsg, OutDate, OutFlash, OutLong, "
                                          "OutUnicode, WapType, WapUrl, SendType, StartDate, StartTime) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           rows, [](const OutboxRow& row) -> QVariantList {
                               // Same order as the columns named in the INSERT. outId is left out
                               // because the table assigns the key, which Insert returns.
                               return {row.outName,           row.outTel,           row.outMsg,
                                       row.outDate,           row.outFlash,         row.outLong,
                                       row.outUnicode,        DbValue(row.wapType), row.wapUrl,
                                       DbValue(row.sendType), row.startDate,        row.startTime};
                           });
}

std::optional<OutboxRow> Read(const DbConnection& db, qint64 outId)
{
    const QList<OutboxRow> rows = ReadQueueRows<OutboxRow>(
        db, QStringLiteral("SELECT ") + Columns + QStringLiteral(" FROM OutBoxSMS WHERE OutID = ?"), {outId}, RowOf);
    // A missing key is an ordinary result here, unlike in MoveToHistory, where it throws.
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

QList<OutboxRow> ReadAll(const DbConnection& db)
{
    return ReadQueueRows<OutboxRow>(
        db, QStringLiteral("SELECT ") + Columns + QStringLiteral(" FROM OutBoxSMS ORDER BY OutID"), {}, RowOf);
}

qint64 MoveToHistory(const DbConnection& db, qint64 outId, const QDateTime& sentAt)
{
    // The first placeholder takes the sending time and the second the key, the order in which
    // MoveQueueRow binds them. The Gone error is built before the move begins and thrown when the
    // copy or the delete does not touch exactly one row.
    return MoveQueueRow(db,
                        QStringLiteral("INSERT INTO OutBoxSMSHistory (OutName, OutTel, OutMsg, OutDate, SendDate1) "
                                       "SELECT OutName, OutTel, OutMsg, OutDate, ? FROM OutBoxSMS WHERE OutID = ?"),
                        QStringLiteral("DELETE FROM OutBoxSMS WHERE OutID = ?"), outId, sentAt, Gone(outId));
}

} // namespace OutboxQueue
