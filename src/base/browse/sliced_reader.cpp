#include "base/browse/sliced_reader.h"

#include "base/browse/row_snapshot.h"
#include "base/browse/sqlite_rows.h"
#include "base/data/db_connection.h"

#include <QSqlQuery>
#include <QTimer>

#include <algorithm>

namespace {

// The longest a slice reads before it gives the event loop back.
constexpr qint64 SliceMilliseconds = 25;
// Matching rows the database may sort in one step before the first of them
// comes: beyond these the list is read in its order instead.
constexpr int QuickSortRows = 50000;

} // namespace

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

bool SlicedReader::matchingRowsAreQuick(const Part& matching, const QString& condition) const
{
    // The plan of the matching rows' query: an index must find them (a
    // search), and give them in the list's order, or leave few to sort.
    try {
        QSqlQuery plan = m_db.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + matching.sql, matching.params);
        bool search = false;
        bool sorts = false;
        while (plan.next()) {
            const QString detail = plan.value(3).toString();
            search = search || detail.startsWith(QLatin1String("SEARCH"));
            sorts = sorts || detail.contains(QLatin1String("TEMP B-TREE FOR ORDER BY"));
        }
        if (!search)
            return false;
        if (!sorts)
            return true;
        const int matches = m_db.scalar(m_table.limitedCountSql(condition, QuickSortRows + 1), matching.params).toInt();
        return matches <= QuickSortRows;
    } catch (const AppError&) {
        return false;
    }
}

std::shared_ptr<RowSnapshot> SlicedReader::readFirst(const Part& part, int maxRows, std::unique_ptr<SqliteRows>* rest)
{
    auto rows = std::make_unique<SqliteRows>(m_db, part.sql, part.params); // throws AppError
    bool standsOnRow = rows->next();                                       // throws AppError
    int keyIndex = -1;
    std::vector<ReadColumn> columns = m_table.readColumns(m_db, *rows, &keyIndex);
    auto snapshot = std::make_shared<RowSnapshot>(&m_db, m_table.table(), std::move(columns), keyIndex);
    int taken = 0;
    while (standsOnRow) {
        snapshot->appendRead(*rows);
        if (maxRows >= 0 && ++taken >= maxRows)
            break;
        standsOnRow = rows->next();
    }
    // More may follow the rows taken: the statement stays for them.
    if (standsOnRow && rest)
        *rest = std::move(rows);
    snapshot->takeStamp();
    return snapshot;
}

