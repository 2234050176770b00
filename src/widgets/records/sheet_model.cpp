/*
 * Serves a held copy of a sheet to Qt views as a flat table.
 */
#include "widgets/records/sheet_model.h"

void SheetModel::setSheet(const SheetData& sheet)
{
    // The reset tells attached views to drop what they know of the old rows.
    beginResetModel();
    m_sheet = sheet;
    endResetModel();
}

int SheetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_sheet.rows.size());
}

int SheetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_sheet.headings.size());
}

QVariant SheetModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    const QStringList& row = m_sheet.rows[size_t(index.row())];
    // A row may be shorter than the headings: with three headings, a row of two cells shows an
    // empty text in column 2.
    return index.column() < row.size() ? row[index.column()] : QString();
}

QVariant SheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section < m_sheet.headings.size() ? m_sheet.headings[section] : QVariant();
}
