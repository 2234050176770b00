#include "base/browse/rowset.h"

#include "base/data/db_connection.h"
#include "base/data/db_transaction.h"
#include "base/data/db_values.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

#include <algorithm>
#include <climits>

namespace {

QString QuoteName(const QString& name)
{
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

bool IsTextType(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::QChar:
    case QMetaType::UnknownType: return true;
    default: return false;
    }
}

// The text a filter compares with; no copy for the common string cell.
const QString& CellText(const QVariant& value, QString& scratch)
{
    if (value.metaType().id() == QMetaType::QString)
        return *static_cast<const QString*>(value.constData());
    scratch = value.isNull() ? QString() : value.toString();
    return scratch;
}

AppError RowNotFoundError(const QString& table)
{
    return AppError(ErrorNumber::DatabaseFailure,
                    QStringLiteral("Row cannot be located for updating in ") + table
                        + QStringLiteral(": it was changed or deleted since it was read."),
                    QStringLiteral("RowSet"));
}

} // namespace

RowSet::RowSet(DbConnection& db, QObject* parent) : QObject(parent), m_db(db) {}

RowSet::~RowSet() = default;

void RowSet::setTable(const QString& table, const QString& keyColumn)
{
    m_table = table;
    m_keyColumn = keyColumn;
}

void RowSet::setCondition(const QString& condition, const QVariantList& params)
{
    m_condition = condition;
    m_conditionParams = params;
}

void RowSet::setSortColumns(const QStringList& columns)
{
    m_sortColumns = columns;
}

bool RowSet::setOrder(const QString& column, bool descending)
{
    if (column.isEmpty()) {
        m_orderColumn.clear();
        m_orderDescending = descending;
        return true;
    }
    const bool allowed = (!m_keyColumn.isEmpty() && column.compare(m_keyColumn, Qt::CaseInsensitive) == 0)
        || m_sortColumns.contains(column, Qt::CaseInsensitive)
        || (m_heldInMemory && m_sortColumns.isEmpty() && columnIndex(column) >= 0);
    if (!allowed)
        return false;
    m_orderColumn = column;
    m_orderDescending = descending;
    return true;
}

void RowSet::setColumnFilterable(const QString& column, bool filterable)
{
    m_filterableOverrides.insert(column.toLower(), filterable);
    for (Column& c : m_columns)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            applyColumnSettings(c);
}

void RowSet::setColumnKind(const QString& column, ColumnKind kind)
{
    m_kinds.insert(column.toLower(), kind);
    for (Column& c : m_columns)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            applyColumnSettings(c);
}

void RowSet::applyColumnSettings(Column& column) const
{
    const QString name = column.name.toLower();
    column.kind = m_kinds.value(name, column.text ? ColumnKind::Text : ColumnKind::Number);
    column.filterable = m_filterableOverrides.value(name, column.kind == ColumnKind::Text);
    if (column.kind != ColumnKind::Text)
        column.filterable = false;
}

