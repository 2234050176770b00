/*
 * Copies the rows of a flat list into a tree of standard items and keeps that tree and the
 * RowSet's current row in step. A heading dragged off its row carries its column number to the
 * grouping area, whose drop ends in groupBy(); that changes m_grouped and builds the tree anew.
 * Leaf cells carry their shown row number under RowRole and a group's first cell carries -1, which
 * is how a tree selection becomes a moveTo() and how showCurrentRow() finds its way back.
 * m_syncing marks selection changes made by the code itself, so that the two directions do not
 * answer each other.
 */
#include "widgets/browse/grid_group_view.h"

#include "base/browse/rowset.h"
#include "widgets/browse/grid_browse_view.h"
#include "widgets/browse/rowset_model.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

const char* const ColumnMime = "application/x-pellora-grid-column";
constexpr int RowRole = Qt::UserRole + 1; // the shown row of a leaf, -1 on a group

// The column travels as decimal text, column 3 as "3", which GroupingArea::dropEvent() turns back
// into a number.
QMimeData* ColumnData(int column)
{
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(ColumnMime), QByteArray::number(column));
    return data;
}

} // namespace

// The headings of the grouped tree: sections move as usual, and a heading
// dragged off the row of headings becomes a drag of its column, which the
// grouping area takes.
class GroupingHeader : public QHeaderView {
public:
    explicit GroupingHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    // Remembers the heading under a left press by its logical index, which stays the same when
    // sections are moved and so still names the grid column. Another button stores -1, which keeps
    // mouseMoveEvent() from starting a drag.
    void mousePressEvent(QMouseEvent* event) override
    {
        m_pressSection = event->button() == Qt::LeftButton ? logicalIndexAt(event->position().toPoint()) : -1;
        m_pressPos = event->position().toPoint();
        QHeaderView::mousePressEvent(event);
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        const QPoint pos = event->position().toPoint();
        // With a drag distance of 10 and a header 24 high, the pointer is off the row at y = -11
        // or y = 35. From -10 to 34 the base class goes on moving the section.
        const bool offTheRow = pos.y() < -QApplication::startDragDistance()
            || pos.y() > height() + QApplication::startDragDistance();
        if (m_pressSection >= 0 && (event->buttons() & Qt::LeftButton) && offTheRow) {
            const int column = m_pressSection;
            // Cleared before the drag starts, so that further mouse moves cannot start a second
            // drag from the same press.
            m_pressSection = -1;
            // End the heading's own move where it began, then drag the column.
            QMouseEvent release(QEvent::MouseButtonRelease, QPointF(m_pressPos), event->globalPosition(),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            // The base class may be in the middle of moving the section, and drag->exec() does not
            // return until the drop. The made-up release at the press position ends that move
            // first, with the section back where it was taken.
            QHeaderView::mouseReleaseEvent(&release);
            auto* drag = new QDrag(this);
            drag->setMimeData(ColumnData(column));
            drag->exec(Qt::MoveAction);
            return;
        }
        QHeaderView::mouseMoveEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        m_pressSection = -1;
        QHeaderView::mouseReleaseEvent(event);
    }

private:
    // Logical index of the heading under the left press, -1 when no press can become a drag.
    int m_pressSection = -1;
    QPoint m_pressPos;
};

// The grouping area above the tree: takes dropped headings and shows one
// button per grouped column, which takes it out again.
class GroupingArea : public QFrame {
public:
    // The owner sets both callbacks after construction; each gets a grid column and is tested for
    // being empty before the call.
    std::function<void(int)> dropped;
    std::function<void(int)> removed;

    explicit GroupingArea(QWidget* parent) : QFrame(parent)
    {
        setObjectName(QStringLiteral("GroupingArea"));
        setAccessibleName(QStringLiteral("Grouping area"));
        setFrameShape(QFrame::StyledPanel);
        setAcceptDrops(true);
        setMinimumHeight(30);
        m_layout = new QHBoxLayout(this);
        m_layout->setContentsMargins(4, 2, 4, 2);
        m_caption = new QLabel(this);
        m_caption->setObjectName(QStringLiteral("GroupByCaption"));
        m_caption->setTextFormat(Qt::PlainText);
        m_layout->addWidget(m_caption);
        m_layout->addStretch(1);
    }