std::shared_ptr<RowSnapshot> SlicedReader::start(const TableDescription& table, const QString& orderColumn,
                                                 bool descending, const Prefixes& prefixes)
{
    stop();
    m_table = table;
    m_selectText = table.selectSql(orderColumn, descending);
    m_parts.clear();
    m_part = 0;
    m_restFrom = -1;
    m_resumed = false;
    m_wholeAgainRefused = false;
    const Part whole{m_selectText, table.conditionParams(), false};
    if (!prefixes.empty()) {
        QVariantList params = table.conditionParams();
        const QString matching = TableDescription::PrefixCondition(prefixes, &params);
        Part first{table.selectSql(orderColumn, descending, matching), params, false};
        if (matchingRowsAreQuick(first, matching)) {
            m_parts.push_back(std::move(first));
            m_parts.push_back(Part{m_selectText, table.conditionParams(), true});
        }
    }
    if (m_parts.empty())
        m_parts.push_back(whole);

    std::shared_ptr<RowSnapshot> snapshot = readFirst(m_parts.front(), m_firstRows, &m_query);
    m_rowsTaken = snapshot->store().size();
    m_partSteps = m_rowsTaken;
    if (!m_query)
        m_part = 1; // the first part was read whole
    if (isReading()) {
        // The full count for the counter, with the list's own condition.
        m_expectedRows = m_db.scalar(table.countSql(), table.conditionParams()).toInt();
        if (m_parts.size() > 1 && m_part == 1 && m_rowsTaken >= m_expectedRows)
            m_part = m_parts.size(); // every row matched: nothing else to read
    }
    if (isReading()) {
        snapshot->reserve(m_expectedRows - m_rowsTaken);
        m_snapshot = snapshot;
        scheduleSlice();
    } else {
        m_parts.clear();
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
    readMore(m_sliceRows);
    if (isReading())
        scheduleSlice();
}

void SlicedReader::readAll()
{
    if (isReading())
        readMore(-1);
}

void SlicedReader::stop()
{
    m_query.reset();
    m_part = m_parts.size();
    ++m_generation;
    // Rows whose reading stopped half-way are never taken for the table's.
    if (m_snapshot)
        m_snapshot->markStale();
    m_snapshot.reset();
}

bool SlicedReader::readWholeAgainIfChanged()
{
    if (m_wholeAgainRefused || !m_snapshot->stampChanged())
        return false;
    if (m_listener.mayReadAgain && !m_listener.mayReadAgain()) {
        // A row is being changed: keep it and read on; the rows are then
        // not taken for the table's own state.
        m_wholeAgainRefused = true;
        m_snapshot->markStale();
        return false;
    }
    m_query.reset();
    m_part = m_parts.size();
    ++m_generation;
    if (m_listener.aboutToReadAgain)
        m_listener.aboutToReadAgain();
    try {
        std::shared_ptr<RowSnapshot> whole = readFirst(Part{m_selectText, m_table.conditionParams(), false}, -1,
                                                       nullptr);
        m_snapshot->takeRowsOf(*whole);
    } catch (const AppError& error) {
        fail(error.record());
        m_snapshot->markStale();
    }
    m_restFrom = -1;
    if (m_listener.readAgain)
        m_listener.readAgain();
    finish(true);
    return true;
}

bool SlicedReader::execPart()
{
    const Part& part = m_parts[m_part];
    try {
        m_query = std::make_unique<SqliteRows>(m_db, part.sql, part.params);
        // The rows this part gave before it was interrupted are stepped over.
        for (int skipped = 0; skipped < m_partSteps; ++skipped)
            if (!m_query->next())
                break;
    } catch (const AppError& error) {
        m_query.reset();
        m_part = m_parts.size();
        fail(error.record());
        m_snapshot->markStale();
        return false;
    }
    return true;
}

bool SlicedReader::openPart()
{
    if (m_parts[m_part].skipsRead) {
        m_restFrom = m_snapshot->store().size();
        if (m_listener.restStarted)
            m_listener.restStarted(m_restFrom);
    }
    m_partSteps = 0;
    m_resumed = false;
    return execPart();
}

void SlicedReader::readMore(int maxRows)
{
    if (readWholeAgainIfChanged())
        return; // read whole again: the reading is over
    std::shared_ptr<RowSnapshot> snapshot = m_snapshot;
    QElapsedTimer timer;
    timer.start();
    int first = snapshot->store().size();
    int rows = 0;
    auto announce = [&] {
        if (rows > 0 && m_listener.rowsRead)
            m_listener.rowsRead(first, rows);
        first = snapshot->store().size();
        rows = 0;
    };
    const int keyIndex = snapshot->keyIndex();
    for (int steps = 0; isReading(); ++steps) {
        if (maxRows >= 0 && (steps >= maxRows || (steps % 64 == 63 && timer.elapsed() >= SliceMilliseconds)))
            break;
        if (!m_query) {
            announce(); // the rows of the part before go first
            if (m_parts[m_part].skipsRead && m_rowsTaken >= m_expectedRows) {
                m_part = m_parts.size(); // every row matched: nothing else to read
                break;
            }
            if (!openPart())
                break;
        }
        bool standsOnRow = false;
        try {
            standsOnRow = m_query->next();
        } catch (const AppError& error) {
            snapshot->markStale();
            fail(error.record());
            // The statement was interrupted (a rollback on the shared
            // connection): run it again once, from the row it reached.
            if (m_resumed || !execPart()) {
                m_query.reset();
                m_part = m_parts.size(); // the reading ends with what it has
                break;
            }
            m_resumed = true;
            continue;
        }
        if (!standsOnRow) {
            m_query.reset();
            ++m_part;
            continue;
        }
        ++m_partSteps;
        if (m_parts[m_part].skipsRead) {
            // A row the matching part gave already.
            const int read = snapshot->storageOfKey(m_query->value(keyIndex));
            if (read >= 0 && read < m_restFrom)
                continue;
        }
        snapshot->appendRead(*m_query);
        ++rows;
        ++m_rowsTaken;
    }
    announce();
    if (!isReading())
        finish(true);
}

void SlicedReader::finish(bool announce)
{
    std::shared_ptr<RowSnapshot> snapshot = std::move(m_snapshot);
    m_query.reset();
    m_part = m_parts.size();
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
