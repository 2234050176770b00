// The AT engine against the modem simulator, through a real serial port
// (the simulator's pseudo-terminal).

#include "base/app/device_wait.h"
#include "base/device/at_gsm_device.h"
#include "base/device/port_names.h"
#include "base/device/session_setup.h"
#include "base/settings/settings_store.h"
#include "support/fake_dialogs.h"
#include "support/loop_probe.h"
#include "support/modem_sim_process.h"
#include "support/process_memory.h"
#include "support/sim_entries.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <utility>

namespace {

// The text is 194 characters long, and that length matters. It is over the 160 that fit one GSM
// 7-bit message and under the 306 that fit two joined parts of 153, so the tests can count on
// exactly two parts when it is split or concatenated.
const QString LongText = QStringLiteral(
    "Dear customer, your order 4711 has left our warehouse today and will reach you within two working days. "
    "Please keep this message; the courier will ask for the code 93 when he arrives. Thank you!");

struct Rig {
    explicit Rig(const QStringList& simArguments = {}) : sim(simArguments) {}
    ModemSimProcess sim;
    FakeDialogs dialogs;
    std::unique_ptr<AtGsmDevice> device;

    bool start()
    {
        if (!sim.start())
            return false;
        device = std::make_unique<AtGsmDevice>();
        device->setPort(sim.devicePath());
        device->setTimeout(2000);
        device->setSendDelay(0);
        device->setSendRetry(0);
        device->setRetryPauseMs(100);
        return true;
    }
};

#define START(rig) QVERIFY2((rig).start(), qPrintable((rig).sim.errorString()))
#define SIM(rig, line) QVERIFY2((rig).sim.command(QStringLiteral(line)), qPrintable((rig).sim.errorString()))
#define NO_ERROR(dev) QVERIFY2((dev).LastError() == 0, qPrintable((dev).LastErrorText()))
#define SENT(outcome)                                                                                                  \
    do {                                                                                                               \
        const SendOutcome sent_ = (outcome);                                                                           \
        QVERIFY2(sent_.sent(), qPrintable(sent_.errorText));                                                           \
    } while (false)

OutgoingSms Sms(const QString& phone, const QString& text, bool flash = false)
{
    OutgoingSms message;
    message.phone = phone;
    message.text = text;
    message.flash = flash;
    return message;
}

// A message handler is a plain function pointer without a context argument, so the captured lines
// have to live outside the test. The test that uses the list clears it first.
QStringList CapturedMessages;

void Capture(QtMsgType, const QMessageLogContext&, const QString& text)
{
    CapturedMessages.append(text);
}

// A port name that stays while the modem behind it changes, as
// /dev/serial/by-id/... does: a link to a simulator's terminal.
struct StablePort {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("modem"));

    bool pointAt(const ModemSimProcess& sim)
    {
        QFile::remove(path);
        return QFile::link(sim.terminalPath(), path);
    }
};

// Adds the texts up in the order the simulator received them, without a separator, so the result
// equals the original text only if nothing was lost, doubled or swapped between the parts.
QString JoinTexts(const QList<SimMessage>& messages)
{
    QString text;
    for (const SimMessage& m : messages)
        text += m.text;
    return text;
}

} // namespace

class TestAtEngine : public QObject {
    Q_OBJECT

private slots:
    // Runs before each test and each data row. The engine keeps the refusal of a PIN in the stored
    // settings, so without this a PIN refused in one test would count as refused in the following
    // ones.
    void init() { ClearSettingsForTesting(); }

    void portNames_data();
    void portNames();
    void availablePortsAreDevicePaths();
    void portSettingThePlatformCannotGive_data();
    void portSettingThePlatformCannotGive();
    void everyLineSettingIsApplied();
    void settingsTakeEffectAfterDisconnect();

    void connectWithoutPin();
    void connectWithPin();
    void wrongPinIsNotEnteredAgain();
    void unusablePinsAreNotSent();
    void pinNeverInTraces();
    void pukIsReportedNotAnswered();
    void rejectedPinIsNotEnteredAtALaterStart();
    void lateRefusalIsRecorded_data();
    void lateRefusalIsRecorded();
    void noPinEnteredWhereARefusalCannotBeKept();
    void pinNotEnteredWithTooFewAttemptsLeft();

    void sendSingle();
    void sendLong_data();
    void sendLong();
    void concatenationReferenceChangesPerMessage();
    void sendUnicode_data();
    void sendUnicode();
    void badNumbersAreNotSent();
    void smscIsReadWrittenAndUsed();
    void cmsErrorOnChosenSend();
    void eachPartReachesTheModemOnce_data();
    void eachPartReachesTheModemOnce();
    void answerLaterThanTheResyncWait();
    void failedSecondPartFailsTheMessage();
    void errorsAsTexts();
    void silentModemFailsWithinTimeout();
    void modemFallingSilentMidSession();
    void slowAnswersWithinTimeout();
    void waitingServesTheEventLoopButNoTimer();
    void operationAskedForDuringAWaitIsRefused();
    void lostLineClosesTheDevice();
    void replugIsReopenedAtTheNextOperation();
    void noModemOnThePort();
    void modemLeftWaitingForMessageText();
    void linesOpenWithModemsThatAnswerOddly_data();
    void linesOpenWithModemsThatAnswerOddly();
    void serviceCentreOfAPhoneInUcs2_data();
    void serviceCentreOfAPhoneInUcs2();
    void anEndlessLineIsDroppedAsItComes();
    void aPortThatGoesAwayIsClosed();
    void unsolicitedCodesAndEcho();
    void wapPush();

    void listAndJoin();
    void incompleteSetIsOneMessageWithTheGapMarked();
    void deleteWhileEnumeratingSkipsNothing();
    void phoneMemory();
    void entriesOfRealPhones();
    void listingsOfAnySizeReadWhole();
    void slowLineListingWaitsForTheCountStored();
    void storageIndexAbove32767();

    void information();
    void networkOperator();
    void batteryAndSignalEdges();
};

// --- port names and line settings ------------------------------------------------

void TestAtEngine::portNames_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("names");
    QTest::newRow("COM1") << "COM1"
                          << "/dev/ttyS0" << true;
    QTest::newRow("com12") << "com12"
                           << "/dev/ttyS11" << true;
    // COM numbers start at one and ttyS numbers at zero, so COM256 becomes ttyS255. The rows below
    // take the values just outside the range, 0 and 257: those come back unchanged and do not
    // count as naming a port.
    QTest::newRow("COM256") << "COM256"
                            << "/dev/ttyS255" << true;
    QTest::newRow("COM0") << "COM0"
                          << "COM0" << false;
    QTest::newRow("COM257") << "COM257"
                            << "COM257" << false;
    // A text that is no port name passes through the path function as it is. Only the second
    // function tells it apart from a real path, so both results are checked in each row.
    QTest::newRow("Select Port") << "Select Port"
                                 << "Select Port" << false;
    QTest::newRow("usb path") << "/dev/ttyUSB0"
                              << "/dev/ttyUSB0" << true;
    QTest::newRow("by-id") << "/dev/serial/by-id/usb-Modem_123-if00"
                           << "/dev/serial/by-id/usb-Modem_123-if00" << true;
    QTest::newRow("relative") << "ttyUSB0"
                              << "ttyUSB0" << false;
    QTest::newRow("empty") << ""
                           << "" << false;
}

void TestAtEngine::portNames()
{
    QFETCH(QString, port);
    QFETCH(QString, path);
    QFETCH(bool, names);
    QCOMPARE(SerialDevicePath(port), path);
    QCOMPARE(NamesSerialPort(port), names);
}

// A machine without serial ports gives an empty list, and the test passes there too. What it asks
// is that listed entries can be handed to setPort as they are.
void TestAtEngine::availablePortsAreDevicePaths()
{
    QStringList ports = AvailableSerialPorts();
    for (const QString& p : ports)
        QVERIFY2(p.startsWith(QLatin1String("/dev/")), qPrintable(p));
    // removeDuplicates returns how many entries it took out, so zero means that no port was listed
    // twice. It changes the list, which is why ports is not const.
    QCOMPARE(ports.removeDuplicates(), 0);
}

void TestAtEngine::portSettingThePlatformCannotGive_data()
{
    QTest::addColumn<qint32>("baud");
    QTest::addColumn<qint16>("dataBits");
    QTest::addColumn<QString>("parity");
    QTest::addColumn<QString>("stopBits");
    // A fragment that the error text has to contain, so that the user learns which of the four
    // settings was refused.
    QTest::addColumn<QString>("named");
    // The values streamed into a row must have exactly the type of their column, hence the qint16
    // casts; a bare 8 is an int and would not match.
    QTest::newRow("14400 baud") << 14400 << qint16(8) << "N"
                                << "1"
                                << "14400";
    QTest::newRow("1.5 stop bits") << 19200 << qint16(8) << "N"
                                   << "1.5"
                                   << "1.5 stop bits";
    QTest::newRow("4 data bits") << 19200 << qint16(4) << "N"
                                 << "1"
                                 << "4 data bits";
    QTest::newRow("parity X") << 19200 << qint16(8) << "X"
                              << "1"
                              << "\"X\"";
}

void TestAtEngine::portSettingThePlatformCannotGive()
{
    QFETCH(qint32, baud);
    QFETCH(qint16, dataBits);
    QFETCH(QString, parity);
    QFETCH(QString, stopBits);
    QFETCH(QString, named);
    Rig rig;
    START(rig);
    AtGsmDevice& d = *rig.device;
    d.setBaudRate(baud);
    d.setDataBits(dataBits);
    d.setParity(parity);
    d.setStopBits(stopBits);
    d.Connect();
    QCOMPARE(d.LastError(), qint32(GsmDevice::ErrorPortSetting));
    QVERIFY2(d.LastErrorText().contains(named), qPrintable(d.LastErrorText()));
    QVERIFY(!d.IsOpen());
    QVERIFY(ReportDeviceError(d, rig.dialogs) != 0);
    QCOMPARE(rig.dialogs.messageTexts(), QStringList{d.LastErrorText()});
    QCOMPARE(rig.dialogs.calls.first().title, QStringLiteral("Pellora"));
    QCOMPARE(rig.dialogs.calls.first().icon, DialogIcon::Critical);
    // No line was opened, so the simulator heard nothing.
    QVERIFY(rig.sim.logLines().isEmpty());
}