    void setCaption(const QString& caption) { m_caption->setText(caption); }
    QString caption() const { return m_caption->text(); }

    void showColumns(const QList<std::pair<int, QString>>& columns)
    {
        for (QToolButton* button : m_buttons)
            delete button;
        m_buttons.clear();
        int at = 0;
        for (const auto& [column, heading] : columns) {
            auto* button = new QToolButton(this);
            button->setObjectName(QStringLiteral("Grouped%1").arg(column));
            button->setText(heading + QStringLiteral("  \u00d7"));
            button->setToolTip(QStringLiteral("Stop Grouping By ") + heading);
            // A lambda could not capture a structured binding before C++20, hence the plain copy.
            const int c = column;
            connect(button, &QToolButton::clicked, this, [this, c] {
                if (removed)
                    removed(c);
            });
            // Counting up from 0 keeps the buttons in grouping order and ahead of the caption and
            // the stretch, which stay last in the layout.
            m_layout->insertWidget(at++, button);
            m_buttons.append(button);
        }
        // The caption stands only in an empty area; the first grouped column hides it and taking
        // out the last one brings it back.
        m_caption->setVisible(columns.isEmpty());
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // A drag without the column format is not accepted, so text or files dragged over the area
        // are refused.
        if (event->mimeData()->hasFormat(QString::fromLatin1(ColumnMime)))
            event->acceptProposedAction();
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (event->mimeData()->hasFormat(QString::fromLatin1(ColumnMime)))
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override
    {
        bool ok = false;
        const int column = event->mimeData()->data(QString::fromLatin1(ColumnMime)).toInt(&ok);
        // Data that is not a number is dropped here; whether the number is a real column is
        // checked by groupBy().
        if (!ok)
            return;
        event->acceptProposedAction();
        if (dropped)
            dropped(column);
    }

private:
    QHBoxLayout* m_layout = nullptr;
    QLabel* m_caption = nullptr;
    QList<QToolButton*> m_buttons;
};

// Becomes a sibling of the list, not its child, because setGroupViewOn() hides the list and a
// hidden parent would hide this view too. The list is held by reference and must outlive any call
// made here.
GridGroupView::GridGroupView(GridBrowseView& list) : QWidget(list.parentWidget()), m_list(list)
{
    setObjectName(list.objectName() + QStringLiteral("GroupView"));
    setGeometry(list.geometry());

    m_area = new GroupingArea(this);
    m_area->dropped = [this](int column) { groupBy(column); };
    m_area->removed = [this](int column) { ungroup(column); };

    m_model = new QStandardItemModel(this);
    m_tree = new QTreeView(this);
    m_tree->setObjectName(QStringLiteral("GroupTree"));
    m_tree->setAccessibleName(list.grid()->accessibleName() + QStringLiteral(", grouped"));
    m_header = new GroupingHeader(m_tree);
    m_tree->setHeader(m_header);
    m_tree->setModel(m_model);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setUniformRowHeights(true);
    m_header->setSectionsMovable(true);
    m_header->setStretchLastSection(true);
    m_header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_header, &QHeaderView::customContextMenuRequested, this, [this](const QPoint& pos) {
        const int column = m_header->logicalIndexAt(pos);
        if (column < 0)
            return;
        QMenu menu(this);
        // The menu offers one of the two actions, according to whether the column is grouped at
        // the moment it opens.
        if (m_grouped.contains(column))
            menu.addAction(QStringLiteral("Stop Grouping By This Column"), this, [this, column] { ungroup(column); });
        else
            menu.addAction(QStringLiteral("Group By This Column"), this, [this, column] { groupBy(column); });
        menu.exec(m_header->mapToGlobal(pos));
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_area);
    layout->addWidget(m_tree, 1);

    // Connected after setModel(), since that call gives the tree its selection model. rebuild()
    // empties and refills the same item model instead of setting another, so this connection
    // lasts.
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (m_syncing || !current.isValid())
                    return;
                // Reads column 0 whichever cell is current. The blank cells beside a group's
                // caption hold no RowRole, and a missing value converts to 0, which would pass for
                // the first row of the list.
                const int row = current.siblingAtColumn(0).data(RowRole).toInt();
                if (row < 0 || row == m_list.rowSet().currentRow())
                    return;
                // A refused move leaves the RowSet on its old row, so the tree's selection is put
                // back there.
                if (!m_list.rowSet().moveTo(row))
                    showCurrentRow();
            });

