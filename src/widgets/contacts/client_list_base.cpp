#include "widgets/contacts/client_list_base.h"

#include "base/app/twips.h"
#include "base/browse/delete_questions.h"
#include "base/browse/rowset.h"
#include "base/contacts/clients_table.h"
#include "base/data/db_connection.h"
#include "widgets/app/form_controls.h"
#include "widgets/app/window_look.h"
#include "widgets/browse/grid_browse_view.h"

#include <QCheckBox>
#include <QPushButton>

using namespace FormControls;

ClientListWindow::ClientListWindow(AppContext& context, Kept& kept, const Layout& layout, QWidget* parent)
    : PelloraWindow(context, parent)
{
    setClientSizeTwips(6195, 4440);
    m_filterCheck = FilterCheckBox(this, TwipsToPixelRect(2280, 120, layout.filterWidth, 375));
    m_clearButton = FormButton(this, ClearFilterButton, QStringLiteral("Clear Filter"),
                               TwipsToPixelRect(layout.clearLeft, 120, 1335, 375));
    m_action = FormButton(this, ActionButton, layout.actionCaption,
                          TwipsToPixelRect(layout.actionLeft, 60, layout.actionWidth, 525));
    WindowLook::Apply(this);

    m_rows = new RowSet(*m_context.db, this);
    m_rows->setTable(ClientsTable::List());
    m_rows->setSortColumns({ClientsTable::Name, ClientsTable::Phone});
    SuppressDataControlError(*m_rows);

    GridBrowseConfig config;
    config.columns = {{QStringLiteral("Name"), ClientsTable::Name}, {QStringLiteral("Phone"), ClientsTable::Phone}};
    config.look = GridBrowseConfig::Look::AlternatingWithSortHeadings;
    config.filter = true;
    config.sortable = true;
    config.navigator = true;
    config.counter = true;
    config.initialSortField = ClientsTable::Name;
    config.accessibleName = QStringLiteral("Clients list");
    m_list = new GridBrowseView(dialogs(), *m_rows, config, this);
    m_list->setObjectName(QStringLiteral("TDBGrid1"));
    m_list->setGeometry(TwipsToPixelRect(60, 600, 6075, 3795));
    // The data control with the counter stands above the grid.
    PlaceNavigator(m_list->navigator(), this, TwipsToPixelRect(120, 82, 2115, 450));
    m_list->bindFilterCheckBox(m_filterCheck);
    m_list->bindClearButton(m_clearButton);
    m_list->keepSortDirectionIn(kept.sortedDescending);
}

void ClientListWindow::readList(const std::optional<QString>& group)
{
    // The same list read again: the filter texts, the "Filter" box and the
    // heading marks start as at a first opening.
    m_filterCheck->setChecked(false);
    if (group)
        m_rows->setColumnCondition(ClientsTable::Group, *group);
    else
        m_rows->setCondition(QString());
    m_rows->setOrder(ClientsTable::Name);
    m_rows->load();
    m_list->resetHeadingMarks();
    m_list->showCurrentRow();
}
