// The program stays on the screen while the device waits: a window whose
// operation waits the whole time-out for a modem that does not answer keeps
// painting and answering posted calls (the way assistive technology's
// questions reach the program), while timers and window closes wait for the
// call to end. The operator's input is taken: the waiting window's Stop and
// Close act at once, its other controls are busy, and input for other
// windows reaches them once the call has ended.

#include "base/app/device_wait.h"
#include "base/browse/rowset.h"
#include "base/data/outbox_queue.h"
#include "base/device/at_gsm_device.h"
#include "base/outbox/quick_send.h"
#include "base/settings/setting_keys.h"
#include "base/settings/settings_store.h"
#include "support/loop_probe.h"
#include "support/modem_sim_process.h"
#include "support/window_harness.h"
#include "widgets/app/command_ids.h"
#include "widgets/device/device_settings_window.h"
#include "widgets/outbox/outbox_window.h"
#include "widgets/outbox/quick_send_window.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <functional>
#include <memory>
#include <utility>

namespace {

// Counts the paints of one widget inside device calls, with the text it
// showed then.
class PaintWatch : public QObject {
public:
    PaintWatch(QLabel* label, const GsmDevice& device) : m_label(label), m_device(device)
    {
        label->installEventFilter(this);
    }
    QStringList textsPaintedInCall;
    QStringList textsPaintedBeforeTheLineOpened;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_label && event->type() == QEvent::Paint && DeviceCallRunning()) {
            textsPaintedInCall.append(m_label->text());
            if (!m_device.IsOpen())
                textsPaintedBeforeTheLineOpened.append(m_label->text());
        }
        return false;
    }

private:
    QLabel* m_label;
    const GsmDevice& m_device;
};

// Runs action once, at the first round of the event loop inside a device
// call at which ready() holds (checked at most every 20 ms).
class DuringCall : public QObject {
public:
    DuringCall(std::function<bool()> ready, std::function<void()> action)
        : m_ready(std::move(ready)), m_action(std::move(action))
    {
        m_sinceCheck.start();
        post();
    }
    ~DuringCall() override { m_on = false; }
    bool done() const { return m_done; }

private:
    void post()
    {
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_on || m_done)
                    return;
                if (DeviceCallRunning() && m_sinceCheck.elapsed() >= 20) {
                    m_sinceCheck.restart();
                    if (m_ready()) {
                        m_done = true;
                        m_action();
                        return;
                    }
                }
                post();
            },
            Qt::QueuedConnection);
    }
    std::function<bool()> m_ready;
    std::function<void()> m_action;
    QElapsedTimer m_sinceCheck;
    bool m_on = true;
    bool m_done = false;
};

// A window of another part of the program: a button and a box.
struct OtherWindow {
    QWidget window;
    QPushButton* button = new QPushButton(QStringLiteral("Other"), &window);
    QLineEdit* box = new QLineEdit(&window);
    int clicks = 0;
    OtherWindow()
    {
        box->move(0, 40);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        window.show();
    }
};

struct SimWindow {
    ModemSimProcess sim;
    std::unique_ptr<WindowHarness> h;
    QPointer<QuickSendWindow> window;

    bool start()
    {
        if (!sim.start())
            return false;
        WriteSetting(SettingsSection::SMSCore, QStringLiteral("Port"), sim.devicePath());
        WriteSetting(SettingsSection::SMSCore, QStringLiteral("SendDelay"), QStringLiteral("0"));
        h = std::make_unique<WindowHarness>([this] { return std::make_unique<AtGsmDevice>(); });
        device().setPort(sim.devicePath());
        window = QuickSendWindow::ShowFilled(h->context, QStringLiteral("+447700900123"), QStringLiteral("hello"));
        return window && QTest::qWaitForWindowExposed(window->window());
    }
    GsmDevice& device() { return h->devices.device(); }
    QLabel* status() const { return Child<QLabel>(window, QStringLiteral("Label2(3)")); }
    QPushButton* button(const char* name) const { return Child<QPushButton>(window, QString::fromLatin1(name)); }
    // The send waits on the device for the message: the modem takes it and
    // never answers.
    bool sending() const { return status()->text().startsWith(SendingStatus); }
};

} // namespace

