#include "widgets/contacts/groups_window.h"

#include "base/app/dialogs.h"
#include "base/app/notice.h"
#include "base/app/twips.h"
#include "base/browse/delete_questions.h"
#include "base/browse/rowset.h"
#include "base/contacts/client_rules.h"
#include "base/contacts/group_rules.h"
#include "base/contacts/groups_table.h"
#include "base/data/db_connection.h"
#include "widgets/app/form_controls.h"
#include "widgets/app/window_host.h"
#include "widgets/app/window_look.h"
#include "widgets/app/window_open.h"
#include "widgets/browse/edit_state.h"
#include "widgets/browse/grid_browse_view.h"
#include "widgets/browse/grid_print.h"
#include "widgets/contacts/group_client_list.h"

#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace FormControls;

namespace {

} // namespace

GroupsWindow::GroupsWindow(AppContext& context, QWidget* parent) : PelloraWindow(context, parent)
{
    setObjectName(QLatin1String(FormName));
    setWindowTitle(QStringLiteral("Group"));
    setClientSizeTwips(8610, 4035);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Text1(1)"));
    m_name->setGeometry(TwipsToPixelRect(960, 90, 4815, 360));
    m_remark = new QPlainTextEdit(this);
    m_remark->setObjectName(QStringLiteral("Text1(2)"));
    m_remark->setTabChangesFocus(true);
    m_remark->setGeometry(TwipsToPixelRect(960, 510, 4815, 1080));
    Caption(this, QStringLiteral("Group"), TwipsToPixelRect(90, 120, 800, 300), m_name);
    Caption(this, QStringLiteral("Remark"), TwipsToPixelRect(90, 495, 800, 300), m_remark);

    m_rows = new RowSet(*context.db, this);
    m_rows->setTable(GroupsTable::List());
    SuppressDataControlError(*m_rows);

    GridBrowseConfig config;
    config.columns = {{QStringLiteral("Group Name"), GroupsTable::Name}};
    config.look = GridBrowseConfig::Look::Basic;
    config.navigator = false; // the data control is not shown
    config.accessibleName = QStringLiteral("Groups list");
    m_list = new GridBrowseView(dialogs(), *m_rows, config, this);
    m_list->setObjectName(QStringLiteral("TDBGrid1"));
    m_list->setGeometry(TwipsToPixelRect(90, 1755, 6015, 2160));

    const double left = 6270, width = 2295, height = 615;
    m_addButton = FormButton(this, AddButton, QStringLiteral("Add New"), TwipsToPixelRect(left, 105, width, height));
    m_editButton = FormButton(this, EditButton, QStringLiteral("Edit"), TwipsToPixelRect(left, 756, width, height));
    m_deleteButton = FormButton(this, DeleteButton, QStringLiteral("Delete"),
                                TwipsToPixelRect(left, 1407, width, height));
    m_printButton = FormButton(this, PrintButton, QStringLiteral("Print"), TwipsToPixelRect(left, 2058, width, height));
    m_clientsButton = FormButton(this, ClientsListButton, QStringLiteral("Check Group Clients List"),
                                 TwipsToPixelRect(left, 2709, width, height));
    m_closeButton = FormButton(this, CloseButton, QStringLiteral("Close"), TwipsToPixelRect(left, 3360, width, height));

    m_edit = new EditState(dialogs(), *m_rows, this);
    m_edit->setButtons(m_addButton, m_editButton, m_deleteButton);
    m_edit->setList(m_list);
    m_edit->addField(m_name, GroupsTable::Name);
    m_edit->addField(m_remark, GroupsTable::Remark);
    m_edit->setSaveChecks({[this]() -> std::optional<Notice> {
        if (auto notice = GroupRules::SaveCheck(*m_context.db, m_name->text()))
            return *notice;
        return std::nullopt;
    }});
    // Entering and leaving Editing: the group as stored must not be in use,
    // and the name in the field must not be one that clients use for
    // another group.
    m_edit->setEditGuard([this]() -> std::optional<Notice> {
        if (storedGroupInUse() || (m_edit->isEditing() && renamedOntoUsedName()))
            return GroupRules::CantEditNotice();
        return std::nullopt;
    });
    // The same when the edited row is written, by Close Edit or by a move
    // off it (a click on another row): a client may have taken the group
    // meanwhile, and a rename the Edit button refuses is refused there too.
    m_edit->setLeaveChecks({[this]() -> std::optional<Notice> {
        if (auto notice = GroupRules::NameCheck(m_name->text()))
            return notice;
        if (storedGroupInUse() || renamedOntoUsedName())
            return GroupRules::CantEditNotice();
        return std::nullopt;
    }});
    m_edit->setCloseEditMode(EditState::CloseEditMode::CheckAndWrite);
    m_edit->setSaveFailureText([](const ErrorRecord&) { return GroupRules::SaveFailureNotice().text; });
    // A write of an edited row that the database refuses (another group's
    // name in other letter case) asks the clients window's question: Yes
    // drops the refused change, No keeps it pending and the next write asks
    // again. Either way the operator is never stuck on the row.
    m_edit->setFailedUpdateQuestion(ClientRules::FailedUpdateQuestion());

    connect(m_deleteButton, &QPushButton::clicked, this, [this] { runGuarded([this] { deletePressed(); }); });
    connect(m_printButton, &QPushButton::clicked, this, [this] { printPressed(); });
    connect(m_clientsButton, &QPushButton::clicked, this,
            [this] { runGuarded([this] { checkGroupClientsPressed(); }); });
    connect(m_closeButton, &QPushButton::clicked, this, [this] { closeWindow(); });

    WindowLook::Apply(this);
}

GroupsWindow::~GroupsWindow() = default;

void GroupsWindow::Load()
{
    runLoad([this] {
        m_rows->load();
        m_edit->refreshFields();
        m_list->showCurrentRow();
        // Browse: the name and the remark are locked (the EditState did so
        // when the fields were added).
    });
}

bool GroupsWindow::renamedOntoUsedName() const
{
    try {
        const QString stored = GroupRules::StoredName(*m_context.db, m_rows->currentKey());
        return m_name->text() != stored && GroupRules::InUse(*m_context.db, m_name->text());
    } catch (const AppError&) {
        return true; // a guard that cannot look refuses
    }
}

bool GroupsWindow::storedGroupInUse() const
{
    try {
        return GroupRules::StoredInUse(*m_context.db, m_rows->currentKey());
    } catch (const AppError&) {
        return true; // a guard that cannot look refuses
    }
}

void GroupsWindow::deletePressed()
{
    DeleteRowQuestion question;
    question.emptyListTest = true;
    question.guard = [this] {
        if (!storedGroupInUse())
            return true;
        const Notice notice = GroupRules::CantDeleteNotice();
        ShowNotice(dialogs(), notice);
        return false;
    };
    ConfirmDeleteRow(dialogs(), *m_rows, question);
}

void GroupsWindow::printPressed()
{
    GridPrintPreview(*m_list, QStringLiteral("Group List"), 1);
}

void GroupsWindow::checkGroupClientsPressed()
{
    if (!m_rows->hasCurrentRow())
        return;
    // The group as stored; a new row not yet written has only its field.
    QString name;
    const QVariant key = m_rows->currentKey();
    if (key.isValid() && !key.isNull())
        name = GroupRules::StoredName(*m_context.db, key);
    if (name.isEmpty())
        name = m_rows->currentValue(GroupsTable::Name).toString();
    OpenWindow<GroupClientListWindow>(m_context, WindowFrame::Child, name);
}
