#include "base/data/queue_table.h"

#include "base/app/error_record.h"
#include "base/data/db_connection.h"
#include "base/data/db_transaction.h"
#include "base/data/db_values.h"

qint64 MoveQueueRow(const DbConnection& db, const QString& copySql, const QString& deleteSql, qint64 key,
                    const QDateTime& sentAt, const QString& sentText, const AppError& gone)
{
    DbTransaction transaction(db);
    // The connection keeps both statements: a send session moves row after
    // row and prepares them once.
    DbKeptStatement copy(db, copySql);
    copy.bind(0, sentText);
    copy.bind(1, DbDateTime(sentAt));
    copy.bind(2, key);
    copy.run();
    if (copy.rowsAffected() != 1)
        throw gone;
    const qint64 historyKey = copy.lastInsertKey();
    DbKeptStatement remove(db, deleteSql);
    remove.bind(0, key);
    remove.run();
    if (remove.rowsAffected() != 1)
        throw gone;
    transaction.commit();
    return historyKey;
}

qint64 LastQueueKey(const DbConnection& db, const ListedTable& list)
{
    return db.scalar(QStringLiteral("SELECT max(%1) FROM %2").arg(list.key, list.table)).toLongLong();
}

bool DeleteQueueRow(const DbConnection& db, const QString& deleteSql, const QVariant& key)
{
    DbStatement remove(db, deleteSql);
    remove.run({key});
    return remove.rowsAffected() == 1;
}

void DeleteQueueRows(const DbConnection& db, const QString& deleteSql, const QList<QVariant>& keys)
{
    DbTransaction transaction(db);
    DbStatement remove(db, deleteSql);
    for (const QVariant& key : keys)
        remove.run({key});
    transaction.commit();
}