void TestAtEngine::everyLineSettingIsApplied()
{
    Rig rig;
    START(rig);
    AtGsmDevice& d = *rig.device;
    // Each row goes through a full connect and disconnect, because the line settings are applied
    // when the line is opened. The speeds run from 110 to 921600, and two stop bits are tried at
    // both a low and a high speed.
    const struct {
        qint32 baud;
        qint16 bits;
        const char* parity;
        const char* stop;
    } cases[] = {
        {9600, 8, "N", "2"}, {115200, 8, "N", "1"}, {921600, 8, "N", "2"}, {110, 8, "N", "1"}, {19200, 8, "N", "1"}};
    for (const auto& c : cases) {
        d.setBaudRate(c.baud);
        d.setDataBits(c.bits);
        d.setParity(QString::fromLatin1(c.parity));
        d.setStopBits(QString::fromLatin1(c.stop));
        d.Connect();
        // The message spells out the row, for instance "9600 8N2", since all cases share this one
        // line and the line number alone would not tell them apart.
        QVERIFY2(d.LastError() == 0,
                 qPrintable(QStringLiteral("%1 %2%3%4: %5")
                                .arg(c.baud)
                                .arg(c.bits)
                                .arg(QLatin1String(c.parity), QLatin1String(c.stop), d.LastErrorText())));
        QVERIFY(d.IsOpen());
        d.Disconnect();
        QVERIFY(!d.IsOpen());
    }
    // A pseudo-terminal carries eight bits without parity only: the line
    // refuses the rest, and that is reported rather than passed over.
    d.setDataBits(7);
    d.setParity(QStringLiteral("E"));
    d.Connect();
    QCOMPARE(d.LastError(), qint32(GsmDevice::ErrorPortSetting));
    QVERIFY2(d.LastErrorText().contains(QLatin1String("7 data bits")), qPrintable(d.LastErrorText()));
    QVERIFY(!d.IsOpen());
    d.setDataBits(8);
    d.setParity(QStringLiteral("M"));
    d.Connect();
    QCOMPARE(d.LastError(), qint32(GsmDevice::ErrorPortSetting));
    QVERIFY(!d.IsOpen());
    // Back to a setting the terminal accepts, so that the two attempts below fail because of the
    // port and not because of the parity.
    d.setParity(QStringLiteral("N"));

    // This is the text that portNames lists as naming no port. Connecting with it gives the same
    // error code as a path that does not exist.
    d.setPort(QStringLiteral("Select Port"));
    d.Connect();
    QCOMPARE(d.LastError(), qint32(GsmDevice::ErrorPortOpen));
    d.setPort(QStringLiteral("/dev/pellora-no-such-port"));
    d.Connect();
    QCOMPARE(d.LastError(), qint32(GsmDevice::ErrorPortOpen));
    QVERIFY(d.LastErrorText().contains(QLatin1String("/dev/pellora-no-such-port")));
}

// Shows when a changed setting counts: port and speed are read when the line is opened, and a line
// already open goes on with what it was opened with.
void TestAtEngine::settingsTakeEffectAfterDisconnect()
{
    Rig rig;
    START(rig);
    AtGsmDevice& d = *rig.device;
    // A device operation opens the line by itself.
    QCOMPARE(d.SMSC(), QStringLiteral("+447700900000"));
    QVERIFY(d.IsOpen());
    // Both new values are unusable on purpose. If either reached the open line, the next query
    // would fail instead of returning the same number again.
    d.setPort(QStringLiteral("/dev/pellora-no-such-port"));
    d.setBaudRate(14400);
    QCOMPARE(d.SMSC(), QStringLiteral("+447700900000"));
    NO_ERROR(d);
    d.Disconnect();
    // SMSC now has to reopen the line and meets both bad values. The speed is reported first; once
    // it is corrected, the same call gets as far as the missing port and reports that.
    QVERIFY(d.SMSC().isEmpty());
    QCOMPARE(d.LastError(), qint32(GsmDevice::ErrorPortSetting));
    d.setBaudRate(19200);
    d.SMSC();
    QCOMPARE(d.LastError(), qint32(GsmDevice::ErrorPortOpen));
}

// --- PIN -------------------------------------------------------------------------

void TestAtEngine::connectWithoutPin()
{
    Rig rig;
    START(rig);
    AtGsmDevice& d = *rig.device;
    d.setPIN(QStringLiteral("1234"));
    d.Connect();
    NO_ERROR(d);
    QVERIFY(d.IsOpen());
    QCOMPARE(ReportDeviceError(d, rig.dialogs), qint16(0));
    QVERIFY(rig.dialogs.calls.isEmpty());
    // The SIM did not ask, so no PIN went to it.
    QVERIFY(rig.sim.logLinesStartingWith(QStringLiteral("PIN")).isEmpty());
}

void TestAtEngine::connectWithPin()
{
    Rig rig({QStringLiteral("--pin"), QStringLiteral("1234")});
    START(rig);
    AtGsmDevice& d = *rig.device;

    // Without the PIN check nothing is entered.
    d.setDisableCheckPIN(true);
    d.Connect();
    QVERIFY(rig.sim.logLinesStartingWith(QStringLiteral("PIN")).isEmpty());
    d.Disconnect();

    d.setDisableCheckPIN(false);
    d.setPIN(QStringLiteral("1234"));
    d.Connect();
    NO_ERROR(d);
    QCOMPARE(rig.sim.logLinesStartingWith(QStringLiteral("PIN")), QStringList{QStringLiteral("PIN right")});
    QCOMPARE(d.SMSC(), QStringLiteral("+447700900000"));
    // Once the SIM is ready it is not asked again.
    d.Disconnect();
    d.Connect();
    NO_ERROR(d);
    QCOMPARE(rig.sim.logLinesStartingWith(QStringLiteral("PIN")).size(), 1);

    // A SIM busy for a moment after its PIN is waited for.
    SIM(rig, "pin 4321");
    SIM(rig, "pin-busy 500");
    d.Disconnect();
    d.setPIN(QStringLiteral("4321"));
    QElapsedTimer clock;
    clock.start();
    d.Connect();
    NO_ERROR(d);
    QVERIFY(clock.elapsed() >= 400);
    SENT(d.SendSms(Sms(QStringLiteral("+447700900123"), QStringLiteral("ready"))));

    // Once entered the device keeps no copy of the PIN: a SIM that asks
    // again (switched off and on) gets it only when it is set again, as every
    // session's set-up of a closed line does.
    SIM(rig, "pin 4321");
    d.Disconnect();
    d.Connect();
    QCOMPARE(d.LastError(), qint32(GsmDevice::ErrorPinRequired));
    QCOMPARE(rig.sim.logLinesStartingWith(QStringLiteral("PIN")).size(), 2);
    d.setPIN(QStringLiteral("4321"));
    d.Connect();
    NO_ERROR(d);
}

void TestAtEngine::wrongPinIsNotEnteredAgain()
{
    Rig rig({QStringLiteral("--pin"), QStringLiteral("1234")});
    START(rig);
    AtGsmDevice& d = *rig.device;
    d.setPIN(QStringLiteral("9999"));
    for (int attempt = 0; attempt < 3; ++attempt) {
        d.Connect();
        QCOMPARE(d.LastError(), qint32(GsmDevice::ErrorPinRejected));
        QVERIFY(!d.IsOpen());
        QVERIFY(!d.LastErrorText().contains(QLatin1String("9999")));
    }
    // Every operation tries to open the line; none enters the refused PIN.
    d.SMSC();
    QCOMPARE(d.SendSms(Sms(QStringLiteral("+447700900123"), QStringLiteral("x"))).error,
             qint32(GsmDevice::ErrorPinRejected));
    QCOMPARE(rig.sim.logLinesStartingWith(QStringLiteral("PIN")), QStringList{QStringLiteral("PIN wrong")});

    d.setPIN(QStringLiteral("1234"));
    d.Connect();
    NO_ERROR(d);
    QCOMPARE(rig.sim.logLinesStartingWith(QStringLiteral("PIN")),
             (QStringList{QStringLiteral("PIN wrong"), QStringLiteral("PIN right")}));
}

void TestAtEngine::unusablePinsAreNotSent()
{
    Rig rig({QStringLiteral("--pin"), QStringLiteral("1234")});
    START(rig);
    AtGsmDevice& d = *rig.device;
    // SIM PINs have four to eight digits. The values are empty, too short, too long, one with a
    // quote that would end the quoted string in the command, and one with a line end that would
    // start a second command. All are turned down before anything is written, as if no PIN had
    // been set.
    for (const QString& pin : {QString(), QStringLiteral("12"), QStringLiteral("123456789"), QStringLiteral("12\"4"),
                               QStringLiteral("1234\r\nATD112;")}) {
        d.setPIN(pin);
        d.Connect();
        QCOMPARE(d.LastError(), qint32(GsmDevice::ErrorPinRequired));
        QVERIFY(!d.IsOpen());
    }
    QVERIFY(rig.sim.logLinesStartingWith(QStringLiteral("PIN")).isEmpty());
}

