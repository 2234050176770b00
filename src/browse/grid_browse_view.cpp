/*
 * Assembles a browsing widget from a model over the row set, a table and a navigator with its
 * buttons and counter. The parts are made as children of their widget, so Qt deletes them with it.
 * The filter and sort calls change nothing and return false, empty or null.
 */
#include "browse/grid_browse_view.h"

#include "browse/rowset.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QToolButton>

class FilterHeader : public QHeaderView {
public:
    using QHeaderView::QHeaderView;
};

// The QWidget base is built first, so the buttons and label can already take this object as their
// parent.
RowNavigator::RowNavigator(RowSet& rows, QWidget* parent)
    : QWidget(parent), m_rows(rows), m_first(new QToolButton(this)), m_previous(new QToolButton(this)),
      m_counter(new QLabel(this)), m_next(new QToolButton(this)), m_last(new QToolButton(this)) {}
void RowNavigator::setCounterVisible(bool) {}
void RowNavigator::refresh() {}

GridBrowseView::GridBrowseView(Dialogs& dialogs, RowSet& rows, const GridBrowseConfig& config, QWidget* parent)
    : QWidget(parent), m_dialogs(dialogs), m_rows(rows), m_config(config) {
    m_model = new RowSetModel(rows, config.columns, this);
    m_grid = new QTableView(this);
    m_navigator = new RowNavigator(rows, this);
}
GridBrowseView::~GridBrowseView() = default;
// The label belongs to the navigator, so callers must not delete it.
QLabel* GridBrowseView::counterLabel() const { return m_navigator->counterLabel(); }
void GridBrowseView::setFilterBarVisible(bool) {}
bool GridBrowseView::filterBarVisible() const { return false; }
QString GridBrowseView::filterText(int) const { return {}; }
bool GridBrowseView::setFilterText(int, const QString&) { return false; }
// Gives null for every column, so test the result before using it.
QWidget* GridBrowseView::filterEditor(int) const { return nullptr; }
void GridBrowseView::bindFilterCheckBox(QAbstractButton*) {}
void GridBrowseView::bindClearButton(QAbstractButton*) {}
void GridBrowseView::setListEnabled(bool) {}
void GridBrowseView::setNavigatorEnabled(bool) {}
void GridBrowseView::clearFilter() {}
bool GridBrowseView::headerClickSort(int) { return false; }
void GridBrowseView::showCurrentRow() {}
void GridBrowseView::applyFilterFromCells(int) {}
void GridBrowseView::onGridRowActivated(int) {}
void GridBrowseView::refreshCounter() {}
