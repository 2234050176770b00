#include "widgets/outbox/outbox_window.h"

#include "base/app/clock.h"
#include "base/app/dialogs.h"
#include "base/app/notice.h"
#include "base/app/product.h"
#include "base/app/twips.h"
#include "base/browse/delete_questions.h"
#include "base/browse/rowset.h"
#include "base/data/db_connection.h"
#include "base/data/outbox_queue.h"
#include "base/device/gsm_device.h"
#include "base/outbox/due.h"
#include "base/outbox/held_rows.h"
#include "base/outbox/outbox_send_queue.h"
#include "base/outbox/send_journal.h"
#include "widgets/app/form_controls.h"
#include "widgets/app/window_look.h"
#include "widgets/browse/grid_browse_view.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>

using namespace FormControls;

namespace {

// These two captions double as the mode flag: automaticOn() and the toggle handler compare the
// button's text with them. They must stay different from each other, and the button's text must be
// set from nothing else.
const QString AutomaticSend = QStringLiteral("Automatic Send");
const QString StopSend = QStringLiteral("Stop Send");
// Half a minute, so that a tick falls within every minute and a due session starts at most about
// 30 seconds after its minute begins.
constexpr int TimerIntervalMs = 30000;

// Clears a flag on every way out of a scope.
class ClearOnExit {
public:
    // Keeps a reference, so the flag must outlive the guard. Copying is deleted because a copy's
    // destructor would clear the flag too early.
    explicit ClearOnExit(bool& flag) : m_flag(flag) {}
    ~ClearOnExit() { m_flag = false; }
    ClearOnExit(const ClearOnExit&) = delete;
    ClearOnExit& operator=(const ClearOnExit&) = delete;

private:
    bool& m_flag;
};

} // namespace

