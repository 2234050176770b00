#include "base/data/db_transaction.h"

#include "base/data/db_connection.h"
#include "base/data/db_values.h"

#include <QSqlError>
#include <QStringEncoder>

#include <sqlite3.h>

namespace {

QString SavepointName(int level)
{
    return QStringLiteral("pellora_%1").arg(level);
}

// Runs a statement that ends or begins a transaction through the statement
// the connection keeps for it: a send session runs them for every message.
void Control(const DbConnection& db, const QString& sql)
{
    DbKeptStatement statement(db, sql);
    statement.run();
}

} // namespace

DbTransaction::DbTransaction(const DbConnection& db) : m_db(db)
{
    m_level = m_db.m_transactionDepth + 1;
    if (m_level == 1)
        // IMMEDIATE takes the write lock now, so a busy database is waited
        // for here (busy time-out) and not found in the middle of the work.
        Control(m_db, QStringLiteral("BEGIN IMMEDIATE"));
    else
        Control(m_db, QStringLiteral("SAVEPOINT ") + SavepointName(m_level));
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
            Control(m_db, m_level == 1 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + name);
            return;
        } catch (...) {
            // A refused commit (a busy database) leaves the transaction
            // open: undo it, then report the refusal.
            try {
                Control(m_db, undo);
                if (m_level > 1)
                    Control(m_db, QStringLiteral("RELEASE ") + name);
            } catch (...) {
            }
            throw;
        }
    }
    Control(m_db, undo);
    // ROLLBACK TO undoes the savepoint's writes but leaves it open.
    if (m_level > 1)
        Control(m_db, QStringLiteral("RELEASE ") + name);
}

DbStatement::DbStatement(const DbConnection& db, const QString& sql)
    : m_db(db), m_sql(sql), m_opening(db.m_openings), m_query(db.takeQuery(sql))
{
}

DbStatement::~DbStatement()
{
    m_db.giveBackQuery(m_sql, std::move(m_query), m_opening);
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

namespace {

AppError SqliteError(sqlite3* handle)
{
    return AppError(sqlite3_extended_errcode(handle), QString::fromUtf8(sqlite3_errmsg(handle)),
                    QStringLiteral("SQLite"));
}

} // namespace

DbKeptStatement::DbKeptStatement(const DbConnection& db, const QString& sql)
    : m_db(db), m_statement(db.takeStatement(sql, &m_kept))
{
    m_texts.resize(size_t(sqlite3_bind_parameter_count(m_statement)));
}

DbKeptStatement::~DbKeptStatement()
{
    m_db.giveBackStatement(m_statement, m_kept);
}

void DbKeptStatement::check(int code, int index)
{
    if (code == SQLITE_OK)
        return;
    if (code == SQLITE_RANGE)
        throw AppError(ErrorNumber::DatabaseFailure, QStringLiteral("No parameter %1 in the statement").arg(index),
                       QStringLiteral("SQLite"));
    throw SqliteError(sqlite3_db_handle(m_statement));
}

void DbKeptStatement::bind(int index, const QString& text)
{
    if (text.isNull()) {
        bindNull(index);
        return;
    }
    if (index < 0 || size_t(index) >= m_texts.size())
        check(SQLITE_RANGE, index);
    std::string& utf8 = m_texts[size_t(index)];
    QStringEncoder encoder(QStringEncoder::Utf8);
    utf8.resize(size_t(encoder.requiredSpace(text.size())));
    char* end = encoder.appendToBuffer(utf8.data(), text);
    utf8.resize(size_t(end - utf8.data()));
    check(sqlite3_bind_text(m_statement, index + 1, utf8.data(), int(utf8.size()), SQLITE_STATIC), index);
}

void DbKeptStatement::bind(int index, qint64 number)
{
    check(sqlite3_bind_int64(m_statement, index + 1, number), index);
}

void DbKeptStatement::bind(int index, const std::optional<int>& number)
{
    if (number)
        bind(index, qint64(*number));
    else
        bindNull(index);
}

void DbKeptStatement::bindNull(int index)
{
    check(sqlite3_bind_null(m_statement, index + 1), index);
}

SqliteBinding SqliteBindingOf(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return SqliteBinding::Null;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return SqliteBinding::Integer;
    case QMetaType::Double:
    case QMetaType::Float: return SqliteBinding::Real;
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(value.constData())->isNull() ? SqliteBinding::Null : SqliteBinding::Blob;
    case QMetaType::QString:
        return static_cast<const QString*>(value.constData())->isNull() ? SqliteBinding::Null : SqliteBinding::Text;
    default: return SqliteBinding::Text;
    }
}

void DbKeptStatement::bindValue(int index, const QVariant& value)
{
    switch (SqliteBindingOf(value)) {
    case SqliteBinding::Null: bindNull(index); return;
    case SqliteBinding::Integer: bind(index, value.toLongLong()); return;
    case SqliteBinding::Real: check(sqlite3_bind_double(m_statement, index + 1, value.toDouble()), index); return;
    case SqliteBinding::Blob: {
        const QByteArray bytes = value.toByteArray();
        check(sqlite3_bind_blob(m_statement, index + 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT), index);
        return;
    }
    case SqliteBinding::Text: bind(index, value.toString()); return;
    }
}

bool DbKeptStatement::next()
{
    const int code = sqlite3_step(m_statement);
    if (code == SQLITE_ROW)
        return true;
    if (code != SQLITE_DONE) {
        const AppError error = SqliteError(sqlite3_db_handle(m_statement));
        sqlite3_reset(m_statement);
        throw error;
    }
    sqlite3_reset(m_statement);
    return false;
}

void DbKeptStatement::reset()
{
    sqlite3_reset(m_statement);
}

bool DbKeptStatement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

QString DbKeptStatement::text(int column) const
{
    const auto* utf8 = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    if (!utf8)
        return QString();
    return QString::fromUtf8(utf8, sqlite3_column_bytes(m_statement, column));
}

int DbKeptStatement::number(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL: return 0;
    case SQLITE_INTEGER: return DbClampedNumber(double(sqlite3_column_int64(m_statement, column)));
    case SQLITE_FLOAT: return DbClampedNumber(sqlite3_column_double(m_statement, column));
    default: return DbNumber(text(column));
    }
}

std::optional<int> DbKeptStatement::optionalNumber(int column) const
{
    if (isNull(column))
        return std::nullopt;
    return number(column);
}

qint64 DbKeptStatement::key(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

void DbKeptStatement::run()
{
    sqlite3* handle = sqlite3_db_handle(m_statement);
    int code = SQLITE_ROW;
    while (code == SQLITE_ROW)
        code = sqlite3_step(m_statement);
    if (code != SQLITE_DONE) {
        const AppError error = SqliteError(handle);
        sqlite3_reset(m_statement);
        throw error;
    }
    m_changes = sqlite3_changes(handle);
    m_lastKey = sqlite3_last_insert_rowid(handle);
    sqlite3_reset(m_statement);
}