    RowSet& rows = list.rowSet();
    // While the view is off, changes cost nothing here: setGroupViewOn(true) builds the tree anew
    // in any case.
    auto rebuildIfOn = [this] {
        if (m_on)
            rebuild();
    };
    connect(&rows, &RowSet::reset, this, rebuildIfOn);
    connect(&rows, &RowSet::rowInserted, this, rebuildIfOn);
    connect(&rows, &RowSet::rowRemoved, this, rebuildIfOn);
    connect(&rows, &RowSet::rowValuesChanged, this, rebuildIfOn);
    connect(&rows, &RowSet::rowsAppended, this, rebuildIfOn);
    connect(&rows, &RowSet::currentRowChanged, this, [this] {
        if (m_on)
            showCurrentRow();
    });
    // The tree is usable exactly when the grid is.
    list.grid()->installEventFilter(this);
    hide();
}

GridGroupView::~GridGroupView() = default;

QWidget* GridGroupView::groupingArea() const
{
    return m_area;
}

void GridGroupView::setGroupingCaption(const QString& caption)
{
    m_area->setCaption(caption);
}

void GridGroupView::setGroupViewOn(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    if (on) {
        // The list may have been moved, resized, enabled or disabled since the constructor ran, so
        // its place and state are taken again at each switch.
        setGeometry(m_list.geometry());
        setEnabled(m_list.grid()->isEnabled());
        rebuild();
        m_list.hide();
        show();
        raise();
    } else {
        hide();
        m_list.show();
        // Rows chosen in the tree moved the RowSet while the grid was hidden, so the grid's
        // selection is brought up to date.
        m_list.showCurrentRow();
    }
}

// Appending makes the new column the innermost level. Columns outside the configured range are
// ignored, which also covers numbers that arrive by a drop.
void GridGroupView::groupBy(int gridColumn)
{
    if (gridColumn < 0 || gridColumn >= m_list.config().columns.size() || m_grouped.contains(gridColumn))
        return;
    m_grouped.append(gridColumn);
    refreshArea();
    rebuild();
}

void GridGroupView::ungroup(int gridColumn)
{
    if (!m_grouped.removeOne(gridColumn))
        return;
    refreshArea();
    rebuild();
}

void GridGroupView::refreshArea()
{
    QList<std::pair<int, QString>> columns;
    for (int column : m_grouped)
        columns.append({column, m_list.config().columns[column].heading});
    m_area->showColumns(columns);
}

