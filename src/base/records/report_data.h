#pragma once

#include "base/records/report_layout.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <vector>

class DbConnection;

namespace Report {

// The rows a report prints: named columns and one value list per row.
struct Table {
    QStringList columns;
    std::vector<QVariantList> rows;

    int rowCount() const { return int(rows.size()); }
    // The column of this name (letter case ignored), or -1.
    int column(const QString& name) const;
    // The value at a row and column; invalid outside the table.
    QVariant value(int row, int column) const;
};

// The query a list report is given, with its bound values.
struct Query {
    QString sql;
    QVariantList params;
};

// Reads every row of the query. Throws AppError when it fails.
Table ReadTable(DbConnection& db, const Query& query);

// A value as the report prints it: empty for a missing value, a stored date
// in the computer's short date form.
QString ValueText(const QVariant& value, ValueFormat format);

} // namespace Report
