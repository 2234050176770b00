#pragma once

#include "base/app/error_record.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class DbConnection;
class QSqlQuery;

// The data source of a list window: a snapshot of one table's rows read over
// the shared connection, with a current row, an in-memory filter and pending
// changes written back one row at a time.
//
// Rows are addressed by their position in the list as shown (after the
// filter), 0-based; -1 means no current row. The rows are read once by
// load() and again by requery(); rows written by other windows appear only
// then. Values are written with bound parameters, and an UPDATE or DELETE
// that touches no row counts as a failure.
//
// A long list is read in two steps: load() reads the first rows at once
// (so the window can show its first screenful), and the rest follows in
// slices from the event loop, each announced with rowsAboutToBeAppended /
// rowsAppended, until readingFinished(). Whatever needs every row (the row
// count, a move past the rows read, a filter, a sort, a write, a delete, a
// key search, a re-read) first finishes the reading at once, so no caller
// sees part of the list. The counter shows the full count from the start.
//
// A RowSet never shows a box of its own: every failure is returned (false
// plus lastError()) or thrown (load) to the window, which reports it.
//
// A window that lists something else (another group, another client) sets
// the new condition and calls load() again on the same RowSet; its list
// widget follows (loaded()): filter cells emptied, heading marks as at a
// first opening. No window builds a new RowSet or grid for it.
//
// Rows can also be held in memory (holdRows): a list whose columns come from
// a file, filtered and sorted like any other and never written.
//
// Typical set-up:
//   RowSet rows(db);
//   rows.setTable("Person", "PID");
//   rows.setSortColumns({"Pname", "Ptel", "PGroup"});
//   rows.setOrder("Pname");
//   rows.load();                       // throws AppError
class RowSet : public QObject {
    Q_OBJECT
public:
    // What a column holds, which sets whether a filter text may stand under
    // it and how a list shows its values: text as stored; numbers; dates and
    // times stored as ISO text ("yyyy-MM-ddTHH:mm:ss", a date or a time of
    // day alone), shown in the short local form. Only text columns take a
    // filter. Without a kind of the window's own, a column declared INTEGER
    // or REAL is a number and any other column text.
    enum class ColumnKind { Text, Number, DateTime };

    explicit RowSet(DbConnection& db, QObject* parent = nullptr);
    ~RowSet() override;

    // ---- configuration (before load) ----

    // The table the rows come from and are written to, and its key column.
    // The key is never written by the RowSet; a new row gets it from the
    // database when it is inserted.
    void setTable(const QString& table, const QString& keyColumn);
    QString table() const { return m_table; }
    QString keyColumn() const { return m_keyColumn; }

    // An optional condition of the rows ("PGroup = ?") with its bound
    // values; without one every row of the table is read.
    void setCondition(const QString& condition, const QVariantList& params = {});

    // The columns the window lets the operator sort by (its own column
    // list). requery() refuses any other name. Empty: only the key.
    void setSortColumns(const QStringList& columns);
    QStringList sortColumns() const { return m_sortColumns; }

    // The order of the next load(): a column of sortColumns() (or the key)
    // and the direction. Without one the rows come in key order. Rows with
    // equal values always follow in key order. Returns false for a column
    // that is not allowed (the order is then unchanged).
    bool setOrder(const QString& column, bool descending = false);
    QString orderColumn() const { return m_orderColumn; }
    bool orderDescending() const { return m_orderDescending; }

    // Sets a column's kind (see ColumnKind); takes effect at once and at
    // every later read.
    void setColumnKind(const QString& column, ColumnKind kind);
    // Whether a filter text may be typed under the column, apart from its
    // kind (a text column a window keeps out of the filter).
    void setColumnFilterable(const QString& column, bool filterable);

    // How many rows load() reads at once, and how many each later slice
    // reads from the event loop. A list of fewer rows than the first is read
    // whole, with no slice after it.
    void setReadSizes(int firstRows, int sliceRows);

    // Holds these rows in memory instead of reading a table: columns by name
    // and kind, each row one value per column. The list then has no table:
    // it is read-only (every write, add and delete is refused), load() shows
    // the rows again as given and a sort orders them in memory. Rows with
    // equal values keep the order given. The first row becomes current.
    struct HeldColumn {
        QString name;
        ColumnKind kind = ColumnKind::Text;
    };
    void holdRows(const QVector<HeldColumn>& columns, const QList<QVariantList>& rows);
    bool isHeldInMemory() const { return m_heldInMemory; }

