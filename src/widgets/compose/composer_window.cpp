#include "widgets/compose/composer_window.h"

#include "base/app/clock.h"
#include "base/app/dialogs.h"
#include "base/app/notice.h"
#include "base/app/twips.h"
#include "base/browse/delete_questions.h"
#include "base/browse/rowset.h"
#include "base/contacts/clients_table.h"
#include "base/contacts/groups_table.h"
#include "base/data/db_connection.h"
#include "widgets/app/form_controls.h"
#include "widgets/app/window_look.h"
#include "widgets/browse/grid_browse_view.h"
#include "widgets/compose/template_list_box.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace FormControls;

namespace {

QRect Pixels(const QRect& twips)
{
    return TwipsToPixelRect(twips.x(), twips.y(), twips.width(), twips.height());
}

const QVector<GridColumn> NamePhoneColumns{{QStringLiteral("Name"), ClientsTable::Name},
                                           {QStringLiteral("Phone"), ClientsTable::Phone}};

// A grid on a tab page: at its design place, or filling the page.
void PlaceOnPage(QWidget* page, GridBrowseView* grid, const QRect& twips)
{
    grid->setParent(page);
    // A QRect is empty when its width or height is zero or less, so a default-made rectangle
    // chooses the layout, and so does one that has only a position.
    if (twips.isEmpty()) {
        auto* fill = new QVBoxLayout(page);
        fill->setContentsMargins(2, 2, 2, 2);
        fill->addWidget(grid);
    } else {
        grid->setGeometry(Pixels(twips));
    }
}

} // namespace

ComposerWindow::ComposerWindow(AppContext& context, const ComposerLayout& layout, QWidget* parent)
    : PelloraWindow(context, parent), m_layout(layout)
{
    setWindowTitle(layout.caption);
    setClientSizeTwips(layout.width, layout.height);

    // The three lists, each read by its own RowSet.
    m_groups = new RowSet(*context.db, this);
    m_groups->setTable(GroupsTable::List());
    m_clients = new RowSet(*context.db, this);
    m_clients->setTable(ClientsTable::List());
    m_sendList = new RowSet(*context.db, this);
    SendList::ConfigureRowSet(*m_sendList);
    for (RowSet* rows : {m_groups, m_clients, m_sendList})
        SuppressDataControlError(*rows);

    m_tabs = Make<QTabWidget>(this, "TabControl1", Pixels(layout.tabs));
    auto listConfig = [](const QVector<GridColumn>& columns, const QString& name, bool filter) {
        GridBrowseConfig config;
        config.columns = columns;
        config.look = GridBrowseConfig::Look::Alternating;
        config.filter = filter;
        config.navigator = false;
        config.accessibleName = name;
        return config;
    };
    m_groupList = new GridBrowseView(
        dialogs(), *m_groups,
        listConfig({{QStringLiteral("Group Name"), GroupsTable::Name}}, QStringLiteral("Groups list"), false));
    m_groupList->setObjectName(QStringLiteral("TDBGrid1"));
    m_clientList = new GridBrowseView(dialogs(), *m_clients,
                                      listConfig(NamePhoneColumns, QStringLiteral("Clients list"), true));
    m_clientList->setObjectName(QStringLiteral("TDBGrid2"));
    m_sendListView = new GridBrowseView(dialogs(), *m_sendList,
                                        listConfig(NamePhoneColumns, QStringLiteral("Send List"), false));
    m_sendListView->setObjectName(QStringLiteral("TDBGrid3"));
    const struct {
        const char* caption;
        GridBrowseView* grid;
        QRect place;
    } pages[] = {{"Group", m_groupList, layout.groupGrid},
                 {"Clients", m_clientList, layout.clientGrid},
                 {"Send List", m_sendListView, layout.sendListGrid}};
    for (const auto& page : pages) {
        auto* widget = new QWidget;
        PlaceOnPage(widget, page.grid, page.place);
        m_tabs->addTab(widget, QString::fromLatin1(page.caption));
    }

    const char* names[4] = {AddGroupButton, AddClientsButton, DeleteClientsButton, DeleteAllButton};
    const char* captions[4] = {"Add Group", "Add Clients", "Delete Clients", "Delete All"};
    QPushButton* listButtons[4] = {};
    for (int i = 0; i < 4; ++i)
        listButtons[i] = FormButton(this, names[i], QString::fromLatin1(captions[i]),
                                    Pixels(layout.sendListButtons[i]));
    connect(listButtons[0], &QPushButton::clicked, this, [this] { runGuarded([this] { addGroup(); }); });
    connect(listButtons[1], &QPushButton::clicked, this, [this] { runGuarded([this] { addClients(); }); });
    connect(listButtons[2], &QPushButton::clicked, this, [this] { runGuarded([this] { deleteClients(); }); });
    connect(listButtons[3], &QPushButton::clicked, this, [this] { runGuarded([this] { deleteAll(); }); });

    m_filterCheck = FilterCheckBox(this, Pixels(layout.filterCheck));
    m_clientList->bindFilterCheckBox(m_filterCheck);

    m_editor = new MessageEditor(context, dialogs(), layout.editor, this);
    m_editor->move(TwipsToPixelRect(layout.editorPlace.x(), layout.editorPlace.y(), 0, 0).topLeft());
    connect(m_editor, &MessageEditor::testMessageRequested, this, [this] { runGuarded([this] { MakeTest1(); }); });
    m_templateList = new TemplateListBox(dialogs(), *context.db, this);
    m_templateList->useButton()->setObjectName(QString::fromLatin1(layout.templateUseButton));
    m_editor->setTemplateList(m_templateList);

    m_sendButton = FormButton(this, SendToOutboxButton, QStringLiteral("Send To OutBox"), Pixels(layout.sendButton));
    m_closeButton = FormButton(this, CloseButton, QStringLiteral("Close"), Pixels(layout.closeButton));
    connect(m_sendButton, &QPushButton::clicked, this, [this] { runGuarded([this] { sendToOutBox(); }); });
    connect(m_closeButton, &QPushButton::clicked, this, [this] { closeWindow(); });
}

