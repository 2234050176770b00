#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

class DbConnection;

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
// loop of writes does not parse its SQL again for every row.
class DbStatement {
public:
    // Throws AppError when the SQL cannot be prepared.
    DbStatement(const DbConnection& db, const QString& sql);

    // Binds the values in order and runs the statement; throws AppError on
    // failure. The returned query holds the result rows of a SELECT until
    // the next run.
    QSqlQuery& run(const QVariantList& params = {});
    // Rows written by the last run.
    int rowsAffected() const;
    // The key SQLite gave the row of the last INSERT.
    qint64 lastInsertKey() const;

private:
    QSqlQuery m_query;
};