class TestDeviceWait : public QObject {
    Q_OBJECT
private slots:
    void init() { ClearSettingsForTesting(); }

    void windowAnswersDuringATenSecondTimeout()
    {
        SimWindow w;
        QVERIFY2(w.start(), qPrintable(w.sim.errorString()));
        GsmDevice& device = w.device();
        device.Connect();
        QCOMPARE(device.LastError(), 0);
        QVERIFY(w.sim.command(QStringLiteral("silent on")));
        device.setTimeout(10000);
        QLabel* status = w.status();
        PaintWatch paints(status, device);

        // Another window of the program, closed by the window manager while
        // the call waits.
        QWidget other;
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        bool otherOpenAfterClose = false;

        bool timerFired = false;
        bool timerFiredInCall = false;
        QTimer::singleShot(50, [&] {
            timerFired = true;
            timerFiredInCall = DeviceCallRunning();
        });

        LoopProbe probe;
        probe.firstRoundInCall = [&] {
            other.windowHandle()->close();
            otherOpenAfterClose = other.isVisible();
        };
        probe.start();
        Press(w.window, QuickSendWindow::SendButton);
        probe.stop();

        // The port step's probe waited the whole time-out and failed.
        QCOMPARE(status->text(), QStringLiteral("Cant Connect To Device Please Check Your Connection ,Abort Send"));
        QCOMPARE(device.LastError(), qint32(GsmDevice::ErrorTimeout));
        // Meanwhile the window painted its status and posted calls were
        // answered again and again.
        QVERIFY2(paints.textsPaintedInCall.contains(QStringLiteral("Start Connection")),
                 qPrintable(paints.textsPaintedInCall.join(QLatin1Char('|'))));
        QVERIFY2(probe.roundsInCall > 100, qPrintable(QString::number(probe.roundsInCall)));
        // The timer and the close waited for the call.
        QVERIFY(otherOpenAfterClose);
        QVERIFY(!timerFiredInCall);
        QTRY_VERIFY(timerFired);
        QTRY_VERIFY(!other.isVisible());
    }

    // Input for another window during the wait reaches it after the call,
    // all of it and in order; a click on the waiting window's own busy
    // controls is not taken (no second send after the first).
    void inputForOtherWindowsIsHandedOnAfterTheCall()
    {
        SimWindow w;
        QVERIFY2(w.start(), qPrintable(w.sim.errorString()));
        WriteSetting(SettingKeys::Timeout, QStringLiteral("2"));
        QVERIFY(w.sim.command(QStringLiteral("pdu-never 1")));
        OtherWindow other;
        QVERIFY(QTest::qWaitForWindowExposed(&other.window));
        int clicksInCall = -1;
        QString typedInCall = QStringLiteral("?");
        DuringCall during([&] { return w.sending(); },
                          [&] {
                              QTest::mouseClick(other.button, Qt::LeftButton);
                              QTest::keyClicks(other.box, QStringLiteral("abc"));
                              QTest::mouseClick(w.button(QuickSendWindow::SendButton), Qt::LeftButton);
                              clicksInCall = other.clicks;
                              typedInCall = other.box->text();
                          });
        Press(w.window, QuickSendWindow::SendButton);
        QVERIFY(during.done());
        QCOMPARE(w.status()->text(), MayHaveBeenSentStatus + QStringLiteral("+447700900123"));
        QCOMPARE(clicksInCall, 0);
        QCOMPARE(typedInCall, QString());
        QTRY_COMPARE(other.clicks, 1);
        QTRY_COMPARE(other.box->text(), QStringLiteral("abc"));
        QCoreApplication::processEvents();
        QCOMPARE(w.sim.receivedMessages().size(), 1);
        QVERIFY(!w.window->sending());
    }

