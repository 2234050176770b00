#include "base/app/yield.h"
#include "base/outbox/quick_send.h"
#include "base/settings/settings_store.h"
#include "outbox/yield_script.h"
#include "support/fake_dialogs.h"
#include "support/fake_gsm_device.h"

#include <QObject>
#include <QtTest>

namespace {

// The device, the boxes and the statuses belong to the bench and not to one send, so they pile up
// over several sends and a line opened by the first is still open for the second.
struct QuickBench {
    FakeGsmDevice device;
    FakeDialogs dialogs;
    QStringList statuses;
    QObject window;
    // Must stay below window: members are built in this order and destroyed in reverse, so the
    // object whose address is taken here exists first and goes last.
    OperationState operation{&window};

    QuickBench()
    {
        // Has to come before the writes below. It also removes what an earlier row stored, such as
        // "BaudRate=fast", which would otherwise fail the rows after it.
        ClearSettingsForTesting();
        WriteSetting(SettingsSection::SMSCore, QStringLiteral("SendDelay"), QStringLiteral("0"));
        // This and the next setting are the baseline for a send without toggles:
        // togglesAndPortSettings expects them to arrive at the device as longMessage 1 and
        // character 1.
        WriteSetting(SettingsSection::SMSCore, QStringLiteral("LongMsg"), QStringLiteral("Simple Split"));
        WriteSetting(SettingsSection::SMSCore, QStringLiteral("Character"), QStringLiteral("ANSI (8-Bit)"));
    }
    QuickSendOutcome send(const QuickSendRequest& request)
    {
        QuickSendReport report;
        report.status = [this](const QString& text) { statuses.append(text); };
        report.dialogs = &dialogs;
        // Marks the operation as running until this function returns, so the same bench can send
        // again afterwards.
        OperationScope scope(operation);
        return RunQuickSend(device, request, report, operation);
    }
    // Flattens each box to "title|text", so one list comparison covers the number, order and
    // wording of the boxes.
    QStringList boxes() const
    {
        QStringList out;
        for (const FakeDialogs::Call& call : dialogs.calls)
            out.append(call.title + QLatin1Char('|') + call.text);
        return out;
    }
};

QuickSendRequest Request(const QString& phone, const QString& text)
{
    QuickSendRequest request;
    request.phone = phone;
    request.text = text;
    return request;
}

} // namespace

