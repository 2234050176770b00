/*
 * Presents a row set to Qt's item views. It reports no rows and no columns, so views have no cells
 * to ask for; the stripe setting and sort mark are only stored.
 */
#include "browse/rowset_model.h"

#include "browse/rowset.h"

RowSetModel::RowSetModel(RowSet& rows, const QVector<GridColumn>& columns, QObject* parent)
    : QAbstractTableModel(parent), m_rows(rows), m_columns(columns) {}
int RowSetModel::fieldIndex(int) const { return -1; }
int RowSetModel::gridColumnOf(const QString&) const { return -1; }
void RowSetModel::setAlternatingRows(bool on) { m_alternating = on; }
// One column and one mark are held, so marking another column drops the earlier mark.
void RowSetModel::setSortMark(int gridColumn, SortMark mark) { m_sortColumn = gridColumn; m_sortMark = mark; }
int RowSetModel::rowCount(const QModelIndex&) const { return 0; }
int RowSetModel::columnCount(const QModelIndex&) const { return 0; }
QVariant RowSetModel::data(const QModelIndex&, int) const { return {}; }
QVariant RowSetModel::headerData(int, Qt::Orientation, int) const { return {}; }
Qt::ItemFlags RowSetModel::flags(const QModelIndex&) const { return {}; }
QIcon RowSetModel::AscendingPicture() { return {}; }
QIcon RowSetModel::DescendingPicture() { return {}; }
void RowSetModel::resolveFields() {}
