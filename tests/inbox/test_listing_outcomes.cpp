// What the inbox and the interactive poll make of each kind of entry a real
// SIM lists, read as the AT engine reads a listing: what is stored, deleted
// and answered, and what the status line says, over two readings.

#include "base/app/yield.h"
#include "base/browse/rowset.h"
#include "base/data/reply_queue.h"
#include "base/inbox/inbox_read.h"
#include "base/inbox/interactive_poll.h"
#include "base/inbox/reply_engine.h"
#include "base/outbox/send_journal.h"
#include "base/settings/settings_store.h"
#include "support/fake_clock.h"
#include "support/fake_dialogs.h"
#include "support/fake_gsm_device.h"
#include "support/sim_entries.h"
#include "support/test_database.h"

#include <QSqlQuery>
#include <QtTest>

namespace {

using namespace SimEntries;

QStringList Entry(int index, int stat, const QString& pdu)
{
    return {Header(index, stat, pdu), pdu};
}

// The indexes whose headers are still listed.
QStringList Listed(const QStringList& listing)
{
    QStringList indexes;
    for (const QString& line : listing) {
        if (line.startsWith(QLatin1String("+CMGL: ")))
            indexes.append(line.mid(7).section(QLatin1Char(','), 0, 0));
    }
    return indexes;
}

QStringList Rows(const DbConnection& db, const QString& sql)
{
    QStringList rows;
    QSqlQuery query = db.exec(sql);
    while (query.next())
        rows.append(query.value(0).toString());
    return rows;
}

// The interactive window as the poll sees it, on the real keyword engine.
struct PollWindow : PollView {
    explicit PollWindow(const DbConnection& db) : db(db) {}
    const DbConnection& db;
    QStringList statuses;
    void showStatus(const QString& text) override { statuses.append(text); }
    int memoryIndex() const override { return 0; }
    bool deleteAnsweredMessages() const override { return true; }
    bool modifyDataBase(const ReceivedMessage& message) override
    {
        return ::ModifyDataBase(db, ReplyEngineOptions{}, message).ReplyQueued;
    }
    bool sendReplies() override { return true; } // the replies stay queued, to be counted
    QList<QVariant> queuedReplies() const override { return {}; }
};

} // namespace

class TestListingOutcomes : public QObject {
    Q_OBJECT
private slots:
    void init() { ClearSettingsForTesting(); }

