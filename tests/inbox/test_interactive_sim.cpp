#include "base/device/at_gsm_device.h"
#include "base/settings/setting_keys.h"
#include "base/settings/settings_store.h"
#include "shell/commands.h"
#include "support/modem_sim_process.h"
#include "support/window_harness.h"
#include "widgets/inbox/interactive_window.h"

#include <QFile>
#include <QSqlQuery>
#include <QtTest>

namespace {

// The simulator with nothing stored, the real device object (kept past the
// windows, as in the program) and the settings that point at it.
struct SimRoad {
    ModemSimProcess sim;
    DeviceProvider modem{[] { return std::make_unique<AtGsmDevice>(); }};
    WindowHarness h;

    bool start()
    {
        if (!sim.start() || !sim.command(QStringLiteral("clear-messages")))
            return false;
        h.context.devices = &modem;
        WriteSetting(SettingKeys::Port, sim.devicePath());
        WriteSetting(SettingKeys::SMSC, QString());
        WriteSetting(SettingKeys::SendDelay, QStringLiteral("0"));
        return true;
    }
};

} // namespace

// The interactive window on the real device object against the modem
// simulator: the whole road of an incoming message.
class TestInteractiveSim : public QObject {
    Q_OBJECT
private slots:
    void init() { ClearSettingsForTesting(); }

