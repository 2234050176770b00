#include "base/app/yield.h"
#include "base/data/outbox_queue.h"
#include "base/inbox/reply_send_queue.h"
#include "base/outbox/held_rows.h"
#include "base/outbox/outbox_send_queue.h"
#include "base/outbox/send_journal.h"
#include "base/outbox/send_session.h"
#include "base/settings/settings_store.h"
#include "outbox/yield_script.h"
#include "support/fake_clock.h"
#include "support/fake_dialogs.h"
#include "support/fake_gsm_device.h"
#include "support/test_database.h"

#include <QDir>
#include <QFile>
#include <QObject>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The outbox window as the session sees it: its list and what it shows.
struct RecordingView : SendSessionView {
    // The keys of the rows still listed. Bench::queue() adds to it and rowLeft() removes from it
    // while the session is running, so after a run it holds just the rows that did not leave.
    QList<QVariant> keys;
    QStringList statuses;
    QStringList details;
    QStringList values; // "encoding|characters|options"
    QStringList warnings;
    QStringList events; // "loop started", "loop ended", "left 3"
    std::function<void(const QString&)> onEvent;

    QList<QVariant> listedKeys() const override { return keys; }
    void showStatus(const QString& text) override
    {
        statuses.append(text);
        touched();
    }
    void showDetails(const QString& text) override
    {
        details.append(text);
        touched();
    }
    void showValues(const QString& encoding, const QString& characters, const QString& options) override
    {
        values.append(encoding + QLatin1Char('|') + characters + QLatin1Char('|') + options);
        touched();
    }
    void showWarning(const QString& text) override
    {
        warnings.append(text);
        touched();
    }
    void loopStarted() override { event(QStringLiteral("loop started")); }
    void loopEnded() override { event(QStringLiteral("loop ended")); }
    void rowLeft(const QVariant& key) override
    {
        // The key goes before the event is recorded, so whoever looks at the list from the event
        // already sees it without the row.
        keys.removeAll(key);
        event(QStringLiteral("left ") + key.toString());
    }

    // After the window closed, nothing may reach it.
    bool closed = false;
    // Counts calls that arrive while closed is set. The show functions and the loop and row events
    // all pass through touched(), so a late loopEnded() counts as much as a late status text.
    int touchedAfterClose = 0;
    void touched()
    {
        if (closed)
            ++touchedAfterClose;
    }
    void event(const QString& text)
    {
        events.append(text);
        touched();
        if (onEvent)
            onEvent(text);
    }
};

// A database, a device, a clock and the session of one window.
struct Bench {
    TestDatabase database;
    FakeGsmDevice device;
    FakeClock clock;
    OutboxSendQueue outbox{database.db()};
    ReplySendQueue replies{database.db()};
    std::unique_ptr<SendJournal> journalHolder = std::make_unique<SendJournal>(database.db());
    RecordingView view;
    QObject window;
    OperationState operation{&window};
    SendSession session;
    YieldScript yields;
    bool stop = false;

    Bench()
    {
        // Settings outlive a single Bench, so they are wiped and the needed ones written again
        // here. A test that wants another value must write it after it has built its Bench, as
        // endsBeforeTheLoop() does.
        ClearSettingsForTesting();
        WriteSetting(SettingsSection::SMSCore, QStringLiteral("SendDelay"), QStringLiteral("0"));
        // In perRowOptions() these two modes reach the device as longMessage 1 and character 1 for
        // rows without flags of their own.
        WriteSetting(SettingsSection::SMSCore, QStringLiteral("LongMsg"), QStringLiteral("Simple Split"));
        WriteSetting(SettingsSection::SMSCore, QStringLiteral("Character"), QStringLiteral("ANSI (8-Bit)"));
    }

    // One text row to send now: phone "00n", text "text n".
    qint64 queue(int n, const QString& extraColumns = QString(), const QVariantList& extra = {})
    {
        // extraColumns must name exactly as many columns as extra has values, since one mark is
        // added for each value. "WapType, WapUrl" with two values gives seven columns and seven
        // marks. Keep n to one digit: the phone of row 10 would be "0010", which sorts before
        // "002" in column().
        QString columns = QStringLiteral("OutName, OutTel, OutMsg, OutDate, SendType");
        QString marks = QStringLiteral("?, ?, ?, ?, ?");
        QVariantList values{QStringLiteral("Client %1").arg(n), QStringLiteral("00%1").arg(n),
                            QStringLiteral("text %1").arg(n), QStringLiteral("2026-12-20T09:00:00"), 1};
        if (!extraColumns.isEmpty()) {
            columns += QStringLiteral(", ") + extraColumns;
            for (int i = 0; i < extra.size(); ++i)
                marks += QStringLiteral(", ?");
            values += extra;
        }
        database.exec(QStringLiteral("INSERT INTO OutBoxSMS (%1) VALUES (%2)").arg(columns, marks), values);
        // The row just inserted has the highest OutID, so the maximum is its key. It goes into the
        // view's list too, because the session takes its rows from there and not from the table
        // alone.
        const qint64 key = database.db().scalar(QStringLiteral("SELECT max(OutID) FROM OutBoxSMS")).toLongLong();
        view.keys.append(key);
        return key;
    }
    void queueRows(int count)
    {
        for (int n = 1; n <= count; ++n)
            queue(n);
    }

