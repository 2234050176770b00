#pragma once

#include "base/app/error_record.h"
#include "base/browse/table_description.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class DbConnection;
class QSqlQuery;
class RowSnapshot;

// Reads a list's rows from its table in two steps: the first rows at once
// (so the window shows its first screenful), and the rest in slices from
// the event loop, until the last. The first slices follow the list's own
// query, whose index gives each row at once; the rest comes from the table
// sorted once by the database (far quicker than following an index from row
// to row without a condition).
//
// The rest is read by a query of its own, so the table must not change in
// between: when it has, the whole list is read again at once instead of
// joining two different states. A query interrupted on the shared
// connection (a rollback) is run again once, from the row it reached.
//
// What the reader reads goes into the RowSnapshot it returned; it tells its
// list through the Listener. It never shows a box: failures go to the
// listener or are thrown.
class SlicedReader : public QObject {
    Q_OBJECT
public:
    struct Listener {
        // Rows joined the snapshot's store: storage indices first on.
        std::function<void(int first, int count)> rowsRead;
        // Whether the list may be read again whole (not while a row of it
        // is being changed); otherwise the reading goes on and the rows are
        // no longer taken for the table's.
        std::function<bool()> mayReadAgain;
        // The snapshot's rows are about to be replaced by a whole new read,
        // and have been.
        std::function<void()> aboutToReadAgain;
        std::function<void()> readAgain;
        // A step of the reading failed (the reading then ends, or goes on
        // after running the query again).
        std::function<void(const ErrorRecord&)> failed;
        // The last rows were read.
        std::function<void()> finished;
    };

    explicit SlicedReader(DbConnection& db, QObject* parent = nullptr);
    ~SlicedReader() override;

    void setListener(Listener listener) { m_listener = std::move(listener); }
    // How many rows start() reads at once, and how many each later slice
    // reads. A list of fewer rows than the first is read whole.
    void setReadSizes(int firstRows, int sliceRows);

    // Runs the list's query in the order given and reads its first rows
    // into new rows it returns; the rest follows from the event loop.
    // Stops a reading under way first. Throws AppError when the query
    // fails (nothing is read then).
    std::shared_ptr<RowSnapshot> start(const TableDescription& table, const QString& orderColumn, bool descending);
    // The SELECT of the last start().
    QString selectText() const { return m_selectText; }

    bool isReading() const { return m_restPending || m_query != nullptr; }
    // Rows still to come, as counted by the database when the reading began.
    int rowsToCome() const;
    // Reads the rest at once (nothing when all are read).
    void readAll();
    // Drops the rest of a reading under way; the rows read stay.
    void stop();

private:
    std::shared_ptr<RowSnapshot> readFirst(const QString& sql, int maxRows, std::unique_ptr<QSqlQuery>* rest);
    void readMore(int maxRows);
    bool openRest();
    bool execRest();
    void finish(bool announce);
    void scheduleSlice();
    void readSlice(int generation);
    void fail(const ErrorRecord& error);

    DbConnection& m_db;
    Listener m_listener;
    TableDescription m_table;
    QString m_orderColumn;
    bool m_descending = false;
    QString m_selectText;
    std::shared_ptr<RowSnapshot> m_snapshot; // being read

    bool m_restPending = false; // the rest is to be read, its query not yet run
    std::unique_ptr<QSqlQuery> m_query;
    int m_rowsTaken = 0;    // rows the reading query has given
    int m_expectedRows = 0; // its count when the reading began
    bool m_resumed = false; // the query was run again once after a failure
    int m_generation = 0;   // a new read makes earlier slices stale
    int m_firstRows = 400;
    int m_sliceRows = 4000;
    int m_leadSlices = 0; // small slices still to read along the first query
    int m_leadSliceRows = 1000;
};
