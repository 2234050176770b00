#pragma once

#include "base/app/error_record.h"
#include "base/browse/row_edits.h"
#include "base/browse/row_snapshot.h"
#include "base/browse/row_view.h"
#include "base/browse/sliced_reader.h"
#include "base/browse/table_description.h"

#include <QList>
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
struct ListedTable;

// The data source of a list window: the rows of one table read over the
// shared connection, with a current row, an in-memory filter and sort, and
// changes written back one row at a time. A facade over parts with one job
// each (TableDescription, SlicedReader, RowSnapshot over a RowStore,
// SqliteOrder, RowView, RowEdits); what it promises:
//   - rows are addressed by their place in the list as shown (after the
//     filter), 0-based; -1 is no current row;
//   - the rows are read by load() and requery(); rows other windows wrote
//     appear only then; whatever needs every row finishes a reading that is
//     still going on, so no caller sees part of the list;
//   - values are written as bound parameters, and an UPDATE or DELETE that
//     touches no row fails;
//   - it never shows a box: a failure is returned (false and lastError())
//     or thrown (load);
//   - a window lists something else (another group, another client) with a
//     new condition and load() on the same RowSet, never a new one;
//   - its views are told through its signals, a change of many rows once,
//     with a reset.
//
//   RowSet rows(db);
//   rows.setTable(ClientsTable::List());
//   rows.setSortColumns({ClientsTable::Name, ClientsTable::Phone});
//   rows.setOrder(ClientsTable::Name);
//   rows.load();                       // throws AppError
class RowSet : public QObject, private RowSnapshot::Observer {
    Q_OBJECT
public:
    // What a column holds, which sets whether a filter text may stand under
    // it and how a list shows its values: text as stored; numbers; dates and
    // times stored as ISO text ("yyyy-MM-ddTHH:mm:ss", a date or a time of
    // day alone), shown in the short local form. Only text columns take a
    // filter. Without a kind of the window's own, a column declared INTEGER
    // or REAL is a number and any other column text.
    using ColumnKind = ListColumnKind;

    explicit RowSet(DbConnection& db, QObject* parent = nullptr);
    ~RowSet() override;

    // ---- configuration (before load) ----

    // The table the rows come from and are written to, and its key column.
    // The key is never written by the RowSet; a new row gets it from the
    // database when it is inserted.
    void setTable(const QString& table, const QString& keyColumn);
    // A table as its module describes its lists (base/data/listed_table.h):
    // its table and key, its date-and-time columns of that kind, and
    // whether its lists share one read (setSharedRead).
    void setTable(const ListedTable& list);
    QString table() const { return m_description.table(); }
    QString keyColumn() const { return m_description.keyColumn(); }

    // An optional condition of the rows ("PGroup = ?") with its bound
    // values; without one every row of the table is read.
    void setCondition(const QString& condition, const QVariantList& params = {});
    // The condition "column = value", compared as the table compares the
    // column; a list that shares (setSharedRead) takes its rows from the
    // shared rows of the whole table when they are there.
    void setColumnCondition(const QString& column, const QVariant& value);

    // The columns the window lets the operator sort by (its own column
    // list). requery() refuses any other name. Empty: only the key.
    void setSortColumns(const QStringList& columns);
    QStringList sortColumns() const { return m_description.sortColumns(); }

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

    // Whether the list takes the rows another list of the same connection
    // holds of the whole table, complete and current, instead of reading
    // them again (ordering them itself); the rows a list writes, adds or
    // deletes are then seen by the others at once. A list without a
    // condition, or with a column condition, shares; only a list of the
    // whole table is shared by others. Off unless set (or set by the
    // table's description, setTable).
    void setSharedRead(bool shared) { m_sharedRead = shared; }
    // Whether the rows held are shared with another list now.
    bool sharesRows() const;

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
    // pending new row; the list widget follows (loaded()) as at a first
    // opening. The first rows (setReadSizes) are read at once, the rest in
    // slices from the event loop (rowsAppended, then readingFinished()).
    // Throws AppError when the query fails; the RowSet is then empty.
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
    // instead of being read again. Otherwise the list is read again as
    // load() reads it: its first rows at once, the rest in slices from the
    // event loop, each filtered as it comes. When no first row passes the
    // filter, the first that passes in a later slice becomes current.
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
    bool isReading() const;
    void fetchAll() const;

    // ---- columns and values ----

    int columnCount() const { return m_description.columnCount(); }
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
    bool isEmpty() const { return m_view.isEmpty(); }
    // The rows shown so far, without finishing the reading: what a view
    // over the list shows while the rest is read.
    int readRowCount() const { return m_view.shown(); }
    // The rows the list will show once read, without finishing the reading
    // (counted by the database when the reading began); for a filtered list,
    // which no count foretells, the rows that passed so far.
    int expectedRowCount() const;

