#pragma once

#include "base/app/error_record.h"
#include "base/browse/table_description.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class DbConnection;
class RowSnapshot;
class SqliteRows;

// Reads a list's rows from its table in two steps: the first rows at once
// (so the window shows its first screenful), and the rest in slices from
// the event loop, until the last. Every slice follows the list's own query
// one row after another, so no turn of the event loop waits for the
// database to sort the whole table: each slice takes a bounded number of
// rows and a bounded time.
//
// A list read under a filter (its column begins with a text) can be read
// matching rows first: the database finds the rows that begin so through an
// index, in the list's order, and only then comes the rest of the table in
// the same order (the rows already read stepped over). The two runs are each
// in the list's order; the list joins them once the last row is read. This
// is done only where the database can find the matching rows quickly (an
// index holds them, and its order or a small sort gives them in the list's
// order); otherwise the list is read whole in its order, as without filter.
//
// The rows are read by queries that stay open between slices, so the table
// must not change in between: when it has, the whole list is read again at
// once instead of joining two different states. A query interrupted on the
// shared connection (a rollback) is run again once, from the row it reached.
//
// What the reader reads goes into the RowSnapshot it returned; it tells its
// list through the Listener. It never shows a box: failures go to the
// listener or are thrown.
class SlicedReader : public QObject {
    Q_OBJECT
public:
    // Callbacks rather than signals: a reader has one listener, the list
    // that owns it, set once, and some are asked for an answer
    // (mayReadAgain).
    struct Listener {
        // Rows joined the snapshot's store: storage indices first on.
        std::function<void(int first, int count)> rowsRead;
        // The matching rows are all read; the rest of the table follows
        // from this storage index on, in the list's order too.
        std::function<void(int firstStorage)> restStarted;
        // Whether the list may be read again whole (not while a row of it
        // is being changed); otherwise the reading goes on and the rows are
        // no longer taken for the table's.
        std::function<bool()> mayReadAgain;
        // The snapshot's rows are about to be replaced by a whole new read,
        // and have been (then in the list's order, in one run).
        std::function<void()> aboutToReadAgain;
        std::function<void()> readAgain;
        // A step of the reading failed (the reading then ends, or goes on
        // after running the query again).
        std::function<void(const ErrorRecord&)> failed;
        // The last rows were read.
        std::function<void()> finished;
    };

    // A filter text under a column: the rows whose column begins with it.
    using Prefixes = std::vector<std::pair<QString, QString>>;

    explicit SlicedReader(DbConnection& db, QObject* parent = nullptr);
    ~SlicedReader() override;

    void setListener(Listener listener) { m_listener = std::move(listener); }
    // How many rows start() reads at once, and how many each later slice
    // reads. A list of fewer rows than the first is read whole.
    void setReadSizes(int firstRows, int sliceRows);

    // Runs the list's query in the order given and reads its first rows
    // into new rows it returns; the rest follows from the event loop. With
    // prefixes, the rows that begin so may be read first (see the class
    // comment). Stops a reading under way first. Throws AppError when the
    // query fails (nothing is read then).
    std::shared_ptr<RowSnapshot> start(const TableDescription& table, const QString& orderColumn, bool descending,
                                       const Prefixes& prefixes = {});
    // The SELECT of the last start(): the list's query in its order.
    QString selectText() const { return m_selectText; }
    // Whether the last start() reads the matching rows first.
    bool readsMatchingFirst() const { return m_parts.size() > 1; }

    bool isReading() const { return m_query != nullptr || m_part < m_parts.size(); }
    // Rows still to come, as counted by the database when the reading began.
    int rowsToCome() const;
    // Reads the rest at once (nothing when all are read).
    void readAll();
    // Drops the rest of a reading under way; the rows read stay.
    void stop();

private:
    // One query of a reading, in the list's order.
    struct Part {
        QString sql;
        QVariantList params;
        bool skipsRead = false; // steps over the rows read by the part before
    };

    // Whether the database finds the rows of this condition through an
    // index and gives them in order at once (by the index, or by a sort of
    // few rows).
    bool matchingRowsAreQuick(const Part& matching, const QString& condition) const;
    std::shared_ptr<RowSnapshot> readFirst(const Part& part, int maxRows, std::unique_ptr<SqliteRows>* rest);
    // Reads up to maxRows more (all with -1), within the time of a slice
    // unless all are wanted.
    void readMore(int maxRows);
    // Runs the next part's query (telling where the rest starts); false
    // when it failed, which ends the reading.
    bool openPart();
    // Runs the current part's query again from the row it reached.
    bool execPart();
    // When the table changed since the reading began: reads the whole list
    // again at once and ends the reading (true), unless a row is being
    // changed (the rows are then no longer the table's, and the reading goes
    // on).
    bool readWholeAgainIfChanged();
    void finish(bool announce);
    void scheduleSlice();
    void readSlice(int generation);
    void fail(const ErrorRecord& error);

    DbConnection& m_db;
    Listener m_listener;
    TableDescription m_table;
    QString m_selectText;
    std::shared_ptr<RowSnapshot> m_snapshot; // being read

    std::vector<Part> m_parts;
    size_t m_part = 0; // the part m_query reads, or the next to open
    std::unique_ptr<SqliteRows> m_query;
    int m_partSteps = 0;              // rows the part's query has given (stepped over ones too)
    int m_restFrom = -1;              // the storage index where the part that steps over begins
    int m_rowsTaken = 0;              // rows taken into the snapshot
    int m_expectedRows = 0;           // the list's count when the reading began
    bool m_resumed = false;           // the query was run again once after a failure
    bool m_wholeAgainRefused = false; // the table changed while a row was being changed
    int m_generation = 0;             // a new read makes earlier slices stale
    int m_firstRows = 400;
    int m_sliceRows = 4000;
};
