// The joining of a listing's parts into messages, case by case.

#include "base/device/message_join.h"
#include "support/sim_entries.h"

#include <QtTest>

namespace {

// A listed part: index, stat, sender, reference, part count, part number,
// text (a part count of 1 is a message of one part).
ListedPart Part(int index, int stat, const QString& sender, int reference, int count, int number, const QString& text)
{
    ListedPart part;
    part.index = index;
    part.stat = stat;
    part.message.originator = sender;
    part.message.text = text;
    part.message.timestamp = QDateTime(QDate(2026, 3, 14), QTime(9, 0).addSecs(index), QTimeZone(3600));
    part.message.concatenated = count > 1;
    part.message.concatReference = reference;
    part.message.partCount = count;
    part.message.partNumber = number;
    return part;
}

ListedPart Single(int index, const QString& sender, const QString& text)
{
    return Part(index, 1, sender, 0, 1, 1, text);
}

// "Index storage,indexes text", and " (unread)" when it is.
QString Describe(const DeviceMessage& m)
{
    QStringList storage;
    for (int i : m.StorageIndexes)
        storage.append(QString::number(i));
    return QStringLiteral("%1 %2 %3%4")
        .arg(m.Index)
        .arg(storage.join(QLatin1Char(',')), m.Text, m.Unread ? QStringLiteral(" (unread)") : QString());
}

const QString Ann = QStringLiteral("+441");
const QString Bob = QStringLiteral("+442");

} // namespace

Q_DECLARE_METATYPE(ListedPart)

