#include "base/app/yield.h"
#include "base/browse/rowset.h"
#include "base/data/db_values.h"
#include "base/inbox/inbox_read.h"
#include "base/settings/settings_store.h"
#include "support/fake_dialogs.h"
#include "support/fake_gsm_device.h"
#include "support/test_database.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

namespace {

// Message 2 alone gets its Unread flag from the argument, so secondUnread decides whether the list
// holds a new message at all. Only message 1 has a fixed time, for the test that checks the stored
// date.
QList<DeviceMessage> ThreeMessages(bool secondUnread)
{
    QList<DeviceMessage> list{FakeGsmDevice::Message(1, QStringLiteral("+111"), QStringLiteral("one"),
                                                     QDateTime(QDate(2026, 3, 1), QTime(9, 15, 30))),
                              FakeGsmDevice::Message(2, QStringLiteral("+222"), QStringLiteral("two")),
                              FakeGsmDevice::Message(3, QStringLiteral("+333"), QStringLiteral("three"))};
    list[1].Unread = secondUnread;
    return list;
}

QStringList Indexes(const QList<DeviceMessage>& messages)
{
    QStringList out;
    for (const DeviceMessage& m : messages)
        out.append(QString::number(m.Index));
    return out;
}

// The inbox window's list, and the reading into it.
struct Inbox {
    // The order of the members matters: list is built from database.db() and operation from
    // &window, so each must come after what it uses. Destruction runs the other way round.
    TestDatabase database;
    RowSet list{database.db()};
    FakeGsmDevice device;
    FakeDialogs dialogs;
    QStringList statuses;
    QObject window;
    OperationState operation{&window};

    Inbox()
    {
        list.setTable(QStringLiteral("InBoxSMS"), QStringLiteral("InID"));
        list.load();
    }

    // Statuses and dialogs collect over repeated calls on one Inbox, so a second read adds to what
    // the first one left.
    InboxReadResult read(const InboxReadOptions& options)
    {
        InboxReadReport report;
        report.status = [this](const QString& text) { statuses.append(text); };
        report.dialogs = &dialogs;
        return ReadInboxNow(device, operation, report, options,
                            [this](const DeviceMessage& m) { AppendInboxRow(list, m); });
    }

    // Asks the table itself rather than the row set, so a row that exists only in the list would
    // show up as a difference. The query runs on the list's own database, so it cannot tell
    // committed rows from uncommitted ones.
    QStringList storedTexts()
    {
        QStringList out;
        QSqlQuery q = database.db().exec(QStringLiteral("SELECT InMsg FROM InBoxSMS ORDER BY InID"));
        while (q.next())
            out.append(q.value(0).toString());
        return out;
    }
};

} // namespace

