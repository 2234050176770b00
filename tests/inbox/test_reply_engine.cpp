#include "base/app/yield.h"
#include "base/data/reply_queue.h"
#include "base/inbox/reply_engine.h"
#include "base/inbox/reply_send_queue.h"
#include "base/outbox/send_journal.h"
#include "base/settings/settings_store.h"
#include "support/fake_clock.h"
#include "support/fake_gsm_device.h"
#include "support/test_database.h"

#include <QSqlQuery>
#include <QtTest>

namespace {

ReceivedMessage Received(const QString& sender, const QString& text)
{
    return ReceivedMessage{sender, text, QStringLiteral("01/03/2026 09:15:30")};
}

// Person rows as "Pname|Ptel|PGroup|PField1", NULL shown as "<null>".
QStringList People(TestDatabase& database)
{
    QStringList out;
    QSqlQuery q = database.db().exec(
        QStringLiteral("SELECT Pname, Ptel, PGroup, PField1, PField5 FROM Person ORDER BY PID"));
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < 5; ++i)
            cells.append(q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        out.append(cells.join(QLatin1Char('|')));
    }
    return out;
}

// The reply window's list as the send session sees it.
struct QueueView : SendSessionView {
    QList<QVariant> keys;
    QStringList statuses;
    QStringList details;
    QList<QVariant> listedKeys() const override { return keys; }
    void showStatus(const QString& text) override { statuses.append(text); }
    void showDetails(const QString& text) override { details.append(text); }
    void loopStarted() override {}
    void loopEnded() override {}
    void showWarning(const QString& text) override { statuses.append(text); }
    void rowLeft(const QVariant& key) override { keys.removeAll(key); }
};

} // namespace

class TestReplyEngine : public QObject {
    Q_OBJECT
private slots:
    void init() { ClearSettingsForTesting(); }

    // What the sender wrote decides, never the mark of a missing part; a
    // name gets no reply; what must come first (the poll's note that the
    // message is answered) comes before anything is written, and when it
    // fails nothing is.
    void whoIsAnsweredAndWhen()
    {
        TestDatabase database;
        database.exec(
            QStringLiteral("INSERT INTO ResKey (KeyWord, KeyMsg, KeyGroup) VALUES ('missing', 'x', 'Leads')"));
        database.exec(QStringLiteral("INSERT INTO ResKey (KeyWord, KeyMsg, KeyGroup) VALUES ('price', 'y', 'Leads')"));
        const ReplyEngineOptions options;

        ReceivedMessage marked = Received("+111", "the pri[part 2 of 3 missing]ce");
        marked.TextRuns = {QStringLiteral("the pri"), QStringLiteral("ce")};
        marked.PartsMissing = true;
        QVERIFY(!ModifyDataBase(database.db(), options, marked).ReplyQueued);

        ReceivedMessage name = Received("Megafon", "price");
        name.SenderIsName = true;
        QVERIFY(!ModifyDataBase(database.db(), options, name).ReplyQueued);

        ReceivedMessage gated = Received("+222", "price");
        int rowsAtGate = -1;
        bool allow = false;
        gated.beforeReply = [&] {
            rowsAtGate = database.count(QStringLiteral("ResBoxSMS")) + database.count(QStringLiteral("Person"));
            return allow;
        };
        const ReplyOutcome held = ModifyDataBase(database.db(), options, gated);
        QVERIFY(held.held && !held.ReplyQueued);
        QCOMPARE(rowsAtGate, 0);
        allow = true;
        QVERIFY(ModifyDataBase(database.db(), options, gated).ReplyQueued);
        QCOMPARE(rowsAtGate, 0);
        QCOMPARE(database.count(QStringLiteral("ResBoxSMS")), 1);
        QCOMPARE(People(database), QStringList{"<null>|+222|Leads|<null>|<null>"});
    }