    // One reply to send: phone "00n", text "reply n".
    qint64 queueReply(int n)
    {
        database.exec(
            QStringLiteral("INSERT INTO ResBoxSMS (ResName, ResTel, ResMsg, ResDate, SendMsg) VALUES (?, ?, "
                           "'PRICE', '2026-12-20 09:00:00', ?)"),
            {QStringLiteral("Client %1").arg(n), QStringLiteral("00%1").arg(n), QStringLiteral("reply %1").arg(n)});
        const qint64 key = database.db().scalar(QStringLiteral("SELECT max(ResID) FROM ResBoxSMS")).toLongLong();
        view.keys.append(key);
        return key;
    }

    SendJournal& journal() { return *journalHolder; }
    // The program starts again: its journal is read afresh.
    void startAgain() { journalHolder = std::make_unique<SendJournal>(database.db()); }

    SendSessionResult run() { return run(outbox, SendSessionTexts::OutBox()); }
    SendSessionResult run(SendQueue& queue, const SendSessionTexts& texts)
    {
        OperationScope scope(operation);
        yields.arm();
        const SendSessionResult result = session.run(device, queue, journal(), view, texts, clock, operation,
                                                     [this] { return stop; });
        yields.disarm();
        return result;
    }

    // The phones of every SendSms the device was asked for, in order.
    QStringList sentPhones() const
    {
        QStringList out;
        // A log line looks like "SendSms 004|text 4|normal". Cutting the 8 characters of "SendSms
        // " and taking the part before the first bar gives "004". Refused and unanswered sends are
        // logged as well, so they are in the result.
        for (const QString& line : device.entries(QStringLiteral("SendSms ")))
            out.append(line.mid(8).section(QLatin1Char('|'), 0, 0));
        return out;
    }
    QStringList column(const QString& table, const QString& column)
    {
        QStringList out;
        // Sorted by the value itself, so comparisons do not depend on the order in which rows were
        // stored. The order of sending is shown by sentPhones() instead.
        QSqlQuery q = database.db().exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY 1").arg(column, table));
        while (q.next())
            out.append(q.value(0).toString());
        return out;
    }
    QStringList queuedPhones() { return column(QStringLiteral("OutBoxSMS"), QStringLiteral("OutTel")); }
    QStringList historyPhones() { return column(QStringLiteral("OutBoxSMSHistory"), QStringLiteral("OutTel")); }
};

const QString Finished = QStringLiteral("Send Session Is Finished");

} // namespace

class TestSendSession : public QObject {
    Q_OBJECT
private slots:
    void fiveRowsTheThirdRefused()
    {
        Bench b;
        b.queueRows(2);
        // A client imported without a phone: read as the empty text, and the
        // device refuses it.
        b.queue(3);
        b.database.exec(QStringLiteral("UPDATE OutBoxSMS SET OutTel = NULL, OutName = NULL WHERE OutMsg = 'text 3'"));
        b.queue(4);
        b.queue(5);
        b.device.onOperation = [&](const QString& op) {
            if (op == QLatin1String("SendSms") && b.device.log.last() == QLatin1String("SendSms |text 3|normal"))
                b.device.failNext(QStringLiteral("SendSms"), GsmDevice::ErrorBadNumber);
        };
        b.clock.set(QDateTime(QDate(2026, 12, 21), QTime(11, 30, 15)));

        const SendSessionResult result = b.run();

        QCOMPARE(result.end, SendSessionEnd::Finished);
        QCOMPARE(result.sent, 4);
        QCOMPARE(result.refused, 1);
        QCOMPARE(b.sentPhones(), (QStringList{"001", "002", "", "004", "005"}));
        QCOMPARE(b.historyPhones(), (QStringList{"001", "002", "004", "005"}));
        QCOMPARE(b.database.count(QStringLiteral("OutBoxSMS")), 1);
        QCOMPARE(b.column(QStringLiteral("OutBoxSMS"), QStringLiteral("OutMsg")), QStringList{"text 3"});
        // The history copies the queue row and the time of sending.
        QSqlQuery h = b.database.db().exec(
            QStringLiteral("SELECT OutName, OutMsg, OutDate, SendDate1 FROM OutBoxSMSHistory WHERE OutTel = '004'"));
        QVERIFY(h.next());
        QCOMPARE(h.value(0).toString(), QStringLiteral("Client 4"));
        QCOMPARE(h.value(1).toString(), QStringLiteral("text 4"));
        QCOMPARE(h.value(2).toString(), QStringLiteral("2026-12-20T09:00:00"));
        QCOMPARE(h.value(3).toString(), QStringLiteral("2026-12-21T11:30:15"));

        QCOMPARE(b.view.statuses,
                 (QStringList{"Try To Start Connection", "Connection Is Ok", "Send SMS To :001 1(5)",
                              "Send SMS To :002 2(5)", "Send SMS To : 3(5)", "Send SMS To :004 3(5)",
                              "Send SMS To :005 4(5)", Finished + " (1 Refused By The Device)"}));
        QCOMPARE(b.view.details.at(2), QStringLiteral("Send SMS To :\r\nPhone : \r\nMessage :text 3"));
        QCOMPARE(b.view.details.at(3), QStringLiteral("Send SMS To :Client 4\r\nPhone : 004\r\nMessage :text 4"));
        // The list loses the sent rows as they go; the buttons come back once.
        QCOMPARE(b.view.events, (QStringList{"loop started", "left 1", "left 2", "left 4", "left 5", "loop ended"}));
        QCOMPARE(b.view.keys, QList<QVariant>{qint64(3)});
        QVERIFY(!b.session.running());
    }