    // The waiting window is busy: once the wait lasts its controls are
    // disabled but Close, which acts at once: the window says it closes,
    // closes when the device has settled, and the main window and the log
    // are told what became of the message.
    void busyWindowTakesItsCloseAndTellsTheOutcome()
    {
        SimWindow w;
        QVERIFY2(w.start(), qPrintable(w.sim.errorString()));
        WriteSetting(SettingKeys::Timeout, QStringLiteral("2"));
        QVERIFY(w.sim.command(QStringLiteral("pdu-never 1")));
        QPointer<QuickSendWindow> window = w.window;
        QElapsedTimer sinceSending;
        bool sendEnabled = true, phoneEnabled = true, closeEnabled = false;
        bool visibleAfterClose = false, noticeShown = false;
        DuringCall during(
            [&] {
                if (!w.sending())
                    return false;
                if (!sinceSending.isValid())
                    sinceSending.start();
                return sinceSending.elapsed() > 2 * DeviceBusyAfterMs;
            },
            [&] {
                sendEnabled = w.button(QuickSendWindow::SendButton)->isEnabled();
                phoneEnabled = Child<QLineEdit>(window, QStringLiteral("Text1"))->isEnabled();
                closeEnabled = w.button(QuickSendWindow::CloseButton)->isEnabled();
                QTest::mouseClick(w.button(QuickSendWindow::CloseButton), Qt::LeftButton);
                visibleAfterClose = window && window->isVisible();
                noticeShown = window && window->closingNotice() && window->closingNotice()->isVisible();
            });
        Press(window, QuickSendWindow::SendButton);
        QVERIFY(during.done());
        QVERIFY(!sendEnabled);
        QVERIFY(!phoneEnabled);
        QVERIFY(closeEnabled);
        QVERIFY(visibleAfterClose);
        QVERIFY(noticeShown);
        QTRY_VERIFY(!window);
        QCOMPARE(w.h->host->toldOutcomes(),
                 QStringList{QStringLiteral("Send SMS: ") + MayHaveBeenSentStatus + QStringLiteral("+447700900123")});
    }

    // The busy controls come back as they were once the call has ended.
    void busyControlsComeBack()
    {
        SimWindow w;
        QVERIFY2(w.start(), qPrintable(w.sim.errorString()));
        WriteSetting(SettingKeys::Timeout, QStringLiteral("1"));
        QVERIFY(w.sim.command(QStringLiteral("pdu-never 1")));
        bool sendEnabledInCall = true;
        QElapsedTimer sinceSending;
        DuringCall during(
            [&] {
                if (w.sending() && !sinceSending.isValid())
                    sinceSending.start();
                return sinceSending.isValid() && sinceSending.elapsed() > 2 * DeviceBusyAfterMs;
            },
            [&] { sendEnabledInCall = w.button(QuickSendWindow::SendButton)->isEnabled(); });
        Press(w.window, QuickSendWindow::SendButton);
        QVERIFY(during.done());
        QVERIFY(!sendEnabledInCall);
        for (const char* name :
             {QuickSendWindow::SendButton, QuickSendWindow::SelectClientButton, QuickSendWindow::CloseButton})
            QVERIFY2(w.button(name)->isEnabled(), name);
        QVERIFY(Child<QLineEdit>(w.window, QStringLiteral("Text1"))->isEnabled());
    }