    // Two unknown senders give two clients with only Ptel and PGroup (NULL
    // elsewhere, so the name rule never refuses the second); a later message
    // from one of them finds that client.
    void unknownSendersBecomeClients()
    {
        TestDatabase database;
        database.exec(QStringLiteral("INSERT INTO ResKey (KeyWord, KeyMsg, KeyGroup, KeyFlash, KeyLong, KeyUnicode) "
                                     "VALUES ('price', 'Hi ~Name~ at ~Phone~ (~Field 1~)', 'Leads', 1, 0, 1)"));
        const ReplyEngineOptions options;

        const ReplyOutcome first = ModifyDataBase(database.db(), options, Received("+111", "Price please"));
        const ReplyOutcome second = ModifyDataBase(database.db(), options, Received("+222", "price?"));
        QVERIFY(first.ReplyQueued && first.clientAdded);
        QVERIFY(second.ReplyQueued && second.clientAdded);
        QCOMPARE(People(database), (QStringList{"<null>|+111|Leads|<null>|<null>", "<null>|+222|Leads|<null>|<null>"}));

        const ReplyRow row = *ReplyQueue::Read(database.db(), first.row->resId);
        QVERIFY(row.resName.isNull());
        QCOMPARE(row.resTel, QStringLiteral("+111"));
        QCOMPARE(row.resMsg, QStringLiteral("Price please"));
        QCOMPARE(row.resDate, QStringLiteral("01/03/2026 09:15:30"));
        QCOMPARE(row.sendMsg, QStringLiteral("Hi  at +111 ()"));
        QCOMPARE(row.resKnown, 0);
        // The flags as the keyword holds them.
        QCOMPARE(row.resFlash, 1);
        QCOMPARE(row.resLong, 0);
        QCOMPARE(row.resUnicode, 1);

        const ReplyOutcome again = ModifyDataBase(database.db(), options, Received("+111", "price"));
        QVERIFY(!again.clientAdded);
        QCOMPARE(again.row->resKnown, 1);
        QVERIFY(again.row->resName.isEmpty());
        QCOMPARE(database.count(QStringLiteral("Person")), 2);
        QCOMPARE(database.count(QStringLiteral("ResBoxSMS")), 3);
    }

    // A client's own values personalise the reply; with the option off an
    // unknown sender is answered but not added.
    void clientsAndTheAddOption()
    {
        TestDatabase database;
        database.exec(QStringLiteral("INSERT INTO ResKey (KeyWord, KeyMsg, KeyGroup, KeyFlash, KeyLong, KeyUnicode) "
                                     "VALUES ('hours', '~Name~: ~Field 5~', 'G', 0, 1, 0)"));
        database.exec(
            QStringLiteral("INSERT INTO Person (Pname, Ptel, PGroup, PField5) VALUES ('Ann', '+111', 'G', 'gold')"));
        ReplyEngineOptions options;
        options.addNonContacts = false;

        const ReplyOutcome known = ModifyDataBase(database.db(), options, Received("+111", "hours"));
        QCOMPARE(known.row->sendMsg, QStringLiteral("Ann: gold"));
        QCOMPARE(known.row->resName, QStringLiteral("Ann"));
        QCOMPARE(known.row->resKnown, 1);

        const ReplyOutcome unknown = ModifyDataBase(database.db(), options, Received("+999", "hours"));
        QVERIFY(unknown.ReplyQueued);
        QVERIFY(!unknown.clientAdded);
        QCOMPARE(database.count(QStringLiteral("Person")), 1);
    }

    // The black list is consulted only with its option on; a black-listed
    // sender gets no row and is not added. No keyword row: nothing queued.
    void blackListAndNoKeyword()
    {
        TestDatabase database;
        database.exec(QStringLiteral("INSERT INTO BlackListp (BLPhone) VALUES ('+666')"));
        ReplyEngineOptions options;
        options.useBlackList = true;
        QVERIFY(!ModifyDataBase(database.db(), options, Received("+666", "price")).ReplyQueued);

        database.exec(QStringLiteral("INSERT INTO ResKey (KeyWord, KeyMsg, KeyGroup) VALUES ('price', 'p', 'G')"));
        const ReplyOutcome listed = ModifyDataBase(database.db(), options, Received("+666", "price"));
        QVERIFY(listed.blackListed);
        QVERIFY(!listed.ReplyQueued);
        QVERIFY(ModifyDataBase(database.db(), options, Received("+777", "price")).ReplyQueued);

        options.useBlackList = false;
        QVERIFY(ModifyDataBase(database.db(), options, Received("+666", "price")).ReplyQueued);
        QCOMPARE(People(database), (QStringList{"<null>|+777|G|<null>|<null>", "<null>|+666|G|<null>|<null>"}));
        QCOMPARE(database.count(QStringLiteral("ResBoxSMS")), 2);
    }

