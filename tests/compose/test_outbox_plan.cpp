#include "base/browse/rowset.h"
#include "base/compose/outbox_plan.h"
#include "base/compose/placeholders.h"
#include "base/compose/send_list.h"
#include "base/data/db_connection.h"
#include "support/test_database.h"

#include <QTest>

namespace {

// The optional field lands in fields[0]. Left out, it stays a null string, which
// sendListCopiesClients() relies on to get NULL into the table.
SendListRow Recipient(qint64 key, const QString& name, const QString& phone, const QString& field1 = {})
{
    SendListRow row;
    row.key = key;
    row.name = name;
    row.phone = phone;
    row.fields[0] = field1;
    return row;
}

// A fixed time keeps the results independent of the real clock. The 600 milliseconds let the cases
// below tell a comparison by whole seconds from an exact one.
const QDateTime Now(QDate(2026, 12, 21), QTime(10, 30, 15, 600));

QString Describe(const OutboxPlan& plan)
{
    if (plan.refusal)
        return QStringLiteral("refused: ") + plan.refusal->title + QStringLiteral(" / ") + plan.refusal->text
            + QStringLiteral(" / ") + QString::number(int(plan.refusal->icon));
    QStringList rows;
    for (const OutboxRow& r : plan.rows)
        rows << QStringLiteral("%1|%2|%3|%4|%5%6%7|%8|%9|%10|%11")
                    .arg(r.outName, r.outTel, r.outMsg, r.outDate)
                    .arg(r.outFlash)
                    .arg(r.outLong)
                    .arg(r.outUnicode)
                    .arg(r.sendType ? QString::number(*r.sendType) : QStringLiteral("-"))
                    .arg(r.startDate.isNull() ? QStringLiteral("-") : r.startDate)
                    .arg(r.startTime.isNull() ? QStringLiteral("-") : r.startTime)
                    .arg(r.wapType ? QStringLiteral("wap") : QStringLiteral("sms"));
    return rows.join(u'\n');
}

} // namespace

// Registers the two types so that they can be QTest columns; the macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(ComposeInput)
Q_DECLARE_METATYPE(SmsSchedule)

