#include "base/browse/rowset.h"

#include "base/browse/sqlite_order.h"
#include "base/data/db_connection.h"
#include "base/data/db_transaction.h"
#include "base/data/listed_table.h"

#include <QSqlQuery>

#include <algorithm>
#include <numeric>
#include <unordered_set>

namespace {

std::vector<int> StorageOrder(int rows)
{
    std::vector<int> order(size_t(std::max(0, rows)));
    std::iota(order.begin(), order.end(), 0);
    return order;
}

ErrorRecord NoCurrentRow()
{
    return AppError(3021, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."),
                    QStringLiteral("RowSet"))
        .record();
}

AppError NotWritten(const QString& what)
{
    return AppError(ErrorNumber::DatabaseFailure, what, QStringLiteral("RowSet"));
}

// Which of these keys the table still holds (checked a few hundred at a time).
bool AnyKeyExists(const DbConnection& db, const TableDescription& table, const QList<QVariant>& keys)
{
    constexpr int Chunk = 500;
    for (qsizetype first = 0; first < keys.size(); first += Chunk) {
        const QList<QVariant> part = keys.mid(first, Chunk);
        QString marks;
        for (qsizetype i = 0; i < part.size(); ++i)
            marks += i ? QStringLiteral(", ?") : QStringLiteral("?");
        QString sql = table.keyExistsSql();
        sql.replace(QStringLiteral(" = ?"), QStringLiteral(" IN (") + marks + QLatin1Char(')'));
        if (db.exists(sql + QStringLiteral(" LIMIT 1"), part))
            return true;
    }
    return false;
}

} // namespace

RowSet::RowSet(DbConnection& db, QObject* parent) : QObject(parent), m_db(db)
{
    m_reader = new SlicedReader(db, this);
    SlicedReader::Listener listener;
    listener.rowsRead = [this](int first, int count) { onRowsRead(first, count); };
    listener.restStarted = [this](int firstStorage) { m_restFrom = firstStorage; };
    listener.mayReadAgain = [this] { return !m_edits.hasPending(); };
    listener.aboutToReadAgain = [this] {
        m_keyBeforeReadAgain = key(currentRow());
        emit aboutToReset();
    };
    listener.readAgain = [this] { onReadAgain(); };
    listener.failed = [this](const ErrorRecord& error) { fail(error); };
    listener.finished = [this] { onReadingFinished(); };
    m_reader->setListener(std::move(listener));
}

RowSet::~RowSet()
{
    if (m_snapshot)
        m_snapshot->detach(this);
}

// ---- configuration ----

void RowSet::setTable(const QString& table, const QString& keyColumn)
{
    m_description.setTable(table, keyColumn);
}

void RowSet::setTable(const ListedTable& list)
{
    setTable(list.table, list.key);
    for (const QString& column : list.dateColumns)
        setColumnKind(column, ColumnKind::DateTime);
    m_sharedRead = list.sharedRead;
}

void RowSet::setCondition(const QString& condition, const QVariantList& params)
{
    m_description.setCondition(condition, params);
}

void RowSet::setColumnCondition(const QString& column, const QVariant& value)
{
    m_description.setColumnCondition(column, value);
}

void RowSet::setSortColumns(const QStringList& columns)
{
    m_description.setSortColumns(columns);
}

bool RowSet::setOrder(const QString& column, bool descending)
{
    if (column.isEmpty()) {
        m_orderColumn.clear();
        m_orderDescending = descending;
        return true;
    }
    if (!m_description.allowsOrder(column, m_heldInMemory))
        return false;
    m_orderColumn = column;
    m_orderDescending = descending;
    return true;
}

void RowSet::setColumnFilterable(const QString& column, bool filterable)
{
    m_description.setColumnFilterable(column, filterable);
}

void RowSet::setColumnKind(const QString& column, ColumnKind kind)
{
    m_description.setColumnKind(column, kind);
}

void RowSet::setReadSizes(int firstRows, int sliceRows)
{
    m_reader->setReadSizes(firstRows, sliceRows);
}

bool RowSet::sharesRows() const
{
    return m_snapshot && m_snapshot->observerCount() > 1;
}