    // The added client and the queued reply are one write: a refused reply
    // row leaves no client behind, and the failure reaches the caller.
    void clientAndReplyInOneTransaction()
    {
        TestDatabase database;
        database.exec(QStringLiteral("INSERT INTO ResKey (KeyWord, KeyMsg, KeyGroup) VALUES ('price', 'p', 'G')"));
        database.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON ResBoxSMS "
                                     "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        QVERIFY_THROWS_EXCEPTION(AppError,
                                 ModifyDataBase(database.db(), ReplyEngineOptions{}, Received("+111", "price")));
        QCOMPARE(database.count(QStringLiteral("Person")), 0);
        QCOMPARE(database.count(QStringLiteral("ResBoxSMS")), 0);
    }

    // The reply run on the send session: every queued reply is re-read by
    // ResID before it goes, its flags are its own (an empty flag takes the
    // settings' mode), a sent reply moves to the history with its name as
    // text, and a refused one stays queued.
    void replyRun()
    {
        TestDatabase database;
        QList<ReplyRow> rows(4);
        rows[0] = ReplyRow{0, QStringLiteral("Ann"), "+111", "in 1", "d1", "long reply", 0, 1, 0, 1};
        rows[1] = ReplyRow{0, QString(), "+222", "in 2", "d2", "plain reply", 0, 0, 0, 0};
        rows[2] = ReplyRow{0, QString(), "+333", "in 3", "d3", "refused reply", 1, 0, 1, 0};
        rows[3] = ReplyRow{0, QString(), "+444", "in 4", "d4", "deleted meanwhile", 0, 0, 0, 0};
        const QList<qint64> keys = ReplyQueue::Insert(database.db(), rows);
        // The empty flags of a row written by an older program.
        database.exec(QStringLiteral("UPDATE ResBoxSMS SET ResLong = NULL, ResUnicode = NULL WHERE ResID = ?"),
                      {keys[1]});
        WriteSetting(SettingsSection::SMSCore, QStringLiteral("LongMsg"), QStringLiteral("Simple Split"));
        WriteSetting(SettingsSection::SMSCore, QStringLiteral("Character"), QStringLiteral("ANSI (8-Bit)"));
        WriteSetting(SettingsSection::SMSCore, QStringLiteral("SendDelay"), QStringLiteral("0"));

        FakeGsmDevice device;
        int sends = 0;
        device.onOperation = [&](const QString& op) {
            if (op != QLatin1String("SendSms") || ++sends != 3)
                return;
            // The device refuses the third; an operator deletes the fourth meanwhile.
            device.failNext(QStringLiteral("SendSms"), 300500);
            database.exec(QStringLiteral("DELETE FROM ResBoxSMS WHERE ResID = ?"), {keys[3]});
        };
        QueueView view;
        for (qint64 key : keys)
            view.keys.append(key);
        ReplySendQueue queue(database.db());
        FakeClock clock;
        QObject window;
        OperationState operation(&window);
        SendSession session;
        SendJournal journal(database.db());
        const SendSessionResult result = session.run(device, queue, journal, view, SendSessionTexts::Replies(), clock,
                                                     operation, [] { return false; });

        QCOMPARE(int(result.end), int(SendSessionEnd::Finished));
        QCOMPARE(device.sent.size(), 2);
        QCOMPARE(device.sent[0].longMessage, pdu::LongMode::Concatenate);
        QCOMPARE(device.sent[0].character, pdu::Alphabet::EightBit);
        QCOMPARE(device.sent[1].phone, QStringLiteral("+222"));
        QCOMPARE(device.sent[1].flash, false);
        QCOMPARE(device.sent[1].longMessage, pdu::LongMode::SimpleSplit);
        QCOMPARE(device.sent[1].character, pdu::Alphabet::EightBit);
        QVERIFY(device.log.contains(QStringLiteral("SendSms +333|refused reply|flash")));
        QCOMPARE(result.refused, 1);
        QCOMPARE(result.gone, 1);

        QSqlQuery history = database.db().exec(QStringLiteral(
            "SELECT ResName, ResTel, ResMsg, ResDate, SendMsg, SendTime1 FROM ResBoxSMSHistory ORDER BY ResID"));
        QVERIFY(history.next());
        QCOMPARE(history.value(0).toString(), QStringLiteral("Ann"));
        QCOMPARE(history.value(4).toString(), QStringLiteral("long reply"));
        QVERIFY(history.next());
        QVERIFY(!history.value(0).isNull());
        QCOMPARE(history.value(0).toString(), QString());
        QCOMPARE(history.value(1).toString(), QStringLiteral("+222"));
        QVERIFY(!history.next());
        QCOMPARE(ReplyQueue::ReadAll(database.db()).size(), 1);
        QCOMPARE(ReplyQueue::ReadAll(database.db()).first().resTel, QStringLiteral("+333"));
        QVERIFY(view.details.contains(QStringLiteral("Send SMS To :\r\nPhone : +222\r\nMessage :plain reply")));
        QCOMPARE(view.statuses.first(), QStringLiteral("Try To Send SMS... Please wait..."));
    }
};

QTEST_GUILESS_MAIN(TestReplyEngine)
#include "test_reply_engine.moc"