// The SMS composer's plan and the queue step every composer ends with.
class TestOutboxPlan : public QObject {
    Q_OBJECT
private slots:
    void plan_data()
    {
        QTest::addColumn<ComposeInput>("input");
        QTest::addColumn<SmsSchedule>("schedule");
        QTest::addColumn<QString>("expected");
        const QList<SendListRow> three{Recipient(1, "Ann", "555", "Gold"), Recipient(2, "", "556"),
                                       Recipient(3, "Ann", "555", "Gold")};
        const SmsSchedule now{};
        const QString at = "2026-12-21T10:30:15";
        const QString info = QString::number(int(DialogIcon::Information));

        QTest::newRow("empty list before empty text")
            << ComposeInput{{}, "", {}, Now} << now << "refused: No Clients / Please Add Clients First / " + info;
        QTest::newRow("empty text") << ComposeInput{three, "", {}, Now} << now
                                    << "refused: No Message / Please Add Your Message Text First / " + info;
        QTest::newRow("immediately, in list order, duplicates kept")
            << ComposeInput{three, "Hi ~Name~ ~Field 1~", {}, Now} << now
            << "Ann|555|Hi Ann Gold|" + at
                + "|000|1|-|-|sms\n"
                  "|556|Hi  |"
                + at
                + "|000|1|-|-|sms\n"
                  "Ann|555|Hi Ann Gold|"
                + at + "|000|1|-|-|sms";
        QTest::newRow("one blank is a message")
            << ComposeInput{three.mid(1, 1), " ", {}, Now} << now << "|556| |" + at + "|000|1|-|-|sms";
        QTest::newRow("flags") << ComposeInput{three.mid(0, 1), "x", {true, false, true}, Now} << now
                               << "Ann|555|x|" + at + "|101|1|-|-|sms";
        QTest::newRow("immediately ignores a past date")
            << ComposeInput{three.mid(0, 1), "x", {}, Now} << SmsSchedule{false, QDate(2020, 1, 1), QTime(1, 0)}
            << "Ann|555|x|" + at + "|000|1|-|-|sms";
        QTest::newRow("yesterday") << ComposeInput{three, "x", {}, Now}
                                   << SmsSchedule{true, QDate(2026, 12, 20), QTime(23, 59, 59)}
                                   << "refused: Pellora / Can't Use Date In Past / " + info;
        QTest::newRow("today a minute ago")
            << ComposeInput{three, "x", {}, Now} << SmsSchedule{true, QDate(2026, 12, 21), QTime(10, 29, 15)}
            << "refused: Pellora / Can't Use Time In Past / " + info;
        QTest::newRow("today at midnight")
            << ComposeInput{three, "x", {}, Now} << SmsSchedule{true, QDate(2026, 12, 21), QTime(0, 0)}
            << "refused: Pellora / Can't Use Time In Past / " + info;
        QTest::newRow("today, one second ago")
            << ComposeInput{three, "x", {}, Now} << SmsSchedule{true, QDate(2026, 12, 21), QTime(10, 30, 14, 999)}
            << "refused: Pellora / Can't Use Time In Past / " + info;
        QTest::newRow("today, this second")
            << ComposeInput{three.mid(0, 1), "x", {}, Now} << SmsSchedule{true, QDate(2026, 12, 21), QTime(10, 30, 15)}
            << "Ann|555|x|" + at + "|000|2|2026-12-21|10:30:15|sms";
        QTest::newRow("tomorrow, an earlier time of day")
            << ComposeInput{three.mid(1, 1), "x", {false, true, false}, Now}
            << SmsSchedule{true, QDate(2026, 12, 22), QTime(9, 0, 5, 300)}
            << "|556|x|" + at + "|010|2|2026-12-22|09:00:05|sms";
        // A text that personalising would cut refuses the queueing and names
        // its client; no row is queued, the others' neither.
        const QString huge(MaxPersonalisedLength, u'x');
        QTest::newRow("a client's text past the limit")
            << ComposeInput{{three[1], Recipient(4, "Bea", "557", huge), Recipient(5, "", "558", huge)},
                            "Card ~Field 1~",
                            {},
                            Now}
            << now
            << "refused: Pellora / The Message For Bea (557) Would Be Longer Than 65536 Characters, Nothing Was Sent "
               "To The OutBox / "
                + info;
        // The notice takes a name as written, names a long one by its
        // start, and names the length the message was held to.
        QTest::newRow("a name holding %1")
            << ComposeInput{{Recipient(7, "Bea %1 %2", "%1", huge)}, "~Field 1~.", {}, Now} << now
            << "refused: Pellora / The Message For Bea %1 %2 (%1) Would Be Longer Than 65536 Characters, Nothing "
               "Was Sent To The OutBox / "
                + info;
        QTest::newRow("a name of 40,000 characters")
            << ComposeInput{{Recipient(8, QString(40000, u'n'), "560", huge)}, "~Field 1~~Name~", {}, Now} << now
            << "refused: Pellora / The Message For " + QString(59, u'n') + QChar(0x2026)
                + " (560) Would Be Longer Than 65536 Characters, Nothing Was Sent To The OutBox / " + info;
        QTest::newRow("a message longer than the limit")
            << ComposeInput{{Recipient(9, "Cy", "561", "0123456789")}, QString(70000, u'a') + "~Field 1~", {}, Now}
            << now
            << "refused: Pellora / The Message For Cy (561) Would Be Longer Than 70009 Characters, Nothing Was Sent "
               "To The OutBox / "
                + info;
        QTest::newRow("a text just at the limit")
            << ComposeInput{{Recipient(6, "", "559", huge.left(MaxPersonalisedLength - 1))}, "~Field 1~!", {}, Now}
            << now << "|559|" + huge.left(MaxPersonalisedLength - 1) + "!|" + at + "|000|1|-|-|sms";
    }

    void plan()
    {
        QFETCH(ComposeInput, input);
        QFETCH(SmsSchedule, schedule);
        QFETCH(QString, expected);
        QCOMPARE(Describe(PlanSmsQueue(input, schedule)), expected);
    }