// Runs one refused and one accepted PIN with the traces on, then searches all captured lines and
// both error texts for either number.
void TestAtEngine::pinNeverInTraces()
{
    Rig rig({QStringLiteral("--pin"), QStringLiteral("2468")});
    START(rig);
    AtGsmDevice& d = *rig.device;
    // With the echo on, the modem sends each command back, so the PIN shows up in the received
    // data as well as in the sent data. Both directions have to be masked.
    SIM(rig, "echo-stuck on");
    QLoggingCategory::setFilterRules(QStringLiteral("pellora.device.*=true"));
    CapturedMessages.clear();
    const QtMessageHandler previous = qInstallMessageHandler(Capture);
    d.setPIN(QStringLiteral("1357"));
    d.Connect();
    const QString refused = d.LastErrorText();
    d.setPIN(QStringLiteral("2468"));
    d.Connect();
    const QString accepted = d.LastErrorText();
    // The handler and the filter rules are put back before the first check. A failing check leaves
    // the function at once, and the handler would then swallow the messages of the tests that
    // follow.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    QVERIFY(!CapturedMessages.isEmpty()); // the trace was on
    QVERIFY(rig.dialogs.calls.isEmpty());
    for (const QString& text : CapturedMessages + QStringList{refused, accepted}) {
        QVERIFY2(!text.contains(QLatin1String("1357")) && !text.contains(QLatin1String("2468")), qPrintable(text));
    }
}

void TestAtEngine::pukIsReportedNotAnswered()
{
    Rig rig({QStringLiteral("--puk")});
    START(rig);
    AtGsmDevice& d = *rig.device;
    d.setPIN(QStringLiteral("1234"));
    d.Connect();
    QCOMPARE(d.LastError(), qint32(GsmDevice::ErrorPukRequired));
    QVERIFY(d.LastErrorText().contains(QLatin1String("PUK")));
    // A PUK request must not be answered with the PIN, even though one is set.
    QVERIFY(rig.sim.logLinesStartingWith(QStringLiteral("PIN")).isEmpty());

    // Wrong PINs one after another: the engine stops while one attempt is
    // left, so it never locks the SIM itself.
    SIM(rig, "pin 1234");
    d.setPIN(QStringLiteral("1111"));
    d.Connect();
    QCOMPARE(d.LastError(), qint32(GsmDevice::ErrorPinRejected));
    d.setPIN(QStringLiteral("2222"));
    d.Connect();
    QCOMPARE(d.LastError(), qint32(GsmDevice::ErrorPinRejected));
    // Two attempts have been used up by 1111 and 2222, so one is left. The engine asks for the
    // count first and stops with a different error code, which is why 3333 never appears in the
    // log and the number of wrong entries stays at two.
    d.setPIN(QStringLiteral("3333"));
    d.Connect();
    QCOMPARE(d.LastError(), qint32(GsmDevice::ErrorPinAttempts));
    QVERIFY2(d.LastErrorText().contains(QLatin1String("1 PIN attempt left")), qPrintable(d.LastErrorText()));
    QCOMPARE(rig.sim.logLinesStartingWith(QStringLiteral("PIN wrong")).size(), 2);
}

void TestAtEngine::rejectedPinIsNotEnteredAtALaterStart()
{
    Rig rig({QStringLiteral("--pin"), QStringLiteral("1234")});
    START(rig);
    rig.device->setPIN(QStringLiteral("9999"));
    rig.device->Connect();
    QCOMPARE(rig.device->LastError(), qint32(GsmDevice::ErrorPinRejected));
    // What is kept is a digest, never the PIN.
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Pellora"),
                    QStringLiteral("Pellora"));
    const QString kept = store.value(QStringLiteral("SMSCore/RejectedPin")).toString();
    QVERIFY(!kept.isEmpty());
    QVERIFY(!kept.contains(QLatin1String("9999")));

    // The program starts again with the same settings.
    for (int start = 0; start < 2; ++start) {
        AtGsmDevice again;
        again.setPort(rig.sim.devicePath());
        again.setTimeout(2000);
        again.setPIN(QStringLiteral("9999"));
        again.Connect();
        QCOMPARE(again.LastError(), qint32(GsmDevice::ErrorPinRejected));
    }
    QCOMPARE(rig.sim.logLinesStartingWith(QStringLiteral("PIN")), QStringList{QStringLiteral("PIN wrong")});

    // Another PIN saved: entered, and the refusal is forgotten.
    AtGsmDevice later;
    later.setPort(rig.sim.devicePath());
    later.setPIN(QStringLiteral("1234"));
    later.Connect();
    NO_ERROR(later);
    QCOMPARE(ReadSetting(SettingsSection::SMSCore, QStringLiteral("RejectedPin"), QStringLiteral("x")), QString());
}

// The SIM answers the PIN after the time-out: late within the wait that
// puts the line back in step, or later still. Either way the PIN counts as
// refused and no later start enters it again.
void TestAtEngine::lateRefusalIsRecorded_data()
{
    QTest::addColumn<int>("lateMs");
    QTest::addColumn<QString>("said");
    QTest::newRow("soon after the time-out") << 1000 << "it answered too late: +CME ERROR: 16";
    QTest::newRow("after the wait") << 3500 << "no answer came";
}

void TestAtEngine::lateRefusalIsRecorded()
{
    QFETCH(int, lateMs);
    QFETCH(QString, said);
    Rig rig({QStringLiteral("--pin"), QStringLiteral("1234")});
    START(rig);
    QVERIFY2(rig.sim.command(QStringLiteral("pin-late %1").arg(lateMs)), qPrintable(rig.sim.errorString()));
    rig.device->setTimeout(500);
    rig.device->setPIN(QStringLiteral("9999"));
    rig.device->Connect();
    QCOMPARE(rig.device->LastError(), qint32(GsmDevice::ErrorPinRejected));
    QVERIFY2(rig.device->LastErrorText().contains(said), qPrintable(rig.device->LastErrorText()));
    SIM(rig, "pin-late 0");
    QTest::qWait(lateMs); // the late answer is out of the way of the next start

    AtGsmDevice later;
    later.setPort(rig.sim.devicePath());
    later.setTimeout(500);
    later.setPIN(QStringLiteral("9999"));
    later.Connect();
    QCOMPARE(later.LastError(), qint32(GsmDevice::ErrorPinRejected));
    QCOMPARE(rig.sim.logLinesStartingWith(QStringLiteral("PIN")), QStringList{QStringLiteral("PIN wrong")});
}

// Three starts of a program whose settings folder cannot be written (a
// folder under a plain file fails for root too): a refusal could not be
// recorded, so the stored PIN is never entered and the SIM cannot lock.
void TestAtEngine::noPinEnteredWhereARefusalCannotBeKept()
{
    Rig rig({QStringLiteral("--pin"), QStringLiteral("1234")});
    START(rig);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("/dev/null/settings"));
    for (int start = 0; start < 3; ++start) {
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--connect"), rig.sim.devicePath(), QStringLiteral("9999")});
        QVERIFY(program.waitForFinished(30000));
        const QString told = QString::fromUtf8(program.readAllStandardOutput());
        QVERIFY2(told.startsWith(QString::number(GsmDevice::ErrorPinRequired)), qPrintable(told));
        QVERIFY2(told.contains(QLatin1String("cannot be written")), qPrintable(told));
    }
    QVERIFY(rig.sim.logLinesStartingWith(QStringLiteral("PIN")).isEmpty());
}

// The PIN set here is the right one, and it is still held back: with one attempt left the engine
// cannot know that it is right, and a mistake would lock the SIM.
void TestAtEngine::pinNotEnteredWithTooFewAttemptsLeft()
{
    Rig rig({QStringLiteral("--pin"), QStringLiteral("1234")});
    START(rig);
    AtGsmDevice& d = *rig.device;
    d.setPIN(QStringLiteral("1234"));
    SIM(rig, "pin-left 1");
    d.Connect();
    QCOMPARE(d.LastError(), qint32(GsmDevice::ErrorPinAttempts));
    QVERIFY(!d.IsOpen());
    QVERIFY(rig.sim.logLinesStartingWith(QStringLiteral("PIN")).isEmpty());
    // A modem that cannot tell the attempts left: the PIN is entered.
    SIM(rig, "cpinr off");
    d.Connect();
    NO_ERROR(d);
    QCOMPARE(rig.sim.logLinesStartingWith(QStringLiteral("PIN")), QStringList{QStringLiteral("PIN right")});
}

// --- sending ---------------------------------------------------------------------

void TestAtEngine::sendSingle()
{
    Rig rig;
    START(rig);
    AtGsmDevice& d = *rig.device;
    const QString text = QStringLiteral("Hello [world], 5\u20AC {ok} ~ | ^");
    SENT(d.SendSms(Sms(QStringLiteral("+44 7700-900.123"), text)));
    // A message's own validity goes with it alone.
    OutgoingSms flash = Sms(QStringLiteral("07700900123"), QStringLiteral("Flash!"), true);
    flash.validity = QStringLiteral("2W");
    SENT(d.SendSms(flash));
    QCOMPARE(d.Validity(), QStringLiteral("24H"));
    const QList<SimMessage> got = rig.sim.receivedMessages();
    QCOMPARE(got.size(), 2);
    QCOMPARE(got[0].to, QStringLiteral("+447700900123"));
    QCOMPARE(got[0].text, text);
    QCOMPARE(got[0].alphabet, QStringLiteral("GSM7"));
    QCOMPARE(got[0].flash, false);
    QCOMPARE(got[0].validity, QStringLiteral("167")); // 24 hours
    QCOMPARE(got[0].parts, 1);
    QCOMPARE(got[1].to, QStringLiteral("07700900123"));
    QCOMPARE(got[1].flash, true);
    QCOMPARE(got[1].validity, QStringLiteral("180")); // fourteen days
}

void TestAtEngine::sendLong_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("Truncate") << 0;
    QTest::newRow("Simple Split") << 1;
    QTest::newRow("Formatted Split") << 2;
    QTest::newRow("Concatenate") << 3;
}

