#include "base/app/error_record.h"
#include "base/data/db_transaction.h"
#include "base/data/outbox_queue.h"
#include "base/data/reply_queue.h"
#include "support/test_database.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

namespace {

// Leaves the WAP and start fields at their defaults, which must reach the table as NULL. The
// message is built from the name, so Anna gives "Dear Anna", the text the history test looks for.
OutboxRow SmsRow(const QString& name, const QString& tel)
{
    OutboxRow row;
    row.outName = name;
    row.outTel = tel;
    row.outMsg = QStringLiteral("Dear %1").arg(name);
    row.outDate = QStringLiteral("2024-03-01T09:30:00");
    row.outFlash = 1;
    row.sendType = 1;
    return row;
}

// A null name marks a sender who is no client and sets resKnown to 0; an empty name that is not
// null would still give 1.
ReplyRow Reply(const QString& name, const QString& tel)
{
    ReplyRow row;
    row.resName = name;
    row.resTel = tel;
    row.resMsg = QStringLiteral("PRICE");
    row.resDate = QStringLiteral("24/03/01,09:30:00+04");
    row.sendMsg = QStringLiteral("Our price list");
    row.resKnown = name.isNull() ? 0 : 1;
    return row;
}

// A trigger that makes the database refuse what a full disk or a broken
// file would: one row, whichever statement touches it.
void RefuseWhen(TestDatabase& t, const QString& name, const QString& when)
{
    // RAISE(ABORT) undoes only the statement that fired the trigger and leaves an open transaction
    // standing, so earlier writes are undone only if the tested code rolls them back. The when
    // text supplies the trigger's timing, event, table and optional condition.
    t.exec(QStringLiteral("CREATE TRIGGER %1 %2 BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(name, when));
}

const QDateTime SentAt(QDate(2024, 3, 2), QTime(10, 15, 5));

} // namespace

class TestQueues : public QObject {
    Q_OBJECT
private slots:
    void transactionKeepsOnlyWhatWasCommitted()
    {
        TestDatabase t;
        {
            // The block ends without a commit, so leaving the scope has to undo the insert.
            DbTransaction transaction(t.db());
            t.exec("INSERT INTO GroupF (gname) VALUES ('Dropped')");
        }
        try {
            DbTransaction transaction(t.db());
            t.exec("INSERT INTO GroupF (gname) VALUES ('Thrown')");
            // The exception unwinds past the transaction, which must roll back on this way out
            // too.
            throw AppError(1, "stop");
        } catch (const AppError&) {
        }
        {
            DbTransaction transaction(t.db());
            t.exec("INSERT INTO GroupF (gname) VALUES ('Kept')");
            transaction.commit();
        }
        // group_concat joins all names with commas, so a row left over from either earlier block
        // would show up beside Kept.
        QCOMPARE(t.db().scalar("SELECT group_concat(gname) FROM GroupF").toString(), QString("Kept"));
    }

    void innerTransactionIsPartOfTheOuter()
    {
        TestDatabase t;
        {
            DbTransaction outer(t.db());
            t.exec("INSERT INTO GroupF (gname) VALUES ('A')");
            {
                DbTransaction inner(t.db());
                t.exec("INSERT INTO GroupF (gname) VALUES ('B')");
                // B alone is undone; A stays for the outer commit.
            }
            {
                DbTransaction inner(t.db());
                t.exec("INSERT INTO GroupF (gname) VALUES ('C')");
                // Committing the inner transaction only hands C to the outer one; it becomes
                // lasting with the outer commit.
                inner.commit();
            }
            outer.commit();
        }
        QCOMPARE(t.db().scalar("SELECT group_concat(gname) FROM GroupF").toString(), QString("A,C"));

        {
            DbTransaction outer(t.db());
            DbTransaction inner(t.db());
            t.exec("INSERT INTO GroupF (gname) VALUES ('D')");
            inner.commit();
            // The inner commit has already gone through, yet the outer rollback takes D with it,
            // and the count stays at 2 for A and C.
            outer.rollback();
        }
        QCOMPARE(t.count("GroupF"), 2);
        // The connection is out of every transaction again: a new one begins.
        DbTransaction next(t.db());
        next.commit();
    }

    void statementRunsAgainWithNewValues()
    {
        TestDatabase t;
        DbStatement insert(t.db(), "INSERT INTO GroupF (gname, ginfo) VALUES (?, ?)");
        // A null QString is bound as SQL NULL, which the last check of this test looks for; an
        // empty text would fail it.
        insert.run({"One", QString()});
        const qint64 first = insert.lastInsertKey();
        insert.run({"Two", "second"});
        QCOMPARE(insert.rowsAffected(), 1);
        QCOMPARE(insert.lastInsertKey(), first + 1);
        // "one" clashes with the stored "One" because group names ignore letter case. The refused
        // run must add nothing, so the count stays at 2.
        QVERIFY_THROWS_EXCEPTION(AppError, insert.run({"one", "same name, other case"}));
        QCOMPARE(t.count("GroupF"), 2);
        QVERIFY(t.db().exists("SELECT 1 FROM GroupF WHERE gname = 'One' AND ginfo IS NULL"));
    }

    // The connection keeps each statement for the next of its SQL; two
    // alive at the same time read on their own, and closing the connection
    // leaves nothing in use.
    void statementsAreKeptForTheRun()
    {
        TestDatabase t;
        QTest::failOnWarning(QRegularExpression(".*"));
        const QString insert = "INSERT INTO GroupF (gname) VALUES (?)";
        for (const char* name : {"A", "B", "C"}) {
            DbStatement statement(t.db(), insert);
            statement.run({QString::fromLatin1(name)});
        }
        const QString select = "SELECT gname FROM GroupF ORDER BY gname";
        QStringList pairs;
        {
            DbStatement outer(t.db(), select);
            QSqlQuery& rows = outer.run();
            while (rows.next()) {
                DbStatement inner(t.db(), select);
                QSqlQuery& again = inner.run();
                QVERIFY(again.next());
                pairs << rows.value(0).toString() + again.value(0).toString();
            }
        }
        QCOMPARE(pairs, (QStringList{"AA", "BA", "CA"}));
        {
            DbStatement kept(t.db(), insert);
            t.db().release();
        }
        t.db().open(t.path());
        DbStatement(t.db(), insert).run({"D"});
        QCOMPARE(t.count("GroupF"), 4);
    }

    void keptStatementWritesThroughSqlite()
    {
        TestDatabase t;
        const QString sql = "INSERT INTO GroupF (gname, ginfo) VALUES (?, ?)";
        const qint64 writesBefore = t.db().tableWrites("GroupF");
        {
            DbKeptStatement insert(t.db(), sql);
            insert.bind(0, QString::fromUtf8("Zo\u00EB \u20AC"));
            insert.bind(1, QString());
            insert.run();
            QCOMPARE(insert.rowsAffected(), 1);
            const qint64 first = insert.lastInsertKey();
            // A second one of the same SQL at the same time has its own.
            DbKeptStatement other(t.db(), sql);
            other.bind(0, "Two");
            other.bind(1, "second");
            other.run();
            QCOMPARE(other.lastInsertKey(), first + 1);
            // A refusal names SQLite's reason; the statement runs again after it.
            insert.bind(0, "two");
            try {
                insert.run();
                QFAIL("a duplicate name was stored");
            } catch (const AppError& error) {
                QCOMPARE(error.record().number & 0xff, 19); // a constraint
                QVERIFY(error.record().description.contains("UNIQUE"));
            }
            insert.bind(0, "Three");
            insert.run();
        }
        QVERIFY(t.db().exists("SELECT 1 FROM GroupF WHERE gname = ? AND ginfo IS NULL",
                              {QString::fromUtf8("Zo\u00EB \u20AC")}));
        QCOMPARE(t.count("GroupF"), 3);
        // Lists learn of the rows as of any other write.
        QCOMPARE(t.db().tableWrites("GroupF"), writesBefore + 3);
        QVERIFY_THROWS_EXCEPTION(AppError, DbKeptStatement(t.db(), "INSERT INTO NoSuchTable VALUES (?)"));

        // The connection closes with its kept statements and opens again.
        t.db().release();
        QVERIFY_THROWS_EXCEPTION(AppError, DbKeptStatement(t.db(), sql));
        t.db().open(t.path());
        DbKeptStatement again(t.db(), sql);
        again.bind(0, "Four");
        again.bind(1, "after reopening");
        again.run();
        QCOMPARE(t.count("GroupF"), 4);
    }

    void outboxRowsComeBackAsStored()
    {
        TestDatabase t;
        OutboxRow scheduled = SmsRow("Anna", "+447700900001");
        scheduled.sendType = 2;
        scheduled.startDate = "2024-03-04";
        scheduled.startTime = "08:00:00";
        OutboxRow wap = SmsRow(QString(), "+447700900002");
        wap.sendType.reset();
        wap.wapType = 1;
        wap.wapUrl = "  http://example.org/a ";
        wap.outFlash = 0;
        // Each row leaves other columns unused: Ben has neither WAP nor start values, the
        // scheduled row fills the start fields, and the last has no name and no sendType. Its
        // address has blanks at both ends, which must come back untrimmed.
        const QList<OutboxRow> rows{SmsRow("Ben", "+447700900003"), scheduled, wap};

        const QList<qint64> keys = OutboxQueue::Insert(t.db(), rows);
        QCOMPARE(keys.size(), 3);
        QList<OutboxRow> expected = rows;
        // The rows passed in carry no stored key. Filling in the returned ones allows whole rows
        // to be compared and ties keys[i] to rows[i].
        for (int i = 0; i < 3; ++i)
            expected[i].outId = keys[i];
        QCOMPARE(OutboxQueue::ReadAll(t.db()), expected);
        QCOMPARE(OutboxQueue::Read(t.db(), keys[2]), std::optional<OutboxRow>(expected[2]));
        // keys[2] is the highest key in the new table, so the number after it names no row.
        QCOMPARE(OutboxQueue::Read(t.db(), keys[2] + 1), std::nullopt);
        // Columns a row does not use stay empty, not empty text.
        QVERIFY(t.db().exists("SELECT 1 FROM OutBoxSMS WHERE OutID = ? AND WapType IS NULL AND WapUrl IS NULL "
                              "AND StartDate IS NULL AND OutName = 'Ben'",
                              {keys[0]}));
        QVERIFY(t.db().exists("SELECT 1 FROM OutBoxSMS WHERE OutID = ? AND SendType IS NULL AND OutName IS NULL",
                              {keys[2]}));
    }

    void refusedRowStoresNoneOfTheList()
    {
        TestDatabase t;
        RefuseWhen(t, "refuse_outbox", "BEFORE INSERT ON OutBoxSMS WHEN NEW.OutTel = 'bad'");
        RefuseWhen(t, "refuse_reply", "BEFORE INSERT ON ResBoxSMS WHEN NEW.ResTel = 'bad'");

        // The refused row is the second of three: A is already written when B fails, so a count of
        // 0 shows that A was undone as well.
        QVERIFY_THROWS_EXCEPTION(AppError,
                                 OutboxQueue::Insert(t.db(), {SmsRow("A", "1"), SmsRow("B", "bad"), SmsRow("C", "3")}));
        QVERIFY_THROWS_EXCEPTION(AppError, ReplyQueue::Insert(t.db(), {Reply("A", "1"), Reply("B", "bad")}));
        QCOMPARE(t.count("OutBoxSMS"), 0);
        QCOMPARE(t.count("ResBoxSMS"), 0);

        // Inside a caller's transaction the rows go with it.
        {
            DbTransaction transaction(t.db());
            OutboxQueue::Insert(t.db(), {SmsRow("A", "1")});
            t.exec("DELETE FROM SendTemp");
        }
        QCOMPARE(t.count("OutBoxSMS"), 0);
        // An empty list is valid input and yields no keys.
        QCOMPARE(OutboxQueue::Insert(t.db(), {}), QList<qint64>());
    }

    // The history keeps the row as stored, with the text that went out.
    void moveToHistoryKeepsWhatWentOut()
    {
        TestDatabase t;
        const qint64 outId = OutboxQueue::Insert(t.db(), {SmsRow("Anna", "+447700900001")}).first();
        // Written by another program: a date in another form is copied as it stands.
        t.exec("UPDATE OutBoxSMS SET OutDate = '01/03/2024 09:30' WHERE OutID = ?", {outId});
        const qint64 resId = ReplyQueue::Insert(t.db(), {Reply(QString(), "+447700900009")}).first();

        const qint64 sent = OutboxQueue::MoveToHistory(t.db(), outId, SentAt, "Dear An");
        QSqlQuery out = t.db().exec("SELECT OutID, OutName, OutTel, OutMsg, OutDate, SendDate1 FROM OutBoxSMSHistory");
        QVERIFY(out.next());
        QCOMPARE(out.value(0).toLongLong(), sent);
        QCOMPARE(out.value(1).toString(), QString("Anna"));
        QCOMPARE(out.value(2).toString(), QString("+447700900001"));
        QCOMPARE(out.value(3).toString(), QString("Dear An"));
        QCOMPARE(out.value(4).toString(), QString("01/03/2024 09:30"));
        QCOMPARE(out.value(5).toString(), QString("2024-03-02T10:15:05"));
        QCOMPARE(t.count("OutBoxSMS"), 0);

        ReplyQueue::MoveToHistory(t.db(), resId, SentAt, "Our price");
        QSqlQuery res = t.db().exec(
            "SELECT ResName, ResTel, ResMsg, ResDate, SendMsg, SendTime1 FROM ResBoxSMSHistory");
        QVERIFY(res.next());
        // A sender who is no client: the history holds the empty name.
        QVERIFY(!res.value(0).isNull());
        QCOMPARE(res.value(0).toString(), QString());
        QCOMPARE(res.value(1).toString(), QString("+447700900009"));
        QCOMPARE(res.value(2).toString(), QString("PRICE"));
        QCOMPARE(res.value(3).toString(), QString("24/03/01,09:30:00+04"));
        QCOMPARE(res.value(4).toString(), QString("Our price"));
        QCOMPARE(res.value(5).toString(), QString("2024-03-02T10:15:05"));
        QCOMPARE(t.count("ResBoxSMS"), 0);
    }

    void moveIsWholeOrNothing_data()
    {
        // The trouble text is either "gone", where the row is deleted before the move, or the
        // timing, event and table of a trigger that refuses one half of the move.
        QTest::addColumn<bool>("outbox");
        QTest::addColumn<QString>("trouble");
        QTest::newRow("outbox row gone") << true << "gone";
        QTest::newRow("outbox delete refused") << true << "BEFORE DELETE ON OutBoxSMS";
        QTest::newRow("outbox history refused") << true << "BEFORE INSERT ON OutBoxSMSHistory";
        QTest::newRow("reply row gone") << false << "gone";
        QTest::newRow("reply delete refused") << false << "BEFORE DELETE ON ResBoxSMS";
        QTest::newRow("reply history refused") << false << "BEFORE INSERT ON ResBoxSMSHistory";
    }

    void moveIsWholeOrNothing()
    {
        QFETCH(bool, outbox);
        QFETCH(QString, trouble);
        TestDatabase t;
        const QString queue = outbox ? "OutBoxSMS" : "ResBoxSMS";
        const QString history = queue + "History";
        qint64 key = outbox ? OutboxQueue::Insert(t.db(), {SmsRow("A", "1")}).first()
                            : ReplyQueue::Insert(t.db(), {Reply("A", "1")}).first();
        if (trouble == "gone") {
            t.exec("DELETE FROM " + queue);
        } else {
            RefuseWhen(t, "trouble", trouble);
        }
        try {
            outbox ? OutboxQueue::MoveToHistory(t.db(), key, SentAt, "x")
                   : ReplyQueue::MoveToHistory(t.db(), key, SentAt, "x");
            QFAIL("the move reported success");
        } catch (const AppError& error) {
            if (trouble == "gone")
                QCOMPARE(error.record().number, ErrorNumber::RowNotFound);
        }
        QCOMPARE(t.count(history), 0);
        QCOMPARE(t.count(queue), trouble == "gone" ? 0 : 1);
    }

    // A queue row is deleted by its key once; a history is cleared of the
    // keys given, all of them or none.
    void deletesByKey()
    {
        TestDatabase t;
        const QList<qint64> sms = OutboxQueue::Insert(t.db(), {SmsRow("A", "1"), SmsRow("B", "2")});
        const QList<qint64> replies = ReplyQueue::Insert(t.db(), {Reply("A", "1")});
        QVERIFY(OutboxQueue::Delete(t.db(), sms[0]));
        QVERIFY(!OutboxQueue::Delete(t.db(), sms[0]));
        QVERIFY(ReplyQueue::Delete(t.db(), replies[0]));
        QVERIFY(!ReplyQueue::Delete(t.db(), replies[0]));
        QCOMPARE(t.count("OutBoxSMS"), 1);
        QCOMPARE(t.count("ResBoxSMS"), 0);

        for (const char* name : {"A", "B", "C"}) {
            t.exec("INSERT INTO OutBoxSMSHistory (OutName) VALUES (?)", {name});
            t.exec("INSERT INTO ResBoxSMSHistory (ResName) VALUES (?)", {name});
        }
        OutboxQueue::DeleteHistory(t.db(), {1, 3, 99});
        QCOMPARE(t.db().scalar("SELECT group_concat(OutName) FROM OutBoxSMSHistory").toString(), QString("B"));
        RefuseWhen(t, "trouble", "BEFORE DELETE ON ResBoxSMSHistory WHEN old.ResName = 'C'");
        QVERIFY_THROWS_EXCEPTION(AppError, ReplyQueue::DeleteHistory(t.db(), {1, 2, 3}));
        QCOMPARE(t.count("ResBoxSMSHistory"), 3);
        ReplyQueue::DeleteHistory(t.db(), {2});
        QCOMPARE(t.count("ResBoxSMSHistory"), 2);
    }
};

QTEST_GUILESS_MAIN(TestQueues)
#include "test_queues.moc"