    // A value of a shown row (its pending value for the row being changed).
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString& column) const;
    // Every row the list holds, in its order, whatever the filter: the
    // values of these columns (an unknown column gives invalid values), a
    // row being changed with its pending values. Finishes the reading first.
    std::vector<QVariantList> heldRows(const QStringList& columns) const;
    // The same rows handed to visit one at a time (the list held meanwhile
    // must not change), so that a long list is gone through without a copy.
    // Returns how many were visited.
    int visitHeldRows(const QStringList& columns, const std::function<void(const QVariantList& values)>& visit) const;
    // The key of a shown row; invalid for a new row not yet written.
    QVariant key(int row) const;
    // The shown row holding this key, or -1.
    int rowOfKey(const QVariant& key) const;
    // The keys of every shown row, in the list's order (finishing the
    // reading first); a new row not yet written has none and is left out.
    QList<QVariant> keys() const;

    // ---- current row and moves ----

    int currentRow() const { return m_view.current(); }
    bool hasCurrentRow() const { return m_view.current() >= 0; }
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
    // Takes the shown rows holding these keys out of the list at once, as
    // dropRow does for one, with one reset of its views: the caller deleted
    // them together. Keys no shown row has are passed over. The current row
    // stays current when it stays; otherwise the first row after it that
    // stays becomes current (the new last row when none follows). Returns
    // the number of rows taken out.
    int dropRows(const QList<QVariant>& keys);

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
    QMap<QString, QString> filterTexts() const { return m_view.filterTexts(); }
    bool isFiltered() const;

    // The last failure of a write, delete or read.
    ErrorRecord lastError() const { return m_lastError; }

signals:
    // Signals, because its views are Qt models and widgets that come and go
    // with their windows, each connecting for itself.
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
    // RowSnapshot::Observer: another list over the same rows changed them.
    void sharedRowAdded(int storage) override;
    void sharedRowChanged(int storage) override;
    void sharedRowRemoved(int storage) override;

    // Puts the list on these rows (leaving the rows held before).
    void useSnapshot(std::shared_ptr<RowSnapshot> snapshot);
    // The shared rows of the list's table, when it shares and they are there.
    std::shared_ptr<RowSnapshot> sharedRows() const;
    // The rows of shared rows that meet the list's column condition.
    std::vector<int> rowsMeetingCondition(const std::vector<int>& rows) const;
    bool meetsCondition(int storage) const;
    // Reads the list anew in its order: the first rows now, the rest in
    // slices (the rows that begin with these texts first, when given).
    // Throws AppError; the rows held before stay then.
    void readRows(const SlicedReader::Prefixes& matchingFirst = {});
    // The filter texts, for a read that takes the rows they match first;
    // none when the rows cannot be told apart by a whole-number key.
    SlicedReader::Prefixes matchingFirst() const;
    // These rows in the list's order, sorted here as the database would.
    void orderInMemory(const std::vector<int>& rows);
    void onRowsRead(int first, int count);
    void onReadingFinished();
    void onReadAgain();

    QVariant keyOfStorage(int storage) const;
    int storageOf(int row) const { return m_view.storageOf(row); }
    int shown() const { return m_view.shown(); }
    QVariant storedValue(int storage, int column) const;
    std::optional<RowView::FilterTests> filterTests(const QMap<QString, QString>& texts) const;
    void setCurrent(int row, bool force = false);
    bool writePendingForMove(int targetRow);
    bool deleteStorageRow(int storage);
    void removeShownRow(int row);
    // Takes a shown row out of the list (its table row is gone); the row
    // after it becomes current when it was the current one.
    void takeOutShownRow(int row);
    // A written row's values as the database stored them.
    std::vector<QVariant> storedRow(const QVariant& key, std::vector<QVariant> sent) const;
    void fail(const ErrorRecord& error);
    bool snapshotIsCurrent() const;

    DbConnection& m_db;
    TableDescription m_description;
    QString m_orderColumn;
    bool m_orderDescending = false;
    bool m_heldInMemory = false;
    bool m_sharedRead = false;
    QString m_selectText;
    bool m_loaded = false;

    std::shared_ptr<RowSnapshot> m_snapshot;
    SlicedReader* m_reader = nullptr;
    RowEdits m_edits;
    RowView m_view{m_edits};
    QVariant m_keyBeforeReadAgain;
    // Where the rows of a read that took the matching rows first go on with
    // the rest (a storage index), until the two runs are joined; -1 when
    // the list is read in one run.
    int m_restFrom = -1;
    bool m_inBatch = false;
    WriteGuard m_writeGuard;
    ErrorRecord m_lastError;
};