void TestAtEngine::sendLong()
{
    QFETCH(int, mode);
    Rig rig;
    START(rig);
    AtGsmDevice& d = *rig.device;
    d.setLongMessage(static_cast<pdu::LongMode>(mode));
    SENT(d.SendSms(Sms(QStringLiteral("+447700900123"), LongText)));
    const QList<SimMessage> got = rig.sim.receivedMessages();
    switch (mode) {
    case 0:
        QCOMPARE(got.size(), 1);
        QVERIFY(LongText.startsWith(got[0].text));
        QVERIFY(got[0].text.size() >= 150 && got[0].text.size() <= 160);
        break;
    case 1:
        QCOMPARE(got.size(), 2);
        QCOMPARE(JoinTexts(got), LongText);
        QCOMPARE(got[0].parts, 1);
        break;
    case 2: {
        QVERIFY(got.size() >= 2);
        QString joined;
        for (int i = 0; i < got.size(); ++i) {
            const QString mark = QStringLiteral("%1/%2 ").arg(i + 1).arg(got.size());
            QVERIFY2(got[i].text.startsWith(mark), qPrintable(got[i].text));
            joined += got[i].text.mid(mark.size());
        }
        QCOMPARE(joined, LongText);
        break;
    }
    case 3:
        QCOMPARE(got.size(), 2);
        QCOMPARE(JoinTexts(got), LongText);
        QCOMPARE(got[0].part, 1);
        QCOMPARE(got[1].part, 2);
        QCOMPARE(got[1].parts, 2);
        QCOMPARE(got[0].ref, got[1].ref);
        QVERIFY(got[0].ref != QLatin1String("-"));
        break;
    }
}

void TestAtEngine::concatenationReferenceChangesPerMessage()
{
    Rig rig;
    START(rig);
    AtGsmDevice& d = *rig.device;
    d.setLongMessage(pdu::LongMode::Concatenate);
    SENT(d.SendSms(Sms(QStringLiteral("+447700900123"), LongText)));
    SENT(d.SendSms(Sms(QStringLiteral("+447700900123"), LongText)));
    const QList<SimMessage> got = rig.sim.receivedMessages();
    QCOMPARE(got.size(), 4);
    QCOMPARE(got[0].ref, got[1].ref);
    QCOMPARE(got[2].ref, got[3].ref);
    QVERIFY(got[0].ref != got[2].ref);
}

void TestAtEngine::sendUnicode_data()
{
    QTest::addColumn<int>("character");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("alphabet");
    // The default alphabet cannot hold Arabic, so the engine must switch to UCS-2 by itself and
    // not replace the letters.
    QTest::newRow("Arabic with the default alphabet")
        << 0 << QStringLiteral("\u0645\u0631\u062D\u0628\u0627 \u0628\u0643\u0645") << "UCS2";
    // The emoji lies outside the 16-bit range and travels as two code units. It arrives whole only
    // if both are sent and put together again.
    QTest::newRow("UCS-2 chosen") << 2 << QStringLiteral("Gr\u00FC\u00DFe \U0001F600") << "UCS2";
    QTest::newRow("8-bit chosen") << 1 << QStringLiteral("Plain bytes") << "8BIT";
}

void TestAtEngine::sendUnicode()
{
    QFETCH(int, character);
    QFETCH(QString, text);
    QFETCH(QString, alphabet);
    Rig rig;
    START(rig);
    AtGsmDevice& d = *rig.device;
    d.setCharacter(static_cast<pdu::Alphabet>(character));
    SENT(d.SendSms(Sms(QStringLiteral("+447700900123"), text)));
    const QList<SimMessage> got = rig.sim.receivedMessages();
    QCOMPARE(got.size(), 1);
    QCOMPARE(got[0].alphabet, alphabet);
    QCOMPARE(got[0].text, text);
}

void TestAtEngine::badNumbersAreNotSent()
{
    Rig rig;
    START(rig);
    AtGsmDevice& d = *rig.device;
    for (const QString& number : {QString(), QStringLiteral("+44;ATD112"), QStringLiteral("12\"3"),
                                  QStringLiteral("call me"), QStringLiteral("+447700900123\r\nAT+CMGD=1")}) {
        const SendOutcome outcome = d.SendSms(Sms(number, QStringLiteral("x")));
        QCOMPARE(outcome.error, qint32(GsmDevice::ErrorBadNumber));
        QCOMPARE(outcome.result, SendOutcome::Result::Refused);
        QCOMPARE(outcome.partCount, 0);
    }
    d.setSMSC(QStringLiteral("\",145\r\nAT+CMGD=1"));
    QCOMPARE(d.LastError(), qint32(GsmDevice::ErrorBadNumber));
    QVERIFY(rig.sim.receivedMessages().isEmpty());
    QVERIFY(rig.sim.logLinesStartingWith(QStringLiteral("DELETE")).isEmpty());
    QVERIFY(rig.sim.logLinesStartingWith(QStringLiteral("SMSC")).isEmpty());
}

void TestAtEngine::smscIsReadWrittenAndUsed()
{
    Rig rig;
    START(rig);
    AtGsmDevice& d = *rig.device;
    QCOMPARE(d.SMSC(), QStringLiteral("+447700900000"));
    SENT(d.SendSms(Sms(QStringLiteral("+447700900123"), QStringLiteral("one"))));
    // What the check passes is what goes on the line: the tab is not sent.
    d.setSMSC(QStringLiteral("+44\t7700900555"));
    NO_ERROR(d);
    QCOMPARE(rig.sim.logLinesStartingWith(QStringLiteral("SMSC")), QStringList{QStringLiteral("SMSC +447700900555")});
    QCOMPARE(d.SMSC(), QStringLiteral("+447700900555"));
    SENT(d.SendSms(Sms(QStringLiteral("+447700900123"), QStringLiteral("two"))));
    const QList<SimMessage> got = rig.sim.receivedMessages();
    QCOMPARE(got.size(), 2);
    QVERIFY2(got[0].pdu.startsWith(QLatin1String("00")), qPrintable(got[0].pdu)); // the SIM's own
    QVERIFY2(got[1].pdu.startsWith(QLatin1String("0791447700095055")), qPrintable(got[1].pdu));
}

void TestAtEngine::cmsErrorOnChosenSend()
{
    Rig rig;
    START(rig);
    AtGsmDevice& d = *rig.device;
    SIM(rig, "fail-send 2 330");
    SENT(d.SendSms(Sms(QStringLiteral("+447700900123"), QStringLiteral("first"))));
    const SendOutcome refused = d.SendSms(Sms(QStringLiteral("+447700900124"), QStringLiteral("second")));
    QCOMPARE(refused.result, SendOutcome::Result::Refused);
    QCOMPARE(refused.error, qint32(GsmDevice::CmsBase + 330));
    QVERIFY2(refused.errorText.contains(QLatin1String("Service centre address unknown")),
             qPrintable(refused.errorText));
    QVERIFY(refused.errorText.contains(QLatin1String("+447700900124")));
    QCOMPARE(refused.errorNotice().text, refused.errorText);
    SENT(d.SendSms(Sms(QStringLiteral("+447700900125"), QStringLiteral("third"))));
    const QList<SimMessage> got = rig.sim.receivedMessages();
    QCOMPARE(got.size(), 2);
    QCOMPARE(got[1].text, QStringLiteral("third"));
}

void TestAtEngine::eachPartReachesTheModemOnce_data()
{
    QTest::addColumn<QStringList>("faults"); // simulator commands before the send
    QTest::addColumn<bool>("twoParts");
    QTest::addColumn<int>("retry");
    QTest::addColumn<qint32>("error");
    QTest::addColumn<int>("accepted"); // parts the modem took
    QTest::addColumn<int>("refused");  // SEND-FAILED lines
    QTest::addColumn<QString>("said"); // part of the error text or of the notes
    const qint32 maybe = GsmDevice::ErrorMayHaveBeenSent;
    // A confirmation after the time-out counts: the part went out.
    QTest::newRow("answer late") << QStringList{"pdu-late 1 800"} << false << 2 << qint32(0) << 1 << 0
                                 << "confirmed after the time-out";
    QTest::newRow("answer never") << QStringList{"pdu-never 1"} << false << 2 << maybe << 1 << 0
                                  << "no answer came within 500 ms";
    QTest::newRow("never, no retry") << QStringList{"pdu-never 1"} << false << 0 << maybe << 1 << 0
                                     << "may have been sent";
    QTest::newRow("OK without reference")
        << QStringList{"pdu-noref 1"} << false << 2 << qint32(0) << 1 << 0 << "without a message reference";
    QTest::newRow("first part late") << QStringList{"pdu-late 1 800"} << true << 2 << qint32(0) << 2 << 0
                                     << "Part 1 of 2 of the message to +447700900123 was confirmed";
    QTest::newRow("second part never") << QStringList{"pdu-never 2"} << true << 2 << maybe << 2 << 0
                                       << "The parts before it were sent";
    QTest::newRow("permanent refusal") << QStringList{"fail-send 1 304"} << false << 2
                                       << qint32(GsmDevice::CmsBase + 304) << 0 << 1 << "Invalid PDU mode parameter";
    QTest::newRow("congestion, retried") << QStringList{"fail-send 1 42"} << false << 2 << qint32(0) << 1 << 1
                                         << "tried again";
    QTest::newRow("congestion twice on part 2")
        << QStringList{"fail-send 2 42", "fail-send 3 38"} << true << 2 << qint32(0) << 2 << 2 << "tried again";
    QTest::newRow("temporary, retries spent") << QStringList{"fail-send 1 41", "fail-send 2 41"} << false << 1
                                              << qint32(GsmDevice::CmsBase + 41) << 0 << 2 << "Temporary failure";
    QTest::newRow("temporary, no retry") << QStringList{"fail-send 1 332"} << false << 0
                                         << qint32(GsmDevice::CmsBase + 332) << 0 << 1 << "Network timeout";
}

