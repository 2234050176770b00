#pragma once

#include "base/browse/row_store.h"
#include "base/browse/table_description.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class DbConnection;
class SqliteRows;

// The rows of one read of a table (or rows held in memory, with no table),
// and what tells whether they are still the rows the table holds.
//
// Lists that show the whole of one table may share one (see
// RowSet::setSharedRead; their connection keeps it, DbConnection::sharedRows):
// each keeps its own order, filter and current row over it, and a write, a
// new row or a delete by one is seen by the others, which are told as
// Observers. A new row that a list has not written yet is
// its own until written: the others see it only then.
class RowSnapshot {
public:
    // An interface rather than signals: a snapshot is no QObject (its rows
    // are plain data), and the lists over it attach and detach themselves as
    // they take its rows up and let them go; RowSet implements it privately.
    class Observer {
    public:
        // A row written by another list joined the rows.
        virtual void sharedRowAdded(int storage) = 0;
        // Another list wrote new values to this row.
        virtual void sharedRowChanged(int storage) = 0;
        // Another list deleted this row, or took it out.
        virtual void sharedRowRemoved(int storage) = 0;

    protected:
        ~Observer() = default;
    };

    // Rows of table read over db, or (db null) rows held in memory.
    RowSnapshot(const DbConnection* db, const QString& table, std::vector<ReadColumn> columns, int keyIndex);
    ~RowSnapshot();
    RowSnapshot(const RowSnapshot&) = delete;
    RowSnapshot& operator=(const RowSnapshot&) = delete;

    bool isHeldInMemory() const { return m_db == nullptr; }
    QString table() const { return m_table; }
    const std::vector<ReadColumn>& columns() const { return m_columns; }
    int keyIndex() const { return m_keyIndex; }
    int width() const { return int(m_columns.size()); }
    const RowStore& store() const { return m_store; }

    // The key of a row: its key column, or for rows held in memory its
    // place among the rows given (1 for the first).
    QVariant key(int storage) const;
    // The live row with this key, or -1.
    int storageOfKey(const QVariant& key) const;

    // ---- the read ----
    // Appends the row the statement stands on (a row of the read).
    int appendRead(const SqliteRows& rows);
    int appendHeld(const std::vector<QVariant>& values);
    void reserve(int rows) { m_store.reserve(rows); }
    // Every row of the read is in; the rows may now be shared.
    void finishRead();
    bool isComplete() const { return m_complete; }
    // Puts the rows of another read (the table read again whole) and its
    // stamp in the place of these.
    void takeRowsOf(RowSnapshot& other);

    // ---- rows written by a list ----
    // A new row of one list, not yet written: the others do not see it.
    int addUnwritten(const std::vector<QVariant>& values);
    bool isWritten(int storage) const { return !m_unwritten.count(storage); }
    // The new row was written; the other lists are told of it.
    void markWritten(int storage, const std::vector<QVariant>& values, Observer* by);
    // New values of a row (as written, or as the database stored them).
    void replaceRow(int storage, const std::vector<QVariant>& values, Observer* by);
    // The row is gone from the table (or the list took back a new row).
    void removeRow(int storage, Observer* by);
    // The written live rows in storage order: what a list joining the
    // rows lists.
    std::vector<int> writtenRows() const;

    // ---- whether the rows are still the table's ----
    // Notes the table's and the file's change counters as they are now:
    // the rows held are the table's rows at this point.
    void takeStamp();
    // The rows held are no longer taken for the table's.
    void markStale() { m_fresh = false; }
    // Nothing but the lists over these rows (which keep them in step) wrote
    // to the table since the stamp; rows held in memory always are.
    bool isCurrent() const;
    // After the caller deleted rows it is about to take out: when the
    // counters show just these `writes` more to the table since the stamp
    // and ownDeletes() confirms they were the caller's (its rows are gone),
    // the counters as found become the stamp, and the rows stay current.
    void takeStampAfterOwnDeletes(qint64 writes, const std::function<bool()>& ownDeletes);
    // The changed counters since the stamp.
    bool stampChanged() const;
    // After a list's own write: the rows stay current when they were.
    void afterOwnWrite(bool wasCurrent);

    // ---- sharing ----
    void attach(Observer* observer);
    void detach(Observer* observer);
    // How many lists show these rows now.
    int observerCount() const { return int(m_observers.size()); }

private:
    std::pair<qint64, qint64> databaseStamp() const;
    void indexKey(int storage);
    template <class Tell>
    void tellOthers(Observer* by, Tell tell);

    const DbConnection* m_db;
    QString m_table;
    std::vector<ReadColumn> m_columns;
    int m_keyIndex;
    RowStore m_store;
    bool m_complete = false;
    std::unordered_set<int> m_unwritten;
    // Keys to rows, made at the first look-up by key.
    mutable std::unordered_map<qint64, int> m_keys;
    mutable bool m_keysMade = false;
    std::vector<Observer*> m_observers;
    // The change counters of the list's table and of the file when the rows
    // were read: while they are unchanged (only the lists over these rows
    // wrote the table, and they keep the rows in step), a read for a new
    // order gives these same rows. Writes to other tables do not count.
    std::pair<qint64, qint64> m_stamp{-1, -1};
    bool m_fresh = false;
};