    // A sent message whose move to the history is refused (by a rule of
    // that row, or because the database takes no writes) ends the session
    // at once: it stays queued, known as sent, and the next session moves it
    // when it can and never sends it again.
    void historyWriteRefused_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("trigger refuses the fourth")
            << "CREATE TRIGGER Refuse BEFORE INSERT ON OutBoxSMSHistory WHEN NEW.OutTel = '004' "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END";
        QTest::newRow("database read-only from the fourth") << "PRAGMA query_only = 1";
    }
    void historyWriteRefused()
    {
        QFETCH(QString, fault);
        Bench b;
        b.queueRows(5);
        const bool wholeDatabase = fault.startsWith(QLatin1String("PRAGMA"));
        if (wholeDatabase) {
            b.device.onOperation = [&](const QString& op) {
                if (op == QLatin1String("SendSms") && b.device.log.last().startsWith(QLatin1String("SendSms 004")))
                    b.database.exec(fault);
            };
        } else {
            b.database.exec(fault);
        }

        const SendSessionResult result = b.run();

        QCOMPARE(result.end, SendSessionEnd::NotRecorded);
        QCOMPARE(b.sentPhones(), (QStringList{"001", "002", "003", "004"}));
        QCOMPARE(b.queuedPhones(), (QStringList{"004", "005"}));
        QCOMPARE(b.historyPhones(), (QStringList{"001", "002", "003"}));
        QCOMPARE(b.view.events.last(), QStringLiteral("loop ended"));
        QVERIFY2(b.view.statuses.last().startsWith(QLatin1String("Sent But Not Recorded, Never Sent Again :004")),
                 qPrintable(b.view.statuses.last()));

        // The next session, while the database still takes no move: nothing
        // more is sent, and it says why.
        b.device.onOperation = nullptr;
        b.view.keys = {qint64(4), qint64(5)};
        QCOMPARE(b.run().end, SendSessionEnd::NotRecorded);
        QCOMPARE(b.sentPhones().size(), 4);
        QVERIFY2(b.view.statuses.last().endsWith(QLatin1String("Nothing More Is Sent Until They Are Recorded")),
                 qPrintable(b.view.statuses.last()));

        // The database writable again: 004 is moved, not sent; 005 is sent.
        if (wholeDatabase)
            b.database.exec(QStringLiteral("PRAGMA query_only = 0"));
        else
            b.database.exec(QStringLiteral("DROP TRIGGER Refuse"));
        b.view.keys = {qint64(4), qint64(5)};
        const SendSessionResult next = b.run();
        QCOMPARE(next.end, SendSessionEnd::Finished);
        QCOMPARE(next.completed, 1);
        QCOMPARE(b.sentPhones(), (QStringList{"001", "002", "003", "004", "005"}));
        QCOMPARE(b.historyPhones(), (QStringList{"001", "002", "003", "004", "005"}));
    }

    // Rows the device is not handed: an empty text (said at that row), and
    // rows it cannot encode (said at the first of them); the last status
    // counts both, and the rows stay queued.
    void rowsNotSentAreSaid()
    {
        Bench b;
        b.queueRows(4);
        b.database.exec(QStringLiteral("UPDATE OutBoxSMS SET OutMsg = '' WHERE OutTel = '002'"));
        b.device.onOperation = [&](const QString& op) {
            const QString last = b.device.log.last();
            if (op == QLatin1String("SendSms")
                && (last.startsWith(QLatin1String("SendSms 003")) || last.startsWith(QLatin1String("SendSms 004"))))
                b.device.failNext(QStringLiteral("SendSms"), GsmDevice::ErrorEncoding,
                                  QStringLiteral("The message to %1 cannot be encoded: too long").arg(last.mid(8, 3)));
        };
        const SendSessionResult result = b.run();
        QCOMPARE(result.end, SendSessionEnd::Finished);
        QCOMPARE(b.sentPhones(), (QStringList{"001", "003", "004"}));
        QCOMPARE(b.queuedPhones(), (QStringList{"002", "003", "004"}));
        QCOMPARE(result.empty, 1);
        QCOMPARE(result.cannotEncode, 2);
        QVERIFY(b.view.statuses.contains(QStringLiteral("Not Sent, The Message Has No Text :002")));
        QCOMPARE(b.view.statuses.filter(QStringLiteral("cannot be encoded")),
                 QStringList{"Not Sent: The message to 003 cannot be encoded: too long"});
        QCOMPARE(b.view.statuses.last(),
                 QStringLiteral("Send Session Is Finished (1 Without Text, 2 Too Long To Send)"));
    }

    // A message handed over without an answer waits for the operator: no
    // session sends it again; "send again" lets the next one send it,
    // "count as sent" moves it to the history.
    void noAnswerWaitsForTheOperator()
    {
        Bench b;
        b.queueRows(3);
        b.device.onOperation = [&](const QString& op) {
            if (op == QLatin1String("SendSms") && b.device.log.last().startsWith(QLatin1String("SendSms 002")))
                b.device.noAnswerNext();
        };
        const SendSessionResult result = b.run();
        QCOMPARE(result.end, SendSessionEnd::Finished);
        QCOMPARE(result.uncertain, 1);
        QCOMPARE(b.sentPhones(), (QStringList{"001", "002", "003"})); // tried once only
        QCOMPARE(b.queuedPhones(), QStringList{"002"});
        QCOMPARE(b.historyPhones(), (QStringList{"001", "003"}));
        QVERIFY(
            b.view.statuses.contains(QStringLiteral("No Answer From Device, The Message May Have Been Sent To :002")));
        QCOMPARE(b.view.statuses.last(),
                 QStringLiteral("Send Session Is Finished (1 May Have Been Sent And Waits For Your Decision)"));

        b.device.onOperation = nullptr;
        b.view.keys = {qint64(2)};
        QCOMPARE(b.run().end, SendSessionEnd::NothingToSend);
        QCOMPARE(b.view.statuses.last(),
                 QStringLiteral("Nothing To Send (1 May Have Been Sent And Waits For Your Decision)"));
        QCOMPARE(b.sentPhones().size(), 3);

        QCOMPARE(ResolveHeldRows(b.journal(), b.outbox, {qint64(2)}, true), QList<QVariant>{});
        b.run();
        QCOMPARE(b.sentPhones(), (QStringList{"001", "002", "003", "002"}));
        QCOMPARE(b.historyPhones(), (QStringList{"001", "002", "003"}));
    }

    void heldRowCountedAsSent()
    {
        Bench b;
        b.queueRows(2);
        b.device.noAnswerNext();
        b.run();
        QCOMPARE(b.queuedPhones(), QStringList{"001"});
        QCOMPARE(ResolveHeldRows(b.journal(), b.outbox, {qint64(1), qint64(2)}, false), QList<QVariant>{qint64(1)});
        QVERIFY(b.queuedPhones().isEmpty());
        QCOMPARE(b.historyPhones(), (QStringList{"001", "002"}));
        QCOMPARE(b.sentPhones(), (QStringList{"001", "002"}));
    }

    // With no LongMsg or Character stored, a session's rows go with the
    // device's own mode and character set, as the counters say. A row's own
    // Concatenate and Unicode are for its hand-over alone, whatever its
    // outcome: the next session must not take the last row's for the device's.
    void rowOptionsDoNotOutliveTheirRow_data()
    {
        QTest::addColumn<QString>("lastRow");
        QTest::newRow("sent") << "sent";
        QTest::newRow("refused") << "refused";
        QTest::newRow("device fault") << "raised";
    }
    void rowOptionsDoNotOutliveTheirRow()
    {
        QFETCH(QString, lastRow);
        Bench b;
        ClearSettingsForTesting();
        WriteSetting(SettingsSection::SMSCore, QStringLiteral("SendDelay"), QStringLiteral("0"));
        b.queue(1);
        b.queue(2, QStringLiteral("OutLong, OutUnicode"), {1, 1});
        if (lastRow == QLatin1String("refused"))
            b.device.failNext(QStringLiteral("SendSms"), 300500);
        else if (lastRow == QLatin1String("raised"))
            b.device.failNext(QStringLiteral("SendSms"), 5, QStringLiteral("fault"), FakeGsmDevice::Raise::Yes);
        b.run();
        QCOMPARE(b.device.LongMessage(), pdu::LongMode::Truncate);
        QCOMPARE(b.device.Character(), pdu::Alphabet::Gsm7);

        b.queue(3);
        b.view.keys = {b.view.keys.last()};
        b.run();
        QCOMPARE(b.sentPhones().last(), QStringLiteral("003"));
        QCOMPARE(b.device.sent.last().longMessage, pdu::LongMode::Truncate);
        QCOMPARE(b.device.sent.last().character, pdu::Alphabet::Gsm7);
    }

    // Flagged rows get "Concatenate" and Unicode; the rows after them the
    // settings' mode and set again, even when another window changed the
    // device meanwhile.
    void perRowOptions()
    {
        Bench b;
        b.queue(1, QStringLiteral("OutLong, OutUnicode, OutFlash"), {1, 1, 1});
        b.queue(2, QStringLiteral("OutLong, OutUnicode, OutFlash"), {QString(), QStringLiteral("0"), 0});
        b.queue(3, QStringLiteral("OutFlash"), {QStringLiteral("1")});
        b.yields.actions[4] = [&] { // before the second row
            b.device.setLongMessage(pdu::LongMode::FormattedSplit);
            b.device.setCharacter(pdu::Alphabet::Ucs2);
        };
        b.run();
        QCOMPARE(b.device.sent.size(), 3);
        QCOMPARE(b.device.sent[0].longMessage, pdu::LongMode::Concatenate);
        QCOMPARE(b.device.sent[0].character, pdu::Alphabet::Ucs2);
        QVERIFY(b.device.sent[0].flash);
        QCOMPARE(b.device.sent[1].longMessage, pdu::LongMode::SimpleSplit);
        QCOMPARE(b.device.sent[1].character, pdu::Alphabet::EightBit);
        QVERIFY(!b.device.sent[1].flash);
        QVERIFY(b.device.sent[2].flash);
        QCOMPARE(b.view.values, (QStringList{"Unicode 16 Bit|6|Flash SMS", "GSM 7 Bit|6|", "GSM 7 Bit|6|Flash SMS"}));
    }

    void wapPushSetsEveryField()
    {
        Bench b;
        b.queue(1, QStringLiteral("WapType, WapUrl"), {1, QStringLiteral("  http://x.example/a \t")});
        b.database.exec(QStringLiteral("UPDATE OutBoxSMS SET SendType = NULL"));
        b.run();
        QVERIFY(b.device.sent.isEmpty());
        QCOMPARE(b.device.sentWap.size(), 1);
        const FakeGsmDevice::SentWap& push = b.device.sentWap.first();
        QCOMPARE(push.recipient, QStringLiteral("001"));
        QCOMPARE(push.text, QStringLiteral("text 1"));
        QCOMPARE(push.url, QStringLiteral("http://x.example/a"));
        QCOMPARE(push.action, qint16(1));
        QVERIFY(!push.created.isValid());
        QCOMPARE(push.expiry, QStringLiteral("0"));
        QCOMPARE(push.validity, QStringLiteral("24H")); // the message step's
        QCOMPARE(b.column(QStringLiteral("OutBoxSMSHistory"), QStringLiteral("OutMsg")), QStringList{"text 1"});
    }

    // Rows not yet due are passed over without a yield; the total counts
    // every listed row.
    void dueRowsOnly()
    {
        const QString schedule = QStringLiteral("StartDate, StartTime");
        {
            Bench b;
            b.clock.set(QDateTime(QDate(2026, 12, 21), QTime(10, 0)));
            b.queue(1);
            // The clock stands at 2026-12-21 10:00. Row 2 has a past date but the time 23:00 and
            // is not sent, so a past date alone does not make a row due. Row 3 matches the clock
            // to the second and is due. Row 4 is for tomorrow, and row 5 has a past date with an
            // empty time; neither is sent.
            b.queue(2, schedule, {QStringLiteral("2026-12-20"), QStringLiteral("23:00:00")});
            b.queue(3, schedule, {QStringLiteral("2026-12-21"), QStringLiteral("10:00:00")});
            b.queue(4, schedule, {QStringLiteral("2026-12-22"), QStringLiteral("08:00:00")});
            b.queue(5, schedule, {QStringLiteral("2026-12-01"), QString()});
            // Type 2 makes the schedule count. Row 1 keeps type 1 and goes out without one.
            b.database.exec(QStringLiteral("UPDATE OutBoxSMS SET SendType = 2 WHERE OutID > 1"));
            b.run();
            QCOMPARE(b.sentPhones(), (QStringList{"001", "003"}));
            QCOMPARE(b.view.statuses.mid(2), (QStringList{"Send SMS To :001 1(5)", "Send SMS To :003 2(5)", Finished}));
            QCOMPARE(b.yields.yields, 4); // start, probe, two due rows
        }

        // None due: the connection is made, nothing is sent.
        Bench none;
        none.queue(1, schedule, {QStringLiteral("2026-12-22"), QStringLiteral("08:00:00")});
        none.database.exec(QStringLiteral("UPDATE OutBoxSMS SET SendType = 2"));
        QCOMPARE(none.run().end, SendSessionEnd::Finished);
        QVERIFY(none.device.sent.isEmpty());
        QCOMPARE(none.view.statuses.last(), Finished);
        QCOMPARE(none.database.count(QStringLiteral("OutBoxSMSHistory")), 0);
    }

    // Ends before the loop leave the buttons alone.
    void endsBeforeTheLoop_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("lastStatus");
        QTest::newRow("empty list") << 0 << ""
                                    << "" << int(SendSessionEnd::NothingToSend) << "Nothing To Send";
        QTest::newRow("port probe fails")
            << 2 << "SMSC"
            << "" << int(SendSessionEnd::NotConnected) << "Error In Connection Please Check Your Device";
        QTest::newRow("bad baud rate") << 2 << ""
                                       << "BaudRate=fast" << int(SendSessionEnd::NotConnected)
                                       << "Error In Connection Please Check Your Device";
        QTest::newRow("send probe fails")
            << 2 << "SignalStrengh"
            << "" << int(SendSessionEnd::ProbeFailed) << "Cant Connect To Device Please Check Your Connection";
        QTest::newRow("message step fails")
            << 2 << ""
            << "SendDelay=soon" << int(SendSessionEnd::Failed) << "Send Session Ended By An Error: Type mismatch";
        // A PIN problem is said as the device said it.
        QTest::newRow("SIM wants its PIN")
            << 2 << "SMSC:1004"
            << "" << int(SendSessionEnd::NotConnected)
            << "Error In Connection Please Check Your Device: The SIM asks for a PIN and none is set.";
        QTest::newRow("PIN refused at the probe")
            << 2 << "SignalStrengh:400016"
            << "" << int(SendSessionEnd::ProbeFailed)
            << "Cant Connect To Device Please Check Your Connection: The SIM asks for a PIN and none is set.";
    }
    void endsBeforeTheLoop()
    {
        QFETCH(int, rows);
        QFETCH(QString, failing);
        QFETCH(QString, setting);
        QFETCH(int, end);
        QFETCH(QString, lastStatus);
        Bench b;
        b.queueRows(rows);
        // "operation" fails with 500; "operation:error" with that error.
        if (failing.contains(QLatin1Char(':')))
            b.device.failNext(failing.section(QLatin1Char(':'), 0, 0), failing.section(QLatin1Char(':'), 1).toInt(),
                              QStringLiteral("The SIM asks for a PIN and none is set."));
        else if (!failing.isEmpty())
            b.device.failNext(failing, 500);
        if (!setting.isEmpty())
            WriteSetting(SettingsSection::SMSCore, setting.section(QLatin1Char('='), 0, 0),
                         setting.section(QLatin1Char('='), 1));
        const SendSessionResult result = b.run();
        QCOMPARE(int(result.end), end);
        QCOMPARE(b.view.statuses.last(), lastStatus);
        QVERIFY(b.view.events.isEmpty());
        QVERIFY(b.device.sent.isEmpty());
        if (rows == 0)
            QVERIFY(b.device.log.isEmpty());
        QVERIFY(!b.session.running());
    }

    // A long message whose second part the device refuses after the first
    // went out is held, not sent again: the phone has its first part. The
    // next session, and a later start, leave it to the operator; the same
    // for a long keyword reply.
    void aPartRefusedAfterTheFirstWentOut_data()
    {
        QTest::addColumn<bool>("replies");
        QTest::newRow("outbox") << false;
        QTest::newRow("replies") << true;
    }
    void aPartRefusedAfterTheFirstWentOut()
    {
        QFETCH(bool, replies);
        Bench b;
        for (int n = 1; n <= 2; ++n)
            replies ? b.queueReply(n) : b.queue(n);
        SendQueue& queue = replies ? static_cast<SendQueue&>(b.replies) : b.outbox;
        SendSessionTexts texts = replies ? SendSessionTexts::Replies() : SendSessionTexts::OutBox();
        texts.finished = Finished;
        texts.nothingToSend = QStringLiteral("Nothing To Send");
        b.device.refusePartNext(2, 2, GsmDevice::CmsBase + 500);

        const SendSessionResult first = b.run(queue, texts);
        QCOMPARE(first.end, SendSessionEnd::Finished);
        QCOMPARE(first.partlySent, 1);
        QCOMPARE(first.refused, 0);
        QCOMPARE(b.sentPhones(), (QStringList{"001", "002"}));
        QVERIFY(b.view.statuses.contains(
            QStringLiteral("Sent In Part (The Device Refused The Rest), Waits For Your Decision :001")));
        QCOMPARE(b.view.statuses.last(), Finished + " (1 Sent In Part And Waits For Your Decision)");
        QCOMPARE(b.view.keys, QList<QVariant>{qint64(1)});

        for (int session = 0; session < 2; ++session) {
            if (session == 1)
                b.startAgain();
            QCOMPARE(b.run(queue, texts).end, SendSessionEnd::NothingToSend);
            QCOMPARE(b.view.statuses.last(),
                     QStringLiteral("Nothing To Send (1 Sent In Part And Waits For Your Decision)"));
        }
        QCOMPARE(b.sentPhones(), (QStringList{"001", "002"}));

        FakeDialogs dialogs;
        dialogs.choices.enqueue(int(HeldAnswer::CountAsSent));
        AskAboutHeldRows(dialogs, b.journal(), queue, b.view.keys, b.clock.now(),
                         [&](const QVariant& key) { b.view.rowLeft(key); });
        QVERIFY2(dialogs.last()->text.contains(QLatin1String("1 sent in part")), qPrintable(dialogs.last()->text));
        QVERIFY(b.view.keys.isEmpty());
        QCOMPARE(b.database.count(replies ? QStringLiteral("ResBoxSMSHistory") : QStringLiteral("OutBoxSMSHistory")),
                 2);
    }

    // A damaged journal loses nothing: every line whose check holds is read,
    // and while the damage waits for the operator no row it may have named
    // goes out. Two messages were handed over without an answer, two more
    // were queued after; then the journal is damaged each way.
    void aDamagedJournalSendsNothingItMayHaveNamed_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QStringList>("sentAfter"); // by the next start's session
        QTest::addColumn<bool>("said");
        const QStringList none;
        const QStringList newOnes{"003", "004"};
        QTest::newRow("header") << "header" << newOnes << true;
        QTest::newRow("a line in the middle") << "middle" << none << true;
        QTest::newRow("zeros") << "zeros" << none << true;
        QTest::newRow("the last line, one byte") << "last" << none << true;
        QTest::newRow("its start cut") << "cut" << none << true;
        QTest::newRow("megabytes of blank lines") << "huge" << none << true;
        QTest::newRow("the last line unfinished") << "unfinished" << newOnes << false;
    }
    void aDamagedJournalSendsNothingItMayHaveNamed()
    {
        QFETCH(QString, damage);
        QFETCH(QStringList, sentAfter);
        QFETCH(bool, said);
        Bench b;
        b.queueRows(2);
        b.device.noAnswerNext();
        b.device.noAnswerNext();
        b.run();
        b.queue(3);
        b.queue(4);
        QCOMPARE(b.sentPhones(), (QStringList{"001", "002"}));

        const QString path = SendJournal::PathFor(b.database.path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray content = file.readAll();
        file.close();
        QList<QByteArray> lines = content.split('\n');
        while (lines.size() > 1 && lines.last().isEmpty())
            lines.removeLast();
        QCOMPARE(lines.size(), 5); // header, in flight and handed over for each
        auto flip = [](QByteArray& line, qsizetype at) { line[at] = line.at(at) == 'x' ? 'y' : 'x'; };
        if (damage == QLatin1String("header")) {
            lines[0].replace(3, 8, "xxxxxxxx");
        } else if (damage == QLatin1String("middle")) {
            flip(lines[2], lines[2].size() - 3);
        } else if (damage == QLatin1String("last")) {
            flip(lines[4], lines[4].size() - 8);
        } else if (damage == QLatin1String("unfinished")) {
            lines.append("inflight\toutbox\t9\tdd");
        }
        content = lines.join('\n');
        if (damage != QLatin1String("unfinished"))
            content += '\n';
        if (damage == QLatin1String("zeros"))
            content.replace(lines[0].size() + 20, 150, QByteArray(150, '\0'));
        if (damage == QLatin1String("cut"))
            content.remove(0, 30);
        if (damage == QLatin1String("huge"))
            content += QByteArray(SendJournal::MaxBytes + 4096, '\n');
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();

        b.startAgain();
        const SendSessionResult next = b.run();
        QCOMPARE(b.sentPhones().mid(2), sentAfter);
        QCOMPARE(b.view.warnings.filter(QStringLiteral("was damaged")).size(), said ? 1 : 0);
        if (said && sentAfter.isEmpty()) {
            QCOMPARE(next.end, SendSessionEnd::NothingToSend);
            QVERIFY2(b.view.statuses.last().contains(QLatin1String("As The Send Journal Was Damaged")),
                     qPrintable(b.view.statuses.last()));
        }

        // One question names the damage and the rows; the operator sends
        // them again.
        FakeDialogs dialogs;
        dialogs.choices.enqueue(int(HeldAnswer::SendAgain));
        AskAboutHeldRows(dialogs, b.journal(), b.outbox, b.view.keys, b.clock.now(),
                         [&](const QVariant& key) { b.view.rowLeft(key); });
        QCOMPARE(dialogs.calls.size(), 1);
        const QString question = dialogs.last()->text;
        QVERIFY2(question.contains(sentAfter.isEmpty() ? QLatin1String("To: Client 1 (001), Client 2 (002), Client 3 "
                                                                       "(003) and 1 more.")
                                                       : QLatin1String("To: Client 1 (001), Client 2 (002).")),
                 qPrintable(question));
        QCOMPARE(question.contains(QLatin1String("send journal was found damaged")), said && sentAfter.isEmpty());
        b.run();
        QStringList all = b.sentPhones();
        all.sort();
        QCOMPARE(all, (QStringList{"001", "001", "002", "002", "003", "004"}));
    }

    void stopAtAYield()
    {
        Bench b;
        b.queueRows(5);
        // The flag is looked at after the yield and before the row is announced, so the last
        // status is still that of row 2 and row 3 stays queued untouched.
        b.yields.actions[5] = [&] { b.stop = true; }; // the third row's yield
        const SendSessionResult result = b.run();
        QCOMPARE(result.end, SendSessionEnd::Stopped);
        QCOMPARE(b.sentPhones(), (QStringList{"001", "002"}));
        QCOMPARE(b.queuedPhones(), (QStringList{"003", "004", "005"}));
        QCOMPARE(b.view.statuses.last(), QStringLiteral("Send SMS To :002 2(5)"));
        QCOMPARE(b.view.events.last(), QStringLiteral("loop ended"));
        QVERIFY(!b.session.running());
    }

    // A session asked for at every yield of a running one starts nothing:
    // one connection, each row once.
    void secondRequestAtEveryYield()
    {
        Bench b;
        b.queueRows(3);
        int refused = 0;
        b.yields.everyYield = [&] {
            QVERIFY(b.session.running());
            const SendSessionResult again = b.session.run(b.device, b.outbox, b.journal(), b.view,
                                                          SendSessionTexts::OutBox(), b.clock, b.operation,
                                                          [] { return false; });
            if (again.end == SendSessionEnd::AlreadyRunning)
                ++refused;
        };
        b.run();
        QCOMPARE(refused, 5);
        QCOMPARE(b.device.entries(QStringLiteral("SignalStrengh")).size(), 1);
        QCOMPARE(b.device.entries(QStringLiteral("SMSC")).size(), 2); // port probe, message step
        QCOMPARE(b.sentPhones(), (QStringList{"001", "002", "003"}));
        QCOMPARE(b.historyPhones(), (QStringList{"001", "002", "003"}));
    }

    // Rows the window still lists but another window deleted are not sent:
    // before the session and during one of its yields.
    void rowDeletedElsewhere()
    {
        Bench b;
        b.queueRows(4);
        b.database.exec(QStringLiteral("DELETE FROM OutBoxSMS WHERE OutTel = '002'"));
        // This row disappears when the session is already under way. That it is not sent shows
        // that the session looks at the queue again after the yield and does not rely on the list
        // alone.
        b.yields.actions[4] = [&] { // the third row's yield
            b.database.exec(QStringLiteral("DELETE FROM OutBoxSMS WHERE OutTel = '003'"));
        };
        const SendSessionResult result = b.run();
        QCOMPARE(result.gone, 2);
        QCOMPARE(b.sentPhones(), (QStringList{"001", "004"}));
        QCOMPARE(b.historyPhones(), (QStringList{"001", "004"}));
        // Rows found to be gone leave the list just like sent ones, so the window does not keep
        // showing them.
        QCOMPARE(b.view.events, (QStringList{"loop started", "left 1", "left 2", "left 3", "left 4", "loop ended"}));
    }

    void closedAtAYield()
    {
        Bench b;
        b.queueRows(3);
        b.yields.actions[4] = [&] { // the second row's yield
            // While the operation runs, a close request is put off and deferClose() returns true.
            // From this point the view counts every call as one too many.
            QVERIFY(b.operation.deferClose());
            b.view.closed = true;
        };
        const SendSessionResult result = b.run();
        QCOMPARE(result.end, SendSessionEnd::Abandoned);
        QCOMPARE(b.sentPhones(), QStringList{"001"});
        QCOMPARE(b.queuedPhones(), (QStringList{"002", "003"}));
        // The loop had started, yet not even loopEnded() may be called on a closed window. That is
        // why Abandoned is a different end from Stopped, which still ends the loop in the view.
        QCOMPARE(b.view.touchedAfterClose, 0);
        QVERIFY(!b.session.running());
    }
};

// A QCoreApplication is enough: the window is a plain QObject, and the queued calls of YieldScript
// need only an event loop.
QTEST_GUILESS_MAIN(TestSendSession)
#include "test_send_session.moc"