// Whatever the modem's answer to a PDU, the engine writes each part once
// (a refused part may go again only after a temporary refusal), tells the
// outcome as it is, and leaves the line in step for the next message.
void TestAtEngine::eachPartReachesTheModemOnce()
{
    QFETCH(QStringList, faults);
    QFETCH(bool, twoParts);
    QFETCH(int, retry);
    QFETCH(qint32, error);
    QFETCH(int, accepted);
    QFETCH(int, refused);
    QFETCH(QString, said);
    Rig rig;
    START(rig);
    AtGsmDevice& d = *rig.device;
    d.setTimeout(500);
    d.setSendRetry(static_cast<qint16>(retry));
    d.setLongMessage(pdu::LongMode::Concatenate);
    d.Connect();
    NO_ERROR(d);
    for (const QString& fault : faults)
        QVERIFY2(rig.sim.command(fault), qPrintable(rig.sim.errorString()));
    QElapsedTimer clock;
    clock.start();
    const SendOutcome outcome = d.SendSms(
        Sms(QStringLiteral("+447700900123"), twoParts ? LongText : QStringLiteral("once")));
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(outcome.error, error);
    QCOMPARE(outcome.sent(), error == 0);
    QCOMPARE(outcome.mayHaveBeenSent(), error == GsmDevice::ErrorMayHaveBeenSent);
    QCOMPARE(outcome.partCount, twoParts ? 2 : 1);
    // The part handed over without an answer is not counted as sent.
    QCOMPARE(outcome.partsSent, error == 0 ? outcome.partCount : outcome.mayHaveBeenSent() ? accepted - 1 : accepted);
    if (error == 0) // each confirmed part with its reference, a late one too
        QCOMPARE(outcome.references.size(), said.contains(QLatin1String("without")) ? 0 : outcome.partCount);
    const QString told = outcome.errorText + QLatin1Char('|') + outcome.notes.join(QLatin1Char('|'));
    QVERIFY2(told.contains(said), qPrintable(told));
    if (error == GsmDevice::ErrorMayHaveBeenSent)
        QVERIFY2(outcome.errorText.startsWith(MayHaveBeenSentText), qPrintable(outcome.errorText));
    QCOMPARE(rig.sim.receivedMessages().size(), accepted);
    QCOMPARE(rig.sim.logLinesStartingWith(QStringLiteral("SEND-FAILED")).size(), refused);
    if (refused > 0 && error == 0)
        QVERIFY2(elapsed >= 100 * refused, "each retry comes after a pause");

    // The line is in step: the next message arrives whole and is told truly,
    // and nothing was typed into a PDU.
    SENT(d.SendSms(Sms(QStringLiteral("+447700900124"), QStringLiteral("next"))));
    const QList<SimMessage> got = rig.sim.receivedMessages();
    QCOMPARE(got.size(), accepted + 1);
    QCOMPARE(got.last().text, QStringLiteral("next"));
    QVERIFY(rig.sim.logLinesStartingWith(QStringLiteral("REJECTED")).isEmpty());
    QCOMPARE(d.SignalStrengh(), qint16(65));
    NO_ERROR(d);
}

void TestAtEngine::answerLaterThanTheResyncWait()
{
    // The modem answers long after the engine stopped waiting, and queues
    // its other answers behind the late one: the next message still goes
    // once and is told truly, and no late answer is taken for another's.
    Rig rig;
    START(rig);
    AtGsmDevice& d = *rig.device;
    d.setTimeout(300);
    d.setSendRetry(2);
    d.Connect();
    NO_ERROR(d);
    SIM(rig, "pdu-late 1 3000");
    QVERIFY(d.SendSms(Sms(QStringLiteral("+447700900123"), QStringLiteral("slow network"))).mayHaveBeenSent());
    d.setTimeout(2000);
    for (const char* text : {"second", "third"}) {
        SENT(d.SendSms(Sms(QStringLiteral("+447700900124"), QString::fromLatin1(text))));
    }
    const QList<SimMessage> got = rig.sim.receivedMessages();
    QCOMPARE(got.size(), 3);
    QCOMPARE(got[1].text, QStringLiteral("second"));
    QCOMPARE(got[2].text, QStringLiteral("third"));
    QCOMPARE(d.Manufacturer(), QStringLiteral("Pellora Test Modems"));
    QVERIFY(rig.sim.logLinesStartingWith(QStringLiteral("REJECTED")).isEmpty());
}

void TestAtEngine::failedSecondPartFailsTheMessage()
{
    Rig rig;
    START(rig);
    AtGsmDevice& d = *rig.device;
    d.setLongMessage(pdu::LongMode::Concatenate);
    SIM(rig, "fail-send 2 38");
    const SendOutcome outcome = d.SendSms(Sms(QStringLiteral("+447700900123"), LongText));
    QCOMPARE(outcome.error, qint32(GsmDevice::CmsBase + 38));
    QVERIFY2(outcome.errorText.contains(QLatin1String("Part 2 of 2")), qPrintable(outcome.errorText));
    QVERIFY(outcome.partlySent());
    QCOMPARE(outcome.partsSent, 1);
    QCOMPARE(outcome.references.size(), 1);
    QCOMPARE(rig.sim.receivedMessages().size(), 1);
}

void TestAtEngine::errorsAsTexts()
{
    Rig rig;
    START(rig);
    AtGsmDevice& d = *rig.device;
    SIM(rig, "error-text on");
    SIM(rig, "fail-send 1 322");
    const SendOutcome outcome = d.SendSms(Sms(QStringLiteral("+447700900123"), QStringLiteral("x")));
    QCOMPARE(outcome.error, qint32(GsmDevice::CmsBase + 322));
    QVERIFY(outcome.errorText.contains(QLatin1String("Memory full")));
    d.Messages().Fetch();
    d.Messages().Delete(99);
    QVERIFY(d.LastError() != 0);
}

void TestAtEngine::silentModemFailsWithinTimeout()
{
    Rig rig({QStringLiteral("--silent")});
    START(rig);
    AtGsmDevice& d = *rig.device;
    d.setTimeout(500);
    d.setSendRetry(2);
    QElapsedTimer clock;
    clock.start();
    const QString smsc = d.SMSC();
    QVERIFY(clock.elapsed() >= 450);
    QVERIFY(smsc.isEmpty());
    QCOMPARE(d.LastError(), qint32(GsmDevice::ErrorNoModem));
    QVERIFY(!d.IsOpen());
    QVERIFY(d.ErrorCheck() != 0);
}