void RowSet::holdRows(const QVector<HeldColumn>& columns, const QList<QVariantList>& rows)
{
    emit aboutToReset();
    m_reader->stop();
    m_heldInMemory = true;
    m_description.setTable(QString(), QString());
    m_edits.drop();
    std::vector<ReadColumn> read;
    for (const HeldColumn& held : columns) {
        read.push_back({held.name, held.kind == ColumnKind::Text, false});
        m_description.setColumnKind(held.name, held.kind);
    }
    auto snapshot = std::make_shared<RowSnapshot>(nullptr, QString(), std::move(read), -1);
    snapshot->reserve(int(rows.size()));
    std::vector<QVariant> values;
    for (const QVariantList& row : rows) {
        values.assign(row.begin(), row.end());
        snapshot->appendHeld(values);
    }
    snapshot->finishRead();
    useSnapshot(std::move(snapshot));
    m_view.setOrder(StorageOrder(int(rows.size())));
    m_view.setFilter({}, {});
    m_loaded = true;
    m_selectText.clear();
    m_view.rebuild();
    m_view.currentToFirst();
    emit reset();
    emit loaded();
    emit currentRowChanged(currentRow());
}

// ---- the rows held ----

void RowSet::useSnapshot(std::shared_ptr<RowSnapshot> snapshot)
{
    if (m_snapshot && m_snapshot != snapshot)
        m_snapshot->detach(this);
    m_snapshot = std::move(snapshot);
    if (m_snapshot) {
        m_snapshot->attach(this);
        m_description.adoptColumns(m_snapshot->columns(), m_snapshot->keyIndex());
        m_view.setStore(&m_snapshot->store());
    } else {
        m_description.clearColumns();
        m_view.setStore(nullptr);
    }
}

std::shared_ptr<RowSnapshot> RowSet::sharedRows() const
{
    if (!m_sharedRead || m_heldInMemory
        || (!m_description.condition().isEmpty() && !m_description.hasColumnCondition()))
        return nullptr;
    std::shared_ptr<RowSnapshot> shared = m_db.sharedRows(m_description.table());
    if (!shared || !shared->isComplete() || !shared->isCurrent())
        return nullptr;
    return shared;
}

bool RowSet::meetsCondition(int storage) const
{
    if (!m_description.hasColumnCondition())
        return true;
    const int column = m_description.columnIndex(m_description.conditionColumn());
    if (column < 0)
        return false;
    const QVariant wanted = m_description.conditionValue();
    const RowStore::Cell cell = m_snapshot->store().cell(storage, column);
    switch (cell.type) {
    case RowStore::CellType::Text: {
        const QString text = wanted.toString();
        return !wanted.isNull() && SqliteTextEqual(cell.text, text, m_description.column(column).noCase);
    }
    case RowStore::CellType::Integer:
    case RowStore::CellType::Real: {
        bool number = false;
        const double value = wanted.toDouble(&number);
        return number && value == (cell.type == RowStore::CellType::Integer ? double(cell.integer) : cell.real);
    }
    default: return false; // NULL equals nothing
    }
}

std::vector<int> RowSet::rowsMeetingCondition(const std::vector<int>& rows) const
{
    if (!m_description.hasColumnCondition())
        return rows;
    std::vector<int> meeting;
    for (int storage : rows)
        if (meetsCondition(storage))
            meeting.push_back(storage);
    return meeting;
}

void RowSet::readRows(const SlicedReader::Prefixes& matchingFirst)
{
    m_restFrom = -1;
    std::shared_ptr<RowSnapshot> snapshot = m_reader->start(m_description, m_orderColumn, m_orderDescending,
                                                            matchingFirst); // throws AppError
    m_edits.drop();
    useSnapshot(snapshot);
    if (m_sharedRead && m_description.condition().isEmpty())
        m_db.shareRows(m_description.table(), snapshot);
    m_view.setOrder(StorageOrder(snapshot->store().size()));
    m_selectText = m_reader->selectText();
}