    // Two messages wait on the SIM: one matches a keyword, the other comes
    // from a black-listed sender. One poll answers the first only: exactly
    // one reply reaches the modem, its row is in the reply history, and only
    // the answered message is deleted from the SIM.
    void answersOneMessageThroughTheModem()
    {
        SimRoad road;
        QVERIFY2(road.start(), qPrintable(road.sim.errorString()));
        ModemSimProcess& sim = road.sim;
        DeviceProvider& modem = road.modem;
        WindowHarness& h = road.h;
        QVERIFY(sim.command(QStringLiteral("add-message SM +447700900123 Price list please")));
        QVERIFY(sim.command(QStringLiteral("add-message SM +447700900666 price?")));
        WriteSetting(SettingKeys::CHV3, QStringLiteral("1")); // use the black list
        h.t.exec("INSERT INTO ResKey (KeyWord, KeyMsg, KeyGroup, KeyFlash, KeyLong, KeyUnicode) "
                 "VALUES ('price', 'Our prices, ~Phone~: see the list', 'Leads', 0, 0, 0)");
        h.t.exec("INSERT INTO BlackListp (BLPhone) VALUES ('+447700900666')");

        InteractiveWindow* w = h.open<InteractiveWindow>(CommandId::InterActive);
        QVERIFY(w);
        Press(w, InteractiveWindow::StartButton);

        const QList<SimMessage> sent = sim.receivedMessages();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].to, QStringLiteral("+447700900123"));
        QCOMPARE(sent[0].text, QStringLiteral("Our prices, +447700900123: see the list"));

        QSqlQuery history = h.t.db().exec(QStringLiteral("SELECT ResTel, ResMsg, SendMsg FROM ResBoxSMSHistory"));
        QVERIFY(history.next());
        QCOMPARE(history.value(0).toString(), QStringLiteral("+447700900123"));
        QCOMPARE(history.value(1).toString(), QStringLiteral("Price list please"));
        QCOMPARE(history.value(2).toString(), sent[0].text);
        QVERIFY(!history.next());
        QCOMPARE(h.t.count("ResBoxSMS"), 0);
        // The new sender became a client; the black-listed one did not.
        QCOMPARE(h.t.count("Person"), 1);

        QCOMPARE(sim.logLinesStartingWith(QStringLiteral("DELETE ")).size(), 1);
        GsmMessages& left = modem.device().Messages();
        left.Fetch(2);
        QCOMPARE(modem.device().ErrorCheck(), 0);
        QCOMPARE(left.Count(), 1);
        QCOMPARE(left.Entries().first().Sender, QStringLiteral("+447700900666"));
        QCOMPARE(w->statusText(), QStringLiteral("Total Messages: 1"));
        QVERIFY(h.dialogs.calls.isEmpty());
        w->closeWindow();
    }

    // A message of three parts whose second part never arrived waits for it
    // first; once the wait is over it is one message: one reply, and both
    // parts deleted once it is answered.
    void aMessageMissingAPartGetsOneReply()
    {
        SimRoad road;
        QVERIFY2(road.start(), qPrintable(road.sim.errorString()));
        ModemSimProcess& sim = road.sim;
        WindowHarness& h = road.h;
        h.clock.set(QDateTime::currentDateTime()); // the parts' time stamps are the simulator's now
        const QString text = QStringLiteral("Send me the price list please. ").repeated(12);
        QVERIFY(sim.command(QStringLiteral("add-message-missing SM 2 +447700900123 ") + text));
        h.t.exec("INSERT INTO ResKey (KeyWord, KeyMsg, KeyGroup, KeyFlash, KeyLong, KeyUnicode) "
                 "VALUES ('price', 'Our prices: see the list', 'Leads', 0, 0, 0)");

        InteractiveWindow* w = h.open<InteractiveWindow>(CommandId::InterActive);
        QVERIFY(w);
        Press(w, InteractiveWindow::StartButton);
        QCOMPARE(sim.receivedMessages().size(), 0);
        QCOMPARE(w->statusText(), QStringLiteral("Total Messages: 1; 1 Message Waits For Its Other Parts"));

        h.clock.advanceSecs(int(MissingPartsWaitSecs));
        w->ReadSMSNow();
        QCOMPARE(sim.receivedMessages().size(), 1);
        QSqlQuery history = h.t.db().exec(QStringLiteral("SELECT ResMsg FROM ResBoxSMSHistory"));
        QVERIFY(history.next());
        QVERIFY2(history.value(0).toString().contains(QLatin1String("[part 2 of 3 missing]")),
                 qPrintable(history.value(0).toString()));
        QVERIFY(!history.next());
        QCOMPARE(sim.logLinesStartingWith(QStringLiteral("DELETE ")), (QStringList{"DELETE SM 1", "DELETE SM 2"}));
        w->closeWindow();
    }

    // The modem goes away between polls: the line is closed at once, the
    // next poll says the device is gone, and the one after the modem is
    // back opens the line again.
    void aModemThatGoesAwayIsToldAndFoundAgain()
    {
        SimRoad road;
        QVERIFY2(road.start(), qPrintable(road.sim.errorString()));
        WindowHarness& h = road.h;
        InteractiveWindow* w = h.open<InteractiveWindow>(CommandId::InterActive);
        QVERIFY(w);
        w->ReadSMSNow();
        QCOMPARE(w->statusText(), QStringLiteral("Total Messages: 0"));

        QVERIFY(road.sim.command(QStringLiteral("hangup")));
        QTRY_VERIFY(!road.modem.device().IsOpen());
        // Its name goes with it, as a USB modem's does: the terminal it named
        // may be given to another program meanwhile.
        QVERIFY(QFile::remove(road.sim.devicePath()));
        w->ReadSMSNow();
        QVERIFY2(w->statusText().startsWith(QLatin1String("Cant Connect To Device Please Check Your Connection: The "
                                                          "device on ")),
                 qPrintable(w->statusText()));
        QVERIFY2(w->statusText().contains(QLatin1String("is gone")), qPrintable(w->statusText()));

        // Plugged back in under the same name.
        ModemSimProcess back;
        QVERIFY2(back.start(), qPrintable(back.errorString()));
        QVERIFY(back.command(QStringLiteral("clear-messages")));
        QVERIFY(QFile::link(back.terminalPath(), road.sim.devicePath()));
        w->ReadSMSNow();
        QCOMPARE(w->statusText(), QStringLiteral("Total Messages: 0"));
        QVERIFY(h.dialogs.calls.isEmpty());
        w->closeWindow();
    }
};

QTEST_MAIN(TestInteractiveSim)
#include "test_interactive_sim.moc"
