// The program stays on the screen while the device waits: a window whose
// operation waits the whole time-out for a modem that does not answer keeps
// painting and answering posted calls (the way assistive technology's
// questions reach the program), while timers and window closes wait for the
// call to end.

#include "base/app/device_wait.h"
#include "base/device/at_gsm_device.h"
#include "base/settings/settings_store.h"
#include "support/loop_probe.h"
#include "support/modem_sim_process.h"
#include "support/window_harness.h"
#include "widgets/outbox/quick_send_window.h"

#include <QLabel>
#include <QPointer>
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
