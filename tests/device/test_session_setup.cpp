#include "base/app/error_record.h"
#include "base/app/yield.h"
#include "base/device/send_pause.h"
#include "base/device/session_setup.h"
#include "base/settings/settings_store.h"
#include "support/fake_dialogs.h"
#include "support/fake_gsm_device.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QtTest>

namespace {

// Puts one value into the settings section that holds the keys used in these tests, such as Port,
// SendDelay and LongMsg.
void Store(const QString& key, const QString& value)
{
    WriteSetting(SettingsSection::SMSCore, key, value);
}

// Stores "Key=value" pairs; "Key" alone stores nothing (the key stays missing).
void StoreAll(const QStringList& pairs)
{
    for (const QString& pair : pairs) {
        // The split is at the first equals sign, so a value may itself contain one. "BaudRate="
        // has eq at 8 and stores an empty string, which the tests treat differently from a missing
        // key.
        const int eq = pair.indexOf(QLatin1Char('='));
        if (eq > 0)
            Store(pair.left(eq), pair.mid(eq + 1));
    }
}

// What a window shows of the set-up: its status lines and boxes, in order.
struct Shown {
    FakeDialogs dialogs;
    QStringList statuses;
    // The report keeps a pointer to this object and a lambda that captures it, so the Shown must
    // stay in place and outlive every report made from it.
    SessionReport report()
    {
        SessionReport r;
        r.status = [this](const QString& text) { statuses.append(text); };
        r.dialogs = &dialogs;
        return r;
    }
    // Flattens each box to "title|text", so a whole sequence of boxes can be compared as one
    // string list.
    QStringList boxes() const
    {
        QStringList out;
        for (const FakeDialogs::Call& call : dialogs.calls)
            out.append(call.title + QLatin1Char('|') + call.text);
        return out;
    }
};

// An operation whose window was asked to close meanwhile.
struct ClosingOperation {
    QObject window;
    OperationState state{&window};
    OperationScope scope{state};
    ClosingOperation() { state.deferClose(); }
};

// Lets data rows name a window by a plain string. Any name not matched here gives the Settings
// variant, so a misspelt row would run that variant instead of stopping with an error.
const SessionVariant& VariantByName(const QString& name)
{
    if (name == QLatin1String("OutBox"))
        return SessionVariants::OutBox;
    if (name == QLatin1String("QuickSend"))
        return SessionVariants::QuickSend;
    if (name == QLatin1String("Inbox"))
        return SessionVariants::Inbox;
    if (name == QLatin1String("Interactive"))
        return SessionVariants::Interactive;
    return SessionVariants::Settings;
}

} // namespace

