#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <utility>
#include <vector>

class DbConnection;
class SqliteRows;

// What a column holds, which sets whether a filter text may stand under it
// and how a list shows its values: text as stored; numbers; dates and times
// stored as ISO text ("yyyy-MM-ddTHH:mm:ss", a date or a time of day alone),
// shown in the short local form. Only text columns take a filter. Without a
// kind of the window's own, a column declared INTEGER or REAL is a number and
// any other column text.
enum class ListColumnKind { Text, Number, DateTime };

// A column as a read of the table found it: its name, whether the table
// declares it as text, and whether the table compares it without ASCII
// letter case (COLLATE NOCASE). Lists that share one read share these.
struct ReadColumn {
    QString name;
    bool text = true;
    bool noCase = false;
};

// The table a list shows and how its columns behave: where the rows come
// from (table, key, condition), which columns the operator may sort by, each
// column's kind and filter, and the SQL text that reads and writes its rows.
// Every name in that SQL comes from the window's own configuration, never
// from what the operator typed; values always go in as bound parameters.
class TableDescription {
public:
    struct Column {
        QString name;
        ListColumnKind kind = ListColumnKind::Text;
        bool text = true;
        bool filterable = true;
        bool noCase = false;
    };

    // ---- what the window configures ----
    void setTable(const QString& table, const QString& keyColumn);
    QString table() const { return m_table; }
    QString keyColumn() const { return m_keyColumn; }
    void setCondition(const QString& condition, const QVariantList& params);
    // The condition "column = value", compared as the table compares the
    // column (without ASCII letter case for a NOCASE column): one that rows
    // held can also be tested against here (columnConditionMet).
    void setColumnCondition(const QString& column, const QVariant& value);
    bool hasColumnCondition() const { return !m_conditionColumn.isEmpty(); }
    QString conditionColumn() const { return m_conditionColumn; }
    QVariant conditionValue() const { return m_conditionValue; }
    QString condition() const { return m_condition; }
    QVariantList conditionParams() const { return m_conditionParams; }
    void setSortColumns(const QStringList& columns) { m_sortColumns = columns; }
    QStringList sortColumns() const { return m_sortColumns; }
    void setColumnKind(const QString& column, ListColumnKind kind);
    void setColumnFilterable(const QString& column, bool filterable);
    // Whether the list may be ordered by this column: the key, one of the
    // sort columns, or (rows held in memory without sort columns) any column.
    bool allowsOrder(const QString& column, bool heldInMemory) const;

    // ---- the columns of the rows held ----
    // The columns a read gives (on the row it stands on), and the place of
    // the key among them. Reads the table's declaration for its NOCASE
    // columns. Throws AppError when the key is not among them.
    std::vector<ReadColumn> readColumns(const DbConnection& db, const SqliteRows& rows, int* keyIndex) const;
    // Takes the columns of a read (or of rows held in memory, keyIndex -1)
    // and applies the window's kinds and filters to them.
    void adoptColumns(const std::vector<ReadColumn>& columns, int keyIndex);
    void clearColumns();

    int columnCount() const { return int(m_columns.size()); }
    const Column& column(int index) const { return m_columns[size_t(index)]; }
    QStringList columnNames() const;
    // -1 when there is no such column (compared without letter case).
    int columnIndex(const QString& name) const;
    int keyIndex() const { return m_keyIndex; }
    ListColumnKind columnKind(int column) const;
    bool columnIsText(int column) const;
    bool isFilterable(int column) const;

    // The text a list shows for a value of the column: a date and time in
    // the short local form (a stored text that is no date shown as it is),
    // any other value as its text; a value-less field shows nothing.
    QString displayText(int column, const QVariant& value) const;

    // ---- SQL ----
    // The list's rows ordered by column (the key when empty or the key)
    // and direction, equal values in key order; with `also`, only the rows
    // that meet that condition too (its values bound after the list's own).
    QString selectSql(const QString& column, bool descending, const QString& also = QString()) const;
    // The condition that each of these columns begins with its text, as
    // LIKE compares (ASCII letters without case), with the bound patterns
    // appended to params. Column names come from the window's own list.
    static QString PrefixCondition(const std::vector<std::pair<QString, QString>>& prefixes, QVariantList* params);
    QString countSql() const;
    // Counts the list's rows that meet `also` too, up to limit (its values
    // bound after the list's own): how many there are, when few.
    QString limitedCountSql(const QString& also, int limit) const;
    // One row by its key (bound), every column.
    QString rowSql() const;
    QString insertSql(const QStringList& columns) const;
    QString updateSql(const QStringList& columns) const; // key bound last
    QString deleteSql() const;
    QString keyExistsSql() const;

private:
    void applySettings(Column& column) const;
    // " WHERE" with the list's condition and `also`, or nothing.
    QString whereClause(const QString& also) const;

    QString m_table;
    QString m_keyColumn;
    QString m_keyExistsSql;
    QString m_condition;
    QVariantList m_conditionParams;
    QString m_conditionColumn;
    QVariant m_conditionValue;
    QStringList m_sortColumns;
    QMap<QString, bool> m_filterableOverrides;
    QMap<QString, ListColumnKind> m_kinds;
    std::vector<Column> m_columns;
    int m_keyIndex = -1;
};
