#include "widgets/inbox/inbox_window.h"

#include "base/app/dialogs.h"
#include "base/app/general_date.h"
#include "base/app/twips.h"
#include "base/browse/delete_questions.h"
#include "base/browse/rowset.h"
#include "base/data/db_connection.h"
#include "base/data/db_values.h"
#include "base/inbox/inbox_read.h"
#include "base/inbox/inbox_table.h"
#include "widgets/app/choice_list.h"
#include "widgets/app/form_controls.h"
#include "widgets/app/window_look.h"
#include "widgets/browse/grid_browse_view.h"
#include "widgets/inbox/tab_page.h"
#include "widgets/outbox/quick_send_window.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>

using namespace FormControls;

InboxWindow::InboxWindow(AppContext& context, QWidget* parent) : PelloraWindow(context, parent)
{
    setObjectName(QLatin1String(FormName));
    setWindowTitle(QStringLiteral("InBox"));
    setClientSizeTwips(10590, 4575);

    m_readButton = Button(this, ReadButton, QStringLiteral("Read Inbox"), TwipsToPixelRect(60, 60, 1995, 615));
    m_deleteButton = Button(this, DeleteButton, QStringLiteral("Delete"), TwipsToPixelRect(2040, 60, 1755, 615));
    m_deleteAllButton = Button(this, DeleteAllButton, QStringLiteral("Delete All"),
                               TwipsToPixelRect(3780, 60, 1995, 615));
    m_forwardButton = Button(this, ForwardButton, QStringLiteral("Forward"), TwipsToPixelRect(5760, 60, 1755, 615));
    m_replyButton = Button(this, ReplyButton, QStringLiteral("Reply"), TwipsToPixelRect(7500, 60, 1395, 615));
    m_closeButton = Button(this, CloseButton, QStringLiteral("Close"), TwipsToPixelRect(8880, 60, 1635, 615));

    m_tabs = Make<QTabWidget>(this, "TabControl1", TwipsToPixelRect(60, 720, 10455, 2655));
    auto* listPage = new QWidget;
    listPage->setObjectName(QStringLiteral("InBoxListPage"));
    auto* detailsPage = new QWidget;
    detailsPage->setObjectName(QStringLiteral("SmsDetailsPage"));
    m_tabs->addTab(listPage, QStringLiteral("InBox List"));
    m_tabs->addTab(detailsPage, QStringLiteral("SMS Detailes"));

    m_rows = new RowSet(*context.db, this);
    m_rows->setTable(InboxTable::List());
    SuppressDataControlError(*m_rows);

    GridBrowseConfig config;
    config.columns = {{QStringLiteral("Phone"), InboxTable::Phone},
                      {QStringLiteral("Message"), InboxTable::Message},
                      {QStringLiteral("Date"), InboxTable::ReceivedAt}};
    config.look = GridBrowseConfig::Look::Basic;
    config.navigator = false;
    config.accessibleName = QStringLiteral("Inbox messages");
    m_list = new GridBrowseView(dialogs(), *m_rows, config, listPage);
    m_list->setObjectName(QStringLiteral("TDBGrid1"));
    m_list->setGeometry(TabPageRect(120, 420, 10200, 2040));
    m_list->grid()->setColumnWidth(0, TwipsToPixels(2100));
    m_list->grid()->setColumnWidth(1, TwipsToPixels(5400));
    m_list->grid()->setColumnWidth(2, TwipsToPixels(2200));

    // The values stand a little further right than designed: the captions
    // are wider in this font.
    m_phoneValue = PlainLabel(detailsPage, "Label1(2)", TabPageRect(900, 360, 3200, 300), QStringLiteral("Phone"));
    Caption(detailsPage, QStringLiteral("Phone:"), TabPageRect(120, 360, 780, 300))
        ->setObjectName(QStringLiteral("Label1(0)"));
    m_dateValue = PlainLabel(detailsPage, "Label1(3)", TabPageRect(4860, 360, 5300, 300), QStringLiteral("Date"));
    Caption(detailsPage, QStringLiteral("Date:"), TabPageRect(4200, 360, 660, 300))
        ->setObjectName(QStringLiteral("Label1(1)"));
    m_message = Make<QPlainTextEdit>(detailsPage, "RichTextBox1", TabPageRect(120, 960, 10155, 1455));
    // The message as it was received; nothing here writes it back.
    m_message->setReadOnly(true);
    m_message->setAccessibleName(QStringLiteral("Message text"));
    Caption(detailsPage, QStringLiteral("Message:"), TabPageRect(120, 720, 1200, 240), m_message)
        ->setObjectName(QStringLiteral("Label1(4)"));

    // The list starts a little right of its design place: "Memory:" is wider
    // in this font.
    m_memory = Make<ChoiceList>(this, "cboMsgMemory", TwipsToPixelRect(1020, 3450, 1605, 315));
    m_memory->setToolTip(QStringLiteral("MessageMemory"));
    Caption(this, QStringLiteral("Memory:"), TwipsToPixelRect(120, 3510, 900, 300), m_memory)
        ->setObjectName(QStringLiteral("Label11"));
    m_concatenate = Make<QCheckBox>(this, "chkInConcatenate", TwipsToPixelRect(2700, 3420, 2295, 375));
    m_concatenate->setText(QStringLiteral("Enable Concatenation"));
    m_deleteAfterRead = Make<QCheckBox>(this, "Ch2", TwipsToPixelRect(5100, 3420, 1995, 375));
    m_deleteAfterRead->setText(QStringLiteral("Delete After Read"));
    m_onlyNew = Make<QCheckBox>(this, "Ch1", TwipsToPixelRect(7200, 3420, 1995, 375));
    m_onlyNew->setText(QStringLiteral("Only New Message"));
    m_onlyNew->setChecked(true);

    auto* statusBox = Make<QGroupBox>(this, "GroupBox1", TwipsToPixelRect(60, 3960, 10395, 495));
    m_status = StatusLine(statusBox, "Label2", TwipsToPixelRect(120, 180, 10155, 270));

    connect(m_readButton, &QPushButton::clicked, this, [this] { ReadInboxNow(); });
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { runGuarded([this] { deletePressed(); }); });
    connect(m_deleteAllButton, &QPushButton::clicked, this, [this] { runGuarded([this] { deleteAllPressed(); }); });
    connect(m_forwardButton, &QPushButton::clicked, this, [this] { forwardPressed(); });
    connect(m_replyButton, &QPushButton::clicked, this, [this] { replyPressed(); });
    connect(m_closeButton, &QPushButton::clicked, this, [this] { closeWindow(); });
    actDuringDeviceCalls({m_closeButton});
    connect(m_rows, &RowSet::currentRowChanged, this, [this] { showDetails(); });
    connect(m_rows, &RowSet::rowValuesChanged, this, [this] { showDetails(); });

    WindowLook::Apply(this);
}