    // ---- reading ----

    // Reads the rows with the configured order; the first row becomes
    // current (none when empty). Drops the filter, pending changes and any
    // pending new row. Throws AppError when the query fails; the RowSet is
    // then empty.
    void load();

    // Reads the rows again ordered by column (one of sortColumns() or the
    // key) and direction, keeping the filter texts and applying them to the
    // new rows; the first row becomes current. Refused (false, nothing
    // changes) while the current row has pending changes or a new row is
    // pending, or for a column that is not allowed. A failed read returns
    // false with lastError() and leaves the rows read before.
    // When nothing has written to the list's table since the rows were read
    // (besides this RowSet, which keeps its rows in step; writes to other
    // tables do not count), the rows held are the rows the SELECT would
    // return, and they are put in its order here, with the database's
    // comparison (letter case ignored where the column is declared so),
    // instead of being read again.
    bool requery(const QString& column, bool descending);

    // Whether the rows held are still the rows the table holds (nothing but
    // this list wrote to its table since they were read): a sort then orders
    // them here without reading them again.
    bool holdsCurrentRows() const { return snapshotIsCurrent(); }

    // The last SELECT that load() or requery() ran, for tests and reports.
    QString selectText() const { return m_selectText; }

    bool isLoaded() const { return m_loaded; }

    // Whether rows of the last load() are still to be read from the event
    // loop, and finishing that reading now (nothing when all are read).
    bool isReading() const { return m_restPending || m_reader != nullptr; }
    void fetchAll() const;

    // ---- columns and values ----

    int columnCount() const { return int(m_columns.size()); }
    QStringList columnNames() const;
    // -1 when there is no such column (compared without letter case).
    int columnIndex(const QString& name) const;
    bool columnIsText(int column) const;
    ColumnKind columnKind(int column) const;
    // The text a list shows for a value of the column: a date and time in
    // the short local form (a stored text that is no date shown as it is),
    // any other value as its text; a value-less field shows nothing.
    QString displayText(int column, const QVariant& value) const;

    // Rows the list shows (after the filter), and rows read in all. Both
    // finish the reading first.
    int rowCount() const;
    int totalRowCount() const;
    bool isEmpty() const { return m_visible.empty(); }
    // The rows shown so far, without finishing the reading: what a view
    // over the list shows while the rest is read.
    int readRowCount() const { return int(m_visible.size()); }
    // The rows the list will show once read, without finishing the reading
    // (counted by the database when the reading began).
    int expectedRowCount() const;

