#include "base/browse/sqlite_rows.h"

#include "base/data/db_connection.h"
#include "base/data/db_transaction.h"

#include <QSqlDriver>

#include <sqlite3.h>

SqliteRows::SqliteRows(const DbConnection& db, const QString& sql, const QVariantList& params)
{
    const QVariant handle = db.database().driver()->handle();
    if (!db.isOpen() || !handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        throw AppError(3704, QStringLiteral("Operation is not allowed when the object is closed."),
                       QStringLiteral("SQLite"));
    m_db = *static_cast<sqlite3* const*>(handle.constData());
    if (sqlite3_prepare16_v2(m_db, sql.utf16(), int(sql.size() * 2), &m_statement, nullptr) != SQLITE_OK) {
        const AppError error = failure();
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        throw error;
    }
    try {
        for (int i = 0; i < params.size(); ++i)
            bind(i + 1, params[i]);
    } catch (const AppError&) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        throw;
    }
    const int count = sqlite3_column_count(m_statement);
    for (int i = 0; i < count; ++i)
        m_names << QString::fromUtf8(sqlite3_column_name(m_statement, i)).remove(QLatin1Char('"'));
}

SqliteRows::~SqliteRows()
{
    sqlite3_finalize(m_statement);
}

AppError SqliteRows::failure() const
{
    return AppError(sqlite3_extended_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)), QStringLiteral("SQLite"));
}

void SqliteRows::bind(int index, const QVariant& value)
{
    int code = SQLITE_OK;
    switch (SqliteBindingOf(value)) {
    case SqliteBinding::Null: code = sqlite3_bind_null(m_statement, index); break;
    case SqliteBinding::Integer: code = sqlite3_bind_int64(m_statement, index, value.toLongLong()); break;
    case SqliteBinding::Real: code = sqlite3_bind_double(m_statement, index, value.toDouble()); break;
    case SqliteBinding::Blob: {
        const QByteArray bytes = value.toByteArray();
        code = sqlite3_bind_blob(m_statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    case SqliteBinding::Text: {
        const QString text = value.toString();
        code = text.isNull()
            ? sqlite3_bind_null(m_statement, index)
            : sqlite3_bind_text16(m_statement, index, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
        break;
    }
    }
    if (code != SQLITE_OK)
        throw failure();
}

bool SqliteRows::next()
{
    const int code = sqlite3_step(m_statement);
    if (code == SQLITE_ROW)
        return true;
    if (code == SQLITE_DONE)
        return false;
    const AppError error = failure();
    sqlite3_reset(m_statement);
    throw error;
}

bool SqliteRows::columnIsText(int column) const
{
    if (column < 0 || column >= columnCount())
        return true;
    const QString declared = QString::fromUtf8(sqlite3_column_decltype(m_statement, column)).toLower();
    if (declared.isEmpty()) {
        const int stored = sqlite3_column_type(m_statement, column);
        return stored != SQLITE_INTEGER && stored != SQLITE_FLOAT;
    }
    static const QStringList Numbers{QStringLiteral("integer"), QStringLiteral("int"),  QStringLiteral("double"),
                                     QStringLiteral("float"),   QStringLiteral("real"), QStringLiteral("boolean"),
                                     QStringLiteral("bool")};
    return !Numbers.contains(declared) && !declared.startsWith(QLatin1String("numeric"));
}

int SqliteRows::type(int column) const
{
    return sqlite3_column_type(m_statement, column);
}

qint64 SqliteRows::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

double SqliteRows::real(int column) const
{
    return sqlite3_column_double(m_statement, column);
}

QStringView SqliteRows::text16(int column) const
{
    const auto* units = static_cast<const char16_t*>(sqlite3_column_text16(m_statement, column));
    return QStringView(units, sqlite3_column_bytes16(m_statement, column) / 2);
}

QByteArrayView SqliteRows::textUtf8(int column) const
{
    if (sqlite3_column_type(m_statement, column) != SQLITE_TEXT)
        return {};
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return text ? QByteArrayView(text, sqlite3_column_bytes(m_statement, column)) : QByteArrayView();
}

QByteArrayView SqliteRows::blob(int column) const
{
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
    return QByteArrayView(bytes, sqlite3_column_bytes(m_statement, column));
}

QVariant SqliteRows::value(int column) const
{
    if (column < 0 || column >= columnCount())
        return QVariant();
    switch (type(column)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(integer(column)));
    case SQLITE_FLOAT: return QVariant(real(column));
    case SQLITE_BLOB: return QVariant(blob(column).toByteArray());
    case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
    default: return QVariant(text16(column).toString());
    }
}
