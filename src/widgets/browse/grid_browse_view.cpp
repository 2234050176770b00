#include "widgets/browse/grid_browse_view.h"

#include "base/app/dialogs.h"
#include "base/app/error_record.h"
#include "base/app/notice.h"
#include "base/app/twips.h"
#include "base/browse/rowset.h"
#include "widgets/app/form_controls.h"
#include "widgets/browse/phone_columns.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPen>
#include <QScrollBar>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

// The grid's heading row with a row of filter cells under the captions,
// shown on demand. The cells follow the sections as they are resized,
// moved or scrolled.
class FilterHeader : public QHeaderView {
public:
    explicit FilterHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
    {
        connect(this, &QHeaderView::sectionResized, this, [this] { placeEditors(); });
        connect(this, &QHeaderView::sectionMoved, this, [this] { placeEditors(); });
        // The cells may be set before the header has its sections, so they are placed again
        // whenever the number of sections changes.
        connect(this, &QHeaderView::sectionCountChanged, this, [this] { placeEditors(); });
    }

    // The header becomes the parent of the cells and so deletes them with itself. The index in the
    // vector is the logical section number, which is why a moved column keeps its own cell.
    void setEditors(const QVector<QLineEdit*>& editors)
    {
        m_editors = editors;
        for (QLineEdit* editor : m_editors) {
            editor->setParent(this);
            editor->hide();
        }
        placeEditors();
    }

    const QVector<QLineEdit*>& editors() const { return m_editors; }

    void setFilterVisible(bool visible)
    {
        if (m_visible == visible)
            return;
        m_visible = visible;
        // Announces the new size hint, then resizes the caption area inside the header. The table
        // around it sets the header's height itself, so the view must also have the table lay
        // itself out again, as setFilterBarVisible does.
        updateGeometry();
        updateGeometries();
        placeEditors();
    }
    bool filterVisible() const { return m_visible; }

    // The height is the caption height plus one cell row while the filter row is shown. With
    // captions of 24 pixels and cells of 22, the header asks for 46.
    QSize sizeHint() const override
    {
        QSize size = QHeaderView::sizeHint();
        if (m_visible)
            size.setHeight(size.height() + editorHeight());
        return size;
    }

    void placeEditors()
    {
        // The base class's hint is used on purpose: the override already includes the cell row and
        // would put the cells one row too low. With captions of 24 pixels the cells start at y =
        // 24.
        const int top = QHeaderView::sizeHint().height();
        for (int i = 0; i < m_editors.size(); ++i) {
            QLineEdit* editor = m_editors[i];
            // A cell without a visible section under it is hidden, since it would have no position
            // or width to follow.
            if (!m_visible || i >= count() || isSectionHidden(i)) {
                editor->hide();
                continue;
            }
            // The viewport position already takes the horizontal scroll into account, so a cell
            // scrolled off to the left gets a negative x and is clipped by the header.
            editor->setGeometry(sectionViewportPosition(i), top, sectionSize(i), editorHeight());
            editor->show();
        }
    }

protected:
    void updateGeometries() override
    {
        // The bottom margin keeps the captions out of the strip where the cells lie. The cells are
        // children of the header and not of its viewport, so they can stand in that margin.
        setViewportMargins(0, 0, 0, m_visible ? editorHeight() : 0);
        QHeaderView::updateGeometries();
        placeEditors();
    }

private:
    // The first cell's height stands for the whole row. Without cells it is 0, so showing the
    // filter row of an unfiltered grid takes no room.
    int editorHeight() const { return m_editors.isEmpty() ? 0 : m_editors.first()->sizeHint().height(); }

    QVector<QLineEdit*> m_editors;
    bool m_visible = false;
};

