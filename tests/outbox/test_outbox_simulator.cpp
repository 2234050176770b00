#include "base/browse/rowset.h"
#include "base/data/db_connection.h"
#include "base/device/device_factory.h"
#include "base/settings/setting_keys.h"
#include "base/settings/settings_store.h"
#include "shell/commands.h"
#include "support/modem_sim_process.h"
#include "support/window_harness.h"
#include "widgets/compose/message_editor.h"
#include "widgets/compose/sms_composer.h"
#include "widgets/outbox/outbox_window.h"

#include <QLabel>
#include <QtTest>

namespace {

// With "Ann" in place of the six-character marker this is 170 characters, above the 160 that one
// GSM 7-bit message holds, so it takes two parts.
const QString LongText = QStringLiteral(
    "Dear ~Name~, this reminder is long enough to need two parts: your appointment on Monday at nine "
    "is confirmed, please bring your card and arrive ten minutes early. Thank you!");
// Cyrillic is not in the GSM default alphabet, so this must travel as UCS2; with the name filled
// in it stays well below the 70 characters of one part.
const QString UnicodeText = QStringLiteral("Привет ~Name~, до встречи");
const QString FlashText = QStringLiteral("Flash for ~Name~");

// The outbox window on the real device object, talking to the simulator.
struct SimOutbox {
    ModemSimProcess sim;
    WindowHarness h{[this] { return CreateSerialGsmDevice(); }};

    bool start()
    {
        if (!sim.start())
            return false;
        ClearSettingsForTesting();
        // The path is asked for after the simulator has started, and written after the clearing,
        // which would otherwise wipe it.
        WriteSetting(SettingKeys::Port, sim.devicePath());
        WriteSetting(SettingKeys::SMSC, QString());
        WriteSetting(SettingKeys::SendDelay, QStringLiteral("0"));
        WriteSetting(SettingKeys::SendRetry, QStringLiteral("0"));
        WriteSetting(SettingKeys::Timeout, QStringLiteral("5"));
        // The general settings neither split nor use Unicode, so the two parts and the UCS2
        // checked below have to come from the toggles of the message itself.
        WriteSetting(SettingKeys::LongMsg, QStringLiteral("Truncate"));
        WriteSetting(SettingKeys::Character, QStringLiteral("Default Alphabet"));
        return true;
    }

    // One message for one client, queued by the SMS composer's "Send To
    // OutBox" with the editor's toggles pressed as asked.
    void compose(const QString& name, const QString& phone, const QString& text, const QList<int>& toggles)
    {
        h.client(name, phone, QString());
        SmsComposerWindow* composer = h.open<SmsComposerWindow>(CommandId::Message);
        QVERIFY(composer);
        composer->clients().load();
        const int row = composer->clients().rowOfKey(
            h.t.db().scalar(QStringLiteral("SELECT PID FROM Person WHERE Ptel = ?"), {phone}));
        QVERIFY(composer->clients().moveTo(row));
        composer->addClients();
        composer->editor()->setPlainText(text);
        for (int button : toggles)
            composer->editor()->clickButton(button);
        composer->sendToOutBox();
        for (int button : toggles)
            composer->editor()->clickButton(button);
        QVERIFY(composer->sendList().isEmpty());
    }
    void queueThree()
    {
        compose(QStringLiteral("Ann"), QStringLiteral("07700900001"), LongText, {EditorButton::Long});
        compose(QStringLiteral("Boris"), QStringLiteral("07700900002"), UnicodeText, {EditorButton::Unicode});
        compose(QStringLiteral("Cleo"), QStringLiteral("07700900003"), FlashText, {EditorButton::Flash});
    }

    // The texts the simulator decoded, by destination, parts joined.
    QMap<QString, QString> decoded() const
    {
        QMap<QString, QString> texts;
        // Parts are appended in the order received under their destination. Two messages to one
        // number would run together, so the tests send one per number.
        for (const SimMessage& part : sim.receivedMessages())
            texts[part.to] += part.text;
        return texts;
    }
    QStringList column(const QString& table, const QString& column)
    {
        QStringList out;
        // Sorted by the selected column itself, so the result is alphabetical and says nothing
        // about the order of sending. Table and column names cannot be bound as parameters, hence
        // arg().
        QSqlQuery q = h.t.db().exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY 1").arg(column, table));
        while (q.next())
            out.append(q.value(0).toString());
        return out;
    }
};

} // namespace

