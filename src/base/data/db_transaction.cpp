#include "base/data/db_transaction.h"

#include "base/data/db_connection.h"

#include <QSqlError>

namespace {

QString SavepointName(int level)
{
    return QStringLiteral("pellora_%1").arg(level);
}

} // namespace

DbTransaction::DbTransaction(const DbConnection& db) : m_db(db)
{
    m_level = m_db.m_transactionDepth + 1;
    if (m_level == 1)
        // IMMEDIATE takes the write lock now, so a busy database is waited
        // for here (busy time-out) and not found in the middle of the work.
        m_db.exec(QStringLiteral("BEGIN IMMEDIATE"));
    else
        m_db.exec(QStringLiteral("SAVEPOINT ") + SavepointName(m_level));
    m_db.m_transactionDepth = m_level;
    m_active = true;
}

DbTransaction::~DbTransaction()
{
    if (!m_active)
        return;
    try {
        finish(false);
    } catch (...) {
        // A rollback that fails leaves nothing to do: SQLite has ended the
        // transaction by itself (the connection closed, or an I/O error).
    }
}

void DbTransaction::commit()
{
    if (m_active)
        finish(true);
}

void DbTransaction::rollback()
{
    if (m_active)
        finish(false);
}

void DbTransaction::finish(bool keep)
{
    Q_ASSERT(m_db.m_transactionDepth == m_level);
    // The transaction counts as ended whatever the database answers below,
    // so the depth stays right for the transactions around this one.
    m_active = false;
    m_db.m_transactionDepth = m_level - 1;

    const QString name = SavepointName(m_level);
    const QString undo = m_level == 1 ? QStringLiteral("ROLLBACK") : QStringLiteral("ROLLBACK TO ") + name;
    if (keep) {
        try {
            m_db.exec(m_level == 1 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + name);
            return;
        } catch (...) {
            // A refused commit (a busy database) leaves the transaction
            // open: undo it, then report the refusal.
            try {
                m_db.exec(undo);
                if (m_level > 1)
                    m_db.exec(QStringLiteral("RELEASE ") + name);
            } catch (...) {
            }
            throw;
        }
    }
    m_db.exec(undo);
    // ROLLBACK TO undoes the savepoint's writes but leaves it open.
    if (m_level > 1)
        m_db.exec(QStringLiteral("RELEASE ") + name);
}

DbStatement::DbStatement(const DbConnection& db, const QString& sql) : m_query(db.database())
{
    if (!db.isOpen())
        throw AppError(3704, QStringLiteral("Operation is not allowed when the object is closed."),
                       QStringLiteral("SQLite"));
    m_query.setForwardOnly(true);
    if (!m_query.prepare(sql))
        throw DbConnection::errorOf(m_query.lastError());
}

QSqlQuery& DbStatement::run(const QVariantList& params)
{
    m_query.finish();
    for (int i = 0; i < params.size(); ++i)
        m_query.bindValue(i, params[i]);
    if (!m_query.exec())
        throw DbConnection::errorOf(m_query.lastError());
    return m_query;
}

int DbStatement::rowsAffected() const
{
    return m_query.numRowsAffected();
}

qint64 DbStatement::lastInsertKey() const
{
    return m_query.lastInsertId().toLongLong();
}