// The read-only grid: below the last row the empty area is drawn as empty
// rows, so that a short list still looks like a table.
class BrowseTable : public QTableView {
public:
    using QTableView::QTableView;

protected:
    // Lets the table paint its real rows first, then continues the grid lines from the end of the
    // last row to the bottom of the viewport. Nothing is added to the model, so the drawn rows
    // cannot be selected.
    void paintEvent(QPaintEvent* event) override
    {
        QTableView::paintEvent(event);
        QAbstractItemModel* source = model();
        // Without columns the code below would ask for column -1.
        if (!source || source->columnCount() == 0)
            return;
        const int rows = source->rowCount();
        const int rowHeight = verticalHeader()->defaultSectionSize();
        int top = 0;
        if (rows > 0) {
            const int last = rows - 1;
            // Relies on the fixed row height the view sets: the last row ends one default height
            // below its top.
            top = rowViewportPosition(last) + rowHeight;
        }
        const int bottom = viewport()->height();
        // Leaves when the rows already fill the viewport. The height test matters too, because a
        // step of 0 would keep the line loop below from ending.
        if (top >= bottom || rowHeight <= 0)
            return;
        QPainter painter(viewport());
        painter.setPen(QPen(palette().color(QPalette::Mid), 0));
        const int right = columnViewportPosition(source->columnCount() - 1) + columnWidth(source->columnCount() - 1);
        // Each line is the last pixel row of an empty row. With three rows of 20 pixels in a
        // viewport of 100, top is 60 and the lines fall at y = 79 and 99.
        for (int y = top + rowHeight - 1; y < bottom; y += rowHeight)
            painter.drawLine(0, y, right, y);
        for (int c = 0; c < source->columnCount(); ++c) {
            const int x = columnViewportPosition(c) + columnWidth(c) - 1;
            painter.drawLine(x, top, x, bottom);
        }
    }
};

// ---- RowNavigator ----

