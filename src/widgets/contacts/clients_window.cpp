#include "widgets/contacts/clients_window.h"

#include "base/app/dialogs.h"
#include "base/app/twips.h"
#include "base/browse/delete_questions.h"
#include "base/browse/rowset.h"
#include "base/contacts/client_rules.h"
#include "base/contacts/clients_table.h"
#include "base/data/db_connection.h"
#include "widgets/app/form_controls.h"
#include "widgets/app/key_filters.h"
#include "widgets/app/window_look.h"
#include "widgets/browse/edit_state.h"
#include "widgets/browse/grid_browse_view.h"
#include "widgets/browse/grid_print.h"
#include "widgets/records/client_records.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

using namespace FormControls;

namespace {

struct FieldSpec {
    const char* name;
    const char* caption;
    const QString& column;
    double top;
};

// Top to bottom as the form shows them; Cm1 (the group) stands at 945.
const FieldSpec NameField{"Text1(1)", "Name", ClientsTable::Name, 60};
const FieldSpec PhoneField{"Text1(2)", "Phone", ClientsTable::Phone, 480};
const FieldSpec FreeFields[] = {
    {"Text1(0)", "Field 1", ClientsTable::FreeFields[0], 1380},
    {"Text1(3)", "Field 2", ClientsTable::FreeFields[1], 1800},
    {"Text1(4)", "Field 3", ClientsTable::FreeFields[2], 2220},
    {"Text1(5)", "Field 4", ClientsTable::FreeFields[3], 2640},
    {"Text1(6)", "Field 5", ClientsTable::FreeFields[4], 3060},
};

} // namespace

