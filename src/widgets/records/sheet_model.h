#pragma once

#include "base/records/client_import.h"
#include "base/records/xls_reader.h"

#include <QAbstractListModel>
#include <QAbstractTableModel>

#include <vector>

// A worksheet shown as it was read: its headings and rows, read-only.
class SheetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setSheet(SheetData sheet);
    const SheetData& sheet() const { return m_sheet; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // Row and column counts come straight from this, so change it only within a model reset, as
    // setSheet does.
    SheetData m_sheet;
};

// The lines of the rows to import ("Field Data"): the heading line, then one
// line per row, each made when it is shown, so that the lines take no more
// memory than the rows they show.
class ImportLinesModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // The lines of these rows; clear() leaves none, not even the heading.
    void setRows(std::vector<ClientImport::Candidate> rows);
    void clear();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    bool m_listed = false;
    std::vector<ClientImport::Candidate> m_rows;
};