RowNavigator::RowNavigator(RowSet& rows, QWidget* parent)
    : QWidget(parent), m_rows(rows), m_first(new QToolButton(this)), m_previous(new QToolButton(this)),
      m_counter(new QLabel(this)), m_next(new QToolButton(this)), m_last(new QToolButton(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    const struct {
        QToolButton* button;
        const char* text;
        const char* name;
        const char* accessible;
    } buttons[] = {
        {m_first, "|<", "FirstRow", "First row"},
        {m_previous, "<", "PreviousRow", "Previous row"},
        {m_next, ">", "NextRow", "Next row"},
        {m_last, ">|", "LastRow", "Last row"},
    };
    for (const auto& b : buttons) {
        b.button->setText(QString::fromLatin1(b.text));
        b.button->setObjectName(QString::fromLatin1(b.name));
        b.button->setAccessibleName(QString::fromLatin1(b.accessible));
        b.button->setToolTip(QString::fromLatin1(b.accessible));
        b.button->setAutoRaise(true);
    }
    m_counter->setObjectName(QStringLiteral("RecordCounter"));
    m_counter->setTextFormat(Qt::PlainText);
    m_counter->setAlignment(Qt::AlignCenter);
    FormControls::TellsItsText(m_counter, QStringLiteral("Record counter"));
    m_counter->setMinimumWidth(90);
    layout->addWidget(m_first);
    layout->addWidget(m_previous);
    layout->addWidget(m_counter, 1);
    layout->addWidget(m_next);
    layout->addWidget(m_last);

    connect(m_first, &QToolButton::clicked, this, [this] { m_rows.moveFirst(); });
    connect(m_previous, &QToolButton::clicked, this, [this] { m_rows.movePrevious(); });
    connect(m_next, &QToolButton::clicked, this, [this] { m_rows.moveNext(); });
    connect(m_last, &QToolButton::clicked, this, [this] { m_rows.moveLast(); });
    connect(&rows, &RowSet::currentRowChanged, this, &RowNavigator::refresh);
    connect(&rows, &RowSet::reset, this, &RowNavigator::refresh);
    connect(&rows, &RowSet::rowInserted, this, &RowNavigator::refresh);
    connect(&rows, &RowSet::rowRemoved, this, &RowNavigator::refresh);
    connect(&rows, &RowSet::readingFinished, this, &RowNavigator::refresh);
    // A filtered list read in slices counts the rows found so far.
    connect(&rows, &RowSet::rowsAppended, this, &RowNavigator::refresh);
    refresh();
}

// Hiding empties the text but leaves the label in the layout, so the buttons keep their places.
// The choice is stored as a property of the label, where refresh reads it; without it the next row
// change would undo the choice.
void RowNavigator::setCounterVisible(bool visible)
{
    m_counter->setText(visible ? m_rows.counterText() : QString());
    m_counter->setProperty("counterVisible", visible);
}

void RowNavigator::refresh()
{
    // The counter is a display only; nothing here can fail the move.
    const bool counterVisible = m_counter->property("counterVisible").toBool();
    m_counter->setText(counterVisible ? m_rows.counterText() : QString());
    const int row = m_rows.currentRow();
    // The count the list will have: the bar never finishes a reading. While
    // a filtered list is read, rows past the ones found may still come.
    const int count = m_rows.expectedRowCount();
    const bool more = m_rows.isReading();
    m_first->setEnabled(count > 0 && row != 0);
    m_previous->setEnabled(row > 0);
    m_next->setEnabled(row >= 0 && (row + 1 < count || more));
    m_last->setEnabled((count > 0 || more) && (row != count - 1 || more));
}

// ---- GridBrowseView ----

GridBrowseView::GridBrowseView(Dialogs& dialogs, RowSet& rows, const GridBrowseConfig& config, QWidget* parent)
    : QWidget(parent), m_dialogs(dialogs), m_rows(rows), m_config(config)
{
    m_model = new RowSetModel(rows, config.columns, this);
    m_model->setAlternatingRows(config.look != GridBrowseConfig::Look::Basic);

    m_grid = new BrowseTable(this);
    m_grid->setObjectName(QStringLiteral("Grid"));
    m_header = new FilterHeader(m_grid);
    m_grid->setHorizontalHeader(m_header);
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setSortingEnabled(false);
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_header->setSectionsClickable(config.sortable);
    m_header->setHighlightSections(false);
    m_header->setStretchLastSection(true);
    m_grid->setAccessibleName(config.accessibleName.isEmpty() ? QStringLiteral("List") : config.accessibleName);

    QVector<QLineEdit*> editors;
    if (config.filter) {
        for (int i = 0; i < config.columns.size(); ++i) {
            auto* editor = new QLineEdit;
            editor->setObjectName(QStringLiteral("FilterCell%1").arg(i));
            editor->setAccessibleName(QStringLiteral("Filter ") + config.columns[i].heading);
            editor->setFrame(true);
            connect(editor, &QLineEdit::textEdited, this, [this, i] { applyFilterFromCells(i); });
            editors.append(editor);
        }
    }
    m_header->setEditors(editors);
    connect(m_grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_header->placeEditors(); });

    m_navigator = new RowNavigator(rows, this);
    m_navigator->setCounterVisible(config.counter);
    m_navigator->setVisible(config.navigator);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_navigator);

    if (config.sortable)
        connect(m_header, &QHeaderView::sectionClicked, this, [this](int section) { headerClickSort(section); });
    resetHeadingMarks();
    // A list read again holds no filter: its cells are emptied.
    connect(&rows, &RowSet::loaded, this, [this] {
        for (QLineEdit* editor : m_header->editors())
            editor->clear();
    });

    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!m_syncing && current.isValid())
                    onGridRowActivated(current.row());
            });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (current.isValid())
            m_currentColumn = current.column();
    });
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { m_keptScroll = m_grid->horizontalScrollBar()->value(); });
    connect(&rows, &RowSet::currentRowChanged, this, &GridBrowseView::showCurrentRow);
    connect(&rows, &RowSet::reset, this, &GridBrowseView::showCurrentRow);
    showCurrentRow();
    keepPhoneColumnsWhole();
}

void GridBrowseView::keepPhoneColumnsWhole()
{
    KeepPhoneColumnsWhole(m_grid, [this](int section) {
        return section >= 0 && section < m_config.columns.size() && NamesAPhone(m_config.columns[section].field);
    });
}

GridBrowseView::~GridBrowseView() = default;

QLabel* GridBrowseView::counterLabel() const
{
    return m_navigator->counterLabel();
}

void GridBrowseView::setFilterBarVisible(bool visible)
{
    // Hiding the row changes neither the texts nor the filter.
    m_header->setFilterVisible(visible && m_config.filter);
    // The grid makes room for the taller heading row.
    QMetaObject::invokeMethod(m_grid, "updateGeometries");
}