ClientsWindow::ClientsWindow(AppContext& context, QWidget* parent) : PelloraWindow(context, parent)
{
    setObjectName(QLatin1String(FormName));
    setWindowTitle(QStringLiteral("Clients Data"));
    setClientSizeTwips(10950, 7830);

    auto makeField = [this](const FieldSpec& spec) {
        auto* edit = Make<QLineEdit>(this, spec.name, TwipsToPixelRect(855, spec.top, 5895, 360));
        Caption(this, QString::fromLatin1(spec.caption), TwipsToPixelRect(60, spec.top + 30, 780, 300), edit);
        return edit;
    };
    m_nameBox = makeField(NameField);
    m_phoneBox = makeField(PhoneField);
    for (size_t i = 0; i < m_fieldBoxes.size(); ++i)
        m_fieldBoxes[i] = makeField(FreeFields[i]);
    m_group = new QComboBox(this);
    m_group->setObjectName(QStringLiteral("Cm1"));
    m_group->setEditable(true);
    m_group->setInsertPolicy(QComboBox::NoInsert);
    m_group->setGeometry(TwipsToPixelRect(855, 945, 5910, 360));
    Caption(this, QStringLiteral("Group"), TwipsToPixelRect(60, 975, 780, 300), m_group);
    // Tab order follows the form from top to bottom.
    setTabOrder(m_nameBox, m_phoneBox);
    setTabOrder(m_phoneBox, m_group);
    setTabOrder(m_group, m_fieldBoxes[0]);
    for (size_t i = 0; i + 1 < m_fieldBoxes.size(); ++i)
        setTabOrder(m_fieldBoxes[i], m_fieldBoxes[i + 1]);

    AllowPhoneKeys(m_phoneBox);
    BlockAllKeys(m_group);
    BlockAllKeys(m_group->lineEdit());

    // The look of the fields and their captions; the list keeps its own.
    WindowLook::Apply(this);

    m_rows = new RowSet(*context.db, this);
    m_rows->setTable(ClientsTable::List());
    QStringList fields{ClientsTable::Name, ClientsTable::Phone, ClientsTable::Group};
    fields.append(QStringList(ClientsTable::FreeFields.begin(), ClientsTable::FreeFields.end()));
    m_rows->setSortColumns(fields);
    m_rows->setOrder(ClientsTable::Name);
    SuppressDataControlError(*m_rows);

    GridBrowseConfig config;
    config.columns = {{QStringLiteral("Name"), ClientsTable::Name},
                      {QStringLiteral("Phone"), ClientsTable::Phone},
                      {QStringLiteral("Group"), ClientsTable::Group},
                      {QStringLiteral("Field1"), ClientsTable::FreeFields[0]},
                      {QStringLiteral("Field2"), ClientsTable::FreeFields[1]},
                      {QStringLiteral("Field3"), ClientsTable::FreeFields[2]},
                      {QStringLiteral("Field4"), ClientsTable::FreeFields[3]},
                      {QStringLiteral("Field5"), ClientsTable::FreeFields[4]}};
    config.look = GridBrowseConfig::Look::AlternatingWithSortHeadings;
    config.filter = true;
    config.sortable = true;
    config.navigator = true;
    config.counter = true;
    config.initialSortField = ClientsTable::Name;
    config.accessibleName = QStringLiteral("Clients list");
    m_list = new GridBrowseView(dialogs(), *m_rows, config, this);
    m_list->setObjectName(QStringLiteral("TDBGrid1"));
    m_list->setGeometry(TwipsToPixelRect(60, 4020, 10755, 3720));
    ClientRecords::OfferClientsList(context, *m_list);
    PlaceNavigator(m_list->navigator(), this, TwipsToPixelRect(60, 3540, 2055, 450));
    m_list->keepSortDirectionIn(context.kept.of<ClientsWindow>().sortedDescending);

    m_filterCheck = FilterCheckBox(this, TwipsToPixelRect(2415, 3600, 795, 375));
    m_clearFilter = FormButton(this, ClearFilterButton, QStringLiteral("Clear Filter"),
                               TwipsToPixelRect(3435, 3600, 1335, 375));
    m_list->bindFilterCheckBox(m_filterCheck);
    m_list->bindClearButton(m_clearFilter);

    const double first = 7020, firstWidth = 1875, second = 8955, secondWidth = 1935, height = 615;
    m_addButton = FormButton(this, AddButton, QStringLiteral("Add New"),
                             TwipsToPixelRect(first, 60, firstWidth, height));
    m_editButton = FormButton(this, EditButton, QStringLiteral("Edit"),
                              TwipsToPixelRect(first, 720, firstWidth, height));
    m_deleteButton = FormButton(this, DeleteButton, QStringLiteral("Delete"),
                                TwipsToPixelRect(first, 1380, firstWidth, height));
    m_printButton = FormButton(this, PrintButton, QStringLiteral("Print"),
                               TwipsToPixelRect(first, 2040, firstWidth, height));
    m_checkClientButton = FormButton(this, CheckClientBoxButton, QStringLiteral("Check Client Box"),
                                     TwipsToPixelRect(first, 2700, firstWidth, height));
    m_closeButton = FormButton(this, CloseButton, QStringLiteral("Close"),
                               TwipsToPixelRect(first, 3360, firstWidth, height));
    m_printClientsButton = FormButton(this, PrintClientsListButton, QStringLiteral("Print Clients List"),
                                      TwipsToPixelRect(second, 60, secondWidth, height));
    m_printGroupsButton = FormButton(this, PrintGroupListButton, QStringLiteral("Print Group List"),
                                     TwipsToPixelRect(second, 720, secondWidth, height));
    m_printFormButton = FormButton(this, PrintClientFormButton, QStringLiteral("Print Client Form Data"),
                                   TwipsToPixelRect(second, 1380, secondWidth, height));
    m_exportButton = FormButton(this, ExportButton, QStringLiteral("Export Clients List"),
                                TwipsToPixelRect(second, 2040, secondWidth, height));
    m_cancelAddButton = FormButton(this, CancelAddButton, QStringLiteral("Cancel Add New"),
                                   TwipsToPixelRect(second, 3360, secondWidth, height));
    m_cancelAddButton->hide();

    m_edit = new EditState(dialogs(), *m_rows, this);
    m_edit->setButtons(m_addButton, m_editButton, m_deleteButton);
    m_edit->setCancelAddButton(m_cancelAddButton);
    m_edit->setList(m_list);
    m_edit->addField(m_nameBox, NameField.column);
    m_edit->addField(m_phoneBox, PhoneField.column);
    m_edit->addField(m_group, ClientsTable::Group);
    for (size_t i = 0; i < m_fieldBoxes.size(); ++i)
        m_edit->addField(m_fieldBoxes[i], FreeFields[i].column);

    auto fieldValues = [this] { return ClientFields{m_nameBox->text(), m_phoneBox->text(), m_group->currentText()}; };
    m_edit->setSaveChecks({[this, fieldValues]() -> std::optional<Notice> {
        if (auto notice = ClientRules::SaveCheck(*m_context.db, fieldValues()))
            return *notice;
        return std::nullopt;
    }});
    // Leaving a changed row, and Close Edit, need the three required values.
    m_edit->setLeaveChecks({[fieldValues]() -> std::optional<Notice> {
        if (auto notice = ClientRules::CloseEditCheck(fieldValues()))
            return *notice;
        return std::nullopt;
    }});
    m_edit->setCloseEditMode(EditState::CloseEditMode::CheckAndWrite);
    m_edit->setSaveFailureText([](const ErrorRecord&) { return ClientRules::SaveFailureNotice().text; });
    m_edit->setFailedUpdateQuestion(ClientRules::FailedUpdateQuestion());

    connect(m_deleteButton, &QPushButton::clicked, this, [this] { runGuarded([this] { deletePressed(); }); });
    connect(m_printButton, &QPushButton::clicked, this, [this] { printPressed(); });
    connect(m_checkClientButton, &QPushButton::clicked, this, [this] { checkClientBoxPressed(); });
    connect(m_closeButton, &QPushButton::clicked, this, [this] { closeWindow(); });
    connect(m_printClientsButton, &QPushButton::clicked, this,
            [this] { ClientRecords::PrintClientsList(m_context, dialogs()); });
    connect(m_printGroupsButton, &QPushButton::clicked, this,
            [this] { ClientRecords::PrintGroupList(m_context, dialogs()); });
    connect(m_printFormButton, &QPushButton::clicked, this,
            [this] { ClientRecords::PrintClientForm(m_context, dialogs()); });
    connect(m_exportButton, &QPushButton::clicked, this, [this] { ClientRecords::ExportClientsList(m_context); });

    watchKeys(this);
}

