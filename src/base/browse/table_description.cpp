#include "base/browse/table_description.h"

#include "base/app/error_record.h"
#include "base/browse/sqlite_rows.h"
#include "base/data/db_connection.h"
#include "base/data/db_values.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

QString QuoteName(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

void TableDescription::setTable(const QString& table, const QString& keyColumn)
{
    m_table = table;
    m_keyColumn = keyColumn;
    // Asked at every row a list drops: made once.
    m_keyExistsSql = QStringLiteral("SELECT 1 FROM ") + QuoteName(m_table) + QStringLiteral(" WHERE ")
        + QuoteName(m_keyColumn) + QStringLiteral(" = ?");
}

void TableDescription::setCondition(const QString& condition, const QVariantList& params)
{
    m_condition = condition;
    m_conditionParams = params;
    m_conditionColumn.clear();
    m_conditionValue = QVariant();
}

void TableDescription::setColumnCondition(const QString& column, const QVariant& value)
{
    setCondition(QuoteName(column) + QStringLiteral(" = ?"), {value});
    m_conditionColumn = column;
    m_conditionValue = value;
}

void TableDescription::setColumnKind(const QString& column, ListColumnKind kind)
{
    m_kinds.insert(column.toLower(), kind);
    for (Column& c : m_columns)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            applySettings(c);
}

void TableDescription::setColumnFilterable(const QString& column, bool filterable)
{
    m_filterableOverrides.insert(column.toLower(), filterable);
    for (Column& c : m_columns)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            applySettings(c);
}

void TableDescription::applySettings(Column& column) const
{
    const QString name = column.name.toLower();
    column.kind = m_kinds.value(name, column.text ? ListColumnKind::Text : ListColumnKind::Number);
    column.filterable = m_filterableOverrides.value(name, column.kind == ListColumnKind::Text);
    if (column.kind != ListColumnKind::Text)
        column.filterable = false;
}

bool TableDescription::allowsOrder(const QString& column, bool heldInMemory) const
{
    return (!m_keyColumn.isEmpty() && column.compare(m_keyColumn, Qt::CaseInsensitive) == 0)
        || m_sortColumns.contains(column, Qt::CaseInsensitive)
        || (heldInMemory && m_sortColumns.isEmpty() && columnIndex(column) >= 0);
}

std::vector<ReadColumn> TableDescription::readColumns(const DbConnection& db, const SqliteRows& rows,
                                                      int* keyIndex) const
{
    std::vector<ReadColumn> columns;
    columns.reserve(size_t(rows.columnCount()));
    int key = -1;
    for (int i = 0; i < rows.columnCount(); ++i) {
        ReadColumn c;
        c.name = rows.columnNames()[i];
        c.text = rows.columnIsText(i);
        if (c.name.compare(m_keyColumn, Qt::CaseInsensitive) == 0)
            key = i;
        columns.push_back(c);
    }
    if (key < 0)
        throw AppError(ErrorNumber::DatabaseFailure,
                       QStringLiteral("The key column ") + m_keyColumn + QStringLiteral(" is not among the columns of ")
                           + m_table,
                       QStringLiteral("RowSet"));
    // Which text columns the table compares without letter case.
    const QString tableSql =
        db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), {m_table})
            .toString();
    for (ReadColumn& c : columns) {
        const QRegularExpression collate(QStringLiteral("(^|[,(])\\s*\"?") + QRegularExpression::escape(c.name)
                                             + QStringLiteral("\"?\\s+[^,]*COLLATE\\s+NOCASE"),
                                         QRegularExpression::CaseInsensitiveOption);
        c.noCase = collate.match(tableSql).hasMatch();
    }
    if (keyIndex)
        *keyIndex = key;
    return columns;
}

void TableDescription::adoptColumns(const std::vector<ReadColumn>& columns, int keyIndex)
{
    m_columns.clear();
    m_columns.reserve(columns.size());
    for (const ReadColumn& read : columns) {
        Column c;
        c.name = read.name;
        c.text = read.text;
        c.noCase = read.noCase;
        applySettings(c);
        m_columns.push_back(c);
    }
    m_keyIndex = keyIndex;
}

void TableDescription::clearColumns()
{
    m_columns.clear();
    m_keyIndex = -1;
}

QStringList TableDescription::columnNames() const
{
    QStringList names;
    names.reserve(int(m_columns.size()));
    for (const Column& c : m_columns)
        names << c.name;
    return names;
}

int TableDescription::columnIndex(const QString& name) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

ListColumnKind TableDescription::columnKind(int column) const
{
    if (column < 0 || column >= columnCount())
        return ListColumnKind::Text;
    return m_columns[size_t(column)].kind;
}

bool TableDescription::columnIsText(int column) const
{
    return column >= 0 && column < columnCount() && m_columns[size_t(column)].kind == ListColumnKind::Text;
}