void GridGroupView::rebuild()
{
    // Emptying and refilling the model can change the tree's current row; the flag keeps the
    // selection handler from passing that on to the RowSet as a choice.
    m_syncing = true;
    const QVector<GridColumn>& columns = m_list.config().columns;
    const QAbstractItemModel* source = m_list.model();
    m_model->clear();
    QStringList headings;
    for (const GridColumn& column : columns)
        headings.append(column.heading);
    // clear() drops the columns and their labels along with the rows, so the headings are set at
    // each rebuild.
    m_model->setHorizontalHeaderLabels(headings);

    // Groups in the order their first row comes in the list, nested in the
    // order the columns were grouped.
    QHash<QStandardItem*, QHash<QString, QStandardItem*>> children;
    const int count = source->rowCount();
    for (int row = 0; row < count; ++row) {
        QStandardItem* parent = m_model->invisibleRootItem();
        for (int column : m_grouped) {
            const QString value = source->data(source->index(row, column)).toString();
            // The lookup inserts a null entry for a value not yet met under this parent, and the
            // reference lets the new group be stored in it. Groups are kept per parent: rows (X,
            // a), (Y, a), (X, b) give X with a and b inside, and Y with an a of its own.
            QStandardItem*& group = children[parent][value];
            if (!group) {
                group = new QStandardItem(columns[column].heading + QStringLiteral(": ") + value);
                group->setData(-1, RowRole);
                // Qt::UserRole + 2 holds the number of rows in the group, which starts at 0 and is
                // written into the caption at the end.
                group->setData(0, Qt::UserRole + 2);
                QList<QStandardItem*> line{group};
                for (int c = 1; c < columns.size(); ++c)
                    line.append(new QStandardItem);
                parent->appendRow(line);
            }
            // Runs at each level the row passes through, so an outer group counts the rows of all
            // its inner groups: with (X, a) and (X, b), X reaches 2 while a and b stay at 1.
            group->setData(group->data(Qt::UserRole + 2).toInt() + 1, Qt::UserRole + 2);
            parent = group;
        }
        QList<QStandardItem*> line;
        for (int c = 0; c < columns.size(); ++c) {
            auto* item = new QStandardItem(source->data(source->index(row, c)).toString());
            item->setData(row, RowRole);
            line.append(item);
        }
        parent->appendRow(line);
    }
    // Each group shows how many rows it holds.
    std::function<void(QStandardItem*)> count_ = [&](QStandardItem* parent) {
        // Runs once the counts are final and appends to the caption, "Type: X" with two rows
        // becoming "Type: X (2)". Leaves have a RowRole of 0 or more and are passed over.
        for (int r = 0; r < parent->rowCount(); ++r) {
            QStandardItem* item = parent->child(r, 0);
            if (item->data(RowRole).toInt() < 0) {
                item->setText(item->text() + QStringLiteral(" (%1)").arg(item->data(Qt::UserRole + 2).toInt()));
                count_(item);
            }
        }
    };
    count_(m_model->invisibleRootItem());
    // A group's caption spans the whole row.
    std::function<void(const QModelIndex&)> span = [&](const QModelIndex& parent) {
        for (int r = 0; r < m_model->rowCount(parent); ++r) {
            const QModelIndex index = m_model->index(r, 0, parent);
            if (index.data(RowRole).toInt() < 0) {
                // Spanning is set on the view by row and parent, not on the item, so it has to
                // wait until the rows are in the model and be repeated after each rebuild.
                m_tree->setFirstColumnSpanned(r, parent, true);
                span(index);
            }
        }
    };
    span(QModelIndex());
    m_tree->setRootIsDecorated(!m_grouped.isEmpty());
    // Groups the operator had collapsed are open again after a rebuild.
    m_tree->expandAll();
    m_syncing = false;
    showCurrentRow();
}

void GridGroupView::showCurrentRow()
{
    const int current = m_list.rowSet().currentRow();
    std::function<QModelIndex(const QModelIndex&)> find = [&](const QModelIndex& parent) -> QModelIndex {
        for (int r = 0; r < m_model->rowCount(parent); ++r) {
            const QModelIndex index = m_model->index(r, 0, parent);
            const int row = index.data(RowRole).toInt();
            // Depth-first search for the leaf with the current row's number. Groups carry -1, so
            // the test for 0 or more keeps a caption from ever being taken for a row.
            if (row == current && row >= 0)
                return index;
            if (row < 0) {
                const QModelIndex inner = find(index);
                if (inner.isValid())
                    return inner;
            }
        }
        return {};
    };
    // Without the flag, setCurrentIndex() would reach the selection handler and be treated as the
    // operator's choice.
    m_syncing = true;
    const QModelIndex index = current >= 0 ? find(QModelIndex()) : QModelIndex();
    if (index.isValid()) {
        m_tree->selectionModel()->setCurrentIndex(index,
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_tree->scrollTo(index);
    } else {
        m_tree->selectionModel()->clearSelection();
    }
    m_syncing = false;
}

bool GridGroupView::eventFilter(QObject* watched, QEvent* event)
{
    // Qt sends EnabledChange after the state has changed, so isEnabled() already gives the new
    // value. The event is only watched and still reaches the grid.
    if (watched == m_list.grid() && event->type() == QEvent::EnabledChange)
        setEnabled(m_list.grid()->isEnabled());
    return QWidget::eventFilter(watched, event);
}