ClientsWindow::~ClientsWindow() = default;

void ClientsWindow::Load()
{
    runLoad([this] {
        const QStringList groups = ClientRules::GroupNames(*m_context.db);
        if (groups.isEmpty()) {
            const Notice notice = ClientRules::NoGroupsNotice();
            ShowNotice(dialogs(), notice);
            m_edit->setButtonsAvailable(false);
            m_printButton->setEnabled(false);
        } else {
            m_group->addItems(groups);
            m_group->setCurrentIndex(0);
        }
        m_rows->load();
        m_edit->refreshFields();
        m_list->showCurrentRow();
        m_cancelAddButton->hide();
    });
}

void ClientsWindow::watchKeys(QWidget* widget)
{
    widget->installEventFilter(this);
    for (QWidget* child : widget->findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool ClientsWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ChildAdded) {
        // Widgets made later (a filter cell) see the keys through us too.
        auto* childEvent = static_cast<QChildEvent*>(event);
        if (auto* child = qobject_cast<QWidget*>(childEvent->child()))
            child->installEventFilter(this);
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier && handleFunctionKey(key->key()))
            return true;
    }
    return PelloraWindow::eventFilter(watched, event);
}

bool ClientsWindow::handleFunctionKey(int key)
{
    QPushButton* button = nullptr;
    switch (key) {
    case Qt::Key_F5: button = m_addButton; break;
    case Qt::Key_F6: button = m_deleteButton; break;
    case Qt::Key_F7: button = m_editButton; break;
    default: return false;
    }
    if (button->isEnabled())
        button->click();
    return true;
}

void ClientsWindow::deletePressed()
{
    DeleteRowQuestion question;
    question.emptyListTest = true;
    question.guard = [this] {
        // The client as stored: its queued messages carry that name.
        QString name = ClientRules::StoredName(*m_context.db, m_rows->currentKey());
        if (name.isEmpty())
            name = m_rows->currentValue(ClientsTable::Name).toString();
        if (!ClientRules::HasOutboxMessages(*m_context.db, name))
            return true;
        const Notice notice = ClientRules::HasOutboxNotice();
        ShowNotice(dialogs(), notice);
        return false;
    };
    ConfirmDeleteRow(dialogs(), *m_rows, question);
}

void ClientsWindow::printPressed()
{
    // The grid has no caption: the pages carry no header text.
    GridPrintPreview(*m_list, QString(), 1);
}

void ClientsWindow::checkClientBoxPressed()
{
    if (!m_rows->hasCurrentRow())
        return;
    ClientRecords::ShowClientMessages(m_context, m_rows->currentValue(ClientsTable::Name).toString(),
                                      m_rows->currentValue(ClientsTable::Phone).toString());
}