class TestMessageJoin : public QObject {
    Q_OBJECT
private slots:
    void join_data()
    {
        QTest::addColumn<QList<ListedPart>>("parts");
        QTest::addColumn<bool>("concatenate");
        QTest::addColumn<QStringList>("messages"); // as Describe gives them
        QTest::addColumn<QStringList>("infos");    // a piece of each message's Info

        QTest::newRow("single messages stay as listed")
            << QList<ListedPart>{Single(1, Ann, "one"), Single(2, Bob, "two")} << true
            << QStringList{"1 1 one", "2 2 two"} << QStringList{"REC READ, GSM 7-bit", "REC READ"};
        QTest::newRow("two parts in order")
            << QList<ListedPart>{Part(3, 1, Ann, 7, 2, 1, "Hel"), Part(4, 1, Ann, 7, 2, 2, "lo")} << true
            << QStringList{"3 3,4 Hello"} << QStringList{"REC READ, 2 parts, GSM 7-bit"};
        QTest::newRow("parts listed backwards: part order, at the first listed place")
            << QList<ListedPart>{Single(1, Bob, "before"), Part(9, 1, Ann, 7, 2, 2, "lo"),
                                 Part(5, 1, Ann, 7, 2, 1, "Hel"), Single(6, Bob, "after")}
            << true << QStringList{"1 1 before", "5 5,9 Hello", "6 6 after"}
            << QStringList{"REC READ", "2 parts", "REC READ"};
        QTest::newRow("one unread part makes the message unread")
            << QList<ListedPart>{Part(3, 1, Ann, 7, 2, 1, "Hel"), Part(4, 0, Ann, 7, 2, 2, "lo")} << true
            << QStringList{"3 3,4 Hello (unread)"} << QStringList{"REC UNREAD, 2 parts"};
        QTest::newRow("a missing middle part is marked")
            << QList<ListedPart>{Part(1, 1, Ann, 7, 3, 1, "A"), Part(2, 1, Ann, 7, 3, 3, "C")} << true
            << QStringList{"1 1,2 A[part 2 of 3 missing]C"}
            << QStringList{"REC READ, parts 1, 3 of 3 (part 2 missing), GSM 7-bit"};
        QTest::newRow("a missing first part: the message starts at the second")
            << QList<ListedPart>{Part(8, 0, Ann, 7, 2, 2, "B")} << true
            << QStringList{"8 8 [part 1 of 2 missing]B (unread)"} << QStringList{"part 2 of 2 (part 1 missing)"};
        QTest::newRow("missing parts in a row leave one mark")
            << QList<ListedPart>{Part(1, 1, Ann, 7, 4, 1, "A")} << true << QStringList{"1 1 A[parts 2-4 of 4 missing]"}
            << QStringList{"(parts 2-4 missing)"};
        QTest::newRow("the same reference from two senders: two messages")
            << QList<ListedPart>{Part(1, 1, Ann, 7, 2, 1, "a1"), Part(2, 1, Bob, 7, 2, 1, "b1"),
                                 Part(3, 1, Ann, 7, 2, 2, "a2"), Part(4, 1, Bob, 7, 2, 2, "b2")}
            << true << QStringList{"1 1,3 a1a2", "2 2,4 b1b2"} << QStringList{"2 parts", "2 parts"};
        QTest::newRow("another part count is another message")
            << QList<ListedPart>{Part(1, 1, Ann, 7, 2, 1, "x"), Part(2, 1, Ann, 7, 3, 1, "y")} << true
            << QStringList{"1 1 x[part 2 of 2 missing]", "2 2 y[parts 2-3 of 3 missing]"}
            << QStringList{"part 1 of 2", "part 1 of 3"};
        QTest::newRow("a part number listed twice: the reference came round again")
            << QList<ListedPart>{Part(1, 1, Ann, 7, 2, 1, "old1"), Part(2, 1, Ann, 7, 2, 2, "old2"),
                                 Part(3, 1, Ann, 7, 2, 1, "new1"), Part(4, 1, Ann, 7, 2, 2, "new2")}
            << true << QStringList{"1 1,2 old1old2", "3 3,4 new1new2"} << QStringList{"2 parts", "2 parts"};
        QTest::newRow("a part number outside its count stands alone")
            << QList<ListedPart>{Part(1, 1, Ann, 7, 2, 1, "a"), Part(2, 1, Ann, 7, 2, 3, "?")} << true
            << QStringList{"1 1 a[part 2 of 2 missing]", "2 2 ?"} << QStringList{"part 1 of 2", "part 3 of 2"};
        QTest::newRow("without joining every part is a message")
            << QList<ListedPart>{Part(3, 1, Ann, 7, 2, 1, "Hel"), Part(4, 0, Ann, 7, 2, 2, "lo")} << false
            << QStringList{"3 3 Hel", "4 4 lo (unread)"}
            << QStringList{"REC READ, part 1 of 2, GSM 7-bit", "REC UNREAD, part 2 of 2"};
        QTest::newRow("a storage index above 32767 stays itself")
            << QList<ListedPart>{Single(40000, Ann, "far"), Part(65535, 1, Ann, 9, 2, 1, "p"),
                                 Part(32768, 1, Ann, 9, 2, 2, "q")}
            << true << QStringList{"40000 40000 far", "65535 65535,32768 pq"} << QStringList{"REC READ", "2 parts"};
        QTest::newRow("nothing listed") << QList<ListedPart>{} << true << QStringList{} << QStringList{};
    }