bool GridBrowseView::filterBarVisible() const
{
    return m_header->filterVisible();
}

// Returns an empty string for a column out of range as well as for an empty cell. A grid
// configured without a filter has no cells, so each column is out of range there.
QString GridBrowseView::filterText(int gridColumn) const
{
    const auto& editors = m_header->editors();
    if (gridColumn < 0 || gridColumn >= editors.size())
        return QString();
    return editors[gridColumn]->text();
}

// setText does not send textEdited, so the filter is applied here directly. Returns false for a
// bad column, a refused text or a row that could not be left; in the last two cases the cell no
// longer holds the text given.
bool GridBrowseView::setFilterText(int gridColumn, const QString& text)
{
    const auto& editors = m_header->editors();
    if (gridColumn < 0 || gridColumn >= editors.size())
        return false;
    editors[gridColumn]->setText(text);
    return applyFilterFromCellsResult(gridColumn);
}

QWidget* GridBrowseView::filterEditor(int gridColumn) const
{
    const auto& editors = m_header->editors();
    if (gridColumn < 0 || gridColumn >= editors.size())
        return nullptr;
    return editors[gridColumn];
}

void GridBrowseView::bindFilterCheckBox(QAbstractButton* check)
{
    m_filterCheck = check;
    if (!check)
        return;
    // Takes over the box's present state at once, since toggled reports only later changes.
    setFilterBarVisible(check->isChecked());
    connect(check, &QAbstractButton::toggled, this, [this](bool on) { setFilterBarVisible(on); });
}

void GridBrowseView::bindClearButton(QAbstractButton* clear)
{
    if (clear)
        connect(clear, &QAbstractButton::clicked, this, [this] { clearFilter(); });
}

void GridBrowseView::setListEnabled(bool enabled)
{
    m_grid->setEnabled(enabled);
    m_navigator->setEnabled(enabled);
}

void GridBrowseView::setNavigatorEnabled(bool enabled)
{
    m_navigator->setEnabled(enabled);
}

void GridBrowseView::keepSortDirectionIn(bool& kept)
{
    m_sortedDescending = kept;
    connect(this, &GridBrowseView::sorted, this, [&kept](int, bool descending) { kept = descending; });
}

// Marks the initial sort field as ascending, but only in the look with sort headings and when that
// field is a grid column; otherwise no heading is marked. Neither the rows nor the direction used
// by the next heading click change.
void GridBrowseView::resetHeadingMarks()
{
    int column = -1;
    if (m_config.look == GridBrowseConfig::Look::AlternatingWithSortHeadings && !m_config.initialSortField.isEmpty())
        column = m_model->gridColumnOf(m_config.initialSortField);
    m_model->setSortMark(column, column >= 0 ? RowSetModel::SortMark::Ascending : RowSetModel::SortMark::None);
}

void GridBrowseView::clearFilter()
{
    // Emptying the cells starts no filtering by itself, so the RowSet is told once, after the last
    // cell.
    for (QLineEdit* editor : m_header->editors())
        editor->clear();
    m_rows.clearFilter();
}

bool GridBrowseView::headerClickSort(int gridColumn)
{
    if (!m_config.sortable || gridColumn < 0 || gridColumn >= m_config.columns.size())
        return false;
    // A row being changed or added is not disturbed.
    if (m_rows.isDirty())
        return false;
    // One direction flag serves all columns and turns over on each accepted click. After a
    // descending sort by column 0, a click on column 2 sorts ascending.
    const bool descending = !m_sortedDescending;
    // A failed re-read is not reported; the flag and the headings still
    // change.
    m_rows.requery(m_config.columns[gridColumn].field, descending);
    m_sortedDescending = descending;
    m_model->setSortMark(gridColumn, descending ? RowSetModel::SortMark::Descending : RowSetModel::SortMark::Ascending);
    showCurrentRow();
    emit sorted(gridColumn, descending);
    return true;
}

