#include "base/browse/row_snapshot.h"

#include "base/data/db_connection.h"

#include <algorithm>

namespace {

bool IsNumberKey(const QVariant& key, qint64* value)
{
    switch (key.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort: *value = key.toLongLong(); return true;
    case QMetaType::Double: {
        const double number = key.toDouble();
        *value = qint64(number);
        return double(*value) == number;
    }
    default: return false;
    }
}

} // namespace

RowSnapshot::RowSnapshot(const DbConnection* db, const QString& table, std::vector<ReadColumn> columns, int keyIndex)
    : m_db(db), m_table(table), m_columns(std::move(columns)), m_keyIndex(keyIndex), m_store(int(m_columns.size()))
{
    if (!m_db) {
        m_stamp = {0, 0};
        m_fresh = true;
    }
}

RowSnapshot::~RowSnapshot() = default;

QVariant RowSnapshot::key(int storage) const
{
    if (m_keyIndex < 0)
        return QVariant(qlonglong(storage) + 1);
    return m_store.value(storage, m_keyIndex);
}

int RowSnapshot::storageOfKey(const QVariant& key) const
{
    if (!key.isValid() || key.isNull())
        return -1;
    qint64 number = 0;
    if (!IsNumberKey(key, &number)) {
        // A key that is no number: looked for row by row.
        for (int s = 0; s < m_store.size(); ++s)
            if (m_store.isLive(s) && this->key(s) == key)
                return s;
        return -1;
    }
    if (m_keyIndex < 0)
        return number >= 1 && number <= m_store.size() && m_store.isLive(int(number - 1)) ? int(number - 1) : -1;
    if (!m_keysMade) {
        m_keys.reserve(size_t(m_store.liveCount()));
        for (int s = 0; s < m_store.size(); ++s) {
            const RowStore::Cell cell = m_store.cell(s, m_keyIndex);
            if (m_store.isLive(s) && cell.type == RowStore::CellType::Integer)
                m_keys[cell.integer] = s;
        }
        m_keysMade = true;
    }
    const auto it = m_keys.find(number);
    return it != m_keys.end() && m_store.isLive(it->second) ? it->second : -1;
}

void RowSnapshot::indexKey(int storage)
{
    if (!m_keysMade || m_keyIndex < 0)
        return;
    const RowStore::Cell cell = m_store.cell(storage, m_keyIndex);
    if (cell.type == RowStore::CellType::Integer)
        m_keys[cell.integer] = storage;
}

int RowSnapshot::appendRead(const SqliteRows& rows)
{
    const int storage = m_store.appendFromRows(rows);
    indexKey(storage);
    return storage;
}

int RowSnapshot::appendHeld(const std::vector<QVariant>& values)
{
    return m_store.append(values);
}

void RowSnapshot::finishRead()
{
    m_store.squeeze();
    m_complete = true;
}

void RowSnapshot::takeRowsOf(RowSnapshot& other)
{
    m_columns = std::move(other.m_columns);
    m_keyIndex = other.m_keyIndex;
    m_store = std::move(other.m_store);
    m_stamp = other.m_stamp;
    m_fresh = other.m_fresh;
    m_unwritten.clear();
    m_keys.clear();
    m_keysMade = false;
}

int RowSnapshot::addUnwritten(const std::vector<QVariant>& values)
{
    const int storage = m_store.append(values);
    m_unwritten.insert(storage);
    return storage;
}

template <class Tell>
void RowSnapshot::tellOthers(Observer* by, Tell tell)
{
    // An observer told may leave the rows (a list read again): tell a copy.
    const std::vector<Observer*> observers = m_observers;
    for (Observer* observer : observers)
        if (observer != by && std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end())
            tell(observer);
}

void RowSnapshot::markWritten(int storage, const std::vector<QVariant>& values, Observer* by)
{
    m_store.replace(storage, values);
    m_unwritten.erase(storage);
    indexKey(storage);
    tellOthers(by, [storage](Observer* observer) { observer->sharedRowAdded(storage); });
}

void RowSnapshot::replaceRow(int storage, const std::vector<QVariant>& values, Observer* by)
{
    if (m_keysMade && m_keyIndex >= 0) {
        const RowStore::Cell old = m_store.cell(storage, m_keyIndex);
        if (old.type == RowStore::CellType::Integer)
            m_keys.erase(old.integer);
    }
    m_store.replace(storage, values);
    indexKey(storage);
    if (isWritten(storage))
        tellOthers(by, [storage](Observer* observer) { observer->sharedRowChanged(storage); });
}

void RowSnapshot::removeRow(int storage, Observer* by)
{
    if (!m_store.isLive(storage))
        return;
    if (m_keysMade && m_keyIndex >= 0) {
        const RowStore::Cell old = m_store.cell(storage, m_keyIndex);
        if (old.type == RowStore::CellType::Integer)
            m_keys.erase(old.integer);
    }
    m_store.remove(storage);
    const bool written = isWritten(storage);
    m_unwritten.erase(storage);
    if (written)
        tellOthers(by, [storage](Observer* observer) { observer->sharedRowRemoved(storage); });
}

std::vector<int> RowSnapshot::writtenRows() const
{
    std::vector<int> rows;
    rows.reserve(size_t(m_store.liveCount()));
    for (int s = 0; s < m_store.size(); ++s)
        if (m_store.isLive(s) && isWritten(s))
            rows.push_back(s);
    return rows;
}

std::pair<qint64, qint64> RowSnapshot::databaseStamp() const
{
    if (!m_db)
        return {0, 0};
    // The writes to this table over the shared connection, and the writes of
    // every other connection to the file.
    const qint64 writes = m_db->tableWrites(m_table);
    const qint64 outside = m_db->outsideWrites();
    if (writes < 0 || outside < 0)
        return {-1, -1};
    return {writes, outside};
}

void RowSnapshot::takeStamp()
{
    m_stamp = databaseStamp();
    m_fresh = m_stamp.first >= 0;
}

bool RowSnapshot::isCurrent() const
{
    if (!m_db)
        return true;
    return m_fresh && m_stamp.first >= 0 && databaseStamp() == m_stamp;
}

void RowSnapshot::takeStampAfterOwnDeletes(qint64 writes, const std::function<bool()>& ownDeletes)
{
    if (!m_db || !m_fresh || m_stamp.first < 0)
        return;
    // The counters as they were checked: a write after them is not taken in.
    const auto now = databaseStamp();
    if (now.second == m_stamp.second && now.first == m_stamp.first + writes && ownDeletes())
        m_stamp = now;
}

bool RowSnapshot::stampChanged() const
{
    return m_stamp.first < 0 || databaseStamp() != m_stamp;
}

void RowSnapshot::afterOwnWrite(bool wasCurrent)
{
    if (wasCurrent)
        takeStamp();
    else
        m_fresh = false;
}

void RowSnapshot::attach(Observer* observer)
{
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void RowSnapshot::detach(Observer* observer)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}
