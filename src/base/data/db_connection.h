#pragma once

#include "base/app/error_record.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

class RowSnapshot;
struct sqlite3_stmt;

// The one shared database connection for the whole run, on sms.mdb in the
// application folder. It never creates the file or a table.
class DbConnection {
public:
    DbConnection();
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    // Opens the file read-write (a missing file stays missing) and probes it.
    // Throws AppError with the database's error when it cannot be used.
    void open(const QString& path);
    bool isOpen() const;
    void release();

    QString path() const { return m_path; }
    // "Provider=...;Data Source=<path>;Persist Security Info=False": the text
    // handed to every data source and report.
    QString connectString() const { return m_connectString; }
    QSqlDatabase database() const;

    // Runs one statement with bound parameters; throws AppError on failure.
    QSqlQuery exec(const QString& sql, const QVariantList& params = {}) const;
    // A lookup: true when the query returns at least one row.
    bool exists(const QString& sql, const QVariantList& params = {}) const;
    // The first column of the first row, or an invalid QVariant.
    QVariant scalar(const QString& sql, const QVariantList& params = {}) const;

    // The AppError for a failed query or connection.
    static AppError errorOf(const QSqlError& error);

    // Change counters, so that a list can tell whether the rows it holds are
    // still the rows its table holds. tableWrites() rises with every row of
    // that table inserted, updated or deleted over this connection (whoever
    // wrote it), and also with any write SQLite counts but names no table for
    // (a DELETE without WHERE empties a table in one step). outsideWrites()
    // rises when another connection or program writes to the file. Both are
    // -1 when the connection is closed.
    qint64 tableWrites(const QString& table) const;
    qint64 outsideWrites() const;

    // The rows of a whole table that the lists over this connection share
    // (RowSet::setSharedRead): the rows last shared of that table while a
    // list still holds them, or null. Whether they are still complete and
    // current is the list's to ask. They belong to the connection, so the
    // lists of another one never take them, and they are let go when it is
    // released.
    std::shared_ptr<RowSnapshot> sharedRows(const QString& table) const;
    // Makes these rows the ones the lists of the table share from now on.
    void shareRows(const QString& table, const std::shared_ptr<RowSnapshot>& rows) const;

private:
    void watchChanges();

    struct ChangeLog;
    std::unique_ptr<ChangeLog> m_changes;
    // The statements of DbKeptStatement, prepared once and kept until the
    // connection is released.
    struct KeptStatements;
    std::unique_ptr<KeptStatements> m_kept;
    // The kept statement of this SQL, marked in use (kept true), or one of
    // the caller's own when that is in use already (kept false). Throws
    // AppError when the connection is closed or the SQL cannot be prepared.
    sqlite3_stmt* takeStatement(const QString& sql, bool* kept) const;
    // Gives back what takeStatement gave: kept statements stay prepared,
    // the caller's own are finalized.
    void giveBackStatement(sqlite3_stmt* statement, bool kept) const;
    // The same for DbStatement's Qt queries: the query of this SQL kept idle
    // (taken out of the keeping), or a newly prepared one; throws AppError.
    QSqlQuery takeQuery(const QString& sql) const;
    // Keeps a finished query for the next DbStatement of its SQL, unless the
    // connection was opened again since `opening` or one is kept already.
    void giveBackQuery(const QString& sql, QSqlQuery query, quint64 opening) const;
    // Rises with every opening, so a query of an earlier one is not kept.
    quint64 m_openings = 0;
    friend class DbTransaction;
    friend class DbKeptStatement;
    friend class DbStatement;
    // Open DbTransactions on this connection: the outermost is a transaction,
    // the inner ones savepoints.
    mutable int m_transactionDepth = 0;
    // The shared rows by table name in lower case; the lists own them.
    mutable QHash<QString, std::weak_ptr<RowSnapshot>> m_sharedRows;
    QString m_connectionName;
    QString m_path;
    QString m_connectString;
};