    void queueStepIsOneTransaction()
    {
        TestDatabase t;
        for (int i = 1; i <= 4; ++i)
            t.exec("INSERT INTO SendTemp (Pname, Ptel) VALUES (?, ?)",
                   {QStringLiteral("C%1").arg(i), QString::number(i)});
        RowSet list(t.db());
        SendList::ConfigureRowSet(list);
        list.load();
        const QList<SendListRow> rows = SendList::RowsOf(list);
        QCOMPARE(rows.size(), 4);
        const OutboxPlan plan = PlanSmsQueue(ComposeInput{rows.mid(0, 3), "Hi ~Name~", {}, Now}, {});
        QList<qint64> keys;
        for (const SendListRow& row : rows.mid(0, 3))
            keys << row.key;

        // The database refuses the third row: nothing is queued and the
        // Send List keeps every row.
        t.exec("CREATE TRIGGER refuse_third BEFORE INSERT ON OutBoxSMS "
               "WHEN (SELECT count(*) FROM OutBoxSMS) >= 2 BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        try {
            QueueFromSendList(t.db(), plan, keys);
            QFAIL("the refused row did not fail the step");
        } catch (const AppError& error) {
            QVERIFY(error.record().description.contains("disk full"));
        }
        QCOMPARE(t.count("OutBoxSMS"), 0);
        QCOMPARE(t.count("SendTemp"), 4);

        // Once the database takes them, every row is queued once, in list
        // order, and only the window's rows leave the Send List.
        t.exec("DROP TRIGGER refuse_third");
        const QList<qint64> outKeys = QueueFromSendList(t.db(), plan, keys);
        QCOMPARE(outKeys.size(), 3);
        QVERIFY(outKeys[0] < outKeys[1] && outKeys[1] < outKeys[2]);
        QCOMPARE(t.db()
                     .scalar("SELECT group_concat(OutMsg, ',') FROM (SELECT OutMsg FROM OutBoxSMS ORDER BY OutID)")
                     .toString(),
                 QStringLiteral("Hi C1,Hi C2,Hi C3"));
        QCOMPARE(t.db().scalar("SELECT group_concat(Pname) FROM SendTemp").toString(), QStringLiteral("C4"));
    }

    // AddGroup returns the number of rows it added. Clients already listed are added again, so two
    // calls give Ann, Cy, Ann, Cy.
    void sendListCopiesClients()
    {
        TestDatabase t;
        // The doubled apostrophes are SQL escaping; the stored group is O'Brien's.
        t.exec("INSERT INTO Person (Pname, Ptel, PGroup, PField1, PField3) VALUES ('Ann', '1', 'O''Brien''s', 'Gold', "
               "NULL)");
        t.exec("INSERT INTO Person (Pname, Ptel, PGroup) VALUES ('Bob', '2', 'Other')");
        t.exec("INSERT INTO Person (Pname, Ptel, PGroup, PField5) VALUES ('Cy', '3', 'o''brien''s', 'five')");
        // A group name with an apostrophe, letter case aside, in key order.
        QCOMPARE(SendList::AddGroup(t.db(), "O'Brien's"), 2);
        QCOMPARE(SendList::AddGroup(t.db(), "Nobody"), 0);
        QCOMPARE(SendList::AddGroup(t.db(), "O'Brien's"), 2);
        RowSet list(t.db());
        SendList::ConfigureRowSet(list);
        list.load();
        const QList<SendListRow> rows = SendList::RowsOf(list);
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].name, QStringLiteral("Ann"));
        QCOMPARE(rows[0].fields[0], QStringLiteral("Gold"));
        // This is PField3, inserted as NULL: it must arrive as a null string and not as an empty
        // one.
        QVERIFY(rows[0].fields[2].isNull());
        QCOMPARE(rows[1].fields[4], QStringLiteral("five"));
        QCOMPARE(rows[2].name, QStringLiteral("Ann"));
        // A later change of the client does not reach the copy.
        t.exec("UPDATE Person SET Pname = 'Anne' WHERE Ptel = '1'");
        // Loaded again so that the check reads the table and not the rows held from before the
        // update.
        list.load();
        QCOMPARE(SendList::RowsOf(list)[0].name, QStringLiteral("Ann"));
        // A single client, absent values kept absent.
        SendListRow bob = Recipient(0, "Bob", "2");
        // The row goes in with key 0, and the key returned is a new one above those already in the
        // table.
        const qint64 key = SendList::AddClient(t.db(), bob);
        QVERIFY(key > rows.last().key);
        QVERIFY(t.db().scalar("SELECT PField1 IS NULL FROM SendTemp WHERE PID = ?", {key}).toBool());
        QCOMPARE(PersonaliseFor("~Name~ ~Phone~ [~Field 1~]", rows[0]), QStringLiteral("Ann 1 [Gold]"));
        SendList::EmptyTable(t.db());
        QCOMPARE(t.count("SendTemp"), 0);
    }
};

// No widget is created here, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestOutboxPlan)
#include "test_outbox_plan.moc"