class TestQuickSend : public QObject {
    Q_OBJECT
private slots:
    // The checks compare with the empty text only; the send takes the phone
    // and the text with the spaces at their ends removed, nothing else.
    void checksAndWhatIsSent_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("outcome");
        // "title|text" as boxes() builds it; empty means that no box may appear.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("status");
        // Empty also means that the device log must stay empty, so the check has to end the send
        // before any device call.
        QTest::addColumn<QString>("sent"); // "phone|text"
        const int noPhone = int(QuickSendOutcome::NoPhone);
        const int sent = int(QuickSendOutcome::Sent);
        QTest::newRow("nothing: the phone first") << ""
                                                  << "" << noPhone << "Send Operation|Please Enter Phone First"
                                                  << "No Phone No"
                                                  << "";
        QTest::newRow("no phone") << ""
                                  << "hi" << noPhone << "Send Operation|Please Enter Phone First"
                                  << "No Phone No"
                                  << "";
        QTest::newRow("no text") << "0170"
                                 << "" << int(QuickSendOutcome::NoText) << "Send Operation|No Message To Send"
                                 << "Nothing To Send"
                                 << "";
        // Three spaces are not the empty text, so the phone check passes; trimming then leaves
        // nothing, and both the sent phone and the end of the status are empty.
        QTest::newRow("phone of spaces") << "   "
                                         << "hi" << sent << ""
                                         << "Message Send To :"
                                         << "|hi";
        // Only spaces go, and only at the ends: the one inside the phone stays, and the tab stops
        // the trimming of the text, so the space before it stays too.
        QTest::newRow("spaces trimmed") << " +44 7700 "
                                        << "  hello world \t " << sent << ""
                                        << "Message Send To :+44 7700"
                                        << "+44 7700|hello world \t";
        QTest::newRow("line breaks stay") << "0170"
                                          << "\n\n"
                                          << sent << ""
                                          << "Message Send To :0170"
                                          << "0170|\n\n";
        QTest::newRow("placeholders as typed") << "0170"
                                               << "Hi ~Name~" << sent << ""
                                               << "Message Send To :0170"
                                               << "0170|Hi ~Name~";
    }
    void checksAndWhatIsSent()
    {
        QFETCH(QString, phone);
        QFETCH(QString, text);
        QFETCH(int, outcome);
        QFETCH(QString, box);
        QFETCH(QString, status);
        QFETCH(QString, sent);
        QuickBench b;
        QCOMPARE(int(b.send(Request(phone, text))), outcome);
        QCOMPARE(b.boxes(), box.isEmpty() ? QStringList() : QStringList{box});
        // Only the last status is compared here; failures() checks the whole sequence.
        QCOMPARE(b.statuses.last(), status);
        if (sent.isEmpty()) {
            QVERIFY(b.device.log.isEmpty());
        } else {
            QCOMPARE(b.device.sent.size(), 1);
            QCOMPARE(b.device.sent[0].phone + QLatin1Char('|') + b.device.sent[0].text, sent);
            QCOMPARE(b.statuses.first(), QStringLiteral("Start Connection"));
        }
    }

    // How each failure of the device shows.
    void failures_data()
    {
        QTest::addColumn<QString>("failing"); // operation, or "Key=value" setting
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QStringList>("statuses");
        const QString box1 = QStringLiteral("Connection Error|Cant Connect To Device Please Check Your Connection");
        const QString box2 = QStringLiteral("Connection Error|Cant Connect To Device Please Check Your Coneection");
        QTest::newRow("port probe") << "SMSC" << int(QuickSendOutcome::NotConnected) << QStringList{box1}
                                    << QStringList{"Start Connection",
                                                   "Cant Connect To Device Please Check Your Connection ,Abort Send"};
        QTest::newRow("error in the port step") << "BaudRate=fast" << int(QuickSendOutcome::NotConnected)
                                                << QStringList{} << QStringList{"Start Connection"};
        QTest::newRow("probe after the message step")
            << "SignalStrengh" << int(QuickSendOutcome::ProbeFailed) << QStringList{box2}
            << QStringList{"Start Connection", "Connection Is Ok",
                           "Cant Connect To Device Please Check Your Coneection"};
        QTest::newRow("message step") << "Timeout=soon" << int(QuickSendOutcome::Error) << QStringList{}
                                      << QStringList{"Start Connection", "Connection Is Ok", "Send Error"};
        // While the device has the message the window says it sends.
        const QString sending = QStringLiteral("Sending SMS To :0170 Please Wait...");
        QTest::newRow("device refuses") << "SendSms" << int(QuickSendOutcome::Refused) << QStringList{}
                                        << QStringList{"Start Connection", "Connection Is Ok", sending, "Send Fail"};
        QTest::newRow("no answer") << "noanswer" << int(QuickSendOutcome::MayHaveBeenSent) << QStringList{}
                                   << QStringList{"Start Connection", "Connection Is Ok", sending,
                                                  "No Answer From Device, The Message May Have Been Sent To :0170"};
    }
    void failures()
    {
        QFETCH(QString, failing);
        QFETCH(int, outcome);
        QFETCH(QStringList, boxes);
        QFETCH(QStringList, statuses);
        QuickBench b;
        if (failing == QLatin1String("noanswer"))
            b.device.noAnswerNext();
        else if (failing.contains(QLatin1Char('=')))
            WriteSetting(SettingsSection::SMSCore, failing.section(QLatin1Char('='), 0, 0),
                         failing.section(QLatin1Char('='), 1));
        else
            b.device.failNext(failing, 500);
        QCOMPARE(int(b.send(Request(QStringLiteral("0170"), QStringLiteral("hi")))), outcome);
        QCOMPARE(b.boxes(), boxes);
        QCOMPARE(b.statuses, statuses);
        if (outcome != int(QuickSendOutcome::Refused) && outcome != int(QuickSendOutcome::MayHaveBeenSent))
            QVERIFY(b.device.entries(QStringLiteral("SendSms")).isEmpty());
    }

    // The toggles of one send; the next send without them goes with the
    // settings' mode and set again. The 10 s probe time-out is written only
    // while the line is closed.
    void togglesAndPortSettings()
    {
        QuickBench b;
        QuickSendRequest request = Request(QStringLiteral("0170"), QStringLiteral("hi"));
        request.flash = request.longMessage = request.unicode = true;
        b.send(request);
        const QStringList writes = b.device.writes();
        const int timeout = int(writes.indexOf(QStringLiteral("Timeout=10000")));
        QVERIFY(timeout > writes.indexOf(QStringLiteral("PIN=")));
        QVERIFY(timeout < writes.indexOf(QStringLiteral("DisableCheckPIN=0")));
        QVERIFY(writes.indexOf(QStringLiteral("Timeout=30000")) > timeout); // the message step's

        b.device.log.clear();
        b.send(Request(QStringLiteral("0170"), QStringLiteral("again")));
        QVERIFY(!b.device.writes().contains(QStringLiteral("Timeout=10000"))); // the line is open
        QVERIFY(!b.device.writes().contains(QStringLiteral("Port=COM1")));
        QCOMPARE(b.device.sent.size(), 2);
        QVERIFY(b.device.sent[0].flash);
        QCOMPARE(b.device.sent[0].longMessage, pdu::LongMode::Concatenate);
        QCOMPARE(b.device.sent[0].character, pdu::Alphabet::Ucs2);
        QVERIFY(!b.device.sent[1].flash);
        QCOMPARE(b.device.sent[1].longMessage, pdu::LongMode::SimpleSplit);
        QCOMPARE(b.device.sent[1].character, pdu::Alphabet::EightBit);
    }

    // A pressed toggle is for its own send: with no LongMsg or Character
    // stored, the next send goes with the device's own mode and set again.
    void togglesDoNotOutliveTheirSend()
    {
        QuickBench b;
        ClearSettingsForTesting();
        WriteSetting(SettingsSection::SMSCore, QStringLiteral("SendDelay"), QStringLiteral("0"));
        QuickSendRequest pressed = Request(QStringLiteral("0170"), QStringLiteral("one"));
        pressed.longMessage = pressed.unicode = true;
        QCOMPARE(b.send(pressed), QuickSendOutcome::Sent);
        QCOMPARE(b.send(Request(QStringLiteral("0170"), QStringLiteral("two"))), QuickSendOutcome::Sent);
        QCOMPARE(b.device.sent.size(), 2);
        QCOMPARE(b.device.sent[0].longMessage, pdu::LongMode::Concatenate);
        QCOMPARE(b.device.sent[0].character, pdu::Alphabet::Ucs2);
        QCOMPARE(b.device.sent[1].longMessage, pdu::LongMode::Truncate);
        QCOMPARE(b.device.sent[1].character, pdu::Alphabet::Gsm7);
    }

    // While the probe yields, another window writes its own values into the
    // shared device: the quick send still goes out with its own mode,
    // character set and validity, which the message carries, and writes no
    // device member to send it.
    void valuesLeftByAnotherSessionDoNotReachTheSend()
    {
        QuickBench b;
        WriteSetting(SettingsSection::SMSCore, QStringLiteral("SMSC"), QStringLiteral("+4411"));
        WriteSetting(SettingsSection::SMSCore, QStringLiteral("ValidityTime"), QStringLiteral("12"));
        WriteSetting(SettingsSection::SMSCore, QStringLiteral("Validity"), QStringLiteral("Day"));
        YieldScript yields;
        yields.actions[2] = [&b] { // the probe's yield
            b.device.setLongMessage(pdu::LongMode::Truncate);
            b.device.setCharacter(pdu::Alphabet::Ucs2);
            b.device.setValidity(QStringLiteral("30M"));
            b.device.setSMSC(QStringLiteral("+4499"));
            b.device.setTimeout(1000);
        };
        yields.arm();
        QCOMPARE(b.send(Request(QStringLiteral("0170"), QStringLiteral("hi"))), QuickSendOutcome::Sent);
        yields.disarm();
        QCOMPARE(yields.yields, 2);

        QCOMPARE(b.device.sent.size(), 1);
        QCOMPARE(b.device.sent[0].longMessage, pdu::LongMode::SimpleSplit);
        QCOMPARE(b.device.sent[0].character, pdu::Alphabet::EightBit);
        QCOMPARE(b.device.sent[0].validity, QStringLiteral("12D"));
        QCOMPARE(b.device.LongMessage(), pdu::LongMode::Truncate);
        QCOMPARE(b.device.Character(), pdu::Alphabet::Ucs2);
        QCOMPARE(b.device.Validity(), QStringLiteral("30M"));
        const QStringList log = b.device.log;
        const qsizetype probe = log.indexOf(QStringLiteral("SignalStrengh"));
        const qsizetype send = log.indexOf(QStringLiteral("SendSms 0170|hi|normal"));
        QVERIFY(probe > 0 && send > probe);
        // The message step's writes, then the other window's in the yield,
        // then nothing more: the send carries its options.
        QVERIFY(log.indexOf(QStringLiteral("set SMSC=+4411")) < log.indexOf(QStringLiteral("set SMSC=+4499")));
        QCOMPARE(log.mid(0, probe).filter(QStringLiteral("set ")).last(5),
                 (QStringList{"set LongMessage=0", "set Character=2", "set Validity=30M", "set SMSC=+4499",
                              "set Timeout=1000"}));
        QCOMPARE(log.mid(probe + 1, send - probe - 1), QStringList());
    }
};

// No widgets are needed, as the bench's window is a plain QObject.
QTEST_GUILESS_MAIN(TestQuickSend)
#include "test_quick_send.moc"
