#include "widgets/inbox/interactive_window.h"

#include "base/app/clock.h"
#include "base/app/dialogs.h"
#include "base/app/notice.h"
#include "base/app/product.h"
#include "base/app/twips.h"
#include "base/browse/delete_questions.h"
#include "base/browse/rowset.h"
#include "base/data/db_connection.h"
#include "base/data/reply_queue.h"
#include "base/inbox/poll_timer.h"
#include "base/outbox/held_rows.h"
#include "base/outbox/send_journal.h"
#include "base/settings/number_text.h"
#include "base/settings/setting_keys.h"
#include "widgets/app/choice_list.h"
#include "widgets/app/form_controls.h"
#include "widgets/app/key_filters.h"
#include "widgets/app/window_look.h"
#include "widgets/browse/grid_browse_view.h"
#include "widgets/inbox/tab_page.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include <optional>

using namespace FormControls;

namespace {

QCheckBox* Option(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    auto* box = Make<QCheckBox>(parent, name, geometry);
    box->setText(text);
    return box;
}

// A stored check box value: "1" ticks, "0" clears (any number text that
// reads as one of them); anything else is a value the box cannot take.
bool CheckValue(const QString& stored)
{
    // A number alone is not enough: "2" parses, fails the 0-or-1 test and reaches the throw.
    // GetSetNow catches that error separately for each box.
    const std::optional<double> value = ParseDecimal(stored);
    if (value && (*value == 0 || *value == 1))
        return *value == 1;
    throw AppError(ErrorNumber::InvalidPropertyValue, QStringLiteral("Invalid property value"),
                   QStringLiteral("ResponceSMS"));
}

// The counterpart of CheckValue: the two texts written here are ones it accepts, so a saved box
// can be read back.
QString CheckText(const QCheckBox* box)
{
    return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

InteractiveWindow::InteractiveWindow(AppContext& context, QWidget* parent) : PelloraWindow(context, parent)
{
    setObjectName(QLatin1String(FormName));
    setWindowTitle(QStringLiteral("Responce SMS"));
    setClientSizeTwips(10815, 6660);

    auto* queueBox = Make<QGroupBox>(this, "GroupBox2", TwipsToPixelRect(60, 0, 10695, 3240));
    m_startButton = Button(queueBox, StartButton, QStringLiteral("Start Responce"),
                           TwipsToPixelRect(120, 240, 1995, 615));
    m_stopButton = Button(queueBox, StopButton, QStringLiteral("Stop"), TwipsToPixelRect(2160, 240, 1755, 615));
    m_deleteButton = Button(queueBox, DeleteButton, QStringLiteral("Delete"), TwipsToPixelRect(3960, 240, 1755, 615));
    m_closeButton = Button(queueBox, CloseButton, QStringLiteral("Close"), TwipsToPixelRect(5760, 240, 1755, 615));

    m_queue = new RowSet(*context.db, this);
    m_queue->setTable(ReplyQueue::List());
    SuppressDataControlError(*m_queue);
    GridBrowseConfig config;
    config.columns = {{QStringLiteral("Name"), ReplyQueue::Name},
                      {QStringLiteral("Phone"), ReplyQueue::Phone},
                      {QStringLiteral("Recived Message"), ReplyQueue::Received},
                      {QStringLiteral("Date"), ReplyQueue::ReceivedAt},
                      {QStringLiteral("Responce Message"), ReplyQueue::Reply}};
    config.look = GridBrowseConfig::Look::Basic;
    config.navigator = false;
    config.accessibleName = QStringLiteral("Replies waiting to be sent");
    m_list = new GridBrowseView(dialogs(), *m_queue, config, queueBox);
    m_list->setObjectName(QStringLiteral("TDBGrid1"));
    m_list->setGeometry(TwipsToPixelRect(120, 960, 10455, 2130));
    m_list->grid()->setColumnWidth(0, TwipsToPixels(1500));
    m_list->grid()->setColumnWidth(1, TwipsToPixels(1700));
    m_list->grid()->setColumnWidth(2, TwipsToPixels(2400));
    m_list->grid()->setColumnWidth(3, TwipsToPixels(2000));
    m_list->grid()->setColumnWidth(4, TwipsToPixels(2500));

    m_tabs = Make<QTabWidget>(this, "TabControl1", TwipsToPixelRect(60, 3300, 10695, 2700));
    auto* settingPage = new QWidget;
    settingPage->setObjectName(QStringLiteral("SettingPage"));
    auto* statusPage = new QWidget;
    statusPage->setObjectName(QStringLiteral("StatusPage"));
    m_tabs->addTab(settingPage, QStringLiteral("Setting"));
    m_tabs->addTab(statusPage, QStringLiteral("Status"));

    auto* options = Make<QGroupBox>(settingPage, "GroupBox3", TabPageRect(120, 360, 10395, 2220));
    const double leftColumn = 240, rightColumn = 5400, optionWidth = 4800, optionHeight = 375;
    m_addNonContacts = Option(options, "Ch4", QStringLiteral("Add Non Contacts To Group"),
                              TwipsToPixelRect(leftColumn, 240, optionWidth, optionHeight));
    m_caseSensitive = Option(options, "Ch5", QStringLiteral("KeyWord Case Sensitive"),
                             TwipsToPixelRect(leftColumn, 660, optionWidth, optionHeight));
    m_blackList = Option(options, "Ch3", QStringLiteral("Use Black List"),
                         TwipsToPixelRect(leftColumn, 1080, optionWidth, optionHeight));
    m_deleteMessage = Option(options, "Ch6", QStringLiteral("Delete Message"),
                             TwipsToPixelRect(rightColumn, 240, optionWidth, optionHeight));
    m_fromContacts = Option(options, "Ch2", QStringLiteral("SMS Must From Contacts"),
                            TwipsToPixelRect(rightColumn, 660, optionWidth, optionHeight));
    m_anywhere = Option(options, "Ch1", QStringLiteral("KeyWord Any Where In The Content"),
                        TwipsToPixelRect(rightColumn, 1080, optionWidth, optionHeight));

    m_checkEvery = Make<QLineEdit>(options, "Text1", TwipsToPixelRect(1680, 1620, 735, 360));
    m_checkEvery->setAlignment(Qt::AlignCenter);
    AllowDigitKeys(m_checkEvery);
    Caption(options, QStringLiteral("Check Every"), TwipsToPixelRect(leftColumn, 1680, 1400, 300), m_checkEvery)
        ->setObjectName(QStringLiteral("Label1(0)"));
    Caption(options, QStringLiteral("Minute"), TwipsToPixelRect(2520, 1680, 900, 300))
        ->setObjectName(QStringLiteral("Label1(1)"));
    m_memory = Make<ChoiceList>(options, "cboMsgMemory", TwipsToPixelRect(rightColumn + 960, 1620, 1785, 315));
    m_memory->setToolTip(QStringLiteral("MessageMemory"));
    Caption(options, QStringLiteral("Memory:"), TwipsToPixelRect(rightColumn, 1680, 900, 300), m_memory)
        ->setObjectName(QStringLiteral("Label11"));

    m_details = Make<QPlainTextEdit>(statusPage, "Rb1", TabPageRect(120, 360, 10455, 2220));
    m_details->setReadOnly(true);
    m_details->setAccessibleName(QStringLiteral("Reply being sent"));

    auto* statusBox = Make<QGroupBox>(this, "GroupBox1", TwipsToPixelRect(60, 6060, 10695, 540));
    m_status = StatusLine(statusBox, "Label2", TwipsToPixelRect(120, 180, 10455, 300));

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(1000);

    m_replies = std::make_unique<ReplySendQueue>(*context.db);

    actDuringDeviceCalls({m_stopButton, m_closeButton});

    connect(m_startButton, &QPushButton::clicked, this, [this] { startPressed(); });
    connect(m_stopButton, &QPushButton::clicked, this, [this] { stopPressed(); });
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { deletePressed(); });
    connect(m_closeButton, &QPushButton::clicked, this, [this] { closeWindow(); });
    connect(m_timer, &QTimer::timeout, this, [this] { timerTick(); });
    connect(m_checkEvery, &QLineEdit::editingFinished, this,
            [this] { m_checkEvery->setText(CheckEveryOnLeave(m_checkEvery->text())); });

    WindowLook::Apply(this);
}

InteractiveWindow::~InteractiveWindow()
{
    // A window taken down without its close (the program ending) still
    // keeps its options.
    if (!m_optionsSaved)
        SaveSetNow();
}

void InteractiveWindow::Load()
{
    runLoad([this] {
        m_memory->setChoices({QStringLiteral("SIM"), QStringLiteral("Phone")});
        m_memory->setPosition(0);
        m_queue->load();
        m_list->showCurrentRow();
        ensureDevice();
        m_stopRequested = false;
        m_timer->stop();
        const QList<QVariant> held = HeldRows(*m_context.journal, *m_replies, listedKeys(),
                                              [this](const QVariant& key) { rowLeft(key); });
        if (!held.isEmpty())
            m_status->setText(HeldRowsText(int(held.size())));
        GetSetNow();
    });
}

void InteractiveWindow::GetSetNow()
{
    // Every key is read, in order; a value a control cannot take leaves that
    // control at its default and fails the load once all are read, so the
    // options that were stored well are not lost at the next close.
    std::optional<AppError> failure;
    auto take = [&](const std::function<void()>& step, const std::function<void()>& fallback) {
        try {
            step();
        } catch (const AppError& error) {
            fallback();
            if (!failure)
                failure = error;
        }
    };
    const std::pair<const SettingKey*, QCheckBox*> boxes[] = {
        {&SettingKeys::CHV1, m_anywhere},      {&SettingKeys::CHV2, m_fromContacts},
        {&SettingKeys::CHV3, m_blackList},     {&SettingKeys::CHV4, m_addNonContacts},
        {&SettingKeys::CHV5, m_caseSensitive}, {&SettingKeys::CHV6, m_deleteMessage}};
    for (const auto& [key, box] : boxes) {
        take([&] { box->setChecked(CheckValue(ReadSetting(*key))); },
             [&] { box->setChecked(key->defaultText() == QLatin1String("1")); });
    }
    m_checkEvery->setText(ReadSetting(SettingKeys::CheckTimeV1));
    take([&] { m_memory->setPosition(WholeNumber16(ReadSetting(SettingKeys::MsgMemoryV1))); },
         [&] { m_memory->setPosition(0); });
    if (failure)
        throw *failure;
}

void InteractiveWindow::SaveSetNow()
{
    m_optionsSaved = true;
    try {
        WriteSetting(SettingKeys::CHV1, CheckText(m_anywhere));
        WriteSetting(SettingKeys::CHV2, CheckText(m_fromContacts));
        WriteSetting(SettingKeys::CHV3, CheckText(m_blackList));
        WriteSetting(SettingKeys::CHV4, CheckText(m_addNonContacts));
        WriteSetting(SettingKeys::CHV5, CheckText(m_caseSensitive));
        WriteSetting(SettingKeys::CHV6, CheckText(m_deleteMessage));
        WriteSetting(SettingKeys::CheckTimeV1, m_checkEvery->text());
        WriteSetting(SettingKeys::MsgMemoryV1, QString::number(m_memory->position()));
    } catch (const std::exception&) {
        // The window closes all the same.
    }
}

void InteractiveWindow::closeEvent(QCloseEvent* event)
{
    // Nothing new starts while the window waits for its poll to end.
    m_timer->stop();
    PelloraWindow::closeEvent(event);
    if (event->isAccepted() && !m_optionsSaved)
        SaveSetNow();
}

bool InteractiveWindow::timerActive() const
{
    return m_timer->isActive();
}

QString InteractiveWindow::statusText() const
{
    return m_status->text();
}

void InteractiveWindow::startPressed()
{
    if (!m_poll.PollRunning && !ReplySendRunning())
        runGuarded([this] {
            AskAboutHeldRows(dialogs(), *m_context.journal, *m_replies, listedKeys(), m_context.clock->now(),
                             [this](const QVariant& key) { rowLeft(key); });
        });
    m_stopRequested = false;
    m_timer->start();
    m_startButton->setEnabled(false);
    m_stopButton->setEnabled(true);
    ReadSMSNow();
}

void InteractiveWindow::stopPressed()
{
    m_stopRequested = true;
    // A reading or a reply the device is waiting on ends now, and the poll
    // asks nothing more of the device.
    m_operation.stopDeviceWork();
    m_timer->stop();
    m_startButton->setEnabled(true);
}

void InteractiveWindow::deletePressed()
{
    // "Do You Want To Delete This Data", "Delete Confirme". A poll while the
    // question is open may read the queue again or send the reply: only the
    // reply asked about is deleted, and only while queued.
    DeleteRowQuestion question;
    question.remove = [this](const QVariant& key) { return ReplyQueue::Delete(*m_context.db, key.toLongLong()); };
    if (ConfirmDeleteRow(dialogs(), *m_queue, question))
        m_list->showCurrentRow();
}

void InteractiveWindow::timerTick()
{
    if (m_operation.closeRequested())
        return;
    if (PollDueAtTick(m_poll.LastCheckTime, m_context.clock->now(), m_checkEvery->text(),
                      m_poll.PollRunning || ReplySendRunning()))
        ReadSMSNow();
}

void InteractiveWindow::ReadSMSNow()
{
    if (m_poll.PollRunning || m_operation.closeRequested())
        return;
    OperationScope scope(m_operation);
    runGuarded([this] { ::ReadSMSNow(device(), m_operation, *m_context.clock, m_poll, *this, *m_context.journal); });
}

ReplyEngineOptions InteractiveWindow::engineOptions() const
{
    ReplyEngineOptions options;
    options.useBlackList = m_blackList->isChecked();
    options.match.caseSensitive = m_caseSensitive->isChecked();
    options.match.anywhere = m_anywhere->isChecked();
    options.addNonContacts = m_addNonContacts->isChecked();
    return options;
}

bool InteractiveWindow::ModifyDataBase(const ReceivedMessage& message)
{
    const ReplyOutcome outcome = ::ModifyDataBase(*m_context.db, engineOptions(), message);
    if (outcome.ReplyQueued)
        refreshQueue();
    return outcome.ReplyQueued;
}

bool InteractiveWindow::SendSMSNow()
{
    const SendSessionResult result = m_session.run(device(), *m_replies, *m_context.journal, *this,
                                                   SendSessionTexts::Replies(), *m_context.clock, m_operation, [this] {
                                                       if (!m_stopRequested)
                                                           return false;
                                                       m_stopRequested = false;
                                                       return true;
                                                   });
    return result.end != SendSessionEnd::Failed && result.end != SendSessionEnd::Abandoned
        && result.end != SendSessionEnd::NotRecorded && result.end != SendSessionEnd::JournalFailed
        && result.end != SendSessionEnd::NoAnswer;
}

void InteractiveWindow::refreshQueue()
{
    const QVariant current = m_queue->currentKey();
    const int position = m_queue->currentRow();
    m_queue->load();
    int row = current.isValid() ? m_queue->rowOfKey(current) : -1;
    if (row < 0 && position >= 0)
        row = std::min(position, m_queue->rowCount() - 1);
    if (row >= 0)
        m_queue->moveTo(row);
    m_list->showCurrentRow();
}

void InteractiveWindow::showStatus(const QString& text)
{
    m_status->setText(text);
}

int InteractiveWindow::memoryIndex() const
{
    return m_memory->position();
}

bool InteractiveWindow::deleteAnsweredMessages() const
{
    return m_deleteMessage->isChecked();
}

QList<QVariant> InteractiveWindow::listedKeys() const
{
    return m_queue->keys();
}

void InteractiveWindow::showDetails(const QString& text)
{
    m_details->setPlainText(text);
}

void InteractiveWindow::showWarning(const QString& text)
{
    // Polls run unattended: the box comes once while the window is open,
    // later warnings go to the status line.
    if (!m_warned) {
        m_warned = true;
        ShowNotice(dialogs(), Notice::info(text));
    } else {
        showStatus(text);
    }
}

void InteractiveWindow::rowLeft(const QVariant& key)
{
    // Sent and moved to the history (or deleted meanwhile): the row leaves
    // the list without a write of its own.
    m_queue->dropRow(key);
    m_list->showCurrentRow();
}
