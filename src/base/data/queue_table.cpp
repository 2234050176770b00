#include "base/data/queue_table.h"

#include "base/app/error_record.h"
#include "base/data/db_connection.h"
#include "base/data/db_transaction.h"
#include "base/data/db_values.h"

qint64 MoveQueueRow(const DbConnection& db, const QString& copySql, const QString& deleteSql, qint64 key,
                    const QDateTime& sentAt, const QString& sentText, const AppError& gone)
{
    DbTransaction transaction(db);
    DbStatement copy(db, copySql);
    copy.run({sentText, DbDateTime(sentAt), key});
    if (copy.rowsAffected() != 1)
        throw gone;
    const qint64 historyKey = copy.lastInsertKey();
    DbStatement remove(db, deleteSql);
    remove.run({key});
    if (remove.rowsAffected() != 1)
        throw gone;
    transaction.commit();
    return historyKey;
}