InboxWindow::~InboxWindow() = default;

void InboxWindow::Load()
{
    runLoad([this] {
        m_memory->setChoices({QStringLiteral("SIM"), QStringLiteral("Phone")});
        m_memory->setPosition(0);
        m_rows->load();
        m_list->showCurrentRow();
        showDetails();
        ensureDevice();
    });
}

QString InboxWindow::statusText() const
{
    return m_status->text();
}

void InboxWindow::showStatus(const QString& text)
{
    m_status->setText(text);
}

void InboxWindow::ReadInboxNow()
{
    if (m_operation.running() || m_operation.closeRequested())
        return;
    OperationScope scope(m_operation);

    InboxReadOptions options;
    options.memoryIndex = m_memory->position();
    options.concatenate = m_concatenate->isChecked();
    options.deleteAfterRead = m_deleteAfterRead->isChecked();
    options.onlyNew = m_onlyNew->isChecked();
    options.clock = m_context.clock;
    options.partsWait = &m_partsWait;

    InboxReadReport report;
    report.status = [this](const QString& text) { showStatus(text); };
    report.dialogs = &dialogs();
    runGuarded([&] {
        const InboxReadResult result = ::ReadInboxNow(
            device(), m_operation, report, options,
            [this](const DeviceMessage& message) { AppendInboxRow(*m_rows, message); });
        if (result.stored > 0)
            m_list->showCurrentRow();
    });
}

void InboxWindow::showDetails()
{
    if (!m_rows->hasCurrentRow()) {
        m_phoneValue->clear();
        m_dateValue->clear();
        m_message->clear();
        return;
    }
    m_phoneValue->setText(DbText(m_rows->currentValue(InboxTable::Phone)));
    const QString stored = DbText(m_rows->currentValue(InboxTable::ReceivedAt));
    const QDateTime time = ParseDbDateTime(stored);
    m_dateValue->setText(time.isValid() ? GeneralDateText(time) : stored);
    m_message->setPlainText(DbText(m_rows->currentValue(InboxTable::Message)));
}

void InboxWindow::deletePressed()
{
    DeleteRowQuestion question;
    question.text = DeleteQuestionText::DeleteMessage;
    question.title = DeleteQuestionText::TitleDeleteConfirme;
    question.emptyListTest = true;
    if (ConfirmDeleteRow(dialogs(), *m_rows, question))
        m_list->showCurrentRow();
}

void InboxWindow::deleteAllPressed()
{
    DeleteAllQuestion question;
    question.text = DeleteQuestionText::DeleteAllMessages;
    question.title = DeleteQuestionText::TitleDeleteConfirme;
    question.emptyTestFirst = true;
    question.stopAtFirstFailure = true;
    ConfirmDeleteAll(dialogs(), *m_rows, question);
}

void InboxWindow::forwardPressed()
{
    if (!m_rows->hasCurrentRow())
        return;
    // The quick send gets the text; its phone box is emptied.
    const QString text = DbText(m_rows->currentValue(InboxTable::Message));
    runGuarded([&] { QuickSendWindow::ShowFilled(m_context, QString(), text); });
}

void InboxWindow::replyPressed()
{
    if (!m_rows->hasCurrentRow())
        return;
    // The quick send gets the sender; its text is emptied.
    const QString phone = DbText(m_rows->currentValue(InboxTable::Phone));
    runGuarded([&] { QuickSendWindow::ShowFilled(m_context, phone, QString()); });
}