class TestInboxRead : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row, so choices saved by one read
    // cannot reach the next.
    void init() { ClearSettingsForTesting(); }

    // "Only New Message" is a gate: with no new message nothing is stored or
    // deleted; with one new message every message of the list is stored.
    void gate_data()
    {
        QTest::addColumn<bool>("onlyNew");
        QTest::addColumn<bool>("secondUnread");
        QTest::addColumn<bool>("deleteAfterRead");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("leftOnDevice");
        QTest::addColumn<QString>("lastStatus");

        const QStringList all{"one", "two", "three"};
        QTest::newRow("only new, none new")
            << true << false << true << QStringList() << QStringList{"1", "2", "3"} << "No New Messages";
        QTest::newRow("only new, one new: all stored")
            << true << true << false << all << QStringList{"1", "2", "3"} << "Total Messages: 3";
        QTest::newRow("every message, none new")
            << false << false << false << all << QStringList{"1", "2", "3"} << "Total Messages: 3";
        QTest::newRow("delete after read") << false << false << true << all << QStringList() << "Total Messages: 0";
    }
    void gate()
    {
        QFETCH(bool, onlyNew);
        QFETCH(bool, secondUnread);
        QFETCH(bool, deleteAfterRead);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, leftOnDevice);
        QFETCH(QString, lastStatus);

        Inbox inbox;
        inbox.device.messages = ThreeMessages(secondUnread);
        InboxReadOptions options;
        options.onlyNew = onlyNew;
        options.deleteAfterRead = deleteAfterRead;
        inbox.read(options);

        QCOMPARE(inbox.storedTexts(), stored);
        QCOMPARE(inbox.list.rowCount(), stored.size());
        QCOMPARE(Indexes(inbox.device.messages), leftOnDevice);
        QCOMPARE(inbox.statuses.first(), QStringLiteral("Reading messages... Please wait..."));
        QCOMPARE(inbox.statuses.last(), lastStatus);
    }

    // The row holds the sender, text and time as the device reports them;
    // the memory of the list and the concatenation box are written.
    void rowAndDeviceChoices()
    {
        Inbox inbox;
        inbox.device.open = true;
        inbox.device.messages = ThreeMessages(false);
        InboxReadOptions options;
        options.onlyNew = false;
        options.memoryIndex = 1;
        options.concatenate = false;
        inbox.read(options);

        // The whole log is compared, so the memory must be set before the fetch, and any further
        // device operation would fail the test. Memory index 1 appears as ME, and concatenate =
        // false as "parts".
        QCOMPARE(inbox.device.log, (QStringList{"SMSC", "set MessageMemory=ME", "Fetch 2 ME parts"}));
        QVERIFY(inbox.list.moveFirst());
        QCOMPARE(inbox.list.currentValue(QStringLiteral("InPhone")).toString(), QStringLiteral("+111"));
        QCOMPARE(ParseDbDateTime(inbox.list.currentValue(QStringLiteral("InDate")).toString()),
                 QDateTime(QDate(2026, 3, 1), QTime(9, 15, 30)));
    }

    // Each message is committed before it is deleted on the device; a row
    // the database refuses (message 2) is not deleted there, and the others
    // are stored and deleted.
    void storedBeforeDeletedAndFailureIsolated()
    {
        Inbox inbox;
        // ABORT undoes only the refused insert, so the messages before and after "two" can still
        // be stored.
        inbox.database.exec(QStringLiteral("CREATE TRIGGER refuse_two BEFORE INSERT ON InBoxSMS WHEN NEW.InMsg = 'two' "
                                           "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        inbox.device.messages = ThreeMessages(false);

        // A second connection sees only committed rows.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("observer"));
        other.setDatabaseName(inbox.database.path());
        QVERIFY(other.open());
        QStringList committedAtDelete;
        // Runs inside the read, at each device operation. A failed QVERIFY here leaves only the
        // lambda, not the test function.
        inbox.device.onOperation = [&](const QString& op) {
            if (op != QLatin1String("Delete"))
                return;
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("SELECT group_concat(InMsg, ',') FROM InBoxSMS")));
            QVERIFY(q.next());
            committedAtDelete.append(q.value(0).toString());
        };

        InboxReadOptions options;
        options.onlyNew = false;
        options.deleteAfterRead = true;
        const InboxReadResult result = inbox.read(options);

        // Two deletes, for messages 1 and 3. At the first only "one" is committed; storing
        // everything first and deleting afterwards would give "one,three" both times.
        QCOMPARE(committedAtDelete, (QStringList{"one", "one,three"}));
        QCOMPARE(inbox.storedTexts(), (QStringList{"one", "three"}));
        QCOMPARE(inbox.list.rowCount(), 2);
        // The refused row must not stay behind in the list as a pending edit.
        QVERIFY(!inbox.list.isDirty());
        QCOMPARE(Indexes(inbox.device.messages), QStringList{"2"});
        QCOMPARE(result.failed, 1);
        QCOMPARE(inbox.statuses.last(),
                 QStringLiteral("Total Messages: 1 (1 Could Not Be Stored, Left On The Device)"));
        other.close();
        // Qt wants no handle to a connection left when it is removed, so the local one is emptied
        // first.
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("observer"));
    }

    // No device: the box, no status, nothing read. A failed fetch shows the
    // count line only and stores nothing.
    void notConnectedAndFetchFailed()
    {
        Inbox inbox;
        inbox.device.messages = ThreeMessages(true);
        inbox.device.failNext(QStringLiteral("SMSC"), 1003);
        QCOMPARE(int(inbox.read(InboxReadOptions{}).end), int(InboxReadEnd::NotConnected));
        QCOMPARE(inbox.dialogs.messageTexts(), QStringList{"Cant Connect To Device Please Check Your Connection"});
        QCOMPARE(inbox.dialogs.last()->title, QStringLiteral("Connection Error"));
        QVERIFY(inbox.statuses.isEmpty());

        inbox.device.failNext(QStringLiteral("Fetch"), 300500);
        QCOMPARE(int(inbox.read(InboxReadOptions{}).end), int(InboxReadEnd::FetchFailed));
        QCOMPARE(inbox.statuses.last(), QStringLiteral("Messages Could Not Be Read: Scripted failure"));
        QCOMPARE(inbox.dialogs.calls.size(), 1);
        QVERIFY(inbox.storedTexts().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestInboxRead)
#include "test_inbox_read.moc"
