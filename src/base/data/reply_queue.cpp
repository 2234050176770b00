#include "base/data/reply_queue.h"

#include "base/app/error_record.h"
#include "base/data/db_connection.h"
#include "base/data/db_values.h"
#include "base/data/queue_table.h"

#include <QVariantList>

namespace ReplyQueue {

namespace {

// The indexes in RowOf count along this list, from ResID at 0 to ResKnown at 9.
const QString Columns = QStringLiteral(
    "ResID, ResName, ResTel, ResMsg, ResDate, SendMsg, ResFlash, ResLong, ResUnicode, ResKnown");

ReplyRow RowOf(const DbKeptStatement& select)
{
    ReplyRow row;
    row.resId = select.key(0);
    row.resName = select.text(1);
    row.resTel = select.text(2);
    row.resMsg = select.text(3);
    row.resDate = select.text(4);
    row.sendMsg = select.text(5);
    row.resFlash = select.number(6);
    row.resLong = select.number(7);
    row.resUnicode = select.number(8);
    row.resKnown = select.number(9);
    return row;
}

QString ReadSql()
{
    return QStringLiteral("SELECT ") + Columns + QStringLiteral(" FROM ResBoxSMS WHERE ResID = ?");
}

const QString CopySql = QStringLiteral(
    "INSERT INTO ResBoxSMSHistory (ResName, ResTel, ResMsg, ResDate, SendMsg, SendTime1) "
    "SELECT COALESCE(ResName, ''), ResTel, ResMsg, ResDate, ?, ? FROM ResBoxSMS WHERE ResID = ?");
const QString DeleteSql = QStringLiteral("DELETE FROM ResBoxSMS WHERE ResID = ?");

AppError Gone(qint64 resId)
{
    return AppError(ErrorNumber::RowNotFound, QStringLiteral("Reply %1 is no longer queued").arg(resId),
                    QStringLiteral("ResBoxSMS"));
}

} // namespace

QList<qint64> Insert(const DbConnection& db, const QList<ReplyRow>& rows)
{
    return InsertQueueRows(db,
                           QStringLiteral("INSERT INTO ResBoxSMS (ResName, ResTel, ResMsg, ResDate, SendMsg, ResFlash, "
                                          "ResLong, ResUnicode, ResKnown) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           rows, [](const ReplyRow& row) -> QVariantList {
                               // One value for each placeholder, in the column order of the
                               // INSERT; resId is absent because the table assigns it.
                               return {row.resName,  row.resTel,  row.resMsg,     row.resDate, row.sendMsg,
                                       row.resFlash, row.resLong, row.resUnicode, row.resKnown};
                           });
}

std::optional<ReplyRow> Read(const DbConnection& db, qint64 resId)
{
    return ReadQueueRow<ReplyRow>(db, ReadSql(), resId, RowOf);
}

QList<ReplyRow> ReadAll(const DbConnection& db)
{
    return ReadQueueRows<ReplyRow>(
        db, QStringLiteral("SELECT ") + Columns + QStringLiteral(" FROM ResBoxSMS ORDER BY ResID"), RowOf);
}

qint64 MoveToHistory(const DbConnection& db, qint64 resId, const QDateTime& sentAt, const QString& sentText)
{
    return MoveQueueRow(db, CopySql, DeleteSql, resId, sentAt, sentText, Gone(resId));
}

QueueSendStatements<ReplyRow> SendStatements(const DbConnection& db)
{
    return QueueSendStatements<ReplyRow>(db, QueueSendSql{ReadSql(), CopySql, DeleteSql}, RowOf, Gone);
}

bool Delete(const DbConnection& db, qint64 resId)
{
    return DeleteQueueRow(db, QStringLiteral("DELETE FROM ResBoxSMS WHERE ResID = ?"), resId);
}

ListedTable List()
{
    return {QStringLiteral("ResBoxSMS"), Key, {}};
}

ListedTable HistoryList()
{
    return {QStringLiteral("ResBoxSMSHistory"), Key, {SentAt}};
}

void DeleteHistory(const DbConnection& db, const QList<QVariant>& resIds)
{
    DeleteQueueRows(db, QStringLiteral("DELETE FROM ResBoxSMSHistory WHERE ResID = ?"), resIds);
}

} // namespace ReplyQueue