void RowSet::orderInMemory(const std::vector<int>& rows)
{
    const int column = m_orderColumn.isEmpty() ? -1 : m_description.columnIndex(m_orderColumn);
    const bool noCase = column >= 0 && m_description.column(column).noCase;
    m_view.setOrder(SqliteOrder(m_snapshot->store(), rows, column, noCase, m_orderDescending, m_snapshot->keyIndex()));
}

void RowSet::onRowsRead(int first, int count)
{
    std::vector<int> joining;
    joining.reserve(size_t(count));
    for (int s = first; s < first + count; ++s) {
        m_view.appendToOrder(s);
        if (m_view.passes(s))
            joining.push_back(s);
    }
    if (joining.empty())
        return;
    const int firstRow = shown();
    const int lastRow = firstRow + int(joining.size()) - 1;
    emit rowsAboutToBeAppended(firstRow, lastRow);
    m_view.appendShown(joining);
    emit rowsAppended(firstRow, lastRow);
    // A filtered list may show no row until a later slice brings one that
    // passes: the first row then becomes current, as after a read at once.
    if (firstRow == 0 && currentRow() < 0)
        setCurrent(0);
}

void RowSet::onReadingFinished()
{
    if (m_restFrom >= 0 && m_snapshot) {
        // The matching rows and the rest came in two runs, each in the
        // list's order: they are joined into one.
        std::vector<int> matching;
        std::vector<int> rest;
        for (int s : m_view.order())
            (s < m_restFrom ? matching : rest).push_back(s);
        const int column = m_orderColumn.isEmpty() ? -1 : m_description.columnIndex(m_orderColumn);
        const bool noCase = column >= 0 && m_description.column(column).noCase;
        m_view.setOrder(SqliteMerge(m_snapshot->store(), matching, rest, column, noCase, m_orderDescending,
                                    m_snapshot->keyIndex()));
        // A row of the rest that passes the filter (the database's LIKE and
        // the list's prefix test differ beyond ASCII letters) joined the end
        // of the rows shown: they are put in their places.
        bool restShown = false;
        for (int row = shown() - 1; row >= 0 && !restShown; --row)
            restShown = storageOf(row) >= m_restFrom;
        m_restFrom = -1;
        if (restShown) {
            // The first row stays current, as after a read at once; a row the
            // operator moved to stays current where it goes.
            const int current = currentRow() > 0 ? storageOf(currentRow()) : -1;
            emit aboutToReset();
            m_view.rebuild();
            const int row = m_view.positionOf(current);
            m_view.setCurrent(row >= 0 ? row : (m_view.isEmpty() ? -1 : 0));
            emit reset();
            emit currentRowChanged(currentRow());
        }
    }
    emit readingFinished();
}

void RowSet::onReadAgain()
{
    m_restFrom = -1;
    m_description.adoptColumns(m_snapshot->columns(), m_snapshot->keyIndex());
    m_view.setOrder(StorageOrder(m_snapshot->store().size()));
    const QMap<QString, QString> texts = m_view.filterTexts();
    m_view.setFilter(texts, filterTests(texts).value_or(RowView::FilterTests{}));
    m_view.rebuild();
    const int row = m_view.positionOf(m_snapshot->storageOfKey(m_keyBeforeReadAgain));
    m_view.setCurrent(row >= 0 ? row : (m_view.isEmpty() ? -1 : 0));
    emit reset();
    emit currentRowChanged(currentRow());
}

bool RowSet::isReading() const
{
    return m_reader->isReading();
}

void RowSet::fetchAll() const
{
    // Finishing the reading changes what is held, not what the list is.
    m_reader->readAll();
}

