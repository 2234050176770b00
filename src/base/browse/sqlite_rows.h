#pragma once

#include "base/app/error_record.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;
class DbConnection;

// The rows of one SELECT read on SQLite's own statement over the shared
// connection, for the reads of many rows (a list, a report), where making a
// QVariant of every cell would cost more than the read: each value is read
// only when asked for, in the form SQLite holds it. Values are bound as Qt
// SQL binds them (SqliteBindingOf, base/data/db_transaction.h). Must not
// outlive the connection's release().
class SqliteRows {
public:
    // Prepares the statement and binds its values. Throws AppError when the
    // connection is closed or the SQL cannot be prepared or bound.
    SqliteRows(const DbConnection& db, const QString& sql, const QVariantList& params = {});
    ~SqliteRows();
    SqliteRows(const SqliteRows&) = delete;
    SqliteRows& operator=(const SqliteRows&) = delete;

    // Steps to the next row: true on a row, false after the last. Throws
    // AppError when the row cannot be read (a read that failed is never a
    // shorter list).
    bool next();

    int columnCount() const { return int(m_names.size()); }
    const QStringList& columnNames() const { return m_names; }
    // Whether the column holds text as Qt SQL's driver types its field: by
    // its declared type (INTEGER, INT, REAL, FLOAT, DOUBLE, NUMERIC...,
    // BOOL and BOOLEAN are no text), or without one by the value of the row
    // next() stands on.
    bool columnIsText(int column) const;

    // The row next() stands on. type() is SQLite's storage class
    // (SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB, SQLITE_NULL);
    // the views stay valid until the next step.
    int type(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    QStringView text16(int column) const;
    // The text as UTF-8 with a closing NUL; a null view unless the cell is
    // a text.
    QByteArrayView textUtf8(int column) const;
    QByteArrayView blob(int column) const;
    // The value as Qt SQL's driver gives it: qlonglong, double, QString,
    // QByteArray, or a null QString for NULL; invalid for an unknown column.
    QVariant value(int column) const;

private:
    AppError failure() const;
    void bind(int index, const QVariant& value);

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    QStringList m_names;
};
