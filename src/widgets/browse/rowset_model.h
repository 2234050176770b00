#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>
#include <QString>
#include <QVector>

class RowSet;

// One column of a list grid: its heading caption and the RowSet column it
// shows (the data field).
struct GridColumn {
    QString heading;
    QString field;
};

// A read-only table over a RowSet, showing only the window's configured
// columns in their order. Follows the RowSet's resets, inserted and removed
// rows and changed values. While the RowSet is still reading, the model
// holds the rows read so far and grows as the rest arrive.
//
// DisplayRole gives the value as its column kind shows it (RowSet::displayText:
// dates and times in the short local form); BackgroundRole the alternating row
// colours when switched on (even rows light blue-green 228,250,254, odd rows
// white). The heading of the sorted column carries its direction picture as
// DecorationRole.
class RowSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class SortMark { None, Ascending, Descending };

    RowSetModel(RowSet& rows, const QVector<GridColumn>& columns, QObject* parent = nullptr);

    RowSet& rowSet() const { return m_rows; }
    const QVector<GridColumn>& columns() const { return m_columns; }
    // The RowSet column index of a grid column (-1 when the field is unknown).
    int fieldIndex(int gridColumn) const;
    // The grid column showing this field, or -1.
    int gridColumnOf(const QString& field) const;

    void setAlternatingRows(bool on);
    bool alternatingRows() const { return m_alternating; }

    // The heading pictures: one column marked ascending or descending, the
    // others plain.
    void setSortMark(int gridColumn, SortMark mark);
    int sortMarkColumn() const { return m_sortColumn; }
    SortMark sortMark() const { return m_sortMark; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The pictures shown beside a sorted heading.
    static QIcon AscendingPicture();
    static QIcon DescendingPicture();
    // The even-row colour of the alternating look.
    static QColor EvenRowColour() { return QColor(228, 250, 254); }

private:
    void resolveFields();

    RowSet& m_rows;
    QVector<GridColumn> m_columns;
    QVector<int> m_fieldIndex;
    bool m_alternating = false;
    int m_sortColumn = -1;
    SortMark m_sortMark = SortMark::None;
};