void RowSet::holdRows(const QVector<HeldColumn>& columns, const QList<QVariantList>& rows)
{
    emit aboutToReset();
    m_reader.reset();
    m_restPending = false;
    ++m_generation;
    m_heldInMemory = true;
    m_table.clear();
    m_keyColumn.clear();
    m_pending.reset();
    m_filterTexts.clear();
    m_columns.clear();
    for (const HeldColumn& held : columns) {
        Column c;
        c.name = held.name;
        c.text = held.kind == ColumnKind::Text;
        m_kinds.insert(held.name.toLower(), held.kind);
        applyColumnSettings(c);
        m_columns.push_back(c);
    }
    m_keyIndex = -1;
    const size_t width = m_columns.size();
    m_cells.clear();
    m_cells.reserve(width * size_t(rows.size()));
    for (const QVariantList& row : rows)
        for (size_t c = 0; c < width; ++c)
            m_cells.push_back(c < size_t(row.size()) ? row[int(c)] : QVariant());
    m_alive.assign(size_t(rows.size()), 1);
    m_liveRows = int(rows.size());
    m_order.resize(size_t(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        m_order[size_t(r)] = r;
    m_loaded = true;
    m_selectText.clear();
    rebuildVisible();
    m_current = m_visible.empty() ? -1 : 0;
    emit reset();
    emit loaded();
    emit currentRowChanged(m_current);
}

QVariant RowSet::keyOfStorage(int storageRow) const
{
    // Rows held in memory are known by their place in the rows given.
    if (m_keyIndex < 0)
        return QVariant(qlonglong(storageRow) + 1);
    return storedValue(storageRow, m_keyIndex);
}

QString RowSet::buildSelect(const QString& column, bool descending, bool tableOrder) const
{
    // Every name here comes from the window's own configuration, never from
    // what the operator typed; values go in as bound parameters.
    QString sql = QStringLiteral("SELECT * FROM ") + QuoteName(m_table);
    if (tableOrder)
        sql += QStringLiteral(" NOT INDEXED");
    if (!m_condition.isEmpty())
        sql += QStringLiteral(" WHERE ") + m_condition;
    const QString direction = descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    if (column.isEmpty() || column.compare(m_keyColumn, Qt::CaseInsensitive) == 0) {
        sql += QStringLiteral(" ORDER BY ") + QuoteName(m_keyColumn) + direction;
    } else {
        sql += QStringLiteral(" ORDER BY ") + QuoteName(column) + direction + QStringLiteral(", ")
            + QuoteName(m_keyColumn) + QStringLiteral(" ASC");
    }
    return sql;
}

void RowSet::setReadSizes(int firstRows, int sliceRows)
{
    m_firstRows = std::max(1, firstRows);
    m_sliceRows = std::max(1, sliceRows);
}

void RowSet::readRows(const QString& sql, int maxRows, std::unique_ptr<QSqlQuery>* rest)
{
    QSqlQuery query = m_db.exec(sql, m_conditionParams); // throws AppError
    const QSqlRecord record = query.record();
    std::vector<Column> columns;
    columns.reserve(size_t(record.count()));
    int keyIndex = -1;
    for (int i = 0; i < record.count(); ++i) {
        Column c;
        c.name = record.fieldName(i);
        c.text = IsTextType(record.field(i).metaType());
        applyColumnSettings(c);
        if (c.name.compare(m_keyColumn, Qt::CaseInsensitive) == 0)
            keyIndex = i;
        columns.push_back(c);
    }
    if (keyIndex < 0)
        throw AppError(ErrorNumber::DatabaseFailure,
                       QStringLiteral("The key column ") + m_keyColumn + QStringLiteral(" is not among the columns of ")
                           + m_table,
                       QStringLiteral("RowSet"));

    // Which text columns the table compares without letter case.
    const QString tableSql =
        m_db.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"), {m_table})
            .toString();
    for (Column& c : columns) {
        const QRegularExpression collate(QStringLiteral("(^|[,(])\\s*\"?") + QRegularExpression::escape(c.name)
                                             + QStringLiteral("\"?\\s+[^,]*COLLATE\\s+NOCASE"),
                                         QRegularExpression::CaseInsensitiveOption);
        c.noCase = collate.match(tableSql).hasMatch();
    }

    const int width = int(columns.size());
    std::vector<QVariant> cells;
    cells.reserve(1024 * size_t(width));
    int rows = 0;
    while ((maxRows < 0 || rows < maxRows) && query.next()) {
        for (int i = 0; i < width; ++i)
            cells.push_back(query.value(i));
        ++rows;
    }
    // A row that failed to come is a failed read, not a shorter list.
    if (query.lastError().isValid())
        throw DbConnection::errorOf(query.lastError());
    const bool stopped = maxRows >= 0 && rows == maxRows;
    if (stopped && rest)
        *rest = std::make_unique<QSqlQuery>(std::move(query));
    else
        cells.shrink_to_fit();

    m_columns = std::move(columns);
    m_keyIndex = keyIndex;
    m_cells = std::move(cells);
    m_alive.assign(size_t(rows), 1);
    m_liveRows = rows;
    m_order.resize(size_t(rows));
    for (int r = 0; r < rows; ++r)
        m_order[size_t(r)] = r;
    m_stamp = databaseStamp();
    m_snapshotFresh = m_stamp.first >= 0;
}

void RowSet::scheduleSlice()
{
    const int generation = m_generation;
    // Bound to this object: a RowSet destroyed meanwhile gets no slice.
    QTimer::singleShot(0, this, [this, generation] { readSlice(generation); });
}

void RowSet::readSlice(int generation)
{
    // A slice of an earlier read (the list was read again since) does nothing.
    if (generation != m_generation || !isReading())
        return;
    // The first slices go on along the first query (its index gives each
    // row at once), so that the window paints its first rows meanwhile; the
    // rest then comes from the table sorted once by the database.
    if (m_leadSlices > 0) {
        --m_leadSlices;
        readMore(std::min(m_leadSliceRows, m_sliceRows));
    } else {
        if (m_reader && m_restPending) {
            m_reader.reset();
        }
        readMore(m_sliceRows);
    }
    if (isReading())
        scheduleSlice();
}

void RowSet::fetchAll() const
{
    // Finishing the reading changes what is held, not what the list is.
    auto* self = const_cast<RowSet*>(this);
    if (!self->isReading())
        return;
    if (self->m_restPending)
        self->m_reader.reset(); // the rest comes sorted from the table
    self->m_leadSlices = 0;
    self->readMore(-1);
}

bool RowSet::openRest()
{
    // The rest is read by a query of its own after the first rows, so the
    // database must not have changed in between; when it has, the whole
    // list is read again at once instead of joining two different states.
    if (databaseStamp() != m_stamp || m_stamp.first < 0) {
        if (!m_pending) {
            const QVariant currentKey = key(m_current);
            m_restPending = false;
            ++m_generation;
            emit aboutToReset();
            try {
                readRows(m_selectText);
            } catch (const AppError& error) {
                fail(error.record());
                m_snapshotFresh = false;
            }
            rebuildVisible();
            const int row = rowOfKey(currentKey);
            m_current = row >= 0 ? row : (m_visible.empty() ? -1 : 0);
            emit reset();
            emit currentRowChanged(m_current);
            finishReading(true);
            return false;
        }
        // A row is being changed: keep it and read on; the rows are then
        // not taken for the database's own state.
        m_snapshotFresh = false;
    }
    if (execRest())
        return true;
    finishReading(true);
    return false;
}

bool RowSet::execRest()
{
    // Without a condition the rest is read in table order and sorted by the
    // database once, which is far quicker than following the name index
    // from row to row.
    // The rows already held are stepped over here: an OFFSET would make
    // the database sort with a limit, many times slower than a plain sort.
    const QString sql = buildSelect(m_orderColumn, m_orderDescending, m_condition.isEmpty());
    try {
        m_reader = std::make_unique<QSqlQuery>(m_db.exec(sql, m_conditionParams));
        for (int skipped = 0; skipped < m_rowsTaken; ++skipped)
            if (!m_reader->next())
                break;
    } catch (const AppError& error) {
        m_reader.reset();
        fail(error.record());
        m_snapshotFresh = false;
        return false;
    }
    return true;
}

void RowSet::readMore(int maxRows)
{
    if (!m_reader) {
        if (!m_restPending)
            return;
        m_restPending = false;
        if (!openRest())
            return; // read whole again, or failed: the reading is over
    }
    const size_t width = m_columns.size();
    const size_t firstStorage = m_alive.size();
    int rows = 0;
    bool exhausted = false;
    while (maxRows < 0 || rows < maxRows) {
        if (!m_reader->next()) {
            const QSqlError error = m_reader->lastError();
            if (error.isValid()) {
                m_snapshotFresh = false;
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
        for (size_t i = 0; i < width; ++i)
            m_cells.push_back(m_reader->value(int(i)));
        ++rows;
        ++m_rowsTaken;
    }

    if (rows > 0) {
        const auto tests = filterTests(m_filterTexts);
        const bool filtered = tests && !tests->empty();
        m_alive.resize(firstStorage + size_t(rows), 1);
        m_liveRows += rows;
        std::vector<int> joining;
        joining.reserve(size_t(rows));
        for (int r = 0; r < rows; ++r) {
            const int storage = int(firstStorage) + r;
            m_order.push_back(storage);
            if (!filtered || passesFilter(storage, *tests))
                joining.push_back(storage);
        }
        if (!joining.empty()) {
            const int first = shown();
            const int last = first + int(joining.size()) - 1;
            emit rowsAboutToBeAppended(first, last);
            m_visible.insert(m_visible.end(), joining.begin(), joining.end());
            emit rowsAppended(first, last);
        }
    }
    if (exhausted)
        finishReading(true);
}

void RowSet::finishReading(bool announce)
{
    m_reader.reset();
    m_restPending = false;
    ++m_generation;
    m_cells.shrink_to_fit();
    // The rows read over several turns of the event loop are one snapshot
    // only when nothing wrote to the database meanwhile.
    if (databaseStamp() != m_stamp)
        m_snapshotFresh = false;
    if (announce)
        emit readingFinished();
}

int RowSet::rowCount() const
{
    fetchAll();
    return shown();
}

int RowSet::totalRowCount() const
{
    fetchAll();
    return m_liveRows;
}

int RowSet::expectedRowCount() const
{
    if (!isReading())
        return shown();
    // Nothing filters the list while it is being read (a filter finishes
    // the reading first), so the rows still to come all join it.
    return shown() + std::max(0, m_expectedRows - m_rowsTaken);
}

void RowSet::load()
{
    if (m_heldInMemory) {
        // The rows again as they were given, without filter.
        emit aboutToReset();
        m_pending.reset();
        m_filterTexts.clear();
        for (size_t r = 0; r < m_order.size(); ++r)
            m_order[r] = int(r);
        rebuildVisible();
        m_current = m_visible.empty() ? -1 : 0;
        emit reset();
        emit loaded();
        emit currentRowChanged(m_current);
        return;
    }
    emit aboutToReset();
    m_reader.reset();
    m_restPending = false;
    m_leadSlices = 0;
    ++m_generation;
    m_pending.reset();
    m_filterTexts.clear();
    m_visible.clear();
    m_current = -1;
    m_cells.clear();
    m_alive.clear();
    m_liveRows = 0;
    m_loaded = false;
    m_selectText = buildSelect(m_orderColumn, m_orderDescending);
    try {
        // The first rows at once; a list longer than that reads the rest
        // from the event loop.
        std::unique_ptr<QSqlQuery> first;
        readRows(m_selectText, m_firstRows, &first);
        if (first) {
            // The full count for the counter, with the list's own condition.
            QString count = QStringLiteral("SELECT count(*) FROM ") + QuoteName(m_table);
            if (!m_condition.isEmpty())
                count += QStringLiteral(" WHERE ") + m_condition;
            m_expectedRows = m_db.scalar(count, m_conditionParams).toInt();
            m_rowsTaken = m_liveRows;
            m_resumed = false;
            m_restPending = m_expectedRows > m_liveRows;
            // A list with a condition is read to its end along its query.
            if (m_restPending && !m_condition.isEmpty()) {
                m_restPending = false;
                m_reader = std::move(first);
            } else if (m_restPending) {
                m_reader = std::move(first);
                m_leadSlices = 2;
            }
        }
    } catch (const AppError& error) {
        m_restPending = false;
        m_columns.clear();
        m_cells.clear();
        m_alive.clear();
        m_order.clear();
        m_liveRows = 0;
        m_lastError = error.record();
        emit reset();
        emit loaded();
        emit currentRowChanged(-1);
        throw;
    }
    m_loaded = true;
    rebuildVisible();
    m_current = m_visible.empty() ? -1 : 0;
    if (isReading())
        scheduleSlice();
    emit reset();
    emit loaded();
    emit currentRowChanged(m_current);
}

bool RowSet::requery(const QString& column, bool descending)
{
    fetchAll();
    if (isDirty())
        return false;
    const QString previousColumn = m_orderColumn;
    const bool previousDescending = m_orderDescending;
    if (!setOrder(column, descending))
        return false;
    const QString sql = m_heldInMemory ? QString() : buildSelect(m_orderColumn, m_orderDescending);

    if (m_heldInMemory || snapshotIsCurrent()) {
        emit aboutToReset();
        const int column = m_orderColumn.isEmpty() ? -1 : columnIndex(m_orderColumn);
        sortInMemory(column, m_orderDescending);
        m_selectText = sql;
        rebuildVisible();
        m_current = m_visible.empty() ? -1 : 0;
        emit reset();
        emit currentRowChanged(m_current);
        return true;
    }

    // Read into the side first, so that a failed read keeps the old rows.
    std::vector<Column> oldColumns = m_columns;
    std::vector<QVariant> oldCells;
    std::vector<char> oldAlive;
    std::vector<int> oldOrder = m_order;
    const int oldLive = m_liveRows;
    const int oldKey = m_keyIndex;
    oldCells.swap(m_cells);
    oldAlive.swap(m_alive);
    emit aboutToReset();
    try {
        readRows(sql);
    } catch (const AppError& error) {
        m_columns = std::move(oldColumns);
        m_cells.swap(oldCells);
        m_alive.swap(oldAlive);
        m_order.swap(oldOrder);
        m_liveRows = oldLive;
        m_keyIndex = oldKey;
        m_orderColumn = previousColumn;
        m_orderDescending = previousDescending;
        m_lastError = error.record();
        emit reset();
        emit currentRowChanged(m_current);
        return false;
    }
    m_selectText = sql;
    m_loaded = true;
    // The filter texts stay, and the rows read again are filtered by them.
    rebuildVisible();
    m_current = m_visible.empty() ? -1 : 0;
    emit reset();
    emit currentRowChanged(m_current);
    return true;
}

QStringList RowSet::columnNames() const
{
    QStringList names;
    names.reserve(int(m_columns.size()));
    for (const Column& c : m_columns)
        names << c.name;
    return names;
}

int RowSet::columnIndex(const QString& name) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

bool RowSet::columnIsText(int column) const
{
    return column >= 0 && column < columnCount() && m_columns[size_t(column)].kind == ColumnKind::Text;
}

RowSet::ColumnKind RowSet::columnKind(int column) const
{
    if (column < 0 || column >= columnCount())
        return ColumnKind::Text;
    return m_columns[size_t(column)].kind;
}

QString RowSet::displayText(int column, const QVariant& value) const
{
    if (!value.isValid() || value.isNull())
        return QString();
    const QString text = value.toString();
    if (columnKind(column) != ColumnKind::DateTime)
        return text;
    const QLocale locale;
    // A date alone, a date with its time, or a time of day alone.
    if (text.size() == 10) {
        const QDate date = ParseDbDate(text);
        if (date.isValid())
            return locale.toString(date, QLocale::ShortFormat);
    }
    if (text.size() >= 16 && text.at(10) == QLatin1Char('T')) {
        const QDateTime moment = ParseDbDateTime(text);
        if (moment.isValid())
            return locale.toString(moment, QLocale::ShortFormat);
    }
    if (text.size() <= 8 && text.contains(QLatin1Char(':'))) {
        const QTime time = ParseDbTime(text);
        if (time.isValid())
            return locale.toString(time, QLocale::ShortFormat);
    }
    return text;
}

QVariant RowSet::storedValue(int storageRow, int column) const
{
    return m_cells[size_t(storageRow) * m_columns.size() + size_t(column)];
}

bool RowSet::isPendingRow(int storageRow) const
{
    return m_pending && m_pending->storageRow == storageRow;
}

QVariant RowSet::value(int row, int column) const
{
    if (row < 0 || row >= shown() || column < 0 || column >= columnCount())
        return QVariant();
    const int storage = storageOf(row);
    if (isPendingRow(storage))
        return m_pending->values[size_t(column)];
    return storedValue(storage, column);
}

QVariant RowSet::value(int row, const QString& column) const
{
    return value(row, columnIndex(column));
}

std::vector<QVariantList> RowSet::heldRows(const QStringList& columns) const
{
    fetchAll();
    std::vector<int> indexes;
    for (const QString& column : columns)
        indexes.push_back(columnIndex(column));
    std::vector<QVariantList> rows;
    rows.reserve(size_t(m_liveRows));
    for (int storage : m_order) {
        if (!m_alive[size_t(storage)])
            continue;
        QVariantList values;
        values.reserve(qsizetype(indexes.size()));
        for (int column : indexes) {
            if (column < 0)
                values << QVariant();
            else if (isPendingRow(storage))
                values << m_pending->values[size_t(column)];
            else
                values << storedValue(storage, column);
        }
        rows.push_back(std::move(values));
    }
    return rows;
}

QVariant RowSet::key(int row) const
{
    if (row < 0 || row >= shown())
        return QVariant();
    return keyOfStorage(storageOf(row));
}

int RowSet::rowOfKey(const QVariant& key) const
{
    if (!key.isValid() || key.isNull() || m_columns.empty())
        return -1;
    fetchAll();
    for (size_t i = 0; i < m_visible.size(); ++i) {
        const QVariant k = keyOfStorage(m_visible[i]);
        if (!k.isNull() && k == key)
            return int(i);
    }
    return -1;
}

QVariant RowSet::currentValue(const QString& column) const
{
    return value(m_current, column);
}

QVariant RowSet::currentKey() const
{
    return key(m_current);
}

QString RowSet::counterText() const
{
    const int position = m_current >= 0 ? m_current + 1 : 0;
    return QString::number(expectedRowCount()) + QStringLiteral(" / ") + QString::number(position);
}

void RowSet::setCurrent(int row, bool force)
{
    if (row == m_current && !force)
        return;
    m_current = row;
    emit currentRowChanged(m_current);
}

void RowSet::fail(const ErrorRecord& error)
{
    m_lastError = error;
}

bool RowSet::writePendingForMove(int targetRow)
{
    if (!isDirty())
        return true;
    if (m_writeGuard && !m_writeGuard()) {
        // The guard showed its own message; the row stays as it is.
        return false;
    }
    if (writeCurrent())
        return true;
    emit moveRefused(m_lastError, targetRow);
    return false;
}

bool RowSet::moveTo(int row)
{
    if (row >= shown())
        fetchAll();
    if (row < 0 || row >= shown())
        return false;
    if (row == m_current)
        return true;
    const QVariant targetKey = key(row);
    const int targetStorage = storageOf(row);
    if (!writePendingForMove(row))
        return false;
    // A write can change positions only when a new row left the list; find
    // the target again by its stored row.
    int target = row;
    if (target >= shown() || storageOf(target) != targetStorage) {
        target = -1;
        for (size_t i = 0; i < m_visible.size(); ++i)
            if (m_visible[i] == targetStorage)
                target = int(i);
        if (target < 0)
            target = rowOfKey(targetKey);
        if (target < 0)
            return false;
    }
    setCurrent(target);
    return true;
}

bool RowSet::moveFirst()
{
    return moveTo(0);
}

bool RowSet::moveNext()
{
    if (m_current >= 0 && m_current + 1 >= shown())
        fetchAll();
    if (m_current < 0 || m_current + 1 >= shown())
        return false;
    return moveTo(m_current + 1);
}

bool RowSet::movePrevious()
{
    if (m_current <= 0)
        return false;
    return moveTo(m_current - 1);
}

bool RowSet::moveLast()
{
    fetchAll();
    return moveTo(shown() - 1);
}

void RowSet::setWriteGuard(WriteGuard guard)
{
    m_writeGuard = std::move(guard);
}

bool RowSet::addNew()
{
    if (m_heldInMemory) {
        fail(AppError(ErrorNumber::DatabaseFailure, QStringLiteral("A list held in memory takes no new row."),
                      QStringLiteral("RowSet"))
                 .record());
        return false;
    }
    if (!m_loaded || m_columns.empty()) {
        fail(AppError(3021, QStringLiteral("The list was not read, so no row can be added."), QStringLiteral("RowSet"))
                 .record());
        return false;
    }
    // The new row goes after every row of the list.
    fetchAll();
    if (!writePendingForMove(-1))
        return false;
    const int previousStorage = m_current >= 0 ? storageOf(m_current) : -1;
    const size_t width = m_columns.size();
    const int storage = int(m_alive.size());
    const int row = shown();
    emit rowAboutToBeInserted(row);
    m_cells.resize(m_cells.size() + width);
    m_alive.push_back(1);
    ++m_liveRows;
    m_visible.push_back(storage);
    m_order.push_back(storage);
    Pending pending;
    pending.storageRow = storage;
    pending.isNew = true;
    pending.previousCurrentStorage = previousStorage;
    pending.values.assign(width, QVariant());
    pending.changed.assign(width, false);
    m_pending = std::move(pending);
    emit rowInserted(row);
    setCurrent(row, true);
    return true;
}

bool RowSet::isAddingRow() const
{
    return m_pending && m_pending->isNew && m_current >= 0 && storageOf(m_current) == m_pending->storageRow;
}

bool RowSet::setValue(const QString& column, const QVariant& value)
{
    return setValue(columnIndex(column), value);
}

bool RowSet::setValue(int column, const QVariant& value)
{
    if (m_heldInMemory || m_current < 0 || column < 0 || column >= columnCount() || column == m_keyIndex)
        return false;
    const int storage = storageOf(m_current);
    if (!m_pending) {
        Pending pending;
        pending.storageRow = storage;
        pending.values.reserve(m_columns.size());
        for (int c = 0; c < columnCount(); ++c)
            pending.values.push_back(storedValue(storage, c));
        pending.changed.assign(m_columns.size(), false);
        m_pending = std::move(pending);
    }
    m_pending->values[size_t(column)] = value;
    m_pending->changed[size_t(column)] = true;
    emit rowValuesChanged(m_current);
    return true;
}

bool RowSet::isDirty() const
{
    if (!m_pending)
        return false;
    if (m_pending->isNew)
        return true;
    return std::find(m_pending->changed.begin(), m_pending->changed.end(), true) != m_pending->changed.end();
}

bool RowSet::writeCurrent()
{
    if (!isDirty()) {
        m_pending.reset();
        return true;
    }
    fetchAll();
    if (m_heldInMemory) {
        fail(AppError(ErrorNumber::DatabaseFailure, QStringLiteral("A list held in memory is not written."),
                      QStringLiteral("RowSet"))
                 .record());
        return false;
    }
    Pending& pending = *m_pending;
    const int storage = pending.storageRow;
    QStringList names;
    QVariantList values;
    for (int c = 0; c < columnCount(); ++c) {
        if (c == m_keyIndex || !pending.changed[size_t(c)])
            continue;
        names << m_columns[size_t(c)].name;
        values << pending.values[size_t(c)];
    }
    QVariant newKey;
    const bool fresh = snapshotIsCurrent();
    try {
        if (pending.isNew) {
            QString sql;
            if (names.isEmpty()) {
                sql = QStringLiteral("INSERT INTO ") + QuoteName(m_table) + QStringLiteral(" DEFAULT VALUES");
            } else {
                QStringList quoted;
                QStringList marks;
                for (const QString& n : names) {
                    quoted << QuoteName(n);
                    marks << QStringLiteral("?");
                }
                sql = QStringLiteral("INSERT INTO ") + QuoteName(m_table) + QStringLiteral(" (")
                    + quoted.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                    + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
            }
            QSqlQuery query = m_db.exec(sql, values);
            if (query.numRowsAffected() != 1)
                throw RowNotFoundError(m_table);
            newKey = query.lastInsertId();
        } else {
            QStringList sets;
            for (const QString& n : names)
                sets << QuoteName(n) + QStringLiteral(" = ?");
            const QString sql = QStringLiteral("UPDATE ") + QuoteName(m_table) + QStringLiteral(" SET ")
                + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + QuoteName(m_keyColumn)
                + QStringLiteral(" = ?");
            values << storedValue(storage, m_keyIndex);
            QSqlQuery query = m_db.exec(sql, values);
            // An update that touched no row is a failure, not a success.
            if (query.numRowsAffected() != 1)
                throw RowNotFoundError(m_table);
        }
    } catch (const AppError& error) {
        fail(error.record());
        return false;
    }

    afterOwnWrite(fresh);
    const bool inserted = pending.isNew;
    const size_t base = size_t(storage) * m_columns.size();
    for (size_t c = 0; c < m_columns.size(); ++c)
        m_cells[base + c] = pending.values[c];
    if (inserted)
        m_cells[base + size_t(m_keyIndex)] = newKey;
    const QVariant writtenKey = m_cells[base + size_t(m_keyIndex)];
    m_pending.reset();
    // The row as the database stored it (a number typed as text, a default,
    // a value the column converted), so that it shows and sorts as the
    // database would give it.
    rereadStoredRow(storage);
    int row = -1;
    for (size_t i = 0; i < m_visible.size(); ++i)
        if (m_visible[i] == storage)
            row = int(i);
    if (row >= 0)
        emit rowValuesChanged(row);
    emit rowWritten(writtenKey, inserted);
    return true;
}

void RowSet::rereadStoredRow(int storageRow)
{
    try {
        QSqlQuery query = m_db.exec(QStringLiteral("SELECT * FROM ") + QuoteName(m_table) + QStringLiteral(" WHERE ")
                                        + QuoteName(m_keyColumn) + QStringLiteral(" = ?"),
                                    {storedValue(storageRow, m_keyIndex)});
        if (!query.next() || query.record().count() != columnCount())
            return;
        const size_t base = size_t(storageRow) * m_columns.size();
        for (int c = 0; c < columnCount(); ++c)
            m_cells[base + size_t(c)] = query.value(c);
    } catch (const AppError&) {
        // The write stands; the list keeps the values it sent.
    }
}

void RowSet::removeShownRow(int row)
{
    const int storage = storageOf(row);
    emit rowAboutToBeRemoved(row);
    if (m_alive[size_t(storage)]) {
        m_alive[size_t(storage)] = 0;
        --m_liveRows;
        const size_t base = size_t(storage) * m_columns.size();
        for (size_t c = 0; c < m_columns.size(); ++c)
            m_cells[base + c] = QVariant();
    }
    m_visible.erase(m_visible.begin() + row);
    if (m_current == row)
        m_current = -1; // the caller sets the new current row
    else if (m_current > row)
        --m_current;
    emit rowRemoved(row);
}

void RowSet::cancelChanges()
{
    if (!m_pending)
        return;
    const Pending pending = *m_pending;
    m_pending.reset();
    int row = -1;
    for (size_t i = 0; i < m_visible.size(); ++i)
        if (m_visible[i] == pending.storageRow)
            row = int(i);
    if (!pending.isNew) {
        if (row >= 0)
            emit rowValuesChanged(row);
        return;
    }
    if (row < 0)
        return;
    const bool wasCurrent = row == m_current;
    removeShownRow(row);
    if (wasCurrent || m_current < 0) {
        int back = -1;
        for (size_t i = 0; i < m_visible.size(); ++i)
            if (m_visible[i] == pending.previousCurrentStorage)
                back = int(i);
        if (back < 0)
            back = shown() - 1;
        setCurrent(back, true);
    } else {
        emit currentRowChanged(m_current);
    }
}

bool RowSet::deleteStorageRow(int storageRow)
{
    if (isPendingRow(storageRow) && m_pending->isNew) {
        m_pending.reset();
        return true;
    }
    if (m_heldInMemory) {
        fail(AppError(ErrorNumber::DatabaseFailure, QStringLiteral("A list held in memory is not written."),
                      QStringLiteral("RowSet"))
                 .record());
        return false;
    }
    const QVariant k = storedValue(storageRow, m_keyIndex);
    if (k.isNull()) {
        fail(AppError(3021, QStringLiteral("The row has no key."), QStringLiteral("RowSet")).record());
        return false;
    }
    const bool fresh = !m_inBatch && snapshotIsCurrent();
    try {
        QSqlQuery query = m_db.exec(QStringLiteral("DELETE FROM ") + QuoteName(m_table) + QStringLiteral(" WHERE ")
                                        + QuoteName(m_keyColumn) + QStringLiteral(" = ?"),
                                    {k});
        if (query.numRowsAffected() != 1)
            throw AppError(ErrorNumber::DatabaseFailure,
                           QStringLiteral("Row cannot be located for deleting in ") + m_table
                               + QStringLiteral(": it was deleted since it was read."),
                           QStringLiteral("RowSet"));
    } catch (const AppError& error) {
        fail(error.record());
        return false;
    }
    if (!m_inBatch)
        afterOwnWrite(fresh);
    if (isPendingRow(storageRow))
        m_pending.reset();
    return true;
}

bool RowSet::deleteCurrent()
{
    fetchAll();
    if (m_current < 0) {
        fail(AppError(3021, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."),
                      QStringLiteral("RowSet"))
                 .record());
        return false;
    }
    const int row = m_current;
    if (!deleteStorageRow(storageOf(row)))
        return false;
    takeOutShownRow(row);
    return true;
}

void RowSet::takeOutShownRow(int row)
{
    const bool wasCurrent = row == m_current;
    removeShownRow(row);
    if (wasCurrent)
        // The row after it becomes current, or the new last row.
        setCurrent(row < shown() ? row : shown() - 1, true);
    else
        emit currentRowChanged(m_current);
}

bool RowSet::deleteKey(const QVariant& key)
{
    fetchAll();
    const int row = rowOfKey(key);
    if (row < 0)
        return false;
    if (!deleteStorageRow(storageOf(row)))
        return false;
    takeOutShownRow(row);
    return true;
}

bool RowSet::dropRow(const QVariant& key)
{
    fetchAll();
    const int row = rowOfKey(key);
    if (row < 0)
        return false;
    // When the caller's delete of this row is the one write to the table
    // since the rows were read, the rows held are still the table's rows.
    const bool wasCurrent = snapshotWithOneMoreWrite();
    if (wasCurrent && !m_heldInMemory
        && !m_db.exists(QStringLiteral("SELECT 1 FROM ") + QuoteName(m_table) + QStringLiteral(" WHERE ")
                            + QuoteName(m_keyColumn) + QStringLiteral(" = ?"),
                        {key}))
        m_stamp = databaseStamp();
    if (isPendingRow(storageOf(row)))
        m_pending.reset();
    takeOutShownRow(row);
    return true;
}

int RowSet::deleteAll(bool stopAtFirstFailure)
{
    fetchAll();
    cancelChanges();
    const std::vector<int> rows = m_visible;
    // One transaction for the whole list (inside the caller's, when it has
    // one); the rows whose delete failed stay, the others go.
    std::optional<DbTransaction> transaction;
    try {
        transaction.emplace(m_db);
    } catch (const AppError&) {
        // Without one the rows are deleted one by one.
    }
    const bool fresh = snapshotIsCurrent();
    m_inBatch = true;
    int failures = 0;
    std::vector<int> deleted;
    deleted.reserve(rows.size());
    for (int storage : rows) {
        if (deleteStorageRow(storage)) {
            deleted.push_back(storage);
        } else {
            ++failures;
            if (stopAtFirstFailure)
                break;
        }
    }
    m_inBatch = false;
    if (transaction) {
        try {
            transaction->commit();
        } catch (const AppError& error) {
            m_snapshotFresh = false;
            fail(error.record());
            return int(rows.size());
        }
    }
    afterOwnWrite(fresh);
    emit aboutToReset();
    for (int storage : deleted) {
        if (m_alive[size_t(storage)]) {
            m_alive[size_t(storage)] = 0;
            --m_liveRows;
            const size_t base = size_t(storage) * m_columns.size();
            for (size_t c = 0; c < m_columns.size(); ++c)
                m_cells[base + c] = QVariant();
        }
    }
    std::vector<int> remaining;
    remaining.reserve(m_visible.size() - deleted.size());
    for (int storage : m_visible)
        if (m_alive[size_t(storage)])
            remaining.push_back(storage);
    m_visible.swap(remaining);
    m_current = m_visible.empty() ? -1 : 0;
    emit reset();
    emit currentRowChanged(m_current);
    return failures;
}

std::optional<std::vector<std::pair<int, QString>>> RowSet::filterTests(const QMap<QString, QString>& texts) const
{
    std::vector<std::pair<int, QString>> tests;
    for (auto it = texts.constBegin(); it != texts.constEnd(); ++it) {
        if (it.value().trimmed().isEmpty())
            continue;
        const int column = columnIndex(it.key());
        if (column < 0 || !m_columns[size_t(column)].filterable)
            return std::nullopt;
        tests.emplace_back(column, it.value());
    }
    return tests;
}

bool RowSet::passesFilter(int storageRow, const std::vector<std::pair<int, QString>>& tests) const
{
    QString scratch;
    const size_t base = size_t(storageRow) * m_columns.size();
    for (const auto& [column, text] : tests) {
        const QVariant& cell = isPendingRow(storageRow) ? m_pending->values[size_t(column)]
                                                        : m_cells[base + size_t(column)];
        if (!CellText(cell, scratch).startsWith(text, Qt::CaseInsensitive))
            return false;
    }
    return true;
}

void RowSet::rebuildVisible()
{
    m_visible.clear();
    const auto tests = filterTests(m_filterTexts);
    m_visible.reserve(size_t(m_liveRows));
    const bool filtered = tests && !tests->empty();
    if (!filtered) {
        for (int s : m_order)
            if (m_alive[size_t(s)])
                m_visible.push_back(s);
        return;
    }
    // Test the rows in the order they are stored (quick to walk), then
    // take the passing ones in the list's order.
    std::vector<char> passes(m_alive.size(), 0);
    for (size_t s = 0; s < m_alive.size(); ++s)
        passes[s] = m_alive[s] && passesFilter(int(s), *tests);
    for (int s : m_order)
        if (passes[size_t(s)])
            m_visible.push_back(s);
}

bool RowSet::setFilter(const QMap<QString, QString>& textsByColumn)
{
    if (!filterTests(textsByColumn))
        return false;
    fetchAll();
    if (!writePendingForMove(-1))
        return false;
    m_pending.reset();
    emit aboutToReset();
    m_filterTexts.clear();
    for (auto it = textsByColumn.constBegin(); it != textsByColumn.constEnd(); ++it)
        if (!it.value().isEmpty())
            m_filterTexts.insert(it.key(), it.value());
    rebuildVisible();
    m_current = m_visible.empty() ? -1 : 0;
    emit reset();
    emit currentRowChanged(m_current);
    return true;
}

bool RowSet::canFilter(const QMap<QString, QString>& textsByColumn) const
{
    return filterTests(textsByColumn).has_value();
}

bool RowSet::setFilterText(const QString& column, const QString& text)
{
    QMap<QString, QString> texts = m_filterTexts;
    texts.insert(column, text);
    return setFilter(texts);
}

void RowSet::clearFilter()
{
    // Pending changes stay pending: clearing only shows more rows, and the
    // row being changed stays current.
    fetchAll();
    const int pendingStorage = m_pending ? m_pending->storageRow : -1;
    emit aboutToReset();
    m_filterTexts.clear();
    rebuildVisible();
    m_current = m_visible.empty() ? -1 : 0;
    if (pendingStorage >= 0)
        for (size_t i = 0; i < m_visible.size(); ++i)
            if (m_visible[i] == pendingStorage)
                m_current = int(i);
    emit reset();
    emit currentRowChanged(m_current);
}

bool RowSet::isFiltered() const
{
    const auto tests = filterTests(m_filterTexts);
    return tests && !tests->empty();
}

std::pair<qint64, qint64> RowSet::databaseStamp() const
{
    if (m_heldInMemory)
        return {0, 0};
    // The writes to this list's table over the shared connection, and the
    // writes of every other connection to the file.
    const qint64 writes = m_db.tableWrites(m_table);
    const qint64 outside = m_db.outsideWrites();
    if (writes < 0 || outside < 0)
        return {-1, -1};
    return {writes, outside};
}

bool RowSet::snapshotIsCurrent() const
{
    if (m_heldInMemory)
        return true;
    return m_snapshotFresh && m_stamp.first >= 0 && databaseStamp() == m_stamp;
}

bool RowSet::snapshotWithOneMoreWrite() const
{
    if (!m_snapshotFresh || m_stamp.first < 0)
        return false;
    const auto now = databaseStamp();
    return now.second == m_stamp.second && now.first == m_stamp.first + 1;
}

void RowSet::afterOwnWrite(bool snapshotWasCurrent)
{
    if (snapshotWasCurrent) {
        m_stamp = databaseStamp();
        m_snapshotFresh = m_stamp.first >= 0;
    } else {
        m_snapshotFresh = false;
    }
}

namespace {

// SQLite's order of values: NULL, then numbers, then text, then the rest.
int StorageClass(const QVariant& v)
{
    if (v.isNull())
        return 0;
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Bool: return 1;
    case QMetaType::QString: return 2;
    default: return 3;
    }
}

// One row's sort key. Texts are compared a chunk of HeadUnits UTF-16 units
// at a time, packed into whole numbers, so that comparing two rows never
// touches a string: rows whose chunks tie are sorted again on their next
// chunk, and only those (a radix sort by chunks, most significant first).
constexpr int HeadUnits = 16;
constexpr int HeadWords = HeadUnits / 4;

struct SortKey {
    int kind;   // StorageClass
    int length; // of the text
    double number;
    qlonglong whole;
    const QString* text;
    qlonglong key; // rows with equal values follow in key order
    int storage;
    quint64 head[HeadWords];
};

// SQLite compares text as UTF-8 bytes (after folding ASCII letters for
// NOCASE), which is code point order. UTF-16 units give that order once the
// surrogates are moved above the rest of the basic plane.
inline quint64 OrderedUnit(char16_t unit, bool fold)
{
    if (fold && unit >= u'A' && unit <= u'Z')
        return unit + 32u;
    if (unit >= 0xD800 && unit <= 0xDFFF)
        return unit + 0x2000u;
    if (unit >= 0xE000)
        return unit - 0x800u;
    return unit;
}

// The chunk from offset on; past the end of the text the units are 0, and
// the length then decides (a text sorts before any longer one it begins).
void PackHead(SortKey& k, int offset, bool fold)
{
    for (quint64& word : k.head)
        word = 0;
    const int end = std::min(k.length, offset + HeadUnits);
    const QChar* data = k.text->constData();
    for (int i = offset; i < end; ++i) {
        const int at = i - offset;
        k.head[at / 4] |= OrderedUnit(data[i].unicode(), fold) << (16 * (3 - at % 4));
    }
}

// Compares the values of two rows as far as the current chunk goes: -1, 0
// or 1. A tie of two texts that both end within the chunk is settled by
// their lengths; a tie of longer texts needs the next chunk.
int CompareValues(const SortKey& a, const SortKey& b, int chunkEnd)
{
    if (a.kind != b.kind)
        return a.kind < b.kind ? -1 : 1;
    if (a.kind == 0)
        return 0;
    if (a.kind == 1) {
        if (a.number != b.number)
            return a.number < b.number ? -1 : 1;
        if (a.whole != b.whole)
            return a.whole < b.whole ? -1 : 1;
        return 0;
    }
    for (int w = 0; w < HeadWords; ++w)
        if (a.head[w] != b.head[w])
            return a.head[w] < b.head[w] ? -1 : 1;
    const int la = a.length <= chunkEnd ? a.length : INT_MAX;
    const int lb = b.length <= chunkEnd ? b.length : INT_MAX;
    return la == lb ? 0 : (la < lb ? -1 : 1);
}

} // namespace

void RowSet::sortInMemory(int column, bool descending)
{
    const size_t width = m_columns.size();
    const bool byKey = column < 0 || column == m_keyIndex;
    const bool noCase = !byKey && m_columns[size_t(column)].noCase;
    std::vector<QString> others; // texts of values that are neither number nor string
    std::vector<SortKey> keys;
    keys.reserve(size_t(m_liveRows));
    for (int s : m_order) {
        if (!m_alive[size_t(s)])
            continue;
        SortKey k{};
        k.key = keyOfStorage(s).toLongLong();
        k.storage = s;
        if (!byKey) {
            const QVariant& v = m_cells[size_t(s) * width + size_t(column)];
            k.kind = StorageClass(v);
            if (k.kind == 1) {
                k.whole = v.toLongLong();
                k.number = v.metaType().id() == QMetaType::Double ? v.toDouble() : double(k.whole);
            } else if (k.kind == 2) {
                k.text = static_cast<const QString*>(v.constData());
            }
        }
        keys.push_back(k);
    }
    if (byKey) {
        std::sort(keys.begin(), keys.end(), [descending](const SortKey& a, const SortKey& b) {
            return descending ? a.key > b.key : a.key < b.key;
        });
    } else {
        others.reserve(keys.size());
        for (SortKey& k : keys) {
            if (k.kind == 3) {
                others.push_back(m_cells[size_t(k.storage) * width + size_t(column)].toString());
                k.text = &others.back();
            }
            if (k.kind >= 2) {
                k.length = int(k.text->size());
                PackHead(k, 0, noCase && k.kind == 2);
            }
        }
        // Sort by the first chunk, then each run of rows that tie on a chunk
        // and go on past it by the next chunk, until every tie is settled.
        struct Run {
            size_t first;
            size_t last; // one past
            int offset;
        };
        std::vector<Run> runs{{0, keys.size(), 0}};
        while (!runs.empty()) {
            const Run run = runs.back();
            runs.pop_back();
            const int chunkEnd = run.offset + HeadUnits;
            if (run.offset > 0)
                for (size_t i = run.first; i < run.last; ++i)
                    PackHead(keys[i], run.offset, noCase && keys[i].kind == 2);
            std::sort(keys.begin() + qsizetype(run.first), keys.begin() + qsizetype(run.last),
                      [descending, chunkEnd](const SortKey& a, const SortKey& b) {
                          const int c = CompareValues(a, b, chunkEnd);
                          if (c != 0)
                              return descending ? c > 0 : c < 0;
                          return a.key < b.key;
                      });
            // Ties that reach past this chunk.
            for (size_t i = run.first; i < run.last;) {
                size_t j = i + 1;
                if (keys[i].kind >= 2 && keys[i].length > chunkEnd)
                    while (j < run.last && CompareValues(keys[i], keys[j], chunkEnd) == 0)
                        ++j;
                if (j - i > 1)
                    runs.push_back({i, j, chunkEnd});
                i = j;
            }
        }
    }
    std::vector<int> order;
    order.reserve(keys.size());
    for (const SortKey& k : keys)
        order.push_back(k.storage);
    m_order.swap(order);
}