ComposerWindow::~ComposerWindow() = default;

// raise() reorders only the siblings that exist at that moment, so a control created after this
// call would lie above the template list.
void ComposerWindow::finishLayout()
{
    WindowLook::Apply(this);
    // The template list stands over every other control while shown.
    m_templateList->raise();
}

void ComposerWindow::Load()
{
    runLoad([this] {
        m_groups->load();
        m_clients->load();
        // Every composer opens on an empty Send List, whatever the table
        // held and whoever added it.
        SendList::EmptyTable(*m_context.db);
        m_sendList->load();
        m_templateList->load();
        m_templateList->hide();
        m_tabs->setCurrentIndex(2);
        m_editor->resetStatus();
        loadOwnControls();
    });
}

// ---- the Send List ----

void ComposerWindow::rereadSendList()
{
    // Shows every row of the table, also those another composer added
    // since this window last read it; the first row becomes current.
    try {
        m_sendList->load();
    } catch (const AppError&) {
        // The grid shows what could be read; no box of its own.
    }
}

void ComposerWindow::addGroup()
{
    if (m_groups->isEmpty() || !m_groups->hasCurrentRow())
        return;
    const QVariant name = m_groups->currentValue(GroupsTable::Name);
    int added = 0;
    try {
        added = SendList::AddGroup(*m_context.db, name.toString());
    } catch (const AppError&) {
        return; // nothing was added; the operations report no database error
    }
    if (added > 0)
        rereadSendList();
}

void ComposerWindow::addClients()
{
    if (m_clients->isEmpty() || !m_clients->hasCurrentRow())
        return;
    try {
        SendList::AddClient(*m_context.db, SendList::RowAt(*m_clients, m_clients->currentRow()));
    } catch (const AppError&) {
        return;
    }
    rereadSendList();
}

void ComposerWindow::deleteClients()
{
    // No question; the next row becomes current, or the new last one.
    if (m_sendList->hasCurrentRow())
        m_sendList->deleteCurrent();
}

void ComposerWindow::deleteAll()
{
    DeleteAllQuestion question;
    question.text = DeleteQuestionText::DeleteAllList;
    question.title = DeleteQuestionText::TitleDataDelete;
    question.emptyTestFirst = !m_layout.deleteAllAsksWhenEmpty;
    ConfirmDeleteAll(dialogs(), *m_sendList, question);
}

void ComposerWindow::MakeTest1()
{
    if (!m_sendList->hasCurrentRow())
        return;
    const SendListRow row = SendList::RowAt(*m_sendList, m_sendList->currentRow());
    const QString preview = PersonaliseFor(m_editor->plainText(), row);
    dialogs().message(QStringLiteral("Test Message"),
                      QStringLiteral("Test Message For :") + row.name + QStringLiteral(" Phone :") + row.phone
                          + QStringLiteral("\r\n") + preview,
                      DialogIcon::Information);
}

// ---- queueing ----

ComposeInput ComposerWindow::composeInput() const
{
    ComposeInput input;
    input.sendList = SendList::RowsOf(*m_sendList);
    input.text = m_editor->plainText();
    input.toggles = m_editor->toggles();
    input.now = m_context.clock->now();
    return input;
}

void ComposerWindow::sendToOutBox()
{
    const ComposeInput input = composeInput();
    const OutboxPlan planned = plan(input);
    if (planned.refusal) {
        ShowNotice(dialogs(), *planned.refusal);
        return;
    }
    QList<qint64> keys;
    keys.reserve(input.sendList.size());
    for (const SendListRow& row : input.sendList)
        keys.append(row.key);
    try {
        QueueFromSendList(*m_context.db, planned, keys);
    } catch (const AppError& error) {
        // Nothing was queued: the Send List and the message stay for a retry.
        ShowNotice(dialogs(), QueueFailureNotice(error.record().description));
        return;
    }
    // The window's rows left the table with the queueing, and leave the
    // list together; rows another composer added since this window last
    // read the list stay there.
    QList<QVariant> sent;
    sent.reserve(keys.size());
    for (qint64 key : keys)
        sent.append(key);
    m_sendList->dropRows(sent);
    m_editor->clearText();
}