// A program stopped after AT+CMGS= leaves the modem waiting for the text
// of a message, taking every command as part of it: the next start brings
// it back without sending anything.
void TestAtEngine::modemLeftWaitingForMessageText()
{
    Rig rig;
    START(rig);
    {
        QFile line(rig.sim.devicePath());
        QVERIFY(line.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
        QCOMPARE(line.write("AT+CMGS=23\r"), qint64(11));
    }
    QTest::qWait(100);
    AtGsmDevice& d = *rig.device;
    d.Connect();
    NO_ERROR(d);
    SENT(d.SendSms(Sms(QStringLiteral("+447700900123"), QStringLiteral("after the stop"))));
    QCOMPARE(rig.sim.receivedMessages().size(), 1);
    QCOMPARE(rig.sim.receivedMessages().first().text, QStringLiteral("after the stop"));
    QVERIFY(rig.sim.logLinesStartingWith(QStringLiteral("REJECTED")).isEmpty());
}

void TestAtEngine::linesOpenWithModemsThatAnswerOddly_data()
{
    QTest::addColumn<QStringList>("quirks");
    QTest::addColumn<bool>("opens");
    QTest::newRow("answers as a modem should") << QStringList() << true;
    QTest::newRow("takes the ESC into its next line") << QStringList{"esc-into-line on"} << true;
    QTest::newRow("echoes the ESC") << QStringList{"echo-esc on"} << true;
    QTest::newRow("both") << QStringList{"esc-into-line on", "echo-esc on"} << true;
    // The first plain AT's answer is dropped; the check's first ERROR is
    // tried once more.
    QTest::newRow("one ERROR to the check") << QStringList{"at-error 2"} << true;
    QTest::newRow("ERROR to the check twice") << QStringList{"at-error 3"} << false;
}

void TestAtEngine::linesOpenWithModemsThatAnswerOddly()
{
    QFETCH(QStringList, quirks);
    QFETCH(bool, opens);
    Rig rig;
    START(rig);
    for (const QString& quirk : quirks)
        QVERIFY(rig.sim.command(quirk));
    AtGsmDevice& d = *rig.device;
    d.Connect();
    if (!opens) {
        QCOMPARE(d.LastError(), qint32(GsmDevice::ErrorNoModem));
        QVERIFY2(d.LastErrorText().contains(QLatin1String("not as a modem does")), qPrintable(d.LastErrorText()));
        return;
    }
    NO_ERROR(d);
    QCOMPARE(d.SMSC(), QStringLiteral("+447700900000"));
    SENT(d.SendSms(Sms(QStringLiteral("+447700900123"), QStringLiteral("opened"))));
    QCOMPARE(rig.sim.receivedMessages().size(), 1);
    // And again after the line was closed: each opening goes the same way.
    d.Disconnect();
    QCOMPARE(d.SMSC(), QStringLiteral("+447700900000"));
    NO_ERROR(d);
}

void TestAtEngine::serviceCentreOfAPhoneInUcs2_data()
{
    QTest::addColumn<bool>("fixed");
    QTest::newRow("the GSM set is taken") << false;
    QTest::newRow("stays in UCS2: the hex is read") << true;
}

void TestAtEngine::serviceCentreOfAPhoneInUcs2()
{
    QFETCH(bool, fixed);
    Rig rig;
    START(rig);
    SIM(rig, "charset UCS2");
    if (fixed)
        SIM(rig, "charset-fixed on");
    AtGsmDevice& d = *rig.device;
    QCOMPARE(d.SMSC(), QStringLiteral("+447700900000"));
    NO_ERROR(d);
    // A session's message step takes the device's centre when none is
    // stored: a valid one, so nothing to warn of.
    QStringList warnings;
    SessionReport report;
    report.warning = [&](const QString& text) { warnings.append(text); };
    SetSMSParameters(d, report);
    QCOMPARE(warnings, QStringList());
    SENT(d.SendSms(Sms(QStringLiteral("+447700900123"), QStringLiteral("through the centre"))));
    QCOMPARE(rig.sim.receivedMessages().size(), 1);
    QCOMPARE(AtGsmDevice::Ucs2HexNumber(QStringLiteral("0030003100320033")), QStringLiteral("0123"));
    QCOMPARE(AtGsmDevice::Ucs2HexNumber(QStringLiteral("12345678")), QStringLiteral("12345678"));
}

void TestAtEngine::anEndlessLineIsDroppedAsItComes()
{
    // 200 MB without a line end, and the answers only after them: the
    // command's time-out ends the wait, the line is put back in step, and
    // nothing of the stream is kept.
    Rig rig;
    START(rig);
    AtGsmDevice& d = *rig.device;
    d.setTimeout(1000);
    d.Connect();
    NO_ERROR(d);
    const qint64 before = ProcessMemory::PeakKb();
    LoopProbe probe;
    probe.start();
    SIM(rig, "stream-junk 200000000");
    d.SignalStrengh();
    const QString notes = d.Notes().join(QLatin1Char(' '));
    probe.stop();
    QVERIFY2(d.LastError() == 0 || d.LastError() == GsmDevice::ErrorTimeout, qPrintable(d.LastErrorText()));
    QVERIFY2(notes.contains(QLatin1String("longer than 8192 bytes dropped")) || d.LastError() != 0, qPrintable(notes));
    QVERIFY(probe.roundsInCall > 0);
    // What the stream left is dropped; the modem answers again.
    QCOMPARE(d.Manufacturer(), QStringLiteral("Pellora Test Modems"));
    NO_ERROR(d);
    const qint64 grown = ProcessMemory::PeakKb() - before;
    QVERIFY2(grown < 32 * 1024, qPrintable(QStringLiteral("%1 kB more").arg(grown)));
}

void TestAtEngine::aPortThatGoesAwayIsClosed()
{
    // The line behind the port hangs up while nothing waits on it.
    StablePort port;
    ModemSimProcess first;
    QVERIFY2(first.start(), qPrintable(first.errorString()));
    QVERIFY(port.pointAt(first));
    AtGsmDevice d;
    d.setPort(port.path);
    d.setTimeout(2000);
    QCOMPARE(d.SMSC(), QStringLiteral("+447700900000"));
    QVERIFY(first.command(QStringLiteral("hangup")));
    // The program notices in its event loop, closes the line, and so is not
    // woken by it again.
    QTRY_VERIFY(!d.IsOpen());
    QVERIFY(d.LineGone());
    QFile::remove(port.path);
    d.SMSC();
    QCOMPARE(d.LastError(), qint32(GsmDevice::ErrorPortOpen));
    QVERIFY2(d.LastErrorText().contains(QLatin1String("is gone")), qPrintable(d.LastErrorText()));
    // The modem is back: the next operation opens the line again.
    ModemSimProcess second;
    QVERIFY2(second.start(), qPrintable(second.errorString()));
    QVERIFY(port.pointAt(second));
    QCOMPARE(d.SMSC(), QStringLiteral("+447700900000"));
    NO_ERROR(d);
    QVERIFY(!d.LineGone());
}

void TestAtEngine::noModemOnThePort()
{
    // Nothing answers: said in plain words, after the short first wait
    // rather than the whole time-out.
    Rig rig({QStringLiteral("--silent")});
    START(rig);
    AtGsmDevice& d = *rig.device;
    // Far longer than the first wait of three seconds. If the full time-out were used for the
    // first contact, the text checked below could not say "within 3 seconds" and the test would
    // take ten times as long.
    d.setTimeout(30000);
    d.Connect();
    QCOMPARE(d.LastError(), qint32(GsmDevice::ErrorNoModem));
    QVERIFY2(d.LastErrorText().startsWith(QStringLiteral("No modem answers on %1").arg(rig.sim.devicePath())),
             qPrintable(d.LastErrorText()));
    QVERIFY2(d.LastErrorText().contains(QLatin1String("within 3 seconds")), qPrintable(d.LastErrorText()));
    // Once a modem has answered, the full time-out holds: a slow answer is waited for.
    SIM(rig, "silent off");
    d.Connect();
    NO_ERROR(d);
    // Just over three seconds: the answer would be missed if the short first wait still applied
    // after the connection.
    SIM(rig, "delay 3200");
    QCOMPARE(d.Manufacturer(), QStringLiteral("Pellora Test Modems"));
    NO_ERROR(d);
}

void TestAtEngine::modemFallingSilentMidSession()
{
    Rig rig;
    START(rig);
    AtGsmDevice& d = *rig.device;
    d.setTimeout(500);
    d.setSendRetry(2); // no use retrying a modem that does not answer at all
    d.Connect();
    NO_ERROR(d);
    SIM(rig, "silent on");
    const SendOutcome lost = d.SendSms(Sms(QStringLiteral("+447700900123"), QStringLiteral("lost")));
    // No prompt came, so no PDU was written: not sent, and said so.
    QCOMPARE(lost.error, qint32(GsmDevice::ErrorTimeout));
    QCOMPARE(lost.result, SendOutcome::Result::Refused);
    QCOMPARE(lost.partsSent, 0);
    // The modem comes back: the next operation works on the same line.
    SIM(rig, "silent off");
    SENT(d.SendSms(Sms(QStringLiteral("+447700900123"), QStringLiteral("back"))));
    const QList<SimMessage> got = rig.sim.receivedMessages();
    QCOMPARE(got.size(), 1);
    QCOMPARE(got.last().text, QStringLiteral("back"));
}

void TestAtEngine::slowAnswersWithinTimeout()
{
    Rig rig({QStringLiteral("--delay"), QStringLiteral("150")});
    START(rig);
    AtGsmDevice& d = *rig.device;
    d.setTimeout(1000);
    SENT(d.SendSms(Sms(QStringLiteral("+447700900123"), QStringLiteral("slow"))));
    SIM(rig, "delay 700");
    d.setTimeout(300);
    QElapsedTimer clock;
    clock.start();
    d.SignalStrengh();
    QCOMPARE(d.LastError(), qint32(GsmDevice::ErrorTimeout));
    QVERIFY(clock.elapsed() >= 300);
    // The late answer is not taken for the next one.
    SIM(rig, "delay 0");
    QCOMPARE(d.Manufacturer(), QStringLiteral("Pellora Test Modems"));
    QVERIFY2(d.Notes().join(QLatin1Char(' ')).contains(QLatin1String("+CSQ")),
             qPrintable(d.Notes().join(QLatin1Char(' '))));
    QCOMPARE(d.Model(), QStringLiteral("PTM-1 Simulator"));
}

void TestAtEngine::lostLineClosesTheDevice()
{
    Rig rig;
    START(rig);
    AtGsmDevice& d = *rig.device;
    d.setTimeout(1000);
    d.Connect();
    NO_ERROR(d);
    rig.sim.stop(); // the modem is unplugged
    const SendOutcome gone = d.SendSms(Sms(QStringLiteral("+447700900123"), QStringLiteral("gone")));
    QVERIFY(gone.error != 0);
    QCOMPARE(gone.result, SendOutcome::Result::Refused);
    QVERIFY(gone.deviceSilent);
    QVERIFY(!d.IsOpen());
    d.SMSC();
    QCOMPARE(d.LastError(), qint32(GsmDevice::ErrorPortOpen));
}

void TestAtEngine::replugIsReopenedAtTheNextOperation()
{
    // The modem behind the port is unplugged and plugged back.
    StablePort port;
    ModemSimProcess first;
    QVERIFY2(first.start(), qPrintable(first.errorString()));
    QVERIFY(port.pointAt(first));
    AtGsmDevice d;
    d.setPort(port.path);
    d.setTimeout(2000);
    QCOMPARE(d.SMSC(), QStringLiteral("+447700900000"));
    first.stop();
    ModemSimProcess second;
    QVERIFY2(second.start(), qPrintable(second.errorString()));
    QVERIFY(port.pointAt(second));
    QVERIFY(d.IsOpen()); // nothing told the engine yet

    const SendOutcome replugged = d.SendSms(Sms(QStringLiteral("+447700900123"), QStringLiteral("after the replug")));
    SENT(replugged);
    QVERIFY2(replugged.notes.join(QLatin1Char(' ')).contains(QLatin1String("opened again")),
             qPrintable(replugged.notes.join(QLatin1Char(' '))));
    QCOMPARE(second.receivedMessages().size(), 1);
    QCOMPARE(d.SMSC(), QStringLiteral("+447700900000"));
    NO_ERROR(d);
}

void TestAtEngine::unsolicitedCodesAndEcho()
{
    Rig rig;
    START(rig);
    AtGsmDevice& d = *rig.device;
    SIM(rig, "echo-stuck on");
    d.Connect();
    NO_ERROR(d);
    SIM(rig, "urc +CMTI: \"SM\",5");
    SIM(rig, "urc-next ^RSSI: 12");
    QCOMPARE(d.SignalStrengh(), qint16(65));
    SIM(rig, "urc-next RING");
    QCOMPARE(d.Manufacturer(), QStringLiteral("Pellora Test Modems"));
    SIM(rig, "urc-next +CREG: 1");
    QCOMPARE(d.IMEI(), QStringLiteral("490154203237518"));
    SIM(rig, "urc-next +CMTI: \"SM\",6");
    SENT(d.SendSms(Sms(QStringLiteral("+447700900123"), QStringLiteral("with echo"))));
    SIM(rig, "urc-next +CMTI: \"SM\",7");
    d.Messages().Fetch();
    NO_ERROR(d);
    QCOMPARE(d.Messages().Count(), qint16(3));
    QCOMPARE(rig.sim.receivedMessages().size(), 1);
}

void TestAtEngine::wapPush()
{
    Rig rig;
    START(rig);
    AtGsmDevice& d = *rig.device;
    OutgoingPush push;
    push.recipient = QStringLiteral("+447700900123");
    push.text = QStringLiteral("Our new catalogue");
    push.url = QStringLiteral("http://example.com/catalogue");
    push.action = 3;
    push.expiry = QStringLiteral("2D");
    SENT(d.SendWapPush(push));
    const QList<SimMessage> got = rig.sim.receivedMessages();
    QVERIFY(!got.isEmpty());
    QCOMPARE(got[0].to, QStringLiteral("+447700900123"));
    QCOMPARE(got[0].port, 2948);
    QCOMPARE(got[0].alphabet, QStringLiteral("8BIT"));
    // The push is binary: the log gives it in hex and stays text throughout.
    QVERIFY(got[0].text.isEmpty());
    QVERIFY(got[0].data.contains("example.com"));
    QVERIFY(got[0].data.contains("Our new catalogue"));
    for (const QString& line : rig.sim.logLines()) {
        for (const QChar c : line)
            QVERIFY2(c.unicode() >= 0x20, qPrintable(line));
    }
    push.recipient = QStringLiteral("not a number");
    QCOMPARE(d.SendWapPush(push).error, qint32(GsmDevice::ErrorBadNumber));
}

// --- reading ---------------------------------------------------------------------

void TestAtEngine::listAndJoin()
{
    Rig rig;
    START(rig);
    AtGsmDevice& d = *rig.device;
    GsmMessages& messages = d.Messages();
    messages.Concatenate = true;
    messages.Fetch(2);
    NO_ERROR(d);
    QCOMPARE(messages.Count(), qint16(3));
    QVERIFY(messages.NewMessages());
    const QList<DeviceMessage> list = messages.Entries();

    QCOMPARE(list[0].Sender, QStringLiteral("+447700900111"));
    QCOMPARE(list[0].Text, QStringLiteral("Hello from the modem simulator"));
    QVERIFY(list[0].Unread);
    QCOMPARE(list[0].Time, QDateTime(QDate(2026, 3, 14), QTime(9, 26, 53), QTimeZone(3600)).toLocalTime());
    QCOMPARE(list[0].Time.timeSpec(), Qt::LocalTime);
    QVERIFY2(list[0].Info.contains(QLatin1String("REC UNREAD")), qPrintable(list[0].Info));

    QCOMPARE(list[1].Sender, QStringLiteral("+447700900222"));
    QVERIFY(list[1].Text.startsWith(QLatin1String("This message is longer")));
    QVERIFY(list[1].Text.endsWith(QLatin1String("End.")));
    QCOMPARE(list[1].Index, 2);
    QCOMPARE(list[1].StorageIndexes, (QList<int>{2, 3}));
    QVERIFY2(list[1].Info.contains(QLatin1String("2 parts")), qPrintable(list[1].Info));
    QVERIFY(!list[1].Unread);

    QCOMPARE(list[2].Text,
             QStringLiteral("\u039A\u03B1\u03BB\u03B7\u03BC\u03AD\u03C1\u03B1 \u0645\u0631\u062D\u0628\u0627"));
    QVERIFY2(list[2].Info.contains(QLatin1String("UCS-2")), qPrintable(list[2].Info));
    QCOMPARE(messages.Item(4)->Sender, QStringLiteral("+447700900333"));
    QVERIFY(messages.Item(3) == nullptr);

    // Listed once, the unread one is read now; without joining there are four entries.
    messages.Concatenate = false;
    messages.Fetch(2);
    NO_ERROR(d);
    QCOMPARE(messages.Count(), qint16(4));
    QVERIFY(!messages.NewMessages());
    QVERIFY2(messages.Item(3)->Info.contains(QLatin1String("part 2 of 2")), qPrintable(messages.Item(3)->Info));
}

void TestAtEngine::incompleteSetIsOneMessageWithTheGapMarked()
{
    Rig rig;
    START(rig);
    AtGsmDevice& d = *rig.device;
    GsmMessages& messages = d.Messages();
    messages.Concatenate = false;
    messages.Fetch();
    messages.Delete(2); // the first part alone
    NO_ERROR(d);
    QCOMPARE(messages.Count(), qint16(3));
    messages.Concatenate = true;
    messages.Fetch();
    NO_ERROR(d);
    QCOMPARE(messages.Count(), qint16(3));
    const DeviceMessage* rest = messages.Item(3);
    QVERIFY(rest);
    QCOMPARE(rest->StorageIndexes, QList<int>{3});
    QVERIFY2(rest->Text.startsWith(QLatin1String("[part 1 of 2 missing]")), qPrintable(rest->Text));
    QVERIFY2(rest->Info.contains(QLatin1String("part 2 of 2 (part 1 missing)")), qPrintable(rest->Info));
}

void TestAtEngine::deleteWhileEnumeratingSkipsNothing()
{
    Rig rig;
    START(rig);
    AtGsmDevice& d = *rig.device;
    GsmMessages& messages = d.Messages();
    messages.Fetch();
    QCOMPARE(messages.Count(), qint16(3));
    QStringList senders;
    // Deleting shortens the list behind Item and Count while the loop runs. The remaining entries
    // must still be visited, and their indexes must stay valid, since storage places do not move
    // up.
    for (const DeviceMessage& entry : messages.Entries()) {
        const DeviceMessage* item = messages.Item(entry.Index);
        QVERIFY(item);
        senders << item->Sender;
        messages.Delete(entry.Index);
        NO_ERROR(d);
    }
    QCOMPARE(senders, (QStringList{"+447700900111", "+447700900222", "+447700900333"}));
    QCOMPARE(messages.Count(), qint16(0));
    // Three calls to Delete give four deletions: the joined message at 2 also occupies place 3.
    QCOMPARE(rig.sim.logLinesStartingWith(QStringLiteral("DELETE")),
             (QStringList{"DELETE SM 1", "DELETE SM 2", "DELETE SM 3", "DELETE SM 4"}));
    messages.Fetch();
    NO_ERROR(d);
    QCOMPARE(messages.Count(), qint16(0));
    QVERIFY(!messages.NewMessages());
}

void TestAtEngine::phoneMemory()
{
    Rig rig;
    START(rig);
    AtGsmDevice& d = *rig.device;
    d.setMessageMemory(QStringLiteral("ME"));
    d.Messages().Fetch();
    NO_ERROR(d);
    QCOMPARE(d.Messages().Count(), qint16(1));
    QCOMPARE(d.Messages().Entries().first().Text, QStringLiteral("A message in the phone memory"));

    // An entry is deleted from the memory it was listed from, even when the
    // memory choice changed in between.
    d.setMessageMemory(QStringLiteral("SM"));
    d.Messages().Delete(1);
    NO_ERROR(d);
    QCOMPARE(rig.sim.logLinesStartingWith(QStringLiteral("DELETE")), QStringList{"DELETE ME 1"});

    // The quote would break out of the command's quoted string, so this name cannot be used. Fetch
    // has to report an error and leave the list empty.
    d.setMessageMemory(QStringLiteral("\"X"));
    d.Messages().Fetch();
    QVERIFY(d.LastError() != 0);
    QCOMPARE(d.Messages().Count(), qint16(0));
}

void TestAtEngine::entriesOfRealPhones()
{
    // Every entry ends one way: read (a text, a push, a status report, a
    // stored message) or could not be read, named with memory and index and
    // left on the device. Read twice: the second reading finds the
    // unreadable ones again, and nothing else once the rest is deleted.
    Rig rig({QStringLiteral("--no-messages")});
    START(rig);
    using namespace SimEntries;
    const QString quoted = Text + QLatin1Char('"');
    rig.sim.command(QStringLiteral("add-raw SM 1 ") + quoted); // 1
    rig.sim.command(QStringLiteral("add-listing SM 2 %1 | 0,\"SM\" | %2").arg(Header(2, 1, WapPush), WapPush));
    rig.sim.command(QStringLiteral("add-raw SM 1 ") + StatusReport); // 3
    rig.sim.command(QStringLiteral("add-raw SM 3 ") + StoredSubmit); // 4
    rig.sim.command(QStringLiteral("add-raw SM 1 ") + CutShort);     // 5
    rig.sim.command(QStringLiteral("add-raw SM 1 ") + Zeros);        // 6
    rig.sim.command(QStringLiteral("add-listing SM 7 +CMGL: 7,1,,23 | this is no PDU"));
    rig.sim.command(
        QStringLiteral("add-listing SM 70000 %1").arg(Header(70000, 1, Text) + QStringLiteral(" | ") + Text));
    AtGsmDevice& d = *rig.device;
    GsmMessages& messages = d.Messages();
    for (int reading = 1; reading <= 2; ++reading) {
        messages.Fetch();
        NO_ERROR(d);
        QStringList kinds;
        for (const DeviceMessage& m : messages.Entries())
            kinds.append(QStringLiteral("%1 %2 %3").arg(m.Index).arg(int(m.kind)).arg(m.Sender));
        QCOMPARE(kinds,
                 reading == 1
                     ? (QStringList{"1 0 +447700900123", "2 1 +447700900124", "3 2 +447700900123", "4 3 +447700900125"})
                     : QStringList());
        QCOMPARE(
            d.SkippedReasons(),
            (QStringList{"SM 5: truncated PDU", "SM 6: no sender address", "SM 7: not a hex PDU (\"this is no PDU\")",
                         "SM 70000: an index outside 0 to 65535, which cannot be deleted"}));
        for (const DeviceMessage& m : messages.Entries()) {
            messages.Delete(m.Index);
            NO_ERROR(d);
        }
    }
    QCOMPARE(rig.sim.logLinesStartingWith(QStringLiteral("DELETE")),
             (QStringList{"DELETE SM 1", "DELETE SM 2", "DELETE SM 3", "DELETE SM 4"}));
}

void TestAtEngine::listingsOfAnySizeReadWhole()
{
    // 200 messages make a listing of about 70 KB.
    Rig rig({QStringLiteral("--no-messages")});
    START(rig);
    for (int i = 0; i < 200; ++i)
        QVERIFY(rig.sim.command(QStringLiteral("add-message SM +4477009%1 Message number %1 of a full SIM, "
                                               "with some words to make it as long as messages are")
                                    .arg(i, 5, 10, QLatin1Char('0'))));
    AtGsmDevice& d = *rig.device;
    d.Messages().Fetch();
    NO_ERROR(d);
    QCOMPARE(d.Messages().Count(), qint16(200));
    QVERIFY(d.SkippedReasons().isEmpty());
    QVERIFY(d.Messages().Entries().last().Text.startsWith(QLatin1String("Message number 00199 ")));
}

void TestAtEngine::slowLineListingWaitsForTheCountStored()
{
    // A dozen full messages take about two seconds at 19200 baud, longer
    // than the time-out of one exchange.
    Rig rig({QStringLiteral("--no-messages")});
    START(rig);
    AtGsmDevice& d = *rig.device;
    d.setBaudRate(19200);
    d.setTimeout(1000);
    const QString full = QString(160, QLatin1Char('x'));
    for (int i = 0; i < 12; ++i)
        QVERIFY(
            rig.sim.command(QStringLiteral("add-message SM +44770090%1 %2").arg(i, 4, 10, QLatin1Char('0')).arg(full)));
    d.Connect();
    NO_ERROR(d);
    SIM(rig, "line-speed 19200");
    QElapsedTimer clock;
    clock.start();
    d.Messages().Fetch();
    NO_ERROR(d);
    QCOMPARE(d.Messages().Count(), qint16(12));
    QVERIFY2(clock.elapsed() > 1000, qPrintable(QString::number(clock.elapsed())));
}

void TestAtEngine::storageIndexAbove32767()
{
    Rig rig({QStringLiteral("--no-messages")});
    START(rig);
    SIM(rig, "next-index 40000");
    SIM(rig, "add-message SM +447700900111 far up the memory");
    AtGsmDevice& d = *rig.device;
    d.Messages().Fetch();
    NO_ERROR(d);
    QCOMPARE(d.Messages().Count(), qint16(1));
    QCOMPARE(d.Messages().Entries().first().Index, 40000);
    QVERIFY(d.Messages().Item(40000));
    d.Messages().Delete(40000);
    NO_ERROR(d);
    QCOMPARE(rig.sim.logLinesStartingWith(QStringLiteral("DELETE")), QStringList{"DELETE SM 40000"});
}

// --- information -----------------------------------------------------------------

void TestAtEngine::information()
{
    Rig rig;
    START(rig);
    AtGsmDevice& d = *rig.device;
    QCOMPARE(d.Manufacturer(), QStringLiteral("Pellora Test Modems"));
    QCOMPARE(d.Model(), QStringLiteral("PTM-1 Simulator"));
    QCOMPARE(d.Revision(), QStringLiteral("Revision 1.0.0"));
    QCOMPARE(d.IMEI(), QStringLiteral("490154203237518"));
    QCOMPARE(d.IMSI(), QStringLiteral("234159999999999"));
    QCOMPARE(d.OwnNumber(), QStringLiteral("+447700900999"));
    QCOMPARE(d.BatteryLevel(), qint16(80));
    QCOMPARE(d.SignalStrengh(), qint16(65));
    // Each call above is judged by its value; this check covers the last of them.
    NO_ERROR(d);
}

void TestAtEngine::networkOperator()
{
    Rig rig;
    START(rig);
    AtGsmDevice& d = *rig.device;
    QCOMPARE(d.NetworkOperator(), QStringLiteral("Pellora Net"));
    NO_ERROR(d);
    SIM(rig, "operator Acme Mobile UK");
    QCOMPARE(d.NetworkOperator(), QStringLiteral("Acme Mobile UK"));
    SIM(rig, "operator none"); // not registered: no name, and no failure
    // An empty name can mean "not registered" or "no answer". The caller can tell the two apart
    // only by LastError, as the checks here and at the end show.
    QCOMPARE(d.NetworkOperator(), QString());
    NO_ERROR(d);
    d.setTimeout(300);
    SIM(rig, "silent on");
    QCOMPARE(d.NetworkOperator(), QString());
    QCOMPARE(d.LastError(), qint32(GsmDevice::ErrorTimeout));
}

void TestAtEngine::batteryAndSignalEdges()
{
    Rig rig;
    START(rig);
    AtGsmDevice& d = *rig.device;
    const struct {
        int rssi;
        qint16 percent;
    } signal[] = {{0, 0}, {31, 100}, {15, 48}, {99, -1}};
    // The modem reports 0 to 31, and the percentage is value * 100 / 31, rounded: 15 gives 48.4
    // and so 48. The value 99 means "not known" and becomes -1, which is not an error.
    for (const auto& s : signal) {
        QVERIFY(rig.sim.command(QStringLiteral("signal %1").arg(s.rssi)));
        QCOMPARE(d.SignalStrengh(), s.percent);
        NO_ERROR(d);
    }
    SIM(rig, "battery 55");
    QCOMPARE(d.BatteryLevel(), qint16(55));
    SIM(rig, "battery -1"); // a modem without a battery answers ERROR
    // The modem's refusal is taken as "no battery level" and becomes -1 without an error, so that
    // a device on mains power does not look faulty.
    QCOMPARE(d.BatteryLevel(), qint16(-1));
    NO_ERROR(d);
}

void TestAtEngine::waitingServesTheEventLoopButNoTimer()
{
    Rig rig;
    START(rig);
    AtGsmDevice& d = *rig.device;
    d.Connect();
    NO_ERROR(d);
    SIM(rig, "silent on");
    d.setTimeout(500);

    // The automatic send and the interactive poll run on timers: none may
    // fire inside a device call.
    bool timerFired = false;
    bool timerFiredInCall = false;
    QTimer::singleShot(10, [&] {
        timerFired = true;
        timerFiredInCall = DeviceCallRunning();
    });
    LoopProbe probe;
    probe.start();
    QVERIFY(d.SMSC().isEmpty());
    probe.stop();
    QCOMPARE(d.LastError(), qint32(GsmDevice::ErrorTimeout));

    QVERIFY2(probe.roundsInCall > 10, qPrintable(QString::number(probe.roundsInCall)));
    QVERIFY(!timerFired);
    QTRY_VERIFY(timerFired);
    QVERIFY(!timerFiredInCall);
}

void TestAtEngine::operationAskedForDuringAWaitIsRefused()
{
    // The refusal is a fault of the program and logged as critical, which
    // the tests otherwise make fatal; here it is provoked on purpose.
    qunsetenv("QT_FATAL_CRITICALS");
    Rig rig({QStringLiteral("--delay"), QStringLiteral("100")});
    START(rig);
    AtGsmDevice& d = *rig.device;
    d.Connect();
    NO_ERROR(d);
    d.Messages().Fetch();
    NO_ERROR(d);
    QCOMPARE(d.Messages().Count(), qint16(3));

    QString nestedSmsc = QStringLiteral("unset");
    qint32 nestedError = 0;
    qint32 nestedFetchError = 0;
    qint16 countAfterNestedFetch = -1;
    SendOutcome nestedSend;
    LoopProbe probe;
    probe.firstRoundInCall = [&] {
        nestedSmsc = d.SMSC();
        nestedError = d.LastError();
        d.Messages().Fetch();
        nestedFetchError = d.LastError();
        countAfterNestedFetch = d.Messages().Count();
        nestedSend = d.SendSms(Sms(QStringLiteral("+447700900124"), QStringLiteral("inner")),
                               [](int, int) { return true; });
    };
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("SMSC was asked for while another")));
    QTest::ignoreMessage(QtCriticalMsg,
                         QRegularExpression(QStringLiteral("Messages.Fetch was asked for while another")));
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(QStringLiteral("SendSms was asked for while another")));
    probe.start();
    int handedOver = 0;
    const SendOutcome outer = d.SendSms(Sms(QStringLiteral("+447700900123"), QStringLiteral("outer")), [&](int, int) {
        ++handedOver;
        return true;
    });
    probe.stop();

    // The call that waited has its own outcome, and its own hand-over; the
    // ones asked for inside it did nothing and said so.
    SENT(outer);
    NO_ERROR(d);
    QCOMPARE(handedOver, 1);
    QCOMPARE(nestedSend.error, qint32(GsmDevice::ErrorBusy));
    QCOMPARE(nestedSend.result, SendOutcome::Result::Refused);
    QCOMPARE(rig.sim.receivedMessages().size(), 1);
    QVERIFY(nestedSmsc.isEmpty());
    QCOMPARE(nestedError, qint32(GsmDevice::ErrorBusy));
    QCOMPARE(nestedFetchError, qint32(GsmDevice::ErrorBusy));
    QCOMPARE(countAfterNestedFetch, qint16(3));
}

namespace {

// A start of the program that only connects, for the tests that need a
// settings folder of its own: prints the error number and text.
int ConnectOnce(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    AtGsmDevice device;
    device.setPort(QString::fromLocal8Bit(argv[2]));
    device.setTimeout(2000);
    device.setPIN(QString::fromLocal8Bit(argv[3]));
    device.Connect();
    printf("%d %s\n", device.LastError(), qPrintable(device.LastErrorText()));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--connect") == 0)
        return ConnectOnce(argc, argv);
    QCoreApplication app(argc, argv);
    TestAtEngine test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_at_engine.moc"
