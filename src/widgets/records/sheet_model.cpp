#include "widgets/records/sheet_model.h"

#include <utility>

void SheetModel::setSheet(SheetData sheet)
{
    beginResetModel();
    m_sheet = std::move(sheet);
    endResetModel();
}

int SheetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_sheet.rowCount());
}

int SheetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_sheet.headings.size());
}

QVariant SheetModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return m_sheet.cell(size_t(index.row()), index.column());
}

QVariant SheetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section < m_sheet.headings.size() ? m_sheet.headings[section] : QVariant();
}

void ImportLinesModel::setRows(std::vector<ClientImport::Candidate> rows)
{
    beginResetModel();
    m_listed = true;
    m_rows = std::move(rows);
    endResetModel();
}

void ImportLinesModel::clear()
{
    beginResetModel();
    m_listed = false;
    m_rows.clear();
    endResetModel();
}

int ImportLinesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_listed ? 0 : int(m_rows.size()) + 1;
}

QVariant ImportLinesModel::data(const QModelIndex& index, int role) const
{
    if ((role != Qt::DisplayRole && role != Qt::AccessibleTextRole) || !index.isValid())
        return {};
    if (index.row() == 0)
        return ClientImport::PreviewHeading();
    return ClientImport::PreviewLine(m_rows[size_t(index.row() - 1)]);
}