OutboxWindow::OutboxWindow(AppContext& context, QWidget* parent) : PelloraWindow(context, parent)
{
    setObjectName(QLatin1String(FormName));
    setWindowTitle(QStringLiteral("OutBox"));
    setClientSizeTwips(10605, 6120);

    const double buttonTop = 60, buttonWidth = 2040, buttonHeight = 495, buttonStep = 2100;
    auto buttonAt = [&](int i, const char* name, const QString& caption) {
        return Button(this, name, caption, TwipsToPixelRect(60 + i * buttonStep, buttonTop, buttonWidth, buttonHeight));
    };
    m_manualButton = buttonAt(0, ManualSendButton, QStringLiteral("Manual Send"));
    m_toggleButton = buttonAt(1, AutomaticSendButton, AutomaticSend);
    m_stopButton = buttonAt(2, StopButton, QStringLiteral("Stop"));
    m_deleteButton = buttonAt(3, DeleteButton, QStringLiteral("Delete"));
    m_closeButton = buttonAt(4, CloseButton, QStringLiteral("Close"));

    m_rows = new RowSet(*context.db, this);
    m_rows->setTable(OutboxQueue::List());
    SuppressDataControlError(*m_rows);

    GridBrowseConfig config;
    config.columns = {{QStringLiteral("Name"), OutboxQueue::Name},
                      {QStringLiteral("Phone"), OutboxQueue::Phone},
                      {QStringLiteral("Message"), OutboxQueue::Message},
                      {QStringLiteral("Date Created"), OutboxQueue::Created}};
    config.look = GridBrowseConfig::Look::Basic;
    config.filter = false;
    config.sortable = false;
    config.navigator = false;
    config.counter = false;
    config.accessibleName = QStringLiteral("Queued messages");
    m_list = new GridBrowseView(dialogs(), *m_rows, config, this);
    m_list->setObjectName(QStringLiteral("TDBGrid1"));
    m_list->setGeometry(TwipsToPixelRect(60, 630, 10485, 2775));
    // The message gets the room; the date its short form.
    const double widths[] = {1900, 1800, 4300, 1900};
    for (int column = 0; column < 4; ++column)
        m_list->grid()->setColumnWidth(column, TwipsToPixels(widths[column]));

    auto* sendStatus = Make<QGroupBox>(this, "GroupBox2(0)", TwipsToPixelRect(60, 3450, 10485, 1935));
    sendStatus->setTitle(QStringLiteral("Send Status"));
    m_details = Make<QTextEdit>(sendStatus, "Rb1", TwipsToPixelRect(120, 270, 7185, 1545));
    m_details->setReadOnly(true);
    m_details->setAcceptRichText(false);
    m_details->setAccessibleName(QStringLiteral("Message details"));
    auto* values = Make<QGroupBox>(sendStatus, "GroupBox2(1)", TwipsToPixelRect(7380, 210, 3000, 1605));
    const char* captionNames[] = {"Label1(0)", "Label1(1)", "Label1(2)"};
    const char* valueNames[] = {"Label2(0)", "Label2(1)", "Label2(2)"};
    const QString captions[] = {QStringLiteral("Encoding:"), QStringLiteral("Characters:"), QStringLiteral("Options:")};
    QLabel* valueLabels[3] = {};
    for (int i = 0; i < 3; ++i) {
        const double top = 210 + i * 465;
        valueLabels[i] = PlainLabel(values, valueNames[i], TwipsToPixelRect(1275, top, 1650, 300),
                                    captions[i].chopped(1));
        QLabel* caption = Caption(values, captions[i], TwipsToPixelRect(90, top, 1170, 300), valueLabels[i]);
        caption->setObjectName(QString::fromLatin1(captionNames[i]));
    }
    m_encoding = valueLabels[0];
    m_characters = valueLabels[1];
    m_options = valueLabels[2];

    auto* statusBox = Make<QGroupBox>(this, "GroupBox1", TwipsToPixelRect(60, 5430, 10485, 630));
    m_status = StatusLine(statusBox, "Label2(3)", TwipsToPixelRect(120, 210, 10245, 330));

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));
    m_timer->setInterval(TimerIntervalMs);

    actDuringDeviceCalls({m_stopButton, m_closeButton});

    connect(m_manualButton, &QPushButton::clicked, this, [this] { manualSendPressed(); });
    connect(m_toggleButton, &QPushButton::clicked, this, [this] { automaticTogglePressed(); });
    connect(m_stopButton, &QPushButton::clicked, this, [this] { stopPressed(); });
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { deletePressed(); });
    connect(m_closeButton, &QPushButton::clicked, this, [this] { closeWindow(); });
    connect(m_timer, &QTimer::timeout, this, [this] { timerTick(); });

    WindowLook::Apply(this);
}

OutboxWindow::~OutboxWindow() = default;

void OutboxWindow::Load()
{
    const bool listed = runLoad([this] {
        m_rows->load();
        m_list->showCurrentRow();
        ensureDevice();
        m_deviceObtained = true;
        m_queue = std::make_unique<OutboxSendQueue>(*m_context.db);
        m_stopRequested = false;
        m_stopButton->setEnabled(false);
        m_encoding->clear();
        m_characters->clear();
        m_options->clear();
        m_warned = false;
        const QList<QVariant> held = HeldRows(*m_context.journal, *m_queue, listedKeys(),
                                              [this](const QVariant& key) { rowLeft(key); });
        if (!held.isEmpty())
            m_status->setText(HeldRowsText(int(held.size())));
    });
    if (!listed)
        return;
    // A stored interval that is no number shows the error box; automatic
    // sending then uses the default instead of starting a session at every
    // tick.
    m_autoSend.setInterval(5);
    runLoad([this] { m_autoSend.setInterval(StoredAutoSendInterval()); });
}

void OutboxWindow::RunOutboxSession()
{
    if (m_session.running() || !m_queue)
        return;
    OperationScope scope(m_operation);
    ClearOnExit clearStop(m_stopRequested);
    m_session.run(device(), *m_queue, *m_context.journal, *this, SendSessionTexts::OutBox(), *m_context.clock,
                  m_operation, [this] { return m_stopRequested; });
}

