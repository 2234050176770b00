#pragma once

#include "base/records/report_layout.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <memory>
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

// Rows taken one at a time, in their order: what a report written as its
// rows are read (the workbook) takes, so that no copy of every row is held.
class RowCursor {
public:
    virtual ~RowCursor() = default;
    virtual const QStringList& columns() const = 0;
    // Steps to the next row: false after the last. Throws AppError when a
    // row cannot be read.
    virtual bool next() = 0;
    // A value of the row next() stands on; invalid for an unknown column.
    virtual QVariant value(int column) const = 0;
    // The value as UTF-8 with a closing NUL, when the row holds it as text
    // that way (valid until next()); a null view otherwise, and then value()
    // tells. Lets a writer that wants UTF-8 skip two conversions.
    virtual QByteArrayView textUtf8(int column) const;
    // The column of this name (letter case ignored), or -1.
    int column(const QString& name) const;
};

// The rows of a table held already.
std::unique_ptr<RowCursor> CursorOver(const Table& table);
// The rows of the query, read from the database as they are taken. Throws
// AppError when the query fails.
std::unique_ptr<RowCursor> OpenCursor(DbConnection& db, const Query& query);

// A value as the report prints it: empty for a missing value, a stored date
// in the computer's short date form.
QString ValueText(const QVariant& value, ValueFormat format);

} // namespace Report