    void eachEntryEndsOneWay_data()
    {
        QTest::addColumn<QStringList>("listing");
        QTest::addColumn<QStringList>("inboxRows");     // InPhone|InMsg stored, over both readings
        QTest::addColumn<QStringList>("inboxLeft");     // indexes still on the device
        QTest::addColumn<QStringList>("inboxStatuses"); // the last status of each reading
        QTest::addColumn<QStringList>("replies");       // ResTel queued, over both polls
        QTest::addColumn<QStringList>("pollLeft");
        QTest::addColumn<QStringList>("pollStatuses");

        const QString zero = QStringLiteral("Total Messages: 0");
        QTest::newRow("a text") << Entry(1, 1, Text) << QStringList{"+447700900123|Price list please"} << QStringList()
                                << QStringList{zero, zero} << QStringList{"+447700900123"} << QStringList()
                                << QStringList{zero, zero};
        QTest::newRow("a quoted hex line")
            << Entry(1, 1, QLatin1Char('"') + Text + QLatin1Char('"')) << QStringList{"+447700900123|Price list please"}
            << QStringList() << QStringList{zero, zero} << QStringList{"+447700900123"} << QStringList()
            << QStringList{zero, zero};
        QTest::newRow("a stray line after the header")
            << QStringList{Header(1, 1, Text), QStringLiteral("0,\"SM\""), Text}
            << QStringList{"+447700900123|Price list please"} << QStringList() << QStringList{zero, zero}
            << QStringList{"+447700900123"} << QStringList() << QStringList{zero, zero};
        // Its data holds "http" (a keyword): a push is never matched.
        QTest::newRow("a WAP push") << Entry(2, 0, WapPush)
                                    << QStringList{"+447700900124|WAP Push: http://www.example.com/offer"}
                                    << QStringList() << QStringList{zero, zero} << QStringList() << QStringList{"2"}
                                    << QStringList{"Total Messages: 1; 1 WAP Push Or Data Message Not Answered",
                                                   "Total Messages: 1; 1 WAP Push Or Data Message Not Answered"};
        QTest::newRow("an MMS notification in two parts")
            << Entry(3, 0, MmsPart1) + Entry(4, 0, MmsPart2)
            << QStringList{"+447700900127|WAP Push: http://mms.example.net/m/abc"} << QStringList()
            << QStringList{zero, zero} << QStringList() << QStringList{"3", "4"}
            << QStringList{"Total Messages: 1; 1 WAP Push Or Data Message Not Answered",
                           "Total Messages: 1; 1 WAP Push Or Data Message Not Answered"};
        const QString reportLetGo = QStringLiteral("Total Messages: 0; 1 Status Report Read And Let Go (1 Deleted)");
        QTest::newRow("a status report") << Entry(5, 0, StatusReport) << QStringList() << QStringList()
                                         << QStringList{reportLetGo, zero} << QStringList() << QStringList()
                                         << QStringList{reportLetGo, zero};
        const QString storedLetGo = QStringLiteral(
            "Total Messages: 0; 1 Stored Message For Sending Read And Let Go (1 Deleted)");
        QTest::newRow("a stored message for sending")
            << Entry(6, 3, StoredSubmit) << QStringList() << QStringList() << QStringList{storedLetGo, zero}
            << QStringList() << QStringList() << QStringList{storedLetGo, zero};
        const QString cut = QStringLiteral("Total Messages: 0; 1 Message Could Not Be Read (SM 7: truncated PDU)");
        QTest::newRow("an entry cut short")
            << Entry(7, 0, CutShort) << QStringList() << QStringList{"7"} << QStringList{cut, cut} << QStringList()
            << QStringList{"7"} << QStringList{cut, cut};
        const QString unreadable = QStringLiteral(
            "Total Messages: 0; 3 Messages Could Not Be Read (SM 8: not a hex PDU (\"this is no PDU\"); "
            "SM 9: no sender address; SM 70000: an index outside 0 to 65535, which cannot be deleted)");
        QTest::newRow("no hex, zeros, an index out of range")
            << QStringList{QStringLiteral("+CMGL: 8,1,,23"), QStringLiteral("this is no PDU")} + Entry(9, 1, Zeros)
                + Entry(70000, 1, Text)
            << QStringList() << QStringList{"8", "9", "70000"} << QStringList{unreadable, unreadable} << QStringList()
            << QStringList{"8", "9", "70000"} << QStringList{unreadable, unreadable};
        // Its text holds "http" too: read and stored, never answered.
        QTest::newRow("a name as sender")
            << Entry(10, 0, FromName) << QStringList{"Megafon|Your balance is low, top up at http://o2.example"}
            << QStringList() << QStringList{zero, zero} << QStringList() << QStringList{"10"}
            << QStringList{"Total Messages: 1; 1 Message From A Name Not Answered",
                           "Total Messages: 1; 1 Message From A Name Not Answered"};
    }

    void eachEntryEndsOneWay()
    {
        QFETCH(QStringList, listing);
        QFETCH(QStringList, inboxRows);
        QFETCH(QStringList, inboxLeft);
        QFETCH(QStringList, inboxStatuses);
        QFETCH(QStringList, replies);
        QFETCH(QStringList, pollLeft);
        QFETCH(QStringList, pollStatuses);

        TestDatabase database;
        database.exec(
            QStringLiteral("INSERT INTO ResKey (KeyWord, KeyMsg, KeyGroup) VALUES ('http', 'Our site', 'Web')"));
        database.exec(
            QStringLiteral("INSERT INTO ResKey (KeyWord, KeyMsg, KeyGroup) VALUES ('price', 'Prices', 'Web')"));
        QObject window;
        OperationState operation(&window);
        FakeClock clock(QDateTime(QDate(2026, 3, 14), QTime(12, 0)));

        // The inbox, "Delete After Read" ticked, every message read.
        FakeGsmDevice inboxDevice;
        inboxDevice.listed = true;
        inboxDevice.listing = listing;
        RowSet list(database.db());
        list.setTable(QStringLiteral("InBoxSMS"), QStringLiteral("InID"));
        list.load();
        FakeDialogs dialogs;
        MissingPartsWait inboxWait;
        QString status;
        QStringList lastOfReading;
        for (int reading = 0; reading < 2; ++reading) {
            InboxReadReport report;
            report.status = [&](const QString& text) { status = text; };
            report.dialogs = &dialogs;
            InboxReadOptions options;
            options.concatenate = true;
            options.deleteAfterRead = true;
            options.onlyNew = false;
            options.clock = &clock;
            options.partsWait = &inboxWait;
            ReadInboxNow(inboxDevice, operation, report, options,
                         [&](const DeviceMessage& m) { AppendInboxRow(list, m); });
            lastOfReading.append(status);
        }
        QCOMPARE(Rows(database.db(), QStringLiteral("SELECT InPhone || '|' || InMsg FROM InBoxSMS ORDER BY InID")),
                 inboxRows);
        QCOMPARE(Listed(inboxDevice.listing), inboxLeft);
        QCOMPARE(lastOfReading, inboxStatuses);

        // The poll, "Delete Message" ticked, on a device of its own.
        FakeGsmDevice pollDevice;
        pollDevice.listed = true;
        pollDevice.listing = listing;
        SendJournal journal(database.db());
        PollWindow view(database.db());
        PollState state;
        QStringList lastStatuses;
        for (int poll = 0; poll < 2; ++poll) {
            ReadSMSNow(pollDevice, operation, clock, state, view, journal);
            lastStatuses.append(view.statuses.last());
        }
        QCOMPARE(Rows(database.db(), QStringLiteral("SELECT ResTel FROM ResBoxSMS ORDER BY ResID")), replies);
        QCOMPARE(Listed(pollDevice.listing), pollLeft);
        QCOMPARE(lastStatuses, pollStatuses);
        // Only a number that was answered becomes a client.
        QCOMPARE(Rows(database.db(), QStringLiteral("SELECT Ptel FROM Person ORDER BY PID")), replies);
    }