    // Stop during a message the modem has and does not answer ends the wait
    // at once: the message is held as one that may have been sent (a later
    // session does not send it unasked), the rest stays queued and unsent.
    void stopEndsTheWaitAndHoldsTheMessage()
    {
        ModemSimProcess sim;
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        WindowHarness h([] { return std::make_unique<AtGsmDevice>(); });
        WriteSetting(SettingKeys::Port, sim.devicePath());
        WriteSetting(SettingKeys::SMSC, QString());
        WriteSetting(SettingKeys::SendDelay, QStringLiteral("0"));
        WriteSetting(SettingKeys::SendRetry, QStringLiteral("0"));
        WriteSetting(SettingKeys::Timeout, QStringLiteral("30"));
        QList<OutboxRow> rows;
        for (const char* phone : {"+447700900001", "+447700900002"}) {
            OutboxRow row;
            row.outName = QStringLiteral("Client");
            row.outTel = QString::fromLatin1(phone);
            row.outMsg = QStringLiteral("Hello");
            row.outDate = QStringLiteral("2026-03-20T09:00:00");
            row.sendType = 1;
            rows.append(row);
        }
        const QList<qint64> keys = OutboxQueue::Insert(h.t.db(), rows);
        QVERIFY(sim.command(QStringLiteral("pdu-never 1")));
        OutboxWindow* window = h.open<OutboxWindow>(CommandId::OutBox);
        QVERIFY(window);
        DuringCall during(
            [&] { return sim.receivedMessages().size() == 1; },
            [&] { QTest::mouseClick(Child<QPushButton>(window, OutboxWindow::StopButton), Qt::LeftButton); });
        QElapsedTimer session;
        session.start();
        Press(window, OutboxWindow::ManualSendButton);
        QVERIFY(during.done());
        QVERIFY(!window->sessionRunning());
        QCOMPARE(Child<QLabel>(window, QStringLiteral("Label2(3)"))->text(),
                 MayHaveBeenSentStatus + QStringLiteral("+447700900001"));
        QCOMPARE(sim.receivedMessages().size(), 1);
        QCOMPARE(window->rows().keys(), (QList<QVariant>{keys[0], keys[1]}));
        const std::optional<SendJournal::Entry> held = h.journal.entry(QStringLiteral("outbox"), keys[0]);
        QVERIFY(held && held->state == SendJournal::State::InFlight);
        QVERIFY(!h.journal.entry(QStringLiteral("outbox"), keys[1]));
        QVERIFY(Child<QPushButton>(window, OutboxWindow::ManualSendButton)->isEnabled());
    }

    // The service-centre question of the settings window on a modem that
    // does not answer yields to the operator's first input: the question
    // ends and the input reaches its box.
    void settingsQuestionYieldsToInput()
    {
        ModemSimProcess sim({QStringLiteral("--silent")});
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        WindowHarness h([] { return std::make_unique<AtGsmDevice>(); });
        // No service centre stored: the window asks the device for its own.
        WriteSetting(SettingKeys::Port, sim.devicePath());
        WriteSetting(SettingKeys::SendDelay, QStringLiteral("0"));
        QPointer<DeviceSettingsWindow> window = h.open<DeviceSettingsWindow>(CommandId::Setting);
        QVERIFY(window);
        QLineEdit* delay = Child<QLineEdit>(window, QStringLiteral("txtSendDelay"));
        bool typedInCall = false;
        QString shownInCall;
        DuringCall during([] { return true; },
                          [&] {
                              typedInCall = true;
                              QTest::keyClick(delay, Qt::Key_End);
                              QTest::keyClicks(delay, QStringLiteral("7"));
                              shownInCall = delay->text();
                          });
        QTRY_VERIFY(during.done());
        QVERIFY(typedInCall);
        QCOMPARE(shownInCall, QStringLiteral("0"));
        QTRY_COMPARE(delay->text(), QStringLiteral("07"));
        QVERIFY(!DeviceCallRunning());
        QVERIFY(LastDeviceCallStopped());
        QCOMPARE(h.devices.device().LastError(), qint32(GsmDevice::ErrorStopped));
    }

    // What an operation says before the device opens the line is on the
    // screen before the line opens.
    void statusIsPaintedBeforeTheLineOpens()
    {
        SimWindow w;
        QVERIFY2(w.start(), qPrintable(w.sim.errorString()));
        PaintWatch paints(w.status(), w.device());
        Press(w.window, QuickSendWindow::SendButton);
        QCOMPARE(w.status()->text(), QStringLiteral("Message Send To :+447700900123"));
        QVERIFY2(paints.textsPaintedBeforeTheLineOpened.contains(QStringLiteral("Start Connection")),
                 qPrintable(paints.textsPaintedInCall.join(QLatin1Char('|'))));
    }
};

QTEST_MAIN(TestDeviceWait)
#include "test_device_wait.moc"