// Brings the grid's selection to the RowSet's current row. It runs after each move or reset, and
// also after a refused move, to take back the selection the click already made.
void GridBrowseView::showCurrentRow()
{
    m_syncing = true;
    const int row = m_rows.currentRow();
    QItemSelectionModel* selection = m_grid->selectionModel();
    if (row < 0 || row >= m_model->rowCount()) {
        selection->clearSelection();
        // clearSelection leaves the current index in place. It is dropped as well, so that a later
        // click on that same row still counts as a change of row.
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    } else {
        // The row changes, the current column and the horizontal scroll stay
        // (the operator may be typing in a filter cell far to the right);
        // across a re-read of the rows they are the ones taken before it.
        const int column = qBound(0, m_currentColumn, m_model->columnCount() - 1);
        const QModelIndex index = m_model->index(row, column);
        QScrollBar* across = m_grid->horizontalScrollBar();
        const int scrolled = m_keptScroll >= 0 ? m_keptScroll : across->value();
        m_keptScroll = -1;
        selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_grid->scrollTo(index);
        // scrollTo may also scroll sideways to show the current column, so the horizontal position
        // is put back after it.
        across->setValue(scrolled);
    }
    m_syncing = false;
}

void GridBrowseView::applyFilterFromCells(int editedColumn)
{
    applyFilterFromCellsResult(editedColumn);
}

bool GridBrowseView::applyFilterFromCellsResult(int editedColumn)
{
    Q_UNUSED(editedColumn);
    QMap<QString, QString> texts;
    const auto& editors = m_header->editors();
    for (int i = 0; i < editors.size() && i < m_config.columns.size(); ++i) {
        const QString text = editors[i]->text();
        if (!text.isEmpty())
            texts.insert(m_config.columns[i].field, text);
    }
    // Only the rows already read are filtered; the cell keeps the focus, so
    // the operator goes on typing while the list narrows.
    if (m_rows.canFilter(texts)) {
        if (m_rows.setFilter(texts))
            return true;
        // The row being left could not be written (the window has asked
        // its question): the cells go back to the filter the rows carry.
        const QMap<QString, QString> kept = m_rows.filterTexts();
        for (int i = 0; i < editors.size() && i < m_config.columns.size(); ++i)
            editors[i]->setText(kept.value(m_config.columns[i].field));
        return false;
    }
    // A text under a number or date column, or one the list cannot use.
    m_dialogs.message(AppTitle(), QStringLiteral("You Can Search In Text Data only"), DialogIcon::None);
    clearFilter();
    emit filterRefused();
    return false;
}

void GridBrowseView::onGridRowActivated(int row)
{
    // The selection can come back to the row that is already current; that needs no move.
    if (row == m_rows.currentRow())
        return;
    if (!m_rows.moveTo(row))
        showCurrentRow(); // the move was refused: the selection stays on the row
}

RowSetModel* GridBrowseView::model() const
{
    // Reads the remaining rows first, so that a caller sees the complete list. This can be costly
    // on a long list; the code in this class uses m_model directly and avoids it.
    m_rows.fetchAll();
    return m_model;
}

void GridBrowseView::refreshCounter()
{
    m_navigator->refresh();
}

// Takes the bar out of the view's layout and places it at a fixed position in the window, which
// becomes its parent. It stays connected to its RowSet, and the view's setListEnabled and
// setNavigatorEnabled still act on it.
void PlaceNavigator(RowNavigator* navigator, QWidget* window, const QRect& geometry)
{
    if (!navigator)
        return;
    navigator->setParent(window);
    navigator->setObjectName(QStringLiteral("Ado1"));
    navigator->setAccessibleName(QStringLiteral("Record navigator"));
    for (QToolButton* button :
         {navigator->firstButton(), navigator->previousButton(), navigator->nextButton(), navigator->lastButton()})
        button->setFixedWidth(TwipsToPixels(210));
    if (QLabel* counter = navigator->counterLabel()) {
        // Lifts the minimum of 90 pixels set in the constructor, so the counter can shrink to what
        // the given geometry leaves between the buttons.
        counter->setMinimumWidth(0);
        QFont font = counter->font();
        font.setPointSizeF(8.25);
        counter->setFont(font);
    }
    navigator->setGeometry(geometry);
    // setParent hides a widget, so the bar must be shown again. This also shows a bar that the
    // configuration had hidden.
    navigator->show();
}