void RowSet::load()
{
    if (m_heldInMemory) {
        // The rows again as they were given, without filter.
        emit aboutToReset();
        m_edits.drop();
        m_view.setFilter({}, {});
        m_view.setOrder(StorageOrder(m_snapshot ? m_snapshot->store().size() : 0));
        m_view.rebuild();
        m_view.currentToFirst();
        emit reset();
        emit loaded();
        emit currentRowChanged(currentRow());
        return;
    }
    emit aboutToReset();
    m_reader->stop();
    m_edits.drop();
    m_view.setFilter({}, {});
    m_view.clear();
    m_loaded = false;
    if (std::shared_ptr<RowSnapshot> shared = sharedRows()) {
        // Another list holds the table's rows as the table holds them.
        useSnapshot(shared);
        orderInMemory(rowsMeetingCondition(shared->writtenRows()));
        m_selectText = m_description.selectSql(m_orderColumn, m_orderDescending);
    } else {
        m_selectText = m_description.selectSql(m_orderColumn, m_orderDescending);
        try {
            readRows();
        } catch (const AppError& error) {
            useSnapshot(nullptr);
            m_view.clear();
            m_lastError = error.record();
            emit reset();
            emit loaded();
            emit currentRowChanged(-1);
            throw;
        }
    }
    m_loaded = true;
    m_view.rebuild();
    m_view.currentToFirst();
    emit reset();
    emit loaded();
    emit currentRowChanged(currentRow());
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
    const QString sql = m_heldInMemory ? QString() : m_description.selectSql(m_orderColumn, m_orderDescending);

    std::shared_ptr<RowSnapshot> shared = snapshotIsCurrent() ? nullptr : sharedRows();
    if (m_snapshot && (snapshotIsCurrent() || shared)) {
        // The rows held (or another list's) are the rows a read would give.
        emit aboutToReset();
        if (shared) {
            m_edits.drop();
            useSnapshot(shared);
            orderInMemory(rowsMeetingCondition(shared->writtenRows()));
        } else {
            orderInMemory(m_view.liveOrder());
        }
        m_selectText = sql;
        m_view.rebuild();
        m_view.currentToFirst();
        emit reset();
        emit currentRowChanged(currentRow());
        return true;
    }

    // Read again as load() reads, the filter applied to each slice as it
    // comes, the rows that begin with the filter texts first where the
    // database finds them quickly; a failed read keeps the rows held.
    emit aboutToReset();
    try {
        readRows(matchingFirst());
    } catch (const AppError& error) {
        m_orderColumn = previousColumn;
        m_orderDescending = previousDescending;
        m_lastError = error.record();
        emit reset();
        emit currentRowChanged(currentRow());
        return false;
    }
    m_loaded = true;
    // The filter texts stay, and the rows read again are filtered by them.
    const QMap<QString, QString> texts = m_view.filterTexts();
    m_view.setFilter(texts, filterTests(texts).value_or(RowView::FilterTests{}));
    m_view.rebuild();
    m_view.currentToFirst();
    emit reset();
    emit currentRowChanged(currentRow());
    return true;
}

SlicedReader::Prefixes RowSet::matchingFirst() const
{
    // Rows read in two runs are told apart by their whole-number keys.
    const int key = m_description.keyIndex();
    if (key < 0 || m_description.column(key).text)
        return {};
    const auto tests = filterTests(m_view.filterTexts());
    if (!tests)
        return {};
    SlicedReader::Prefixes prefixes;
    for (const auto& [column, text] : *tests)
        prefixes.emplace_back(m_description.column(column).name, text);
    return prefixes;
}

bool RowSet::snapshotIsCurrent() const
{
    if (m_heldInMemory)
        return true;
    return m_snapshot && m_snapshot->isCurrent();
}

// ---- columns and values ----

QStringList RowSet::columnNames() const
{
    return m_description.columnNames();
}

int RowSet::columnIndex(const QString& name) const
{
    return m_description.columnIndex(name);
}

bool RowSet::columnIsText(int column) const
{
    return m_description.columnIsText(column);
}

RowSet::ColumnKind RowSet::columnKind(int column) const
{
    return m_description.columnKind(column);
}

QString RowSet::displayText(int column, const QVariant& value) const
{
    return m_description.displayText(column, value);
}

int RowSet::rowCount() const
{
    fetchAll();
    return shown();
}

int RowSet::totalRowCount() const
{
    fetchAll();
    return m_view.liveCount();
}

int RowSet::expectedRowCount() const
{
    // Unfiltered, every row still to come joins the list. A filter drops
    // rows not read yet that no count foretells: the rows found so far.
    if (m_view.isFiltered())
        return shown();
    return shown() + m_reader->rowsToCome();
}