bool TableDescription::isFilterable(int column) const
{
    return column >= 0 && column < columnCount() && m_columns[size_t(column)].filterable;
}

QString TableDescription::displayText(int column, const QVariant& value) const
{
    if (!value.isValid() || value.isNull())
        return QString();
    const QString text = value.toString();
    if (columnKind(column) != ListColumnKind::DateTime)
        return text;
    const QLocale locale;
    // A date alone, a date with its time, or a time of day alone.
    if (text.size() == 10) {
        const QDate date = ParseDbDate(text);
        if (date.isValid())
            return locale.toString(date, QLocale::ShortFormat);
    }
    if (text.size() >= 16 && text.at(10) == QLatin1Char('T')) {
        const QDateTime moment = ParseDbDateTime(text);
        if (moment.isValid())
            return locale.toString(moment, QLocale::ShortFormat);
    }
    if (text.size() <= 8 && text.contains(QLatin1Char(':'))) {
        const QTime time = ParseDbTime(text);
        if (time.isValid())
            return locale.toString(time, QLocale::ShortFormat);
    }
    return text;
}

QString TableDescription::whereClause(const QString& also) const
{
    if (!m_condition.isEmpty() && !also.isEmpty())
        return QStringLiteral(" WHERE (") + m_condition + QStringLiteral(") AND (") + also + QLatin1Char(')');
    if (!m_condition.isEmpty() || !also.isEmpty())
        return QStringLiteral(" WHERE ") + (m_condition.isEmpty() ? also : m_condition);
    return QString();
}

QString TableDescription::selectSql(const QString& column, bool descending, const QString& also) const
{
    QString sql = QStringLiteral("SELECT * FROM ") + QuoteName(m_table);
    sql += whereClause(also);
    const QString direction = descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    if (column.isEmpty() || column.compare(m_keyColumn, Qt::CaseInsensitive) == 0) {
        sql += QStringLiteral(" ORDER BY ") + QuoteName(m_keyColumn) + direction;
    } else {
        sql += QStringLiteral(" ORDER BY ") + QuoteName(column) + direction + QStringLiteral(", ")
            + QuoteName(m_keyColumn) + QStringLiteral(" ASC");
    }
    return sql;
}

QString TableDescription::PrefixCondition(const std::vector<std::pair<QString, QString>>& prefixes,
                                          QVariantList* params)
{
    QStringList tests;
    for (const auto& [column, text] : prefixes) {
        QString pattern;
        pattern.reserve(text.size() + 4);
        for (QChar c : text) {
            if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
                pattern += QLatin1Char('\\');
            pattern += c;
        }
        pattern += QLatin1Char('%');
        tests << QuoteName(column) + QStringLiteral(" LIKE ? ESCAPE '\\'");
        params->append(pattern);
    }
    return tests.join(QStringLiteral(" AND "));
}

QString TableDescription::countSql() const
{
    return QStringLiteral("SELECT count(*) FROM ") + QuoteName(m_table) + whereClause(QString());
}

QString TableDescription::limitedCountSql(const QString& also, int limit) const
{
    QString sql = QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM ") + QuoteName(m_table);
    sql += whereClause(also);
    return sql + QStringLiteral(" LIMIT ") + QString::number(limit) + QLatin1Char(')');
}

QString TableDescription::rowSql() const
{
    return QStringLiteral("SELECT * FROM ") + QuoteName(m_table) + QStringLiteral(" WHERE ") + QuoteName(m_keyColumn)
        + QStringLiteral(" = ?");
}

QString TableDescription::insertSql(const QStringList& columns) const
{
    if (columns.isEmpty())
        return QStringLiteral("INSERT INTO ") + QuoteName(m_table) + QStringLiteral(" DEFAULT VALUES");
    QStringList quoted;
    QStringList marks;
    for (const QString& name : columns) {
        quoted << QuoteName(name);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO ") + QuoteName(m_table) + QStringLiteral(" (")
        + quoted.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", "))
        + QStringLiteral(")");
}

QString TableDescription::updateSql(const QStringList& columns) const
{
    QStringList sets;
    for (const QString& name : columns)
        sets << QuoteName(name) + QStringLiteral(" = ?");
    return QStringLiteral("UPDATE ") + QuoteName(m_table) + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
        + QStringLiteral(" WHERE ") + QuoteName(m_keyColumn) + QStringLiteral(" = ?");
}

QString TableDescription::deleteSql() const
{
    return QStringLiteral("DELETE FROM ") + QuoteName(m_table) + QStringLiteral(" WHERE ") + QuoteName(m_keyColumn)
        + QStringLiteral(" = ?");
}

QString TableDescription::keyExistsSql() const
{
    return m_keyExistsSql;
}
