#pragma once

#include <QList>
#include <QWidget>

class GridBrowseView;
class GroupingArea;
class GroupingHeader;
class QStandardItemModel;
class QTreeView;

// The group view of a list widget: while it is on, a grouping area stands
// above the list and the rows are shown as a tree grouped by the columns
// dragged from the headings into that area (in the order they were
// dropped); the columns can be moved. Each heading's menu also offers
// "Group By This Column", and a grouped column's button in the area takes
// it out again. While it is off, the plain grid shows, as before.
//
// It follows the list's RowSet: rows read, filtered, sorted, added, changed
// or deleted show at once; choosing a row in the tree makes it the current
// row, and the current row is selected in the tree. The tree is disabled
// whenever the grid is (a window that is adding a row disables its list).
//
// The view sits where the list widget stood; the list widget is kept and
// shown again when the group view goes off.
class GridGroupView : public QWidget {
    Q_OBJECT
public:
    // Takes the list's place in its parent, at the same geometry.
    explicit GridGroupView(GridBrowseView& list);
    ~GridGroupView() override;

    // The group view on (grouping area and tree) or off (the plain grid).
    void setGroupViewOn(bool on);
    bool groupViewOn() const { return m_on; }

    // The grid columns the rows are grouped by, outermost first.
    QList<int> groupedColumns() const { return m_grouped; }
    // Groups by one more column (as a drop into the area does); a column
    // already grouped is not added twice.
    void groupBy(int gridColumn);
    // Takes a column out of the grouping.
    void ungroup(int gridColumn);

    QTreeView* tree() const { return m_tree; }
    QWidget* groupingArea() const;
    // The caption shown in the empty grouping area (empty by default).
    void setGroupingCaption(const QString& caption);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void showCurrentRow();
    void refreshArea();

    GridBrowseView& m_list;
    GroupingArea* m_area = nullptr;
    QTreeView* m_tree = nullptr;
    GroupingHeader* m_header = nullptr;
    QStandardItemModel* m_model = nullptr;
    QList<int> m_grouped;
    bool m_on = false;
    bool m_syncing = false;
};