    // The late part of a message of two parts: the first waits for it, and
    // once it is there the message is stored and answered once, whole; a
    // part that never comes is waited for ten minutes from its time stamp.
    void theLatePartOfAMessage()
    {
        TestDatabase database;
        database.exec(
            QStringLiteral("INSERT INTO ResKey (KeyWord, KeyMsg, KeyGroup) VALUES ('price', 'Prices', 'Web')"));
        QObject window;
        OperationState operation(&window);
        // Two minutes after the first part's time stamp.
        FakeClock clock(QDateTime(QDate(2026, 3, 14), QTime(9, 28, 53), Qt::OffsetFromUTC, 3600).toLocalTime());
        FakeGsmDevice device;
        device.listed = true;
        device.listing = Entry(1, 0, LongPart1);
        SendJournal journal(database.db());
        PollWindow view(database.db());
        PollState state;
        ReadSMSNow(device, operation, clock, state, view, journal);
        QCOMPARE(view.statuses.last(), QStringLiteral("Total Messages: 1; 1 Message Waits For Its Other Parts"));
        QCOMPARE(database.count(QStringLiteral("ResBoxSMS")), 0);

        device.listing += Entry(2, 0, LongPart2);
        ReadSMSNow(device, operation, clock, state, view, journal);
        QCOMPARE(Rows(database.db(), QStringLiteral("SELECT ResMsg FROM ResBoxSMS")),
                 QStringList{"Please send me the price list for May"});
        QCOMPARE(Listed(device.listing), QStringList());

        // Alone, its keyword split by the gap, the first part is stored
        // once the wait is over, and not answered: "pri" is no "price".
        device.listing = Entry(3, 0, LongPart1);
        RowSet list(database.db());
        list.setTable(QStringLiteral("InBoxSMS"), QStringLiteral("InID"));
        list.load();
        MissingPartsWait wait;
        QStringList statuses;
        InboxReadReport report;
        report.status = [&](const QString& text) { statuses.append(text); };
        InboxReadOptions options;
        options.concatenate = true;
        options.onlyNew = false;
        options.clock = &clock;
        options.partsWait = &wait;
        auto store = [&](const DeviceMessage& m) { AppendInboxRow(list, m); };
        ReadInboxNow(device, operation, report, options, store);
        QCOMPARE(database.count(QStringLiteral("InBoxSMS")), 0);
        clock.advanceSecs(int(MissingPartsWaitSecs) - 120);
        ReadInboxNow(device, operation, report, options, store);
        QCOMPARE(Rows(database.db(), QStringLiteral("SELECT InMsg FROM InBoxSMS")),
                 QStringList{"Please send me the pri[part 2 of 2 missing]"});
        ReadSMSNow(device, operation, clock, state, view, journal);
        QCOMPARE(database.count(QStringLiteral("ResBoxSMS")), 1);
        QCOMPARE(Listed(device.listing), QStringList{"3"});
    }
};

QTEST_GUILESS_MAIN(TestListingOutcomes)
#include "test_listing_outcomes.moc"