    void join()
    {
        QFETCH(QList<ListedPart>, parts);
        QFETCH(bool, concatenate);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, infos);
        const QList<DeviceMessage> joined = JoinListedParts(parts, concatenate);
        QStringList described;
        for (const DeviceMessage& m : joined)
            described.append(Describe(m));
        QCOMPARE(described, messages);
        for (int i = 0; i < joined.size(); ++i)
            QVERIFY2(joined.at(i).Info.contains(infos.at(i)), qPrintable(joined.at(i).Info));
    }

    // What the sender wrote, run by run, without the marks: keywords are
    // looked for there. A message with parts missing says so, with the time
    // of its newest part.
    void whatTheSenderWrote_data()
    {
        QTest::addColumn<QList<ListedPart>>("parts");
        QTest::addColumn<QStringList>("runs");
        QTest::addColumn<bool>("missing");
        QTest::addColumn<int>("newestIndex"); // whose time stamp is the newest

        QTest::newRow("one part") << QList<ListedPart>{Single(1, Ann, "price")} << QStringList{"price"} << false << 1;
        QTest::newRow("whole") << QList<ListedPart>{Part(4, 1, Ann, 7, 2, 2, "ce"), Part(3, 1, Ann, 7, 2, 1, "pri")}
                               << QStringList{"price"} << false << 4;
        QTest::newRow("a gap parts the runs")
            << QList<ListedPart>{Part(1, 1, Ann, 7, 4, 1, "pr"), Part(2, 1, Ann, 7, 4, 2, "i"),
                                 Part(5, 1, Ann, 7, 4, 4, "ce")}
            << QStringList{"pri", "ce"} << true << 5;
        QTest::newRow("the first part missing")
            << QList<ListedPart>{Part(8, 0, Ann, 7, 2, 2, "ce list")} << QStringList{"ce list"} << true << 8;
    }
    void whatTheSenderWrote()
    {
        QFETCH(QList<ListedPart>, parts);
        QFETCH(QStringList, runs);
        QFETCH(bool, missing);
        QFETCH(int, newestIndex);
        const QList<DeviceMessage> joined = JoinListedParts(parts, true);
        QCOMPARE(joined.size(), 1);
        QCOMPARE(joined[0].TextRuns, runs);
        QCOMPARE(joined[0].PartsMissing, missing);
        QCOMPARE(joined[0].PartsKey.isEmpty(), parts.size() == 1 && !missing);
        for (const ListedPart& part : parts) {
            if (part.index == newestIndex)
                QCOMPARE(joined[0].NewestPartTime, part.message.timestamp.toLocalTime());
        }
    }

    // A message to an application port is no text: its parts' data are
    // joined and read as one push; status reports and stored messages keep
    // their places in the list.
    void pushesAndEntriesThatAreNoMessages()
    {
        auto listed = [](int index, const QString& line) {
            const pdu::ListedPdu decoded = pdu::DecodeListed(line);
            ListedPart part;
            part.index = index;
            part.stat = 1;
            if (decoded.deliver)
                part.message = *decoded.deliver;
            if (decoded.statusReport)
                part.ready = StatusReportEntry(index, 1, *decoded.statusReport);
            return part;
        };
        const QList<DeviceMessage> joined = JoinListedParts(
            {listed(1, SimEntries::MmsPart2), listed(2, SimEntries::StatusReport), listed(3, SimEntries::MmsPart1),
             listed(4, SimEntries::WapPush)},
            true);
        QCOMPARE(joined.size(), 3);
        QCOMPARE(joined[0].kind, DeviceMessage::Kind::ToPort);
        QCOMPARE(joined[0].Port, 2948);
        QCOMPARE(joined[0].Text, QStringLiteral("WAP Push: http://mms.example.net/m/abc"));
        QCOMPARE(joined[0].StorageIndexes, (QList<int>{3, 1}));
        QVERIFY(joined[0].TextRuns.isEmpty());
        QVERIFY2(joined[0].Info.contains(QLatin1String("WAP push to port 2948")), qPrintable(joined[0].Info));
        QCOMPARE(joined[1].kind, DeviceMessage::Kind::StatusReport);
        QVERIFY(IsLetGo(joined[1]));
        QCOMPARE(joined[1].Text,
                 QStringLiteral("Status report: the message to +447700900123 (reference 42) was delivered"));
        QCOMPARE(joined[2].Text, QStringLiteral("WAP Push: http://www.example.com/offer"));

        // With its second part missing, what the first part tells.
        const QList<DeviceMessage> half = JoinListedParts({listed(3, SimEntries::MmsPart1)}, true);
        QCOMPARE(half[0].Text, QStringLiteral("WAP Push: application/vnd.wap.mms-message [part 2 of 2 missing]"));
        QVERIFY(half[0].PartsMissing);
    }

    // Sender and time are those of the lowest part listed; the time in
    // local time.
    void senderAndTimeOfTheLeadingPart()
    {
        ListedPart second = Part(2, 1, Ann, 7, 2, 2, "lo");
        ListedPart first = Part(1, 1, Ann, 7, 2, 1, "Hel");
        first.message.flash = true;
        const QList<DeviceMessage> joined = JoinListedParts({second, first}, true);
        QCOMPARE(joined.size(), 1);
        QCOMPARE(joined[0].Sender, Ann);
        QCOMPARE(joined[0].Time, first.message.timestamp.toLocalTime());
        QCOMPARE(joined[0].Time.timeSpec(), Qt::LocalTime);
        QVERIFY2(joined[0].Info.endsWith(QLatin1String(", flash")), qPrintable(joined[0].Info));
    }
};

QTEST_APPLESS_MAIN(TestMessageJoin)
#include "test_message_join.moc"