    // A value of a shown row (its pending value for the row being changed).
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString& column) const;
    // Every row the list holds, in its order, whatever the filter: the
    // values of these columns (an unknown column gives invalid values), a
    // row being changed with its pending values. Finishes the reading first.
    std::vector<QVariantList> heldRows(const QStringList& columns) const;
    // The key of a shown row; invalid for a new row not yet written.
    QVariant key(int row) const;
    // The shown row holding this key, or -1.
    int rowOfKey(const QVariant& key) const;

    // ---- current row and moves ----

    int currentRow() const { return m_current; }
    bool hasCurrentRow() const { return m_current >= 0; }
    QVariant currentValue(const QString& column) const;
    QVariant currentKey() const;

    // "count / position": rows shown, " / ", the 1-based position of the
    // current row, or 0 with no current row. "0 / 0" when empty.
    QString counterText() const;

    // Each move first writes the row being left when it has pending changes
    // (a new row included). When the write guard refuses or the database
    // refuses the write, the move does not happen, the changes stay pending,
    // moveRefused() is emitted and false returned. A move to the row that is
    // already current does nothing and returns true. moveNext() on the last
    // row and movePrevious() on the first return false and change nothing.
    bool moveTo(int row);
    bool moveFirst();
    bool moveNext();
    bool movePrevious();
    bool moveLast();

    // A check run before a move or requery writes a changed row (not before
    // writeCurrent()). Return false to keep the row: the check shows its own
    // message. The window's editing controller installs one to run its
    // required-field check when an edited row is left.
    using WriteGuard = std::function<bool()>;
    void setWriteGuard(WriteGuard guard);

    // ---- changes ----

    // Appends an empty new row at the end of the list and makes it current
    // (writing the row being left first, as any move does). False when that
    // write is refused. Only one new row is pending at a time.
    bool addNew();
    bool isAddingRow() const; // the current row is a pending new row
    // Sets a pending value of the current row; false with no current row or
    // for an unknown column (or the key).
    bool setValue(const QString& column, const QVariant& value);
    bool setValue(int column, const QVariant& value);
    // Whether the current row has pending changes or is a pending new row.
    bool isDirty() const;
    bool hasPendingChanges() const { return isDirty(); }

    // Writes the current row's pending changes: an INSERT for a new row
    // (which then gets its key), otherwise an UPDATE of the changed columns
    // by key that must touch exactly one row. True when there was nothing
    // to write. On failure the changes stay pending and lastError() tells.
    bool writeCurrent();
    // Drops the current row's pending changes (its stored values return);
    // a pending new row that was never written leaves the list, and the row
    // shown before it becomes current again (the last row when unknown).
    void cancelChanges();

    // Deletes the current row from the table by key and from the list; the
    // row after it becomes current, or the new last row when none follows.
    // A pending new row is simply dropped. False (nothing changes) with no
    // current row or when the DELETE fails or touches no row.
    bool deleteCurrent();
    // Deletes the shown row holding this key (the current row stays current
    // when it is another one). False when no shown row has it or the delete
    // fails.
    bool deleteKey(const QVariant& key);
    // Deletes every shown row by its key. A failed delete keeps that row and
    // the loop goes on, unless stopAtFirstFailure. Returns the number of rows
    // that could not be deleted (0 on full success); pending changes of the
    // current row are dropped first. Afterwards the first remaining row, if
    // any, is current.
    int deleteAll(bool stopAtFirstFailure = false);
    // Takes the shown row holding this key out of the list without writing
    // anything: the caller has deleted it from the table in its own
    // transaction (a message moved to its history). The current row stays
    // current when it is another one; when it is this one, the row after it
    // becomes current, as for a delete. False when no shown row has the key.
    bool dropRow(const QVariant& key);

    // ---- filter ----

    // Filter texts by column name. A text that is blank after trimming is
    // ignored; otherwise a row is shown when its value begins with the text
    // exactly as typed (leading blanks kept), ignoring letter case; every
    // non-blank text must match. Nothing in the text is a pattern: `*`, `%`,
    // `_` and apostrophes are plain characters. Returns false (and changes
    // nothing) when a non-blank text stands under a column that takes no
    // filter or an unknown one. The first shown row becomes current.
    // Pending changes of the current row are written first, as for a move;
    // when that write is refused, moveRefused(error, -1) is emitted, false
    // returned and isDirty() stays true.
    bool setFilter(const QMap<QString, QString>& textsByColumn);
    bool setFilterText(const QString& column, const QString& text);
    // Whether setFilter() would take these texts (every non-blank text
    // stands under a known column that takes a filter).
    bool canFilter(const QMap<QString, QString>& textsByColumn) const;
    void clearFilter();
    QMap<QString, QString> filterTexts() const { return m_filterTexts; }
    bool isFiltered() const;

    // The last failure of a write, delete or read.
    ErrorRecord lastError() const { return m_lastError; }

signals:
    // The whole list changes (load, requery, filter): models reset.
    void aboutToReset();
    void reset();
    // After load() (also a failed one): the list is read as at a first
    // opening, without filter; a list widget empties its filter cells and
    // puts its heading marks back.
    void loaded();
    // One row enters or leaves the list as shown.
    void rowAboutToBeInserted(int row);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    // Rows read from the event loop join the end of the list.
    void rowsAboutToBeAppended(int first, int last);
    void rowsAppended(int first, int last);
    // The last rows of a load() were read (the count may have been
    // corrected when the table changed meanwhile).
    void readingFinished();
    // The values shown for a row changed (pending edit, write, cancel).
    void rowValuesChanged(int row);
    // After every change of the current row or its position, including the
    // first positioning after a read, a filter, a sort and a deletion.
    void currentRowChanged(int row);
    // A move (or add) could not write the row being left; targetRow is the
    // row the move was going to (-1 for an add).
    void moveRefused(const ErrorRecord& error, int targetRow);
    // A row was written: inserted (a new row, now with its key) or updated.
    void rowWritten(const QVariant& key, bool inserted);

