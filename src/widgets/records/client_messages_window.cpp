#include "widgets/records/client_messages_window.h"

#include "base/app/dialogs.h"
#include "base/app/twips.h"
#include "base/browse/delete_questions.h"
#include "base/browse/rowset.h"
#include "base/data/outbox_queue.h"
#include "base/inbox/inbox_table.h"
#include "widgets/app/form_controls.h"
#include "widgets/app/window_host.h"
#include "widgets/app/window_look.h"
#include "widgets/app/window_open.h"
#include "widgets/browse/grid_browse_view.h"
#include "widgets/browse/grid_print.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

using namespace FormControls;

namespace {

QLabel* ListLabel(QWidget* parent, const QString& text, double left, double top, QWidget* list)
{
    QLabel* label = Caption(parent, text, TwipsToPixelRect(left, top, 3000, 240), list);
    return label;
}

void SetColumnWidths(GridBrowseView* list, const QList<double>& twips)
{
    // Widths go by column position, so each list of widths must follow the order of the columns in
    // that grid's configuration.
    for (int c = 0; c < twips.size(); ++c)
        list->grid()->setColumnWidth(c, TwipsToPixels(twips[c]));
}

void StyleListLabel(QLabel* label)
{
    // Works on a copy of the palette, which has no effect until it is set back on the label.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 192));
    label->setPalette(palette);
}

} // namespace