class TestOutboxSimulator : public QObject {
    Q_OBJECT
private slots:
    // Three messages queued by the composer (long, Unicode, flash) go out
    // through the AT engine, each decoded by the modem, moved to the history
    // and gone from the outbox.
    void sessionThroughTheModem()
    {
        SimOutbox s;
        QVERIFY2(s.start(), qPrintable(s.sim.errorString()));
        s.queueThree();
        OutboxWindow* w = s.h.open<OutboxWindow>(CommandId::OutBox);
        QVERIFY(w);
        Press(w, OutboxWindow::ManualSendButton);
        QCOMPARE(Child<QLabel>(w, QStringLiteral("Label2(3)"))->text(), QStringLiteral("Send Session Is Finished"));

        const QList<SimMessage> parts = s.sim.receivedMessages();
        QCOMPARE(parts.size(), 4);
        QCOMPARE(parts[0].parts, 2); // concatenated, with a user data header
        QVERIFY(parts[0].ref != QLatin1String("-"));
        QCOMPARE(parts[2].alphabet, QStringLiteral("UCS2"));
        QVERIFY(!parts[2].flash);
        QVERIFY(parts[3].flash);
        QCOMPARE(parts[3].alphabet, QStringLiteral("GSM7"));
        const QMap<QString, QString> texts = s.decoded();
        QCOMPARE(texts.value(QStringLiteral("07700900001")),
                 QString(LongText).replace(QStringLiteral("~Name~"), QStringLiteral("Ann")));
        QCOMPARE(texts.value(QStringLiteral("07700900002")), QStringLiteral("Привет Boris, до встречи"));
        QCOMPARE(texts.value(QStringLiteral("07700900003")), QStringLiteral("Flash for Cleo"));

        QCOMPARE(s.column(QStringLiteral("OutBoxSMSHistory"), QStringLiteral("OutName")),
                 (QStringList{"Ann", "Boris", "Cleo"}));
        QCOMPARE(s.h.t.count(QStringLiteral("OutBoxSMS")), 0);
        QVERIFY(s.h.dialogs.calls.isEmpty());
    }

    // The modem refuses the second message: it stays queued, the others move.
    void refusedMessageStaysQueued()
    {
        SimOutbox s;
        QVERIFY2(s.start(), qPrintable(s.sim.errorString()));
        s.compose(QStringLiteral("Ann"), QStringLiteral("07700900001"), FlashText, {EditorButton::Flash});
        s.compose(QStringLiteral("Boris"), QStringLiteral("07700900002"), UnicodeText, {EditorButton::Unicode});
        s.compose(QStringLiteral("Cleo"), QStringLiteral("07700900003"), LongText, {EditorButton::Long});
        QVERIFY(s.sim.command(QStringLiteral("fail-send 2 500")));
        OutboxWindow* w = s.h.open<OutboxWindow>(CommandId::OutBox);
        Press(w, OutboxWindow::ManualSendButton);

        QCOMPARE(s.sim.logLinesStartingWith(QStringLiteral("SEND-FAILED")), QStringList{"SEND-FAILED code=500"});
        const QMap<QString, QString> texts = s.decoded();
        QVERIFY(!texts.contains(QStringLiteral("07700900002")));
        QCOMPARE(texts.value(QStringLiteral("07700900001")), QStringLiteral("Flash for Ann"));
        QVERIFY(texts.value(QStringLiteral("07700900003")).startsWith(QLatin1String("Dear Cleo, this reminder")));
        QCOMPARE(s.column(QStringLiteral("OutBoxSMSHistory"), QStringLiteral("OutName")), (QStringList{"Ann", "Cleo"}));
        QCOMPARE(s.column(QStringLiteral("OutBoxSMS"), QStringLiteral("OutName")), QStringList{"Boris"});
        QCOMPARE(w->rows().rowCount(), 1);
    }

    // Under "Truncate" the history keeps what the client received: a text
    // with a letter outside the default alphabet went out as UCS-2 cut to 70
    // characters, a euro sign took two septets of the 160.
    void historyHoldsWhatTheModemReceived()
    {
        SimOutbox s;
        QVERIFY2(s.start(), qPrintable(s.sim.errorString()));
        const QString outside = QString(99, u'a') + QString::fromUtf8("\u00E7");
        const QString euro = QString::fromUtf8("\u20AC") + QString(159, u'b');
        s.compose(QStringLiteral("Ann"), QStringLiteral("07700900001"), outside, {});
        s.compose(QStringLiteral("Boris"), QStringLiteral("07700900002"), euro, {});
        s.compose(QStringLiteral("Cleo"), QStringLiteral("07700900003"), LongText, {EditorButton::Long});
        OutboxWindow* w = s.h.open<OutboxWindow>(CommandId::OutBox);
        Press(w, OutboxWindow::ManualSendButton);
        QCOMPARE(Child<QLabel>(w, QStringLiteral("Label2(3)"))->text(), QStringLiteral("Send Session Is Finished"));

        const QMap<QString, QString> received = s.decoded();
        QCOMPARE(received.value(QStringLiteral("07700900001")), outside.left(70));
        QCOMPARE(received.value(QStringLiteral("07700900002")), euro.left(159));
        QMap<QString, QString> history;
        QSqlQuery q = s.h.t.db().exec(QStringLiteral("SELECT OutTel, OutMsg FROM OutBoxSMSHistory"));
        while (q.next())
            history.insert(q.value(0).toString(), q.value(1).toString());
        QCOMPARE(history, received);
    }
};

// Real widgets are opened here, so a full QApplication is needed, unlike in a test of plain
// functions.
QTEST_MAIN(TestOutboxSimulator)
#include "test_outbox_simulator.moc"
