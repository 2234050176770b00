#pragma once

#include "base/app/error_record.h"
#include "base/data/db_transaction.h"
#include "base/data/listed_table.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <utility>

class DbConnection;

// What the two queue modules (OutboxQueue, ReplyQueue) share; each gives
// its own SQL and the mapping of its row type. All throw AppError when the
// database refuses.

// Writes every row through one prepared statement (valuesOf gives a row's
// bound values) in one transaction, or none of them. Returns the new keys.
template <class Row, class Values>
QList<qint64> InsertQueueRows(const DbConnection& db, const QString& insertSql, const QList<Row>& rows, Values valuesOf)
{
    QList<qint64> keys;
    keys.reserve(rows.size());
    DbTransaction transaction(db);
    DbStatement insert(db, insertSql);
    for (const Row& row : rows) {
        insert.run(valuesOf(row));
        keys.append(insert.lastInsertKey());
    }
    transaction.commit();
    return keys;
}

// The rows a SELECT without parameters gives, each made by rowOf from the
// statement standing on it.
template <class Row, class Maker>
QList<Row> ReadQueueRows(const DbConnection& db, const QString& selectSql, Maker rowOf)
{
    QList<Row> rows;
    DbKeptStatement select(db, selectSql);
    while (select.next())
        rows.append(rowOf(select));
    return rows;
}

// The move of one sent row from a queue to its history: in one transaction,
// copySql (an INSERT ... SELECT with the text that went out, the sending time
// and the key as its three parameters) must write one row and deleteSql (with
// the key as its parameter) must delete one; otherwise nothing is kept and
// `gone` is thrown. Returns the history row's key.
qint64 MoveQueueRow(const DbConnection& db, const QString& copySql, const QString& deleteSql, qint64 key,
                    const QDateTime& sentAt, const QString& sentText, const AppError& gone);

// Deletes the row with this key (deleteSql has the key as its parameter).
// Returns whether there was one: false when it was gone already (sent, or
// deleted by another window).
bool DeleteQueueRow(const DbConnection& db, const QString& deleteSql, const QVariant& key);

// Deletes the rows with these keys in one transaction, through one
// statement: every row or none.
void DeleteQueueRows(const DbConnection& db, const QString& deleteSql, const QList<QVariant>& keys);

// The largest key the table of list holds now; 0 when it is empty.
qint64 LastQueueKey(const DbConnection& db, const ListedTable& list);

// The one row a SELECT by key (its one parameter) gives, made by rowOf, or
// nullopt; the statement holds no read open afterwards.
template <class Row, class Maker>
std::optional<Row> ReadQueueRow(const DbConnection& db, const QString& selectSql, qint64 key, Maker rowOf)
{
    DbKeptStatement select(db, selectSql);
    select.bind(0, key);
    std::optional<Row> row;
    if (select.next())
        row = rowOf(select);
    select.reset();
    return row;
}

// The SQL a send session runs for every row of a queue.
struct QueueSendSql {
    QString read;   // SELECT ... WHERE <key> = ?
    QString copy;   // as MoveQueueRow's copySql
    QString remove; // as MoveQueueRow's deleteSql
};

// A queue's read by key and move to the history for a send session, on the
// statements the connection keeps (prepared once for the run). Throws
// AppError as the functions above do.
template <class Row>
class QueueSendStatements {
public:
    using RowOf = Row (*)(const DbKeptStatement&);
    using GoneError = AppError (*)(qint64);
    QueueSendStatements(const DbConnection& db, QueueSendSql sql, RowOf rowOf, GoneError gone)
        : m_db(&db), m_sql(std::move(sql)), m_rowOf(rowOf), m_gone(gone)
    {
    }

    std::optional<Row> read(qint64 key) { return ReadQueueRow<Row>(*m_db, m_sql.read, key, m_rowOf); }
    qint64 moveToHistory(qint64 key, const QDateTime& sentAt, const QString& sentText)
    {
        return MoveQueueRow(*m_db, m_sql.copy, m_sql.remove, key, sentAt, sentText, m_gone(key));
    }

private:
    const DbConnection* m_db;
    QueueSendSql m_sql;
    RowOf m_rowOf;
    GoneError m_gone;
};