class TestSessionSetup : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and every data row, so a test starts with no
    // stored settings and sees the defaults unless it stores something.
    void init() { ClearSettingsForTesting(); }

    void portStepWritesInOrder_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("writes");
        // With nothing stored, every parameter is still written, from defaults. The empty PIN is
        // written too.
        QTest::newRow("new user") << "OutBox" << QStringList{}
                                  << QStringList{"Port=COM1",  "BaudRate=19200", "DataBits=8",       "Parity=N",
                                                 "StopBits=1", "PIN=",           "DisableCheckPIN=0"};
        // The quick-send window adds its own Timeout=10000 between the PIN and the check flag. The
        // settings key is "Pin" while the log entry is "PIN", and the log shows stars in place of
        // the digits.
        QTest::newRow("quick send time-out")
            << "QuickSend" << QStringList{"Port=/dev/pts/7", "BaudRate=115200",   "DataBits=7", "Parity=E",
                                          "StopBits=2",      "DisableCheckPIN=1", "Pin=1234"}
            << QStringList{"Port=/dev/pts/7", "BaudRate=115200", "DataBits=7",    "Parity=E",
                           "StopBits=2",      "PIN=****",        "Timeout=10000", "DisableCheckPIN=1"};
        // Ties go to the even neighbour: 9600.5 becomes 9600, but 7.5 becomes 8. The flag value 2
        // is not 1, so 0 is written.
        QTest::newRow("fraction rounded half to even, check flag only for 1")
            << "Interactive" << QStringList{"BaudRate=9600.5", "DataBits=7.5", "DisableCheckPIN=2"}
            << QStringList{"Port=COM1",  "BaudRate=9600", "DataBits=8",       "Parity=N",
                           "StopBits=1", "PIN=",          "DisableCheckPIN=0"};
    }
    void portStepWritesInOrder()
    {
        QFETCH(QString, window);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, writes);
        StoreAll(stored);
        FakeGsmDevice device;
        Shown shown;
        QVERIFY(SetMainCommParameters(device, VariantByName(window), shown.report()));
        QCOMPARE(device.writes(), writes);
        // The probe reads the service centre after the writes.
        QCOMPARE(device.log.last(), QStringLiteral("SMSC"));
        // One entry more than the writes leaves room for the probe alone, so any other logged read
        // in this step would fail here.
        QCOMPARE(device.log.size(), writes.size() + 1);
        QVERIFY(shown.dialogs.calls.isEmpty());
    }

    void pinIsTrimmedOnce()
    {
        // The blanks on both sides show that trimming happens before the PIN reaches the device.
        Store(QStringLiteral("Pin"), QStringLiteral(" 1234 "));
        FakeGsmDevice device;
        Shown shown;
        QVERIFY(SetMainCommParameters(device, SessionVariants::Inbox, shown.report()));
        QCOMPARE(device.enteredPin(), QStringLiteral("1234"));
        // The device must hold the real PIN, yet no log line may contain it; this is why the write
        // is expected as stars elsewhere.
        for (const QString& line : device.log)
            QVERIFY2(!line.contains(QLatin1String("1234")), qPrintable(line));
    }

    void openLineWritesNothingUntilDisconnect()
    {
        FakeGsmDevice device;
        Shown shown;
        // The first call opens the line with the default COM1. The later calls depend on that open
        // state, so the order of the three calls matters.
        QVERIFY(SetMainCommParameters(device, SessionVariants::OutBox, shown.report()));
        QVERIFY(device.IsOpen());
        device.log.clear();

        Store(QStringLiteral("Port"), QStringLiteral("COM5"));
        // A different window and a changed port make no difference while the line is open: even
        // the quick-send time-out is left unwritten.
        QVERIFY(SetMainCommParameters(device, SessionVariants::QuickSend, shown.report()));
        QCOMPARE(device.log, QStringList{QStringLiteral("SMSC")}); // still probed, nothing written
        QCOMPARE(device.Port(), QStringLiteral("COM1"));

        // After the disconnect the parameters are written again, and only now does the stored COM5
        // take effect.
        device.Disconnect();
        device.log.clear();
        QVERIFY(SetMainCommParameters(device, SessionVariants::OutBox, shown.report()));
        QCOMPARE(device.writes().first(), QStringLiteral("Port=COM5"));
    }

    // What each window shows when the probe answers or fails.
    void portStepReports_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("probeFails");
        QTest::addColumn<QStringList>("statuses");
        QTest::addColumn<QStringList>("boxes");
        const QString cant = QStringLiteral("Cant Connect To Device Please Check Your Connection");
        // The outbox and quick-send windows add this ending to the failure text; the interactive
        // window shows the text without it.
        const QString abort = cant + QStringLiteral(" ,Abort Send");
        const QString box = QStringLiteral("Connection Error|") + cant;
        QTest::newRow("outbox ok") << "OutBox" << false << QStringList{"Try To Start Connection", "Connection Is Ok"}
                                   << QStringList{};
        // The outbox gets two lines for one failure and no box: first the reason, then its own
        // closing line.
        QTest::newRow("outbox fails") << "OutBox" << true
                                      << QStringList{"Try To Start Connection", abort,
                                                     "Error In Connection Please Check Your Device"}
                                      << QStringList{};
        QTest::newRow("quick send ok") << "QuickSend" << false << QStringList{"Start Connection", "Connection Is Ok"}
                                       << QStringList{};
        // Quick send shows the failure twice, as a status line with the abort ending and as a box
        // without it.
        QTest::newRow("quick send fails")
            << "QuickSend" << true << QStringList{"Start Connection", abort} << QStringList{box};
        // The inbox has no status lines at all, so success is silent and a failure appears as a
        // box alone.
        QTest::newRow("inbox ok") << "Inbox" << false << QStringList{} << QStringList{};
        QTest::newRow("inbox fails") << "Inbox" << true << QStringList{} << QStringList{box};
        QTest::newRow("interactive ok") << "Interactive" << false
                                        << QStringList{"Try To Send SMS... Please wait...", "Connection Is Ok"}
                                        << QStringList{};
        QTest::newRow("interactive fails")
            << "Interactive" << true << QStringList{"Try To Send SMS... Please wait...", cant} << QStringList{};
        // The settings window shows nothing even on failure; its caller learns of it from the
        // return value.
        QTest::newRow("settings fails") << "Settings" << true << QStringList{} << QStringList{};
    }
    void portStepReports()
    {
        QFETCH(QString, window);
        QFETCH(bool, probeFails);
        QFETCH(QStringList, statuses);
        QFETCH(QStringList, boxes);
        FakeGsmDevice device;
        // The failure is set on the SMSC read because that read is the probe. Without Raise::Yes
        // it takes the reported path, unlike the raised fault in portStepRaisedErrors.
        if (probeFails)
            device.failNext(QStringLiteral("SMSC"), GsmDevice::ErrorTimeout, QStringLiteral("No answer"));
        Shown shown;
        QCOMPARE(SetMainCommParameters(device, VariantByName(window), shown.report()), !probeFails);
        QCOMPARE(shown.statuses, statuses);
        QCOMPARE(shown.boxes(), boxes);
        // The step's own error check never shows the device's report.
        QVERIFY(!shown.boxes().join(QLatin1Char(' ')).contains(QLatin1String("No answer")));
    }

    void interactivePollStatus()
    {
        FakeGsmDevice device;
        Shown shown;
        // The purpose changes the opening line for the same variant: reading says it is
        // connecting, whereas the default purpose says it is sending. The closing line is the same
        // for both.
        QVERIFY(SetMainCommParameters(device, SessionVariants::Interactive, shown.report(), SessionPurpose::Read));
        QCOMPARE(shown.statuses,
                 (QStringList{QStringLiteral("Try To Connect... Please wait..."), QStringLiteral("Connection Is Ok")}));
    }

    // A setting that is no number, or a device fault: not connected, and no
    // report of the step's own (the outbox shows its one line). A bad number
    // is found before anything reaches the device.
    void portStepRaisedErrors_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<bool>("deviceRaises");
        QTest::addColumn<QStringList>("writes");
        QTest::newRow("empty baud rate") << QStringList{"BaudRate="} << false << QStringList{};
        QTest::newRow("baud rate abc") << QStringList{"BaudRate=abc"} << false << QStringList{};
        QTest::newRow("data bits too large") << QStringList{"DataBits=40000"} << false << QStringList{};
        QTest::newRow("device raises") << QStringList{} << true
                                       << QStringList{"Port=COM1",  "BaudRate=19200", "DataBits=8",       "Parity=N",
                                                      "StopBits=1", "PIN=",           "DisableCheckPIN=0"};
    }
    void portStepRaisedErrors()
    {
        QFETCH(QStringList, stored);
        QFETCH(bool, deviceRaises);
        QFETCH(QStringList, writes);
        StoreAll(stored);
        for (const QString& window : {QStringLiteral("OutBox"), QStringLiteral("QuickSend"), QStringLiteral("Inbox"),
                                      QStringLiteral("Interactive")}) {
            FakeGsmDevice device;
            if (deviceRaises)
                device.failNext(QStringLiteral("SMSC"), 5, QStringLiteral("fault"), FakeGsmDevice::Raise::Yes);
            Shown shown;
            QVERIFY(!SetMainCommParameters(device, VariantByName(window), shown.report()));
            QStringList written = device.writes();
            written.removeAll(QStringLiteral("Timeout=10000")); // the quick-send window's own
            QCOMPARE(written, writes);
            QVERIFY(shown.dialogs.calls.isEmpty());
            QStringList expected;
            if (window == QLatin1String("OutBox"))
                expected = {QStringLiteral("Try To Start Connection"),
                            QStringLiteral("Error In Connection Please Check Your Device")};
            else if (window == QLatin1String("QuickSend"))
                expected = {QStringLiteral("Start Connection")};
            else if (window == QLatin1String("Interactive"))
                expected = {QStringLiteral("Try To Send SMS... Please wait...")};
            QCOMPARE(shown.statuses, expected);
        }
    }

    void messageStep_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<int>("deviceLong");
        QTest::addColumn<int>("deviceCharacter");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<int>("error");
        const QStringList defaults{"Validity=24H",       "SendDelay=1000", "SendRetry=2", "Timeout=30000",
                                   "SMSC=+447700900000", "LongMessage=0",  "Character=0"};
        QTest::newRow("new user") << QStringList{} << 0 << 0 << defaults << 0;
        QTest::newRow("defaults from the device")
            << QStringList{} << 2 << 1
            << QStringList{"Validity=24H",       "SendDelay=1000", "SendRetry=2", "Timeout=30000",
                           "SMSC=+447700900000", "LongMessage=2",  "Character=1"}
            << 0;
        QTest::newRow("names compared exactly")
            << QStringList{"LongMsg=concatenate", "Character=Unicode (16-Bit)"} << 1 << 0
            << QStringList{"Validity=24H",       "SendDelay=1000", "SendRetry=2", "Timeout=30000",
                           "SMSC=+447700900000", "LongMessage=0",  "Character=2"}
            << 0;
        QTest::newRow("stored values") << QStringList{"SMSC=+4912345",  "SendDelay=1.5",           "SendRetry=4",
                                                      "Timeout=2.5",    "LongMsg=Formatted Split", "Validity=Day",
                                                      "ValidityTime=12"}
                                       << 0 << 0
                                       << QStringList{"Validity=12D",  "SendDelay=2000", "SendRetry=4", "Timeout=2000",
                                                      "SMSC=+4912345", "LongMessage=2",  "Character=0"}
                                       << 0;
        QTest::newRow("week") << QStringList{"Validity=Week", "ValidityTime=2"} << 0 << 0
                              << QStringList{"Validity=2W",        "SendDelay=1000", "SendRetry=2", "Timeout=30000",
                                             "SMSC=+447700900000", "LongMessage=0",  "Character=0"}
                              << 0;
        QTest::newRow("empty SMSC leaves the device alone")
            << QStringList{"SMSC=", "Validity="} << 0 << 0
            << QStringList{"Validity=24",   "SendDelay=1000", "SendRetry=2",
                           "Timeout=30000", "LongMessage=0",  "Character=0"}
            << 0;
        // A bad number fails the step before anything reaches the device.
        QTest::newRow("empty time-out") << QStringList{"Timeout="} << 0 << 0 << QStringList{}
                                        << int(ErrorNumber::TypeMismatch);
        QTest::newRow("send delay beyond 32-bit milliseconds")
            << QStringList{"SendDelay=3000000"} << 0 << 0 << QStringList{} << int(ErrorNumber::Overflow);
        QTest::newRow("retry beyond 16 bits")
            << QStringList{"SendRetry=40000"} << 0 << 0 << QStringList{} << int(ErrorNumber::Overflow);
    }
    void messageStep()
    {
        QFETCH(QStringList, stored);
        QFETCH(int, deviceLong);
        QFETCH(int, deviceCharacter);
        QFETCH(QStringList, writes);
        QFETCH(int, error);
        StoreAll(stored);
        FakeGsmDevice device;
        device.setLongMessage(static_cast<pdu::LongMode>(deviceLong));
        device.setCharacter(static_cast<pdu::Alphabet>(deviceCharacter));
        device.log.clear();
        int raised = 0;
        try {
            SetSMSParameters(device);
        } catch (const AppError& e) {
            raised = e.record().number;
        }
        QCOMPARE(raised, error);
        QCOMPARE(device.writes(), writes);
        // The device's service centre is asked first, even when one is stored.
        QCOMPARE(device.log.first(), QStringLiteral("SMSC"));
    }

    void sendProbe()
    {
        QObject window;
        OperationState state(&window);
        FakeGsmDevice device;
        Shown shown;
        // A successful probe is one signal read with no message. The same Shown is used for the
        // failing call below, so its exact lists also prove that this call reported nothing.
        QCOMPARE(SendProbe(device, SessionVariants::QuickSend, shown.report(), state), ProbeResult::Answered);
        QCOMPARE(device.log, QStringList{QStringLiteral("SignalStrengh")});

        device.failNext(QStringLiteral("SignalStrengh"), GsmDevice::ErrorTimeout);
        QCOMPARE(SendProbe(device, SessionVariants::QuickSend, shown.report(), state), ProbeResult::Failed);
        const QString text = QStringLiteral("Cant Connect To Device Please Check Your Coneection");
        QCOMPARE(shown.boxes(), QStringList{QStringLiteral("Connection Error|") + text});
        QCOMPARE(shown.statuses, QStringList{text});

        // With a close pending, the probe gives Stopped before it touches the device, which keeps
        // a closing window apart from a failed connection.
        ClosingOperation closing;
        device.log.clear();
        QCOMPARE(SendProbe(device, SessionVariants::OutBox, shown.report(), closing.state), ProbeResult::Stopped);
        QVERIFY(device.log.isEmpty());
    }

    void wholeSetUpOfASend()
    {
        QObject window;
        OperationState state(&window);
        FakeGsmDevice device;
        Shown shown;
        QVERIFY(DeviceSessionSetup(device, SessionVariants::OutBox, shown.report(), state));
        // indexOf finds the first SMSC read, which is the port step's probe; the message step
        // reads the service centre again later. Line parameters must come before it and message
        // parameters after it, with the signal probe last.
        const int probe = device.log.indexOf(QStringLiteral("SMSC"));
        QVERIFY(device.log.indexOf(QStringLiteral("set DisableCheckPIN=0")) < probe);
        QVERIFY(device.log.indexOf(QStringLiteral("set Validity=24H")) > probe);
        QCOMPARE(device.log.last(), QStringLiteral("SignalStrengh"));

        // Not connected: no message step.
        device.Disconnect();
        device.log.clear();
        // The line was closed above, so the port step starts afresh and now fails at its probe.
        // Neither the message step nor the signal probe may follow.
        device.failNext(QStringLiteral("SMSC"), GsmDevice::ErrorPortOpen);
        QVERIFY(!DeviceSessionSetup(device, SessionVariants::OutBox, shown.report(), state));
        QVERIFY(device.entries(QStringLiteral("set Validity")).isEmpty());
        QVERIFY(!device.log.contains(QStringLiteral("SignalStrengh")));
    }

    void refusedServiceCentreIsToldOnce()
    {
        QObject window;
        OperationState state(&window);
        FakeGsmDevice device;
        Store(QStringLiteral("SMSC"), QStringLiteral("not a number"));
        // Fails the write of the service centre, not the read that serves as the probe, so the
        // connection itself succeeds.
        device.failNext(QStringLiteral("setSMSC"), GsmDevice::ErrorBadNumber,
                        QStringLiteral("\"not a number\" is no service centre number; it was not written."));
        Shown shown;
        QStringList warnings;
        SessionReport report = shown.report();
        // With this callback set, the refusal goes to the warning line and no box is shown. The
        // lambda refers to the local list, which must outlive the report.
        report.warning = [&](const QString& text) { warnings.append(text); };
        // The session goes on with the service centre in use, and says why once.
        QVERIFY(DeviceSessionSetup(device, SessionVariants::OutBox, report, state));
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings[0].contains(QLatin1String("\"not a number\" is no service centre number")),
                 qPrintable(warnings[0]));
        QVERIFY(shown.boxes().isEmpty());
        QCOMPARE(device.smsc, QStringLiteral("+447700900000"));

        // A window without a warning line gets a box instead.
        device.failNext(QStringLiteral("setSMSC"), GsmDevice::ErrorBadNumber, QStringLiteral("refused."));
        Shown boxed;
        // The line is still open from the first run, but the message step writes its values on
        // every set-up, so the refusal comes up again.
        QVERIFY(DeviceSessionSetup(device, SessionVariants::QuickSend, boxed.report(), state));
        QCOMPARE(boxed.boxes().size(), 1);
        QVERIFY(boxed.boxes()[0].startsWith(QLatin1String("Pellora|")));
    }

    void pauseBetweenMessagesRunsInTheEventLoop()
    {
        QObject window;
        OperationState state(&window);
        FakeGsmDevice device;
        device.setSendDelay(300);
        // Nothing sent yet: no pause.
        QVERIFY(PauseBetweenMessages(device, state));

        device.SendSms({.phone = QStringLiteral("+1"), .text = QStringLiteral("a")});
        bool ranMeanwhile = false;
        QTimer::singleShot(50, [&] { ranMeanwhile = true; });
        QElapsedTimer clock;
        clock.start();
        QVERIFY(PauseBetweenMessages(device, state));
        QVERIFY2(clock.elapsed() >= 280, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(ranMeanwhile);
        // The pause is counted from the end of the last message: spent already.
        QVERIFY(PauseBetweenMessages(device, state));
        QCOMPARE(device.entries(QStringLiteral("SendSms")).size(), 1);

        // A failed message counts too; a window closing during the pause ends
        // it at once.
        device.setSendDelay(60000);
        device.noAnswerNext();
        QVERIFY(device.SendSms({.phone = QStringLiteral("+1"), .text = QStringLiteral("b")}).mayHaveBeenSent());
        QCOMPARE(device.sent.size(), 2);
        QVERIFY(!device.sent.last().confirmed);
        OperationScope scope(state);
        QTimer::singleShot(50, [&] { state.deferClose(); });
        QVERIFY(!PauseBetweenMessages(device, state));
    }

    // --- reading ---------------------------------------------------------------

    void readingWritesChoicesAndWalksEveryMessage()
    {
        QObject window;
        OperationState state(&window);
        FakeGsmDevice device;
        // The gap from 2 to 5 shows that messages are deleted by their index on the device and not
        // by their position in the list.
        device.messages = {FakeGsmDevice::Message(1, "+111", "one"), FakeGsmDevice::Message(2, "+222", "two"),
                           FakeGsmDevice::Message(5, "+555", "five")};
        QStringList shown;
        QStringList rows;
        ReadChoices choices;
        choices.status = [&](const QString& t) { shown.append(t); };
        choices.memory = MemoryForListEntry(1);
        choices.concatenate = false;
        choices.deleteAfter = true;
        // Looks the message up on the device at the moment of the call. Were it deleted first, the
        // row would end in "|gone" and the comparison would fail. Returning true marks it as dealt
        // with, which allows the deletion.
        choices.perMessage = [&](const DeviceMessage& m) {
            // The row is written while the message is still on the device.
            bool held = false;
            for (const DeviceMessage& d : device.messages)
                held = held || d.Index == m.Index;
            rows.append(m.Sender + QLatin1Char('|') + m.Text + (held ? "" : "|gone"));
            return true;
        };
        const ReadResult result = ReadDeviceMessages(device, state, choices);
        QCOMPARE(result.outcome, ReadOutcome::Read);
        QCOMPARE(result.deleted, 3);
        QCOMPARE(rows, (QStringList{"+111|one", "+222|two", "+555|five"}));
        QCOMPARE(device.log,
                 (QStringList{"set MessageMemory=ME", "Fetch 2 ME parts", "Delete 1", "Delete 2", "Delete 5"}));
        QVERIFY(device.messages.isEmpty());
        // The closing line says 0 although three messages were read, because all three were
        // deleted; without deletion the total for three messages is 3.
        QCOMPARE(shown, (QStringList{"Reading messages... Please wait...", "Total Messages: 0"}));
    }

    void readingChoices_data()
    {
        QTest::addColumn<int>("memoryEntry");
        QTest::addColumn<bool>("concatenation"); // written when true
        QTest::addColumn<QStringList>("log");
        QTest::newRow("SIM, joined") << 0 << true << QStringList{"set MessageMemory=SM", "Fetch 2 SM joined"};
        // Entry -1 selects no memory, so no memory write is logged and the fetch uses what the
        // fake device starts with.
        QTest::newRow("no entry chosen, nothing written") << -1 << false << QStringList{"Fetch 2 SM joined"};
    }
    void readingChoices()
    {
        QFETCH(int, memoryEntry);
        QFETCH(bool, concatenation);
        QFETCH(QStringList, log);
        QObject window;
        OperationState state(&window);
        FakeGsmDevice device;
        ReadChoices choices;
        choices.memory = MemoryForListEntry(memoryEntry);
        // Concatenation has three states: left unset it is not written, which differs from setting
        // it to false. The log shows the choice through "joined" or "parts" in the fetch entry.
        if (concatenation)
            choices.concatenate = true;
        ReadDeviceMessages(device, state, choices);
        QCOMPARE(device.log, log);
    }

    void failedActionKeepsTheMessageOnTheDevice()
    {
        QObject window;
        OperationState state(&window);
        FakeGsmDevice device;
        device.messages = {FakeGsmDevice::Message(1, "+1", "a"), FakeGsmDevice::Message(2, "+2", "b"),
                           FakeGsmDevice::Message(3, "+3", "c")};
        ReadChoices choices;
        choices.deleteAfter = true;
        // The throw at index 2 stands for a row that could not be saved. The error passes through
        // the read to its caller.
        choices.perMessage = [](const DeviceMessage& m) -> bool {
            if (m.Index == 2)
                throw AppError(ErrorNumber::DatabaseFailure, QStringLiteral("disk full"));
            return true;
        };
        QVERIFY_THROWS_EXCEPTION(AppError, ReadDeviceMessages(device, state, choices));
        // Each message is deleted right after its own action. Message 1 is already gone when
        // message 2 fails, while 2 and 3 stay on the device and can be read again.
        QCOMPARE(device.entries(QStringLiteral("Delete")), QStringList{QStringLiteral("Delete 1")});
        QCOMPARE(device.messages.size(), 2);
    }

    void onlyDealtWithMessagesAreDeleted()
    {
        QObject window;
        OperationState state(&window);
        FakeGsmDevice device;
        device.messages = {FakeGsmDevice::Message(1, "+1", "stop"), FakeGsmDevice::Message(2, "+2", "hello"),
                           FakeGsmDevice::Message(3, "+3", "stop")};
        ReadChoices choices;
        choices.deleteAfter = true;
        // The return value decides about deletion: "hello" gives false and stays, while reading
        // continues with message 3.
        choices.perMessage = [](const DeviceMessage& m) { return m.Text == QLatin1String("stop"); };
        const ReadResult result = ReadDeviceMessages(device, state, choices);
        QCOMPARE(result.messagesDealtWith, 2);
        QCOMPARE(device.entries(QStringLiteral("Delete")),
                 (QStringList{QStringLiteral("Delete 1"), QStringLiteral("Delete 3")}));
    }

    void readingEdgeCases_data()
    {
        QTest::addColumn<int>("messages");
        QTest::addColumn<bool>("fetchFails");
        QTest::addColumn<bool>("onlyNew");
        QTest::addColumn<bool>("hint");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("actions");
        QTest::addColumn<QString>("lastStatus");
        QTest::newRow("no messages") << 0 << false << false << false << int(ReadOutcome::Read) << 0
                                     << "Total Messages: 0";
        QTest::newRow("no messages, hint not added")
            << 0 << false << false << true << int(ReadOutcome::Read) << 0 << "Total Messages: 0";
        QTest::newRow("three with hint") << 3 << false << false << true << int(ReadOutcome::Read) << 3
                                         << "Total Messages: 3\n(double click on a message to view)";
        QTest::newRow("a failed fetch says so, not an empty count")
            << 3 << true << false << false << int(ReadOutcome::FetchFailed) << 0
            << "Messages Could Not Be Read: No answer";
        QTest::newRow("only new, none new: said so")
            << 2 << false << true << false << int(ReadOutcome::NoNewMessage) << 0 << "No New Messages";
    }
    void readingEdgeCases()
    {
        QFETCH(int, messages);
        QFETCH(bool, fetchFails);
        QFETCH(bool, onlyNew);
        QFETCH(bool, hint);
        QFETCH(int, outcome);
        QFETCH(int, actions);
        QFETCH(QString, lastStatus);
        QObject window;
        OperationState state(&window);
        FakeDialogs dialogs;
        FakeGsmDevice device;
        for (int i = 1; i <= messages; ++i)
            device.messages.append(FakeGsmDevice::Message(qint16(i), "+1", "x"));
        if (fetchFails)
            device.failNext(QStringLiteral("Fetch"), GsmDevice::ErrorTimeout, QStringLiteral("No answer"));
        QStringList shown;
        int calls = 0;
        bool cleared = false;
        ReadChoices choices;
        choices.status = [&](const QString& t) { shown.append(t); };
        choices.onlyNew = onlyNew;
        choices.countHint = hint;
        choices.showErrorsIn = &dialogs;
        choices.beforeMessages = [&] { cleared = true; };
        choices.perMessage = [&](const DeviceMessage&) {
            ++calls;
            return true;
        };
        const ReadResult result = ReadDeviceMessages(device, state, choices);
        QCOMPARE(int(result.outcome), outcome);
        QCOMPARE(calls, actions);
        QCOMPARE(cleared, outcome == int(ReadOutcome::Read));
        QCOMPARE(shown.last(), lastStatus);
        // Handed the reader's dialogs, the reading shows the device's failure there.
        QCOMPARE(dialogs.messageTexts(), fetchFails ? QStringList{QStringLiteral("No answer")} : QStringList{});
    }

    void readingStopsQuietlyWhenTheWindowCloses()
    {
        ClosingOperation closing;
        FakeGsmDevice device;
        device.messages = {FakeGsmDevice::Message(1, "+1", "a")};
        QStringList shown;
        ReadChoices choices;
        choices.status = [&](const QString& t) { shown.append(t); };
        // A memory is chosen so that the empty log below proves something: the stop comes before
        // even this first write. The opening status line is still shown.
        choices.memory = QStringLiteral("SM");
        choices.perMessage = [](const DeviceMessage&) { return true; };
        QCOMPARE(ReadDeviceMessages(device, closing.state, choices).outcome, ReadOutcome::Stopped);
        QVERIFY(device.log.isEmpty());
        QCOMPARE(shown, QStringList{QStringLiteral("Reading messages... Please wait...")});
    }
};

// Runs the tests under a QCoreApplication, without a GUI. Its event support is enough for the
// timers used above. The moc include after it is needed because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TestSessionSetup)
#include "test_session_setup.moc"