private:
    struct Column {
        QString name;
        ColumnKind kind = ColumnKind::Text;
        bool text = true; // declared as text (not a number) in the table
        bool filterable = true;
        bool noCase = false; // compared without ASCII letter case
    };
    void applyColumnSettings(Column& column) const;
    QVariant keyOfStorage(int storageRow) const;
    void rereadStoredRow(int storageRow);
    struct Pending {
        int storageRow = -1;
        bool isNew = false;
        int previousCurrentStorage = -1;
        std::vector<QVariant> values;
        std::vector<bool> changed;
    };

    // tableOrder: the database reads the table itself and sorts, using no index.
    QString buildSelect(const QString& column, bool descending, bool tableOrder = false) const;
    // Reads the query's rows (its first maxRows when not negative; rest then
    // receives the query when it stopped there).
    void readRows(const QString& sql, int maxRows = -1, std::unique_ptr<QSqlQuery>* rest = nullptr);
    // Reads up to maxRows more rows of a list being read (the rest when
    // negative); the last of them ends the reading.
    void readMore(int maxRows);
    bool openRest();
    bool execRest();
    void finishReading(bool announce);
    void scheduleSlice();
    void readSlice(int generation);
    int shown() const { return int(m_visible.size()); }
    bool passesFilter(int storageRow, const std::vector<std::pair<int, QString>>& tests) const;
    std::optional<std::vector<std::pair<int, QString>>> filterTests(const QMap<QString, QString>& texts) const;
    void rebuildVisible();
    int storageOf(int row) const { return m_visible[size_t(row)]; }
    QVariant storedValue(int storageRow, int column) const;
    void setCurrent(int row, bool force = false);
    bool writePendingForMove(int targetRow);
    bool deleteStorageRow(int storageRow);
    void removeShownRow(int row);
    // Takes a shown row out of the list (its table row is gone); the row
    // after it becomes current when it was the current one.
    void takeOutShownRow(int row);
    void fail(const ErrorRecord& error);
    bool isPendingRow(int storageRow) const;
    std::pair<qint64, qint64> databaseStamp() const;
    bool snapshotIsCurrent() const;
    bool snapshotWithOneMoreWrite() const;
    void afterOwnWrite(bool snapshotWasCurrent);
    void sortInMemory(int column, bool descending);

    DbConnection& m_db;
    QString m_table;
    QString m_keyColumn;
    QString m_condition;
    QVariantList m_conditionParams;
    QStringList m_sortColumns;
    QString m_orderColumn;
    bool m_orderDescending = false;
    QMap<QString, bool> m_filterableOverrides;
    QMap<QString, ColumnKind> m_kinds;
    bool m_heldInMemory = false;
    QString m_selectText;
    bool m_loaded = false;

    std::vector<Column> m_columns;
    int m_keyIndex = -1;
    std::vector<QVariant> m_cells; // row-major, m_columns.size() per row
    std::vector<char> m_alive;     // per stored row
    int m_liveRows = 0;
    std::vector<int> m_order;   // stored rows in the query's order
    std::vector<int> m_visible; // stored row of each shown row
    // The change counters of the list's table and of the file when the rows
    // were read: while they are unchanged (only this list wrote its table,
    // and it keeps its rows in step), a re-read for a new order gives these
    // same rows, so they are ordered here as the database orders them
    // instead of being read again. Writes to other tables do not count.
    std::pair<qint64, qint64> m_stamp{-1, -1};
    bool m_snapshotFresh = false;
    bool m_inBatch = false;
    int m_current = -1;
    std::optional<Pending> m_pending;
    QMap<QString, QString> m_filterTexts;
    WriteGuard m_writeGuard;
    ErrorRecord m_lastError;

    // The rest of a list being read in slices.
    bool m_restPending = false; // the rest is to be read, its query not yet run
    std::unique_ptr<QSqlQuery> m_reader;
    int m_rowsTaken = 0;    // rows the reading query has given
    int m_expectedRows = 0; // its count when the reading began
    bool m_resumed = false; // the query was run again once after a failure
    int m_generation = 0;   // a new read makes earlier slices stale
    int m_firstRows = 400;
    int m_sliceRows = 4000;
    int m_leadSlices = 0; // small slices still to read along the first query
    int m_leadSliceRows = 1000;
};
