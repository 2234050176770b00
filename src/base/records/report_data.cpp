#include "base/records/report_data.h"

#include "base/app/error_record.h"
#include "base/app/general_date.h"
#include "base/data/db_connection.h"
#include "base/data/db_values.h"

#include <QLocale>
#include <QSqlDriver>

#include <sqlite3.h>

namespace Report {

int Table::column(const QString& name) const
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant Table::value(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0)
        return {};
    const QVariantList& values = rows[size_t(row)];
    return column < values.size() ? values[column] : QVariant();
}

Table ReadTable(DbConnection& db, const Query& query)
{
    const std::unique_ptr<RowCursor> rows = OpenCursor(db, query);
    Table table;
    table.columns = rows->columns();
    const int columns = int(table.columns.size());
    while (rows->next()) {
        QVariantList values;
        values.reserve(columns);
        for (int i = 0; i < columns; ++i)
            values << rows->value(i);
        table.rows.push_back(std::move(values));
    }
    return table;
}

QByteArrayView RowCursor::textUtf8(int) const
{
    return {};
}

int RowCursor::column(const QString& name) const
{
    const QStringList& names = columns();
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

namespace {

class TableCursor : public RowCursor {
public:
    explicit TableCursor(const Table& table) : m_table(table) {}
    const QStringList& columns() const override { return m_table.columns; }
    bool next() override { return ++m_row < m_table.rowCount(); }
    QVariant value(int column) const override { return m_table.value(m_row, column); }

private:
    const Table& m_table;
    int m_row = -1;
};

// The rows of a query on SQLite's own statement over the shared connection:
// each value is made only when it is asked for, so a report that prints
// three columns of a wide row converts those three.
class QueryCursor : public RowCursor {
public:
    QueryCursor(DbConnection& db, const Query& query)
    {
        const QVariant handle = db.database().driver()->handle();
        if (!db.isOpen() || !handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
            throw AppError(3704, QStringLiteral("Operation is not allowed when the object is closed."),
                           QStringLiteral("SQLite"));
        m_db = *static_cast<sqlite3* const*>(handle.constData());
        if (sqlite3_prepare16_v2(m_db, query.sql.utf16(), int(query.sql.size() * 2), &m_statement, nullptr)
            != SQLITE_OK)
            throw failure();
        for (int i = 0; i < query.params.size(); ++i)
            bind(i + 1, query.params[i]);
        const int count = sqlite3_column_count(m_statement);
        for (int i = 0; i < count; ++i)
            m_columns << QString::fromUtf8(sqlite3_column_name(m_statement, i));
    }
    ~QueryCursor() override { sqlite3_finalize(m_statement); }
    QueryCursor(const QueryCursor&) = delete;
    QueryCursor& operator=(const QueryCursor&) = delete;

    const QStringList& columns() const override { return m_columns; }
    bool next() override
    {
        const int code = sqlite3_step(m_statement);
        if (code == SQLITE_ROW)
            return true;
        if (code == SQLITE_DONE)
            return false;
        // A row that failed to come is a failed read, not the last row.
        throw failure();
    }
    QVariant value(int column) const override
    {
        if (column < 0 || column >= m_columns.size())
            return QVariant();
        // The values Qt's driver gives for each of SQLite's storage classes.
        switch (sqlite3_column_type(m_statement, column)) {
        case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(m_statement, column)));
        case SQLITE_FLOAT: return QVariant(sqlite3_column_double(m_statement, column));
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(m_statement, column)),
                                       sqlite3_column_bytes(m_statement, column)));
        case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
        default: {
            const auto* units = static_cast<const QChar*>(sqlite3_column_text16(m_statement, column));
            return QVariant(QString(units, sqlite3_column_bytes16(m_statement, column) / 2));
        }
        }
    }

    QByteArrayView textUtf8(int column) const override
    {
        if (column < 0 || column >= m_columns.size() || sqlite3_column_type(m_statement, column) != SQLITE_TEXT)
            return {};
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return text ? QByteArrayView(text, sqlite3_column_bytes(m_statement, column)) : QByteArrayView();
    }

private:
    AppError failure() const
    {
        return AppError(sqlite3_extended_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)),
                        QStringLiteral("SQLite"));
    }

    // A value bound as Qt SQL binds it: numbers as numbers, a byte array as
    // a blob, anything else as its text, a null value as NULL.
    void bind(int index, const QVariant& value)
    {
        int code = SQLITE_OK;
        if (!value.isValid() || value.isNull()) {
            code = sqlite3_bind_null(m_statement, index);
        } else {
            switch (value.metaType().id()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Long:
            case QMetaType::ULong: code = sqlite3_bind_int64(m_statement, index, value.toLongLong()); break;
            case QMetaType::Double:
            case QMetaType::Float: code = sqlite3_bind_double(m_statement, index, value.toDouble()); break;
            case QMetaType::QByteArray: {
                const QByteArray bytes = value.toByteArray();
                code = sqlite3_bind_blob(m_statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QString text = value.toString();
                code = sqlite3_bind_text16(m_statement, index, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (code != SQLITE_OK)
            throw failure();
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    QStringList m_columns;
};

} // namespace

std::unique_ptr<RowCursor> CursorOver(const Table& table)
{
    return std::make_unique<TableCursor>(table);
}

std::unique_ptr<RowCursor> OpenCursor(DbConnection& db, const Query& query)
{
    return std::make_unique<QueryCursor>(db, query);
}

QString ValueText(const QVariant& value, ValueFormat format)
{
    if (!value.isValid() || value.isNull())
        return QString();
    const QString text = value.toString();
    switch (format) {
    case ValueFormat::Date: {
        const QDate date = ParseDbDate(text);
        if (date.isValid())
            return QLocale().toString(date, QLocale::ShortFormat);
        break;
    }
    case ValueFormat::DateTime: {
        const QDateTime stamp = ParseDbDateTime(text);
        if (stamp.isValid())
            return GeneralDateText(stamp);
        break;
    }
    case ValueFormat::Text: break;
    }
    return text;
}

} // namespace Report