QVariant RowSet::storedValue(int storage, int column) const
{
    return m_snapshot->store().value(storage, column);
}

QVariant RowSet::keyOfStorage(int storage) const
{
    // A new row has no key before it is written.
    if (!m_snapshot || !m_snapshot->isWritten(storage))
        return QVariant();
    return m_snapshot->key(storage);
}

QVariant RowSet::value(int row, int column) const
{
    if (row < 0 || row >= shown() || column < 0 || column >= columnCount())
        return QVariant();
    const int storage = storageOf(row);
    if (m_edits.isPendingRow(storage))
        return m_edits.pending()->values[size_t(column)];
    return storedValue(storage, column);
}

QVariant RowSet::value(int row, const QString& column) const
{
    return value(row, columnIndex(column));
}

std::vector<QVariantList> RowSet::heldRows(const QStringList& columns) const
{
    std::vector<QVariantList> rows;
    visitHeldRows(columns, [&rows](const QVariantList& values) { rows.push_back(values); });
    return rows;
}

int RowSet::visitHeldRows(const QStringList& columns,
                          const std::function<void(const QVariantList& values)>& visit) const
{
    fetchAll();
    std::vector<int> indexes;
    for (const QString& column : columns)
        indexes.push_back(columnIndex(column));
    const std::vector<int> held = m_view.liveOrder();
    QVariantList values;
    values.reserve(qsizetype(indexes.size()));
    for (int storage : held) {
        values.clear();
        for (int column : indexes) {
            if (column < 0)
                values << QVariant();
            else if (m_edits.isPendingRow(storage))
                values << m_edits.pending()->values[size_t(column)];
            else
                values << storedValue(storage, column);
        }
        visit(values);
    }
    return int(held.size());
}

QVariant RowSet::key(int row) const
{
    if (row < 0 || row >= shown())
        return QVariant();
    return keyOfStorage(storageOf(row));
}

int RowSet::rowOfKey(const QVariant& key) const
{
    if (!key.isValid() || key.isNull() || columnCount() == 0 || !m_snapshot)
        return -1;
    fetchAll();
    const int storage = m_snapshot->storageOfKey(key);
    return storage < 0 ? -1 : m_view.positionOf(storage);
}

QList<QVariant> RowSet::keys() const
{
    fetchAll();
    QList<QVariant> result;
    result.reserve(shown());
    for (int row = 0; row < shown(); ++row) {
        const QVariant k = keyOfStorage(storageOf(row));
        if (k.isValid() && !k.isNull())
            result.append(k);
    }
    return result;
}

QVariant RowSet::currentValue(const QString& column) const
{
    return value(currentRow(), column);
}

QVariant RowSet::currentKey() const
{
    return key(currentRow());
}

QString RowSet::counterText() const
{
    const int position = currentRow() >= 0 ? currentRow() + 1 : 0;
    return QString::number(expectedRowCount()) + QStringLiteral(" / ") + QString::number(position);
}

// ---- current row and moves ----