ClientMessagesWindow::ClientMessagesWindow(AppContext& context, QWidget* parent) : PelloraWindow(context, parent)
{
    setObjectName(QLatin1String(FormName));
    setWindowTitle(QStringLiteral("OutBox For Client : "));
    setClientSizeTwips(10290, 7860);

    m_outboxRows = new RowSet(*context.db, this);
    m_outboxRows->setTable(OutboxQueue::List());
    m_outboxRows->setSortColumns({OutboxQueue::Key, OutboxQueue::Message, OutboxQueue::Created});
    m_outboxRows->setOrder(OutboxQueue::Key);
    m_inboxRows = new RowSet(*context.db, this);
    m_inboxRows->setTable(InboxTable::List());
    m_inboxRows->setSortColumns({InboxTable::ReceivedAt});
    m_inboxRows->setOrder(InboxTable::ReceivedAt);
    m_historyRows = new RowSet(*context.db, this);
    m_historyRows->setTable(OutboxQueue::HistoryList());
    for (RowSet* rows : {m_outboxRows, m_inboxRows, m_historyRows})
        SuppressDataControlError(*rows);

    GridBrowseConfig outbox;
    outbox.columns = {{QStringLiteral("ID"), OutboxQueue::Key},
                      {QStringLiteral("Message"), OutboxQueue::Message},
                      {QStringLiteral("Date"), OutboxQueue::Created}};
    outbox.look = GridBrowseConfig::Look::AlternatingWithSortHeadings;
    outbox.filter = true;
    outbox.sortable = true;
    outbox.navigator = true;
    outbox.counter = true;
    outbox.initialSortField = OutboxQueue::Key;
    outbox.accessibleName = QStringLiteral("Client's outbox");
    m_outboxList = new GridBrowseView(dialogs(), *m_outboxRows, outbox, this);
    m_outboxList->setObjectName(QStringLiteral("TDBGrid1"));
    m_outboxList->setGeometry(TwipsToPixelRect(60, 1500, 10155, 2055));
    SetColumnWidths(m_outboxList, {900, 6300, 2400});
    PlaceNavigator(m_outboxList->navigator(), this, TwipsToPixelRect(60, 75, 2115, 450));
    m_outboxList->keepSortDirectionIn(context.kept.of<ClientMessagesWindow>().sortedDescending);

    GridBrowseConfig inbox;
    inbox.columns = {{QStringLiteral("Phone"), InboxTable::Phone},
                     {QStringLiteral("Message"), InboxTable::Message},
                     {QStringLiteral("Date"), InboxTable::ReceivedAt}};
    inbox.look = GridBrowseConfig::Look::Alternating;
    inbox.navigator = false;
    inbox.accessibleName = QStringLiteral("Client's inbox");
    m_inboxList = new GridBrowseView(dialogs(), *m_inboxRows, inbox, this);
    m_inboxList->setObjectName(QStringLiteral("TDBGrid2"));
    m_inboxList->setGeometry(TwipsToPixelRect(60, 3840, 10200, 1800));
    SetColumnWidths(m_inboxList, {1900, 5700, 2400});

    GridBrowseConfig history;
    history.columns = {{QStringLiteral("Message"), OutboxQueue::Message},
                       {QStringLiteral("Send Date"), OutboxQueue::SentAt}};
    history.look = GridBrowseConfig::Look::Alternating;
    history.navigator = false;
    history.accessibleName = QStringLiteral("Messages sent to the client");
    m_historyList = new GridBrowseView(dialogs(), *m_historyRows, history, this);
    m_historyList->setObjectName(QStringLiteral("TDBGrid3"));
    m_historyList->setGeometry(TwipsToPixelRect(60, 5940, 10200, 1860));
    SetColumnWidths(m_historyList, {7600, 2400});

    m_filterCheck = FilterCheckBox(this, TwipsToPixelRect(2220, 120, 855, 375));
    auto* clearFilter = FormButton(this, ClearFilterButton, QStringLiteral("Clear Filter"),
                                   TwipsToPixelRect(3120, 120, 1335, 375));
    m_outboxList->bindFilterCheckBox(m_filterCheck);
    m_outboxList->bindClearButton(clearFilter);

    auto* printOutbox = Button(this, PrintOutboxButton, QStringLiteral("Print OutBox List"),
                               TwipsToPixelRect(5340, 60, 2475, 555));
    auto* printInbox = Button(this, PrintInboxButton, QStringLiteral("Print InBox List"),
                              TwipsToPixelRect(7860, 60, 2355, 555));
    auto* deleteItem = Button(this, DeleteOutboxItemButton, QStringLiteral("Delete Current OutBox Item"),
                              TwipsToPixelRect(60, 660, 3135, 525));
    auto* close = Button(this, CloseButton, QStringLiteral("Close"), TwipsToPixelRect(3240, 660, 1755, 525));
    auto* printHistory = Button(this, PrintHistoryButton, QStringLiteral("Print OutBox History"),
                                TwipsToPixelRect(5340, 660, 4875, 555));

    WindowLook::Apply(this);
    // The list captions: bold 9.75 pt in dark blue.
    StyleListLabel(ListLabel(this, QStringLiteral("OutBox List"), 60, 1260, m_outboxList));
    StyleListLabel(ListLabel(this, QStringLiteral("InBox List"), 60, 3600, m_inboxList));
    StyleListLabel(ListLabel(this, QStringLiteral("OutBox History"), 60, 5700, m_historyList));
    for (QLabel* label : findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
        label->setFont(WindowLook::FieldFont());

    connect(deleteItem, &QPushButton::clicked, this, [this] { runGuarded([this] { deletePressed(); }); });
    connect(printOutbox, &QPushButton::clicked, this,
            [this] { GridPrintPreview(*m_outboxList, printHeader(QStringLiteral("OutBox List")), 1); });
    connect(printInbox, &QPushButton::clicked, this,
            [this] { GridPrintPreview(*m_inboxList, printHeader(QStringLiteral("InBox List")), 1); });
    connect(printHistory, &QPushButton::clicked, this,
            [this] { GridPrintPreview(*m_historyList, printHeader(QStringLiteral("OutBox History")), 1); });
    connect(close, &QPushButton::clicked, this, [this] { closeWindow(); });
}

ClientMessagesWindow::~ClientMessagesWindow() = default;

ClientMessagesWindow* ClientMessagesWindow::OpenFor(AppContext& context, const Opening& client)
{
    return OpenWindow<ClientMessagesWindow>(context, WindowFrame::Child, client);
}

void ClientMessagesWindow::prepare(const Opening& client)
{
    m_name = client.name;
    m_phone = client.phone;
}

bool ClientMessagesWindow::Reopened(const Opening& client)
{
    if (m_loaded && m_name == client.name && m_phone == client.phone)
        return false;
    prepare(client);
    Load();
    return true;
}

void ClientMessagesWindow::Load()
{
    m_loaded = true;
    m_filterCheck->setChecked(false);
    runLoad([this] {
        setWindowTitle(QStringLiteral("OutBox For Client : ") + m_name);
        // The tables name a client by text: the outbox and the history by
        // name, the inbox by the phone exactly as the device reported it.
        m_outboxRows->setColumnCondition(OutboxQueue::Name, m_name);
        m_outboxRows->load();
        m_outboxList->resetHeadingMarks();
        m_outboxList->showCurrentRow();
        m_inboxRows->setCondition(InboxTable::FromSenderCondition(), {m_phone});
        m_inboxRows->load();
        m_historyRows->setColumnCondition(OutboxQueue::Name, m_name);
        m_historyRows->load();
    });
}

QString ClientMessagesWindow::printHeader(const QString& title) const
{
    return title + QStringLiteral(" For Client :") + m_name + QStringLiteral(" Phone : ") + m_phone;
}

void ClientMessagesWindow::deletePressed()
{
    DeleteRowQuestion question;
    question.emptyListTest = false;
    // A session may send the message while the question is open: only a
    // row still queued is deleted.
    question.remove = [this](const QVariant& key) { return OutboxQueue::Delete(*m_context.db, key.toLongLong()); };
    ConfirmDeleteRow(dialogs(), *m_outboxRows, question);
}
