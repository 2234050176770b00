/*
 * Keeps the description of a query: table, key column, condition with its parameters, and sort
 * columns. The setters only record these, and load starts no database work. Reads give empty
 * values, and moves and writes answer false, so callers see a set with no rows and no current one.
 */
#include "browse/rowset.h"

#include "data/db_connection.h"

RowSet::RowSet(DbConnection& db, QObject* parent) : QObject(parent), m_db(db) {}
RowSet::~RowSet() = default;
void RowSet::setTable(const QString& table, const QString& keyColumn) { m_table = table; m_keyColumn = keyColumn; }
// Condition and parameters are replaced together, so the values of one condition never meet the
// placeholders of another.
void RowSet::setCondition(const QString& condition, const QVariantList& params) { m_condition = condition; m_conditionParams = params; }
void RowSet::setSortColumns(const QStringList& columns) { m_sortColumns = columns; }
bool RowSet::setOrder(const QString&, bool) { return false; }
void RowSet::setColumnFilterable(const QString&, bool) {}
void RowSet::load() {}
bool RowSet::requery(const QString&, bool) { return false; }
QStringList RowSet::columnNames() const { return {}; }
// -1 means no such column, as it means no such row in rowOfKey; test for it before using the
// result as an index.
int RowSet::columnIndex(const QString&) const { return -1; }
bool RowSet::columnIsText(int) const { return false; }
QVariant RowSet::value(int, int) const { return {}; }
QVariant RowSet::value(int, const QString&) const { return {}; }
QVariant RowSet::key(int) const { return {}; }
int RowSet::rowOfKey(const QVariant&) const { return -1; }
QVariant RowSet::currentValue(const QString&) const { return {}; }
QVariant RowSet::currentKey() const { return {}; }
QString RowSet::counterText() const { return QStringLiteral("0 / 0"); }
bool RowSet::moveTo(int) { return false; }
bool RowSet::moveFirst() { return false; }
bool RowSet::moveNext() { return false; }
bool RowSet::movePrevious() { return false; }
bool RowSet::moveLast() { return false; }
// A new guard replaces the previous one; only one is held.
void RowSet::setWriteGuard(WriteGuard guard) { m_writeGuard = std::move(guard); }
bool RowSet::addNew() { return false; }
bool RowSet::isAddingRow() const { return false; }
bool RowSet::setValue(const QString&, const QVariant&) { return false; }
bool RowSet::setValue(int, const QVariant&) { return false; }
bool RowSet::isDirty() const { return false; }
bool RowSet::writeCurrent() { return false; }
void RowSet::cancelChanges() {}
bool RowSet::deleteCurrent() { return false; }
bool RowSet::deleteKey(const QVariant&) { return false; }
int RowSet::deleteAll(bool) { return 0; }
bool RowSet::setFilter(const QMap<QString, QString>&) { return false; }
bool RowSet::setFilterText(const QString&, const QString&) { return false; }
void RowSet::clearFilter() {}
bool RowSet::isFiltered() const { return false; }