void OutboxWindow::manualSendPressed()
{
    if (m_session.running())
        return;
    const bool asked = runGuarded([this] {
        AskAboutHeldRows(dialogs(), *m_context.journal, *m_queue, listedKeys(), m_context.clock->now(),
                         [this](const QVariant& key) { rowLeft(key); });
    });
    if (!asked)
        return;
    RunOutboxSession();
}

void OutboxWindow::automaticTogglePressed()
{
    if (!m_autoSend.on()) {
        m_autoSend.switchOn(m_context.clock->now());
        m_toggleButton->setText(StopSend);
        RunOutboxSession();
        // Switched off during that first session, or closing: automatic
        // sending stays off and the buttons stay as that left them.
        if (m_operation.closeRequested() || !m_autoSend.on())
            return;
        m_timer->start();
        m_stopButton->setEnabled(false);
        setRowButtonsEnabled(false);
    } else {
        m_autoSend.switchOff();
        m_toggleButton->setText(AutomaticSend);
        m_timer->stop();
        if (m_session.running()) {
            m_stopRequested = true;
            m_operation.stopDeviceWork();
        }
        m_stopButton->setEnabled(true);
        setRowButtonsEnabled(true);
    }
}

void OutboxWindow::stopPressed()
{
    if (m_session.running()) {
        m_stopRequested = true;
        // A message the device is waiting on ends now: one it had already is
        // held as one that may have been sent.
        m_operation.stopDeviceWork();
    }
}

DeviceCallInput OutboxWindow::inputDuringDeviceCall(const QObject* target) const
{
    if (m_autoSend.on() && target->isWidgetType()
        && (target == m_toggleButton || m_toggleButton->isAncestorOf(static_cast<const QWidget*>(target))))
        return DeviceCallInput::Acts;
    return PelloraWindow::inputDuringDeviceCall(target);
}

void OutboxWindow::deletePressed()
{
    // A session the timer starts while the question is open may send the
    // row: only the row asked about is deleted, and only while queued.
    DeleteRowQuestion question;
    question.remove = [this](const QVariant& key) { return OutboxQueue::Delete(*m_context.db, key.toLongLong()); };
    ConfirmDeleteRow(dialogs(), *m_rows, question);
}

void OutboxWindow::timerTick()
{
    if (m_operation.closeRequested())
        return;
    if (m_autoSend.startsAtTick(m_context.clock->now(), m_session.running()))
        RunOutboxSession();
}

void OutboxWindow::closeEvent(QCloseEvent* event)
{
    PelloraWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    m_timer->stop();
    if (m_deviceObtained)
        device().Disconnect();
}

void OutboxWindow::setRowButtonsEnabled(bool enabled)
{
    m_manualButton->setEnabled(enabled);
    m_deleteButton->setEnabled(enabled);
    m_closeButton->setEnabled(enabled);
}

// --- what the session shows ------------------------------------------------------

QList<QVariant> OutboxWindow::listedKeys() const
{
    return m_rows->keys();
}

void OutboxWindow::showStatus(const QString& text)
{
    m_status->setText(text);
}

void OutboxWindow::showDetails(const QString& text)
{
    m_details->setPlainText(text);
}

void OutboxWindow::showValues(const QString& encoding, const QString& characters, const QString& options)
{
    m_encoding->setText(encoding);
    m_characters->setText(characters);
    m_options->setText(options);
}

void OutboxWindow::showWarning(const QString& text)
{
    // Automatic sessions run unattended: the box comes once per opening of
    // the window, later warnings go to the status line.
    if (!m_warned) {
        m_warned = true;
        ShowNotice(dialogs(), Notice::info(text));
    } else {
        showStatus(text);
    }
}

void OutboxWindow::loopStarted()
{
    m_stopButton->setEnabled(true);
    setRowButtonsEnabled(false);
    m_toggleButton->setEnabled(false);
}

void OutboxWindow::loopEnded()
{
    m_stopButton->setEnabled(false);
    setRowButtonsEnabled(true);
    m_toggleButton->setEnabled(true);
}

void OutboxWindow::rowLeft(const QVariant& key)
{
    m_rows->dropRow(key);
}
