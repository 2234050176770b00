#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <string>
#include <vector>

class DbConnection;
struct sqlite3_stmt;

// One unit of work on the shared connection: every write of many rows, and
// every move from a queue to its history, runs inside one.
//
//     DbTransaction transaction(db);
//     DbStatement insert(db, "INSERT INTO ... VALUES (?, ?)");
//     for (const auto& row : rows)
//         insert.run({row.a, row.b});
//     transaction.commit();
//
// The constructor begins it and throws AppError when it cannot. Unless
// commit() succeeds, the destructor rolls back (on every path, exceptions
// included) and never throws. A DbTransaction opened while another is open on
// the same connection becomes a savepoint inside it: its commit keeps its
// writes for the outer one to commit, its rollback undoes only its own, and
// the outer rollback undoes everything. Transactions must end in the reverse
// order of their beginning (which scoped objects do by themselves).
class DbTransaction {
public:
    explicit DbTransaction(const DbConnection& db);
    ~DbTransaction();
    DbTransaction(const DbTransaction&) = delete;
    DbTransaction& operator=(const DbTransaction&) = delete;

    // Makes the writes lasting (or, for a savepoint, part of the outer
    // transaction). Throws AppError when the database refuses; the work is
    // then rolled back.
    void commit();
    // Undoes the writes now; the destructor does it when neither was called.
    void rollback();
    bool isActive() const { return m_active; }

private:
    void finish(bool keep);

    const DbConnection& m_db;
    int m_level = 0;
    bool m_active = false;
};

// A statement prepared once and run many times with new bound values, so a
// loop of writes does not parse its SQL again for every row. The connection
// keeps it when it ends, for the next DbStatement of the same SQL: a
// statement is prepared once for the whole run (one alive at the same time
// as another of its SQL gets one of its own).
class DbStatement {
public:
    // Throws AppError when the SQL cannot be prepared.
    DbStatement(const DbConnection& db, const QString& sql);
    ~DbStatement();
    DbStatement(const DbStatement&) = delete;
    DbStatement& operator=(const DbStatement&) = delete;

    // Binds the values in order and runs the statement; throws AppError on
    // failure. The returned query holds the result rows of a SELECT until
    // the next run.
    QSqlQuery& run(const QVariantList& params = {});
    // Ends the last run: a SELECT kept for later runs holds a read
    // transaction open until its rows are done with or this is called.
    void finish() { m_query.finish(); }
    // Rows written by the last run.
    int rowsAffected() const;
    // The key SQLite gave the row of the last INSERT.
    qint64 lastInsertKey() const;

private:
    const DbConnection& m_db;
    QString m_sql;
    quint64 m_opening = 0;
    QSqlQuery m_query;
};

// How Qt SQL binds a value to an SQLite statement, and so every statement on
// SQLite itself binds it (DbKeptStatement, SqliteRows): NULL for an invalid or
// null value, a null text or byte array included; bool and the integer types
// up to long long as an integer; double and float as a real; a byte array as
// a blob; anything else as its text (NULL when that text is null).
enum class SqliteBinding { Null, Integer, Real, Blob, Text };
SqliteBinding SqliteBindingOf(const QVariant& value);

// A statement on SQLite itself for the writes of many rows (queueing,
// storing what the device reads), where Qt SQL's binding would cost more
// than the write. The connection prepares it at its first use and keeps it
// for the rest of the run; each DbKeptStatement of that SQL takes it over
// (a second one alive at the same time gets a statement of its own).
//
//     DbTransaction transaction(db);
//     DbKeptStatement insert(db, "INSERT INTO ... VALUES (?, ?)");
//     for (const auto& row : rows) {
//         insert.bind(0, row.text);
//         insert.bind(1, row.flag);
//         insert.run();
//     }
//     transaction.commit();
//
// Parameters are numbered from 0 and keep their value until bound again; a
// null QString binds NULL, as Qt SQL binds it. A text is copied at bind(),
// so it need not outlive the call. A SELECT is read row by row with next()
// and the column functions. Must not outlive the connection's release() when
// it holds a statement of its own.
class DbKeptStatement {
public:
    // Throws AppError when the connection is closed or the SQL cannot be
    // prepared.
    DbKeptStatement(const DbConnection& db, const QString& sql);
    ~DbKeptStatement();
    DbKeptStatement(const DbKeptStatement&) = delete;
    DbKeptStatement& operator=(const DbKeptStatement&) = delete;

    void bind(int index, const QString& text);
    void bind(int index, qint64 number);
    void bind(int index, const std::optional<int>& number); // empty: NULL
    void bindNull(int index);
    // As Qt SQL binds a value (SqliteBindingOf): numbers and flags as
    // numbers, a byte array as a blob, anything else as its text; a null or
    // invalid value as NULL.
    void bindValue(int index, const QVariant& value);

    // Runs the statement to its end with the values bound; throws AppError
    // when the database refuses (the statement is ready again either way).
    void run();
    // Steps to the next row of a SELECT with the values bound: true on a
    // row, whose columns the functions below read; false after the last
    // one (the statement is then ready again). Throws AppError when the
    // database refuses.
    bool next();
    // Ends a read before its last row, so that it holds no read open.
    void reset();

    // The columns of the row next() stands on, numbered from 0.
    bool isNull(int column) const;
    // The column's text; NULL reads as a null QString.
    QString text(int column) const;
    // A number column as DbNumber reads it (NULL and a text that is no
    // number read as 0), and with NULL as nullopt.
    int number(int column) const;
    std::optional<int> optionalNumber(int column) const;
    // A key column: its whole number.
    qint64 key(int column) const;
    // Rows written by the last run, and the key SQLite gave the row of the
    // last INSERT.
    int rowsAffected() const { return m_changes; }
    qint64 lastInsertKey() const { return m_lastKey; }

private:
    void check(int code, int index);

    const DbConnection& m_db;
    bool m_kept = false; // the connection's statement, not one of its own (set before m_statement)
    sqlite3_stmt* m_statement = nullptr;
    std::vector<std::string> m_texts; // the UTF-8 of each bound text, reused row after row
    int m_changes = 0;
    qint64 m_lastKey = 0;
};
