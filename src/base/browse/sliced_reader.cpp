#include "base/browse/sliced_reader.h"

#include "base/browse/row_snapshot.h"
#include "base/data/db_connection.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

#include <algorithm>

SlicedReader::SlicedReader(DbConnection& db, QObject* parent) : QObject(parent), m_db(db) {}

SlicedReader::~SlicedReader() = default;

void SlicedReader::setReadSizes(int firstRows, int sliceRows)
{
    m_firstRows = std::max(1, firstRows);
    m_sliceRows = std::max(1, sliceRows);
}

int SlicedReader::rowsToCome() const
{
    return isReading() ? std::max(0, m_expectedRows - m_rowsTaken) : 0;
}

void SlicedReader::fail(const ErrorRecord& error)
{
    if (m_listener.failed)
        m_listener.failed(error);
}

std::shared_ptr<RowSnapshot> SlicedReader::readFirst(const QString& sql, int maxRows, std::unique_ptr<QSqlQuery>* rest)
{
    QSqlQuery query = m_db.exec(sql, m_table.conditionParams()); // throws AppError
    int keyIndex = -1;
    std::vector<ReadColumn> columns = m_table.readColumns(m_db, query.record(), &keyIndex);
    auto snapshot = std::make_shared<RowSnapshot>(&m_db, m_table.table(), std::move(columns), keyIndex);
    int rows = 0;
    while ((maxRows < 0 || rows < maxRows) && query.next()) {
        snapshot->appendRead(query);
        ++rows;
    }
    // A row that failed to come is a failed read, not a shorter list.
    if (query.lastError().isValid())
        throw DbConnection::errorOf(query.lastError());
    if (maxRows >= 0 && rows == maxRows && rest)
        *rest = std::make_unique<QSqlQuery>(std::move(query));
    snapshot->takeStamp();
    return snapshot;
}

std::shared_ptr<RowSnapshot> SlicedReader::start(const TableDescription& table, const QString& orderColumn,
                                                 bool descending)
{
    stop();
    m_table = table;
    m_orderColumn = orderColumn;
    m_descending = descending;
    m_selectText = table.selectSql(orderColumn, descending);
    std::unique_ptr<QSqlQuery> first;
    std::shared_ptr<RowSnapshot> snapshot = readFirst(m_selectText, m_firstRows, &first);
    if (first) {
        // The full count for the counter, with the list's own condition.
        const int held = snapshot->store().size();
        m_expectedRows = m_db.scalar(table.countSql(), table.conditionParams()).toInt();
        m_rowsTaken = held;
        m_resumed = false;
        m_restPending = m_expectedRows > held;
        if (m_restPending) {
            snapshot->reserve(m_expectedRows - held);
            m_query = std::move(first);
            // A list with a condition is read to its end along its query.
            if (!table.condition().isEmpty())
                m_restPending = false;
            else
                m_leadSlices = 2;
        }
    }
    if (isReading()) {
        m_snapshot = snapshot;
        scheduleSlice();
    } else {
        snapshot->finishRead();
    }
    return snapshot;
}

void SlicedReader::scheduleSlice()
{
    const int generation = m_generation;
    // Bound to this object: a reader destroyed meanwhile gets no slice.
    QTimer::singleShot(0, this, [this, generation] { readSlice(generation); });
}

void SlicedReader::readSlice(int generation)
{
    // A slice of an earlier read (the list was read again since) does nothing.
    if (generation != m_generation || !isReading())
        return;
    if (m_leadSlices > 0) {
        --m_leadSlices;
        readMore(std::min(m_leadSliceRows, m_sliceRows));
    } else {
        if (m_query && m_restPending)
            m_query.reset(); // the rest comes sorted from the table
        readMore(m_sliceRows);
    }
    if (isReading())
        scheduleSlice();
}

void SlicedReader::readAll()
{
    if (!isReading())
        return;
    if (m_restPending)
        m_query.reset(); // the rest comes sorted from the table
    m_leadSlices = 0;
    readMore(-1);
}

void SlicedReader::stop()
{
    m_query.reset();
    m_restPending = false;
    m_leadSlices = 0;
    ++m_generation;
    // Rows whose reading stopped half-way are never taken for the table's.
    if (m_snapshot)
        m_snapshot->markStale();
    m_snapshot.reset();
}

bool SlicedReader::openRest()
{
    if (m_snapshot->stampChanged()) {
        if (!m_listener.mayReadAgain || m_listener.mayReadAgain()) {
            m_restPending = false;
            ++m_generation;
            if (m_listener.aboutToReadAgain)
                m_listener.aboutToReadAgain();
            try {
                std::shared_ptr<RowSnapshot> whole = readFirst(m_selectText, -1, nullptr);
                m_snapshot->takeRowsOf(*whole);
            } catch (const AppError& error) {
                fail(error.record());
                m_snapshot->markStale();
            }
            if (m_listener.readAgain)
                m_listener.readAgain();
            finish(true);
            return false;
        }
        // A row is being changed: keep it and read on; the rows are then
        // not taken for the table's own state.
        m_snapshot->markStale();
    }
    if (execRest())
        return true;
    finish(true);
    return false;
}

bool SlicedReader::execRest()
{
    // Without a condition the rest is read in table order and sorted by the
    // database once. The rows already held are stepped over here: an OFFSET
    // would make the database sort with a limit, many times slower than a
    // plain sort.
    const QString sql = m_table.selectSql(m_orderColumn, m_descending, m_table.condition().isEmpty());
    try {
        m_query = std::make_unique<QSqlQuery>(m_db.exec(sql, m_table.conditionParams()));
        for (int skipped = 0; skipped < m_rowsTaken; ++skipped)
            if (!m_query->next())
                break;
    } catch (const AppError& error) {
        m_query.reset();
        fail(error.record());
        m_snapshot->markStale();
        return false;
    }
    return true;
}

void SlicedReader::readMore(int maxRows)
{
    if (!m_query) {
        if (!m_restPending)
            return;
        m_restPending = false;
        if (!openRest())
            return; // read whole again, or failed: the reading is over
    }
    std::shared_ptr<RowSnapshot> snapshot = m_snapshot;
    const int first = snapshot->store().size();
    int rows = 0;
    bool exhausted = false;
    while (maxRows < 0 || rows < maxRows) {
        if (!m_query->next()) {
            const QSqlError error = m_query->lastError();
            if (error.isValid()) {
                snapshot->markStale();
                fail(DbConnection::errorOf(error).record());
                // The statement was interrupted (a rollback on the shared
                // connection): run it again once, from the row it reached.
                if (!m_resumed) {
                    m_resumed = true;
                    m_restPending = false;
                    if (execRest())
                        continue;
                }
            }
            exhausted = true;
            break;
        }
        snapshot->appendRead(*m_query);
        ++rows;
        ++m_rowsTaken;
    }
    if (rows > 0 && m_listener.rowsRead)
        m_listener.rowsRead(first, rows);
    if (exhausted)
        finish(true);
}

void SlicedReader::finish(bool announce)
{
    std::shared_ptr<RowSnapshot> snapshot = std::move(m_snapshot);
    m_query.reset();
    m_restPending = false;
    ++m_generation;
    if (snapshot) {
        snapshot->finishRead();
        // The rows read over several turns of the event loop are one
        // snapshot only when nothing wrote to the database meanwhile.
        if (snapshot->stampChanged())
            snapshot->markStale();
    }
    if (announce && m_listener.finished)
        m_listener.finished();
}