void RowSet::setCurrent(int row, bool force)
{
    if (row == currentRow() && !force)
        return;
    m_view.setCurrent(row);
    emit currentRowChanged(row);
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
    if (row == currentRow())
        return true;
    const QVariant targetKey = key(row);
    const int targetStorage = storageOf(row);
    if (!writePendingForMove(row))
        return false;
    // A write can change positions only when a new row left the list; find
    // the target again by its stored row.
    int target = row;
    if (target >= shown() || storageOf(target) != targetStorage) {
        target = m_view.positionOf(targetStorage);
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
    if (currentRow() >= 0 && currentRow() + 1 >= shown())
        fetchAll();
    if (currentRow() < 0 || currentRow() + 1 >= shown())
        return false;
    return moveTo(currentRow() + 1);
}

bool RowSet::movePrevious()
{
    if (currentRow() <= 0)
        return false;
    return moveTo(currentRow() - 1);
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

// ---- changes ----

bool RowSet::addNew()
{
    if (m_heldInMemory) {
        fail(NotWritten(QStringLiteral("A list held in memory takes no new row.")).record());
        return false;
    }
    if (!m_loaded || columnCount() == 0 || !m_snapshot) {
        fail(AppError(3021, QStringLiteral("The list was not read, so no row can be added."), QStringLiteral("RowSet"))
                 .record());
        return false;
    }
    // The new row goes after every row of the list.
    fetchAll();
    if (!writePendingForMove(-1))
        return false;
    const int previousStorage = currentRow() >= 0 ? storageOf(currentRow()) : -1;
    const int row = shown();
    emit rowAboutToBeInserted(row);
    const int storage = m_snapshot->addUnwritten({});
    m_view.appendToOrder(storage);
    m_view.appendShown({storage});
    m_edits.beginNew(storage, columnCount(), previousStorage);
    emit rowInserted(row);
    setCurrent(row, true);
    return true;
}

bool RowSet::isAddingRow() const
{
    const PendingRow* pending = m_edits.pending();
    return pending && pending->isNew && currentRow() >= 0 && storageOf(currentRow()) == pending->storageRow;
}

bool RowSet::setValue(const QString& column, const QVariant& value)
{
    return setValue(columnIndex(column), value);
}

bool RowSet::setValue(int column, const QVariant& value)
{
    if (m_heldInMemory || currentRow() < 0 || column < 0 || column >= columnCount()
        || column == m_description.keyIndex())
        return false;
    const int storage = storageOf(currentRow());
    if (!m_edits.hasPending())
        m_edits.beginEdit(storage, m_snapshot->store().values(storage));
    m_edits.setValue(column, value);
    emit rowValuesChanged(currentRow());
    return true;
}

bool RowSet::isDirty() const
{
    return m_edits.isDirty();
}

std::vector<QVariant> RowSet::storedRow(const QVariant& key, std::vector<QVariant> sent) const
{
    // The row as the database stored it (a number typed as text, a default,
    // a value the column converted), so that it shows and sorts as the
    // database would give it; when it cannot be read, the values sent.
    std::optional<std::vector<QVariant>> stored = RowEdits::StoredRow(m_db, m_description, key);
    return stored ? std::move(*stored) : std::move(sent);
}

bool RowSet::writeCurrent()
{
    if (!isDirty()) {
        m_edits.drop();
        return true;
    }
    fetchAll();
    if (m_heldInMemory) {
        fail(NotWritten(QStringLiteral("A list held in memory is not written.")).record());
        return false;
    }
    const PendingRow& pending = *m_edits.pending();
    const int storage = pending.storageRow;
    const int keyIndex = m_description.keyIndex();
    const bool fresh = snapshotIsCurrent();
    QVariant writtenKey;
    try {
        writtenKey = m_edits.write(m_db, m_description, pending.isNew ? QVariant() : storedValue(storage, keyIndex));
    } catch (const AppError& error) {
        fail(error.record());
        return false;
    }
    m_snapshot->afterOwnWrite(fresh);
    const bool inserted = pending.isNew;
    std::vector<QVariant> values = pending.values;
    if (inserted)
        values[size_t(keyIndex)] = writtenKey;
    m_edits.drop();
    values = storedRow(writtenKey, std::move(values));
    if (inserted)
        m_snapshot->markWritten(storage, values, this);
    else
        m_snapshot->replaceRow(storage, values, this);
    const int row = m_view.positionOf(storage);
    if (row >= 0)
        emit rowValuesChanged(row);
    emit rowWritten(writtenKey, inserted);
    return true;
}

void RowSet::removeShownRow(int row)
{
    const int storage = storageOf(row);
    emit rowAboutToBeRemoved(row);
    m_snapshot->removeRow(storage, this);
    m_view.removeShown(row); // the caller sets the new current row
    emit rowRemoved(row);
}

void RowSet::cancelChanges()
{
    std::optional<PendingRow> pending = m_edits.take();
    if (!pending)
        return;
    const int row = m_view.positionOf(pending->storageRow);
    if (!pending->isNew) {
        if (row >= 0)
            emit rowValuesChanged(row);
        return;
    }
    if (row < 0) {
        m_snapshot->removeRow(pending->storageRow, this);
        return;
    }
    const bool wasCurrent = row == currentRow();
    removeShownRow(row);
    if (wasCurrent || currentRow() < 0) {
        int back = m_view.positionOf(pending->previousCurrentStorage);
        if (back < 0)
            back = shown() - 1;
        setCurrent(back, true);
    } else {
        emit currentRowChanged(currentRow());
    }
}

bool RowSet::deleteStorageRow(int storage)
{
    if (m_edits.isPendingRow(storage) && m_edits.pending()->isNew) {
        m_edits.drop();
        return true;
    }
    if (m_heldInMemory) {
        fail(NotWritten(QStringLiteral("A list held in memory is not written.")).record());
        return false;
    }
    const QVariant k = storedValue(storage, m_description.keyIndex());
    if (k.isNull()) {
        fail(AppError(3021, QStringLiteral("The row has no key."), QStringLiteral("RowSet")).record());
        return false;
    }
    const bool fresh = !m_inBatch && snapshotIsCurrent();
    try {
        RowEdits::DeleteRow(m_db, m_description, k);
    } catch (const AppError& error) {
        fail(error.record());
        return false;
    }
    if (!m_inBatch)
        m_snapshot->afterOwnWrite(fresh);
    if (m_edits.isPendingRow(storage))
        m_edits.drop();
    return true;
}

bool RowSet::deleteCurrent()
{
    fetchAll();
    if (currentRow() < 0) {
        fail(NoCurrentRow());
        return false;
    }
    const int row = currentRow();
    if (!deleteStorageRow(storageOf(row)))
        return false;
    takeOutShownRow(row);
    return true;
}

void RowSet::takeOutShownRow(int row)
{
    const bool wasCurrent = row == currentRow();
    removeShownRow(row);
    if (wasCurrent)
        // The row after it becomes current, or the new last row.
        setCurrent(row < shown() ? row : shown() - 1, true);
    else
        emit currentRowChanged(currentRow());
}

bool RowSet::deleteKey(const QVariant& key)
{
    fetchAll();
    const int row = rowOfKey(key);
    if (row < 0) {
        fail(NoCurrentRow());
        return false;
    }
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
    m_snapshot->takeStampAfterOwnDeletes(1, [&] { return !m_db.exists(m_description.keyExistsSql(), {key}); });
    if (m_edits.isPendingRow(storageOf(row)))
        m_edits.drop();
    takeOutShownRow(row);
    return true;
}

int RowSet::dropRows(const QList<QVariant>& keys)
{
    fetchAll();
    if (!m_snapshot)
        return 0;
    // Every row held with one of the keys leaves (a row the filter hides
    // too, so that it does not come back when the filter is cleared).
    std::unordered_set<int> storages;
    QList<QVariant> found;
    for (const QVariant& k : keys) {
        const int storage = m_snapshot->storageOfKey(k);
        if (storage >= 0 && storages.insert(storage).second)
            found.append(k);
    }
    if (storages.empty())
        return 0;
    // When the caller's deletes of these rows are the only writes to the
    // table since the rows were read, the rows held stay the table's rows.
    m_snapshot->takeStampAfterOwnDeletes(found.size(), [&] { return !AnyKeyExists(m_db, m_description, found); });
    if (m_edits.hasPending() && storages.count(m_edits.pending()->storageRow))
        m_edits.drop();

    // The current row stays when it stays; otherwise the first row after
    // it that stays, or the new last row.
    int currentStorage = -1;
    if (currentRow() >= 0) {
        for (int row = currentRow(); row < shown() && currentStorage < 0; ++row)
            if (!storages.count(storageOf(row)))
                currentStorage = storageOf(row);
        for (int row = currentRow() - 1; row >= 0 && currentStorage < 0; --row)
            if (!storages.count(storageOf(row)))
                currentStorage = storageOf(row);
    }
    emit aboutToReset();
    for (int storage : storages)
        m_snapshot->removeRow(storage, this);
    m_view.removeShown(storages);
    m_view.setCurrent(currentStorage >= 0 ? m_view.positionOf(currentStorage) : -1);
    emit reset();
    emit currentRowChanged(currentRow());
    return int(storages.size());
}

int RowSet::deleteAll(bool stopAtFirstFailure)
{
    fetchAll();
    cancelChanges();
    std::vector<int> rows;
    rows.reserve(size_t(shown()));
    for (int row = 0; row < shown(); ++row)
        rows.push_back(storageOf(row));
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
    std::unordered_set<int> deleted;
    for (int storage : rows) {
        if (deleteStorageRow(storage)) {
            deleted.insert(storage);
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
            if (m_snapshot)
                m_snapshot->markStale();
            fail(error.record());
            return int(rows.size());
        }
    }
    if (m_snapshot)
        m_snapshot->afterOwnWrite(fresh);
    emit aboutToReset();
    for (int storage : deleted)
        m_snapshot->removeRow(storage, this);
    m_view.removeShown(deleted);
    m_view.currentToFirst();
    emit reset();
    emit currentRowChanged(currentRow());
    return failures;
}

// ---- filter ----

std::optional<RowView::FilterTests> RowSet::filterTests(const QMap<QString, QString>& texts) const
{
    RowView::FilterTests tests;
    for (auto it = texts.constBegin(); it != texts.constEnd(); ++it) {
        if (it.value().trimmed().isEmpty())
            continue;
        const int column = columnIndex(it.key());
        if (column < 0 || !m_description.isFilterable(column))
            return std::nullopt;
        tests.emplace_back(column, it.value());
    }
    return tests;
}

bool RowSet::setFilter(const QMap<QString, QString>& textsByColumn)
{
    if (!filterTests(textsByColumn))
        return false;
    fetchAll();
    if (!writePendingForMove(-1))
        return false;
    m_edits.drop();
    emit aboutToReset();
    QMap<QString, QString> texts;
    for (auto it = textsByColumn.constBegin(); it != textsByColumn.constEnd(); ++it)
        if (!it.value().isEmpty())
            texts.insert(it.key(), it.value());
    m_view.setFilter(texts, *filterTests(texts));
    m_view.rebuild();
    m_view.currentToFirst();
    emit reset();
    emit currentRowChanged(currentRow());
    return true;
}

bool RowSet::canFilter(const QMap<QString, QString>& textsByColumn) const
{
    return filterTests(textsByColumn).has_value();
}

bool RowSet::setFilterText(const QString& column, const QString& text)
{
    QMap<QString, QString> texts = m_view.filterTexts();
    texts.insert(column, text);
    return setFilter(texts);
}

void RowSet::clearFilter()
{
    // Pending changes stay pending: clearing only shows more rows, and the
    // row being changed stays current.
    fetchAll();
    const int pendingStorage = m_edits.hasPending() ? m_edits.pending()->storageRow : -1;
    emit aboutToReset();
    m_view.setFilter({}, {});
    m_view.rebuild();
    m_view.currentToFirst();
    if (pendingStorage >= 0) {
        const int row = m_view.positionOf(pendingStorage);
        if (row >= 0)
            m_view.setCurrent(row);
    }
    emit reset();
    emit currentRowChanged(currentRow());
}

bool RowSet::isFiltered() const
{
    const auto tests = filterTests(m_view.filterTexts());
    return tests && !tests->empty();
}

// ---- rows another list over the same rows changed ----

void RowSet::sharedRowAdded(int storage)
{
    if (!meetsCondition(storage))
        return;
    m_view.appendToOrder(storage);
    if (!m_view.passes(storage))
        return;
    const int row = shown();
    emit rowAboutToBeInserted(row);
    m_view.appendShown({storage});
    emit rowInserted(row);
}

void RowSet::sharedRowChanged(int storage)
{
    const int row = m_view.positionOf(storage);
    if (row >= 0)
        emit rowValuesChanged(row);
}

void RowSet::sharedRowRemoved(int storage)
{
    if (m_edits.isPendingRow(storage))
        m_edits.drop();
    const int row = m_view.positionOf(storage);
    if (row >= 0)
        takeOutShownRow(row);
}
