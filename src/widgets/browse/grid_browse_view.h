#pragma once

#include "widgets/browse/rowset_model.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QVector>
#include <QWidget>

class Dialogs;
class QAbstractButton;
class QLabel;
class QTableView;
class QToolButton;
class FilterHeader;
class RowSet;

// The data control's own bar: first, previous, next and last buttons around
// the record counter ("count / position"). Moves go through the RowSet, so
// a move off a changed row writes it first.
class RowNavigator : public QWidget {
    Q_OBJECT
public:
    explicit RowNavigator(RowSet& rows, QWidget* parent = nullptr);

    // Shows or hides the counter text between the buttons.
    void setCounterVisible(bool visible);
    QLabel* counterLabel() const { return m_counter; }
    QToolButton* firstButton() const { return m_first; }
    QToolButton* previousButton() const { return m_previous; }
    QToolButton* nextButton() const { return m_next; }
    QToolButton* lastButton() const { return m_last; }

public slots:
    // Reads the counter text and the buttons' enabled state from the RowSet.
    void refresh();

private:
    RowSet& m_rows;
    QToolButton* m_first;
    QToolButton* m_previous;
    QLabel* m_counter;
    QToolButton* m_next;
    QToolButton* m_last;
};

// How a window sets up its list.
struct GridBrowseConfig {
    enum class Look { Basic, Alternating, AlternatingWithSortHeadings };

    QVector<GridColumn> columns;
    Look look = Look::Basic;
    // The filter row in the header (shown while the window's "Filter" box
    // is ticked) and the filtering by its texts.
    bool filter = false;
    // Header-click sort; needs the RowSet's sort columns to hold the fields.
    bool sortable = false;
    // The navigator bar below the grid, and the record counter on it.
    bool navigator = true;
    bool counter = false;
    // The field the load query orders by: its heading is marked
    // "Ascending" at load (with the sort-heading look).
    QString initialSortField;
    // What a screen reader says for the grid ("Clients list").
    QString accessibleName;
};

// The one list widget of the list windows: a read-only grid over a RowSet
// (whole-row selection follows the current row), an optional filter row in
// the header, header-click sort with its direction flag and pictures, the
// alternating look, and the navigator with the record counter.
//
// The window owns the "Filter" check box and the "Clear Filter" button and
// hands them over with bindFilterCheckBox() / bindClearButton(), or calls
// setFilterBarVisible() / clearFilter() itself.
//
// Filter texts filter the rows already read as the operator types (see
// RowSet::setFilter). A text under a column that takes no filter shows "You
// Can Search In Text Data only" (OK only, no icon, the application title)
// and then every filter text is emptied and the filter removed.
//
// The list follows its RowSet: a load() of it (another group or client
// listed, a refresh) empties the filter cells, so a window never builds its
// list again. A window that reads anew as at a first opening also calls
// resetHeadingMarks(); one whose headings keep the last sort does not.
//
// Sorting: the first click sorts descending, each later click (on any
// column) the other way from the click before; the flag belongs to the
// window (sortedDescending()). A click while the current row has pending
// changes does nothing. After a sort the rows shown agree with the filter
// texts shown: the filter is applied again to the rows read again.
class GridBrowseView : public QWidget {
    Q_OBJECT
public:
    GridBrowseView(Dialogs& dialogs, RowSet& rows, const GridBrowseConfig& config, QWidget* parent = nullptr);
    ~GridBrowseView() override;

    RowSet& rowSet() const { return m_rows; }
    // The dialogs of its window, which its messages go through (the print
    // preview uses them too).
    Dialogs& dialogs() const { return m_dialogs; }
    // The model of the grid, for code outside the list (a printout): it
    // finishes the reading first, so what it is handed holds every row.
    RowSetModel* model() const;
    QTableView* grid() const { return m_grid; }
    RowNavigator* navigator() const { return m_navigator; }
    // The counter text label on the navigator.
    QLabel* counterLabel() const;
    const GridBrowseConfig& config() const { return m_config; }

    // ---- filter ----
    void setFilterBarVisible(bool visible);
    bool filterBarVisible() const;
    // The filter cell of a grid column, as typed.
    QString filterText(int gridColumn) const;
    // Types a whole text into a filter cell and applies the filter, as a
    // keystroke in the cell does. Returns false when the filter was refused
    // (its message shown and every filter text emptied).
    bool setFilterText(int gridColumn, const QString& text);
    // The editor of a grid column's filter cell (for focus and tests).
    QWidget* filterEditor(int gridColumn) const;
    // Hands the window's "Filter" check box and "Clear Filter" button over:
    // the box shows the filter row exactly while ticked.
    void bindFilterCheckBox(QAbstractButton* check);
    void bindClearButton(QAbstractButton* clear);

    // ---- sort ----
    bool sortedDescending() const { return m_sortedDescending; }
    // Windows that keep the flag between openings hand in their copy: the
    // list starts from it and writes each sort's direction back to it, so
    // it must outlive the list.
    void keepSortDirectionIn(bool& kept);

    // The heading marks of a first opening: the initial sort field marked
    // ascending (with the sort-heading look), no other mark.
    void resetHeadingMarks();

    // Enables or disables the grid and the navigator together (the list is
    // disabled while a new row is being added).
    void setListEnabled(bool enabled);
    // Enables or disables only the navigator's buttons.
    void setNavigatorEnabled(bool enabled);

public slots:
    // Empties every filter text and removes the filter ("Clear Filter").
    void clearFilter();
    // The header click: sorts by the grid column's field (see the class
    // comment). Returns whether the rows were sorted.
    bool headerClickSort(int gridColumn);
    // Moves the grid's selection to the RowSet's current row.
    void showCurrentRow();

signals:
    // After a header-click sort: the grid column and its direction.
    void sorted(int gridColumn, bool descending);
    // A filter text was refused and the filter cleared.
    void filterRefused();

private:
    void applyFilterFromCells(int editedColumn);
    void keepPhoneColumnsWhole();
    bool applyFilterFromCellsResult(int editedColumn);
    void onGridRowActivated(int row);
    void refreshCounter();

    Dialogs& m_dialogs;
    RowSet& m_rows;
    GridBrowseConfig m_config;
    RowSetModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    FilterHeader* m_header = nullptr;
    RowNavigator* m_navigator = nullptr;
    QPointer<QAbstractButton> m_filterCheck;
    bool m_sortedDescending = false;
    bool m_syncing = false;
    // The grid's current column, kept across re-reads of the rows, and the
    // horizontal scroll taken just before one (-1: none pending).
    int m_currentColumn = 0;
    int m_keptScroll = -1;
};

// Moves a list's navigator (the data control with its record counter,
// "Ado1") onto the window at its design place, with narrow buttons so that
// the counter fits between them.
void PlaceNavigator(RowNavigator* navigator, QWidget* window, const QRect& geometry);
