#include "base/records/report_data.h"

#include "base/app/error_record.h"
#include "base/app/general_date.h"
#include "base/browse/sqlite_rows.h"
#include "base/data/db_connection.h"
#include "base/data/db_values.h"

#include <QLocale>

namespace Report {

// Of two columns with the same name the first wins.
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

// A report reads its rows through an index from one end of a table to the
// other: with the connection's small page cache each page of the table is
// read from the file again for almost every row. For the read the cache is
// raised to hold a good part of the table, and put back afterwards.
class ReadCache {
public:
    explicit ReadCache(DbConnection& db) : m_db(db)
    {
        try {
            m_previous = db.scalar(QStringLiteral("PRAGMA cache_size")).toInt();
            // Negative: kibibytes; positive: pages (of 4 KiB here).
            const qint64 kib = m_previous < 0 ? -qint64(m_previous) : qint64(m_previous) * 4;
            if (kib < CacheKib) {
                db.exec(QStringLiteral("PRAGMA cache_size = -%1").arg(CacheKib));
                m_raised = true;
            }
        } catch (const AppError&) {
            // Read with the cache as it is.
        }
    }
    ~ReadCache()
    {
        if (!m_raised)
            return;
        try {
            m_db.exec(QStringLiteral("PRAGMA cache_size = %1").arg(m_previous));
        } catch (const AppError&) {
            // A connection closed meanwhile has no cache to put back.
        }
    }
    ReadCache(const ReadCache&) = delete;
    ReadCache& operator=(const ReadCache&) = delete;

private:
    static constexpr int CacheKib = 16384;
    DbConnection& m_db;
    int m_previous = 0;
    bool m_raised = false;
};

// The rows of a query on SQLite's own statement over the shared connection:
// each value is made only when it is asked for, so a report that prints
// three columns of a wide row converts those three.
class QueryCursor : public RowCursor {
public:
    QueryCursor(DbConnection& db, const Query& query) : m_cache(db), m_rows(db, query.sql, query.params) {}
    const QStringList& columns() const override { return m_rows.columnNames(); }
    bool next() override { return m_rows.next(); }
    QVariant value(int column) const override { return m_rows.value(column); }
    QByteArrayView textUtf8(int column) const override
    {
        return column >= 0 && column < m_rows.columnCount() ? m_rows.textUtf8(column) : QByteArrayView();
    }

private:
    ReadCache m_cache; // before the rows, so that it is put back after them
    SqliteRows m_rows;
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
        // A text that does not parse as a date prints as stored.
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
