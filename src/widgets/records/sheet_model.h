/*
 * Lets Qt views show a sheet: setSheet replaces the held copy, and the overrides answer from it.
 */
#pragma once

#include "base/records/xls_reader.h"

#include <QAbstractTableModel>

// A worksheet shown as it was read: its headings and rows, read-only.
class SheetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setSheet(const SheetData& sheet);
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
