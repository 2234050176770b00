/*
 * Holds the rows a report prints and turns their values into text. ReadTable copies a whole query
 * result into a Table, callers find a column by name and fetch cells by index, and ValueText
 * formats a cell. Lookups that miss give -1 or an invalid value, which flow through to an empty
 * text without a check in between.
 */
#include "base/records/report_data.h"

#include "base/app/general_date.h"
#include "base/data/db_connection.h"
#include "base/data/db_values.h"

#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>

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
    QSqlQuery q = db.exec(query.sql, query.params);
    Table table;
    // The names are taken before the first row, so an empty result still has its columns.
    const QSqlRecord record = q.record();
    for (int i = 0; i < record.count(); ++i)
        table.columns << record.fieldName(i);
    const int columns = record.count();
    while (q.next()) {
        QVariantList values;
        values.reserve(columns);
        for (int i = 0; i < columns; ++i)
            values << q.value(i);
        table.rows.push_back(std::move(values));
    }
    return table;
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
