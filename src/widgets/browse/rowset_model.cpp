/*
 * Presents a RowSet to Qt's views as a read-only table with one column per configured GridColumn.
 * It stores no cell values: data() asks the RowSet each time, through field positions that
 * resolveFields() looks up by name at construction and after each reset. The RowSet's paired
 * signals before and after a change become the model's begin and end calls, so views hear of it in
 * the order Qt requires.
 */
#include "widgets/browse/rowset_model.h"

#include "base/browse/rowset.h"

#include <QBrush>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

QIcon SortPicture(bool ascending)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Pixmap y grows downwards: the point at (6, 2) above a base at y = 10 makes the ascending
    // arrow point up, and the other branch points down.
    if (ascending) {
        path.moveTo(6, 2);
        path.lineTo(11, 10);
        path.lineTo(1, 10);
    } else {
        path.moveTo(1, 2);
        path.lineTo(11, 2);
        path.lineTo(6, 10);
    }
    path.closeSubpath();
    painter.fillPath(path, QColor(40, 40, 40));
    painter.end();
    return QIcon(pixmap);
}

} // namespace

RowSetModel::RowSetModel(RowSet& rows, const QVector<GridColumn>& columns, QObject* parent)
    : QAbstractTableModel(parent), m_rows(rows), m_columns(columns)
{
    resolveFields();
    connect(&rows, &RowSet::aboutToReset, this, [this] { beginResetModel(); });
    connect(&rows, &RowSet::reset, this, [this] {
        // Looked up before endResetModel(), because views read the model again as soon as the
        // reset ends and the fields may stand at other positions by then.
        resolveFields();
        endResetModel();
    });
    connect(&rows, &RowSet::rowAboutToBeInserted, this, [this](int row) { beginInsertRows(QModelIndex(), row, row); });
    connect(&rows, &RowSet::rowInserted, this, [this](int) { endInsertRows(); });
    connect(&rows, &RowSet::rowsAboutToBeAppended, this,
            [this](int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    connect(&rows, &RowSet::rowsAppended, this, [this](int, int) { endInsertRows(); });
    connect(&rows, &RowSet::rowAboutToBeRemoved, this, [this](int row) { beginRemoveRows(QModelIndex(), row, row); });
    connect(&rows, &RowSet::rowRemoved, this, [this](int) { endRemoveRows(); });
    connect(&rows, &RowSet::rowValuesChanged, this, [this](int row) {
        // The guards keep index() from being asked for a row or column the model does not have.
        if (row >= 0 && row < rowCount() && !m_columns.isEmpty())
            emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
    });
}

// Keeps one entry per grid column in the same order, so m_fieldIndex[2] is the RowSet position for
// m_columns[2].
void RowSetModel::resolveFields()
{
    m_fieldIndex.clear();
    for (const GridColumn& column : m_columns)
        m_fieldIndex.append(m_rows.columnIndex(column.field));
}

int RowSetModel::fieldIndex(int gridColumn) const
{
    if (gridColumn < 0 || gridColumn >= m_fieldIndex.size())
        return -1;
    return m_fieldIndex[gridColumn];
}

// Ignores case and returns the first match, so of two columns on one field the left one is found;
// -1 when no column shows the field.
int RowSetModel::gridColumnOf(const QString& field) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void RowSetModel::setAlternatingRows(bool on)
{
    if (m_alternating == on)
        return;
    m_alternating = on;
    // Naming only the background role tells views that the texts are unchanged. An empty model has
    // no last row to name, so nothing is sent.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::BackgroundRole});
}

// One column at most carries a mark, and a column of -1 matches no heading and so removes it. The
// whole heading row is announced because the column that loses its mark must be redrawn too.
void RowSetModel::setSortMark(int gridColumn, SortMark mark)
{
    m_sortColumn = gridColumn;
    m_sortMark = mark;
    if (!m_columns.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
}

int RowSetModel::rowCount(const QModelIndex& parent) const
{
    // The rows read so far: the rest join as they are read.
    return parent.isValid() ? 0 : m_rows.readRowCount();
}

int RowSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RowSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        const int field = fieldIndex(index.column());
        return m_rows.displayText(field, m_rows.value(index.row(), field));
    }
    case Qt::BackgroundRole:
        if (!m_alternating)
            return QVariant();
        // Rows are counted from 0, so the first, third and fifth shown rows get the colour and
        // those between are white.
        return QBrush(index.row() % 2 == 0 ? EvenRowColour() : QColor(Qt::white));
    default: return QVariant();
    }
}

QVariant RowSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headings number the rows from 1: section 0 shows 1.
    if (orientation != Qt::Horizontal)
        return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
    if (section < 0 || section >= m_columns.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_columns[section].heading;
    if (role == Qt::DecorationRole && section == m_sortColumn) {
        if (m_sortMark == SortMark::Ascending)
            return AscendingPicture();
        if (m_sortMark == SortMark::Descending)
            return DescendingPicture();
    }
    // Gives the direction in words for screen readers, which cannot read the arrow picture.
    if (role == Qt::AccessibleDescriptionRole && section == m_sortColumn) {
        if (m_sortMark == SortMark::Ascending)
            return QStringLiteral("sorted ascending");
        if (m_sortMark == SortMark::Descending)
            return QStringLiteral("sorted descending");
    }
    return QVariant();
}

Qt::ItemFlags RowSetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Without the editable flag, views open no editor on a cell.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QIcon RowSetModel::AscendingPicture()
{
    // Drawn at the first call and then reused. A pixmap needs a running QGuiApplication, which a
    // namespace-level icon built at program start would not have.
    static const QIcon icon = SortPicture(true);
    return icon;
}

QIcon RowSetModel::DescendingPicture()
{
    static const QIcon icon = SortPicture(false);
    return icon;
}
