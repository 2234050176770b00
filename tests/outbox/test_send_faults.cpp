// Faults that once made a handset get a message twice, each met by a whole
// send session through the AT engine and the modem simulator, then by more
// sessions after a restart of the program: the simulator's log counts the
// copies each phone got. Whatever the fault, no phone gets a second copy
// without the operator's say, and no message is lost.
//
// The program stopped with kill -9 and a second program on the same database
// are real processes: this test program, started with --send-session, runs
// one session over a database as the outbox window would.

#include "base/app/clock.h"
#include "base/app/single_instance.h"
#include "base/app/yield.h"
#include "base/data/db_connection.h"
#include "base/data/outbox_queue.h"
#include "base/device/device_factory.h"
#include "base/device/gsm_device.h"
#include "base/inbox/interactive_poll.h"
#include "base/inbox/reply_engine.h"
#include "base/inbox/reply_send_queue.h"
#include "base/outbox/held_rows.h"
#include "base/outbox/outbox_send_queue.h"
#include "base/outbox/send_journal.h"
#include "base/outbox/send_session.h"
#include "base/settings/setting_keys.h"
#include "base/settings/settings_store.h"
#include "support/fake_gsm_device.h"
#include "support/modem_sim_process.h"
#include "support/no_room_for_writes.h"
#include "support/test_database.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>

namespace {

constexpr int Rows = 6;

QString Phone(int n)
{
    return QStringLiteral("+44770090000%1").arg(n);
}

// The outbox window as a session sees it: every queued row, listed when the
// session starts (as a window opening reads its list).
struct ListAll : SendSessionView {
    explicit ListAll(const DbConnection& db) : m_db(db) {}
    QList<QVariant> keys;
    QStringList statuses;
    QList<QVariant> listedKeys() const override { return keys; }
    void showStatus(const QString& text) override { statuses.append(text); }
    void showDetails(const QString&) override {}
    void showWarning(const QString& text) override { statuses.append(text); }
    // Run as the loop starts and ends (the device is connected meanwhile).
    std::function<void()> onLoopStarted;
    std::function<void()> onLoopEnded;
    void loopStarted() override
    {
        if (onLoopStarted)
            onLoopStarted();
    }
    void loopEnded() override
    {
        if (onLoopEnded)
            onLoopEnded();
    }
    void rowLeft(const QVariant& key) override { keys.removeAll(key); }
    void list()
    {
        keys.clear();
        QSqlQuery q = m_db.exec(QStringLiteral("SELECT OutID FROM OutBoxSMS ORDER BY OutID"));
        while (q.next())
            keys.append(q.value(0));
    }

private:
    const DbConnection& m_db;
};

// The outbox, with a chance to act just before a move to the history.
struct WatchedQueue : SendQueue {
    explicit WatchedQueue(const DbConnection& db) : inner(db) {}
    OutboxSendQueue inner;
    std::function<void(const QueuedMessage&)> beforeMove;
    QString journalName() const override { return inner.journalName(); }
    std::optional<QueuedMessage> read(const QVariant& key) override { return inner.read(key); }
    qint64 lastKey() override { return inner.lastKey(); }
    void moveToHistory(const QueuedMessage& message, const QDateTime& sentAt) override
    {
        if (beforeMove)
            beforeMove(message);
        inner.moveToHistory(message, sentAt);
    }
};

void WriteSendSettings(const QString& port)
{
    WriteSetting(SettingKeys::Port, port);
    WriteSetting(SettingKeys::SMSC, QString());
    WriteSetting(SettingKeys::SendDelay, QStringLiteral("0"));
    WriteSetting(SettingKeys::SendRetry, QStringLiteral("0"));
    WriteSetting(SettingKeys::Timeout, QStringLiteral("1"));
}

void QueueRows(const DbConnection& db, int count)
{
    QList<OutboxRow> rows;
    for (int n = 1; n <= count; ++n) {
        OutboxRow row;
        row.outName = QStringLiteral("Client %1").arg(n);
        row.outTel = Phone(n);
        row.outMsg = QStringLiteral("Reminder %1").arg(n);
        row.outDate = QStringLiteral("2026-12-20T09:00:00");
        row.sendType = 1;
        rows.append(row);
    }
    OutboxQueue::Insert(db, rows);
}

QStringList Column(const DbConnection& db, const QString& table)
{
    QStringList out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT OutTel FROM %1 ORDER BY OutTel").arg(table));
    while (q.next())
        out.append(q.value(0).toString());
    return out;
}

// One program: its device, queue and journal, made anew at each restart.
struct Program {
    explicit Program(const DbConnection& db) : queue(db), journal(db), view(db) {}
    std::unique_ptr<GsmDevice> device = CreateSerialGsmDevice();
    WatchedQueue queue;
    SendJournal journal;
    ListAll view;
    SystemClock clock;
    QObject window;
    OperationState operation{&window};
    SendSession session;

    SendSessionResult send()
    {
        view.list();
        OperationScope scope(operation);
        return session.run(*device, queue, journal, view, SendSessionTexts::OutBox(), clock, operation,
                           [] { return false; });
    }
    // The operator counts the messages that may have been sent as sent.
    void countHeldAsSent()
    {
        QString why;
        QVERIFY(journal.load(&why));
        const JournalSettlement settled = SettleJournal(journal, queue);
        ResolveHeldRows(journal, queue, settled.held, false);
    }
};

struct Road {
    ModemSimProcess sim{{QStringLiteral("--no-messages")}};
    TestDatabase database;
    std::unique_ptr<Program> program;

    bool start()
    {
        if (!sim.start())
            return false;
        ClearSettingsForTesting();
        WriteSendSettings(sim.devicePath());
        QueueRows(database.db(), Rows);
        restart();
        return true;
    }
    void restart()
    {
        program.reset();
        program = std::make_unique<Program>(database.db());
    }
    QMap<QString, int> copies() const
    {
        QMap<QString, int> count;
        for (const SimMessage& m : sim.receivedMessages())
            ++count[m.to];
        return count;
    }
    QStringList queued() { return Column(database.db(), QStringLiteral("OutBoxSMS")); }
    QStringList history() { return Column(database.db(), QStringLiteral("OutBoxSMSHistory")); }
};

#define SIM(road, line) QVERIFY2((road).sim.command(QStringLiteral(line)), qPrintable((road).sim.errorString()))

// No phone has a second copy, and every message is in the history or still
// queued, never both and never neither.
#define CHECK_ONCE_AND_KEPT(road)                                                                                      \
    do {                                                                                                               \
        const QMap<QString, int> copies = (road).copies();                                                             \
        for (auto it = copies.cbegin(); it != copies.cend(); ++it)                                                     \
            QVERIFY2(it.value() == 1, qPrintable(QStringLiteral("%1 got %2 copies").arg(it.key()).arg(it.value())));   \
        const QStringList queued = (road).queued();                                                                    \
        const QStringList history = (road).history();                                                                  \
        for (int n = 1; n <= Rows; ++n)                                                                                \
            QVERIFY2(queued.count(Phone(n)) + history.count(Phone(n)) == 1, qPrintable(Phone(n)));                     \
    } while (false)

int DriveSession(int argc, char** argv);
int StopMidSend(int argc, char** argv);

} // namespace

class TestSendFaults : public QObject {
    Q_OBJECT
private slots:
    // Each fault hits the first session(s); then it is lifted, the program
    // starts again and sends what is left, and the operator counts the
    // messages whose outcome stayed unknown as sent. Every phone has got its
    // message exactly once, and the history holds each one once.
    void noPhoneGetsASecondCopy_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("sessions"); // sessions while the fault lasts
        QTest::addColumn<int>("end");      // how the first one ends
        QTest::addColumn<QString>("said"); // in the first one's statuses
        QTest::addColumn<int>("held");     // outcome unknown once the fault is lifted

        QTest::newRow("confirmations after the time-out")
            << "late" << 1 << int(SendSessionEnd::Finished) << "Send Session Is Finished" << 0;
        QTest::newRow("answers that never come")
            << "never" << 2 << int(SendSessionEnd::Finished) << "May Have Been Sent To :" + Phone(3) << 2;
        QTest::newRow("history write refused for one row")
            << "refused" << 3 << int(SendSessionEnd::NotRecorded)
            << "Sent But Not Recorded, Never Sent Again :" + Phone(3) << 0;
        QTest::newRow("database locked") << "locked" << 1 << int(SendSessionEnd::NotRecorded) << "database is locked"
                                         << 0;
        QTest::newRow("disk full") << "full" << 4 << int(SendSessionEnd::JournalFailed)
                                   << "Nothing Sent, The Send Journal Cannot Be Written: " << 0;
        QTest::newRow("modem falls silent")
            << "silent" << 1 << int(SendSessionEnd::NoAnswer)
            << "No answer from the device (1 May Have Been Sent And Waits For Your Decision)" << 1;
        QTest::newRow("modem switched off")
            << "off" << 1 << int(SendSessionEnd::NoAnswer)
            << "No answer from the device (1 May Have Been Sent And Waits For Your Decision)" << 1;
    }
    void noPhoneGetsASecondCopy()
    {
        QFETCH(QString, fault);
        QFETCH(int, sessions);
        QFETCH(int, end);
        QFETCH(QString, said);
        QFETCH(int, held);
        Road road;
        QVERIFY2(road.start(), qPrintable(road.sim.errorString()));
        DbConnection& db = road.database.db();
        const QString journalPath = SendJournal::PathFor(road.database.path());
        QSqlDatabase locker;
        std::unique_ptr<NoRoomForWrites> full;
        std::function<void()> arm = [] {};

        if (fault == QLatin1String("late")) {
            SIM(road, "pdu-late 3 1500"); // half a second after the time-out
            SIM(road, "pdu-late 6 1500");
        } else if (fault == QLatin1String("never")) {
            SIM(road, "pdu-never 3");
            SIM(road, "pdu-never 6");
        } else if (fault == QLatin1String("refused")) {
            db.exec(QStringLiteral("CREATE TRIGGER Refuse BEFORE INSERT ON OutBoxSMSHistory WHEN NEW.OutTel = '%1' "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                        .arg(Phone(3)));
        } else if (fault == QLatin1String("locked")) {
            // Another program holds the database while the third is moved.
            db.exec(QStringLiteral("PRAGMA busy_timeout = 200"));
            locker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
            locker.setDatabaseName(road.database.path());
            QVERIFY(locker.open());
            road.program->queue.beforeMove = [&](const QueuedMessage& message) {
                if (message.phone == Phone(3))
                    QVERIFY(QSqlQuery(locker).exec(QStringLiteral("BEGIN EXCLUSIVE")));
            };
        } else if (fault == QLatin1String("full")) {
            // Once connected (the serial line takes a lock file of its own).
            arm = [&] {
                road.program->view.onLoopStarted = [&] { full = std::make_unique<NoRoomForWrites>(); };
                road.program->view.onLoopEnded = [&] { full.reset(); };
            };
        } else if (fault == QLatin1String("silent")) {
            SIM(road, "silent-after 3");
        } else if (fault == QLatin1String("off")) {
            SIM(road, "exit-after 3");
        }

        for (int session = 0; session < sessions; ++session) {
            arm();
            const SendSessionResult result = road.program->send();
            if (session == 0) {
                QCOMPARE(int(result.end), end);
                QVERIFY2(road.program->view.statuses.join(QLatin1Char('|')).contains(said),
                         qPrintable(road.program->view.statuses.join(QLatin1Char('|'))));
            }
            CHECK_ONCE_AND_KEPT(road);
            road.restart();
        }
        if (fault == QLatin1String("full"))
            QVERIFY(road.copies().isEmpty());

        // The fault lifted; the program starts again and sends the rest.
        if (fault == QLatin1String("refused"))
            db.exec(QStringLiteral("DROP TRIGGER Refuse"));
        if (fault == QLatin1String("locked")) {
            QSqlQuery(locker).exec(QStringLiteral("ROLLBACK"));
            locker.close();
            locker = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("locker"));
        }
        if (fault == QLatin1String("full"))
            QVERIFY(QFile::remove(journalPath));
        if (fault == QLatin1String("silent"))
            SIM(road, "silent off");
        if (fault == QLatin1String("off"))
            QVERIFY2(road.sim.start(), qPrintable(road.sim.errorString()));
        road.restart();
        road.program->send();
        CHECK_ONCE_AND_KEPT(road);
        QCOMPARE(road.queued().size(), held);

        road.program->countHeldAsSent();
        QVERIFY(road.queued().isEmpty());
        QCOMPARE(road.history().size(), Rows);
        QCOMPARE(road.copies().size(), Rows);
        CHECK_ONCE_AND_KEPT(road);
    }

    // The program is killed (kill -9) again and again in the middle of its
    // sessions, at whatever step it is; each start goes on from there.
    void killedMidSession()
    {
        Road road;
        QVERIFY2(road.start(), qPrintable(road.sim.errorString()));
        SIM(road, "delay 40"); // a message takes a moment, so the kills land within sessions
        road.program.reset();
        const QStringList drive{QStringLiteral("--send-session"), road.database.path()};
        int landed = 0;
        for (int kill = 0; kill < 4; ++kill) {
            const qsizetype before = road.sim.receivedMessages().size();
            QProcess driver;
            driver.start(QCoreApplication::applicationFilePath(), drive);
            QVERIFY(driver.waitForStarted());
            QDeadlineTimer deadline(20000);
            while (road.sim.receivedMessages().size() < before + 1 && driver.state() == QProcess::Running
                   && !deadline.hasExpired())
                QTest::qSleep(20);
            QTest::qSleep(kill * 37); // somewhere in the next message's exchange
            landed += driver.state() == QProcess::Running ? 1 : 0;
            driver.kill();
            driver.waitForFinished();
        }
        QVERIFY(landed >= 3);
        QProcess last;
        last.start(QCoreApplication::applicationFilePath(), drive);
        QVERIFY(last.waitForFinished(60000));
        QCOMPARE(last.exitCode(), 0);
        CHECK_ONCE_AND_KEPT(road);

        road.restart();
        road.program->countHeldAsSent();
        QVERIFY(road.queued().isEmpty());
        QCOMPARE(road.history().size(), Rows);
        CHECK_ONCE_AND_KEPT(road);
    }

    // The program stops (the process ends at once) at a step of a message's
    // way out; the next start knows from the journal what became of it: a
    // message that never reached the device goes as usual, one the device
    // had without an answer waits for the operator, and one the device
    // confirmed is recorded without a question.
    void whatTheNextStartKnows_data()
    {
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QString>("known"); // "queued", "held" or "recorded"
        QTest::newRow("after the journal line") << "line"
                                                << "queued";
        QTest::newRow("as the device had it") << "handed"
                                              << "held";
        QTest::newRow("after the confirmation") << "confirmed"
                                                << "recorded";
    }
    void whatTheNextStartKnows()
    {
        QFETCH(QString, stop);
        QFETCH(QString, known);
        TestDatabase database;
        ClearSettingsForTesting();
        WriteSetting(SettingKeys::SendDelay, QStringLiteral("0"));
        QueueRows(database.db(), 1);
        QProcess program;
        program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--stop-at"), stop, database.path()});
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 9); // stopped where it was asked to

        WatchedQueue queue(database.db());
        SendJournal journal(database.db());
        QString why;
        QVERIFY(journal.load(&why));
        QVERIFY(journal.takeNotice().isEmpty());
        const JournalSettlement settled = SettleJournal(journal, queue);
        QCOMPARE(settled.held, known == QLatin1String("held") ? QList<QVariant>{qint64(1)} : QList<QVariant>{});
        QCOMPARE(settled.completed,
                 known == QLatin1String("recorded") ? QList<QVariant>{qint64(1)} : QList<QVariant>{});
        QCOMPARE(Column(database.db(), QStringLiteral("OutBoxSMSHistory")).size(),
                 known == QLatin1String("recorded") ? 1 : 0);
        QCOMPARE(journal.entry(queue.journalName(), 1).has_value(), known == QLatin1String("held"));
    }

    // A second program on the same database, whatever its user's runtime
    // folder, says so and sends nothing.
    void secondProgramOnTheSameDatabase()
    {
        Road road;
        QVERIFY2(road.start(), qPrintable(road.sim.errorString()));
        SIM(road, "delay 40");
        road.program.reset();
        const QStringList drive{QStringLiteral("--send-session"), road.database.path()};
        QProcess first;
        first.start(QCoreApplication::applicationFilePath(), drive);
        QVERIFY(first.waitForStarted());
        QDeadlineTimer deadline(20000);
        while (road.sim.receivedMessages().isEmpty() && !deadline.hasExpired())
            QTest::qSleep(20);

        QTemporaryDir otherRuntime;
        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), otherRuntime.path());
        second.setProcessEnvironment(environment);
        second.start(QCoreApplication::applicationFilePath(), drive);
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitCode(), 3);
        QVERIFY2(second.readAllStandardError().contains("working on"), "the second program says why it stops");

        QVERIFY(first.waitForFinished(60000));
        QCOMPARE(first.exitCode(), 0);
        CHECK_ONCE_AND_KEPT(road);
        QCOMPARE(road.history().size(), Rows);
    }

    // The interactive poll answers a message, and the device refuses to
    // delete it at every poll: it is answered once, and the status says so.
    void answeredMessageTheDeviceKeeps()
    {
        ModemSimProcess sim({QStringLiteral("--no-messages")});
        QVERIFY2(sim.start(), qPrintable(sim.errorString()));
        TestDatabase database;
        ClearSettingsForTesting();
        WriteSendSettings(sim.devicePath());
        database.exec(QStringLiteral("INSERT INTO ResKey (KeyWord, KeyMsg) VALUES ('PRICE', 'Our prices: ~Phone~')"));
        QVERIFY(sim.command(QStringLiteral("add-message SM +447700900555 PRICE please")));
        QVERIFY(sim.command(QStringLiteral("refuse-delete on")));

        // The interactive window as the poll sees it.
        struct Window : PollView, SendSessionView {
            Window(const DbConnection& db) : db(db), replies(db) {}
            const DbConnection& db;
            ReplySendQueue replies;
            SendSession session;
            GsmDevice* device = nullptr;
            SendJournal* journal = nullptr;
            const OperationState* operation = nullptr;
            SystemClock clock;
            QStringList statuses;
            QList<QVariant> keys;
            void showStatus(const QString& text) override { statuses.append(text); }
            int memoryIndex() const override { return 0; }
            bool deleteAnsweredMessages() const override { return true; }
            bool modifyDataBase(const ReceivedMessage& message) override
            {
                return ::ModifyDataBase(db, ReplyEngineOptions{}, message).ReplyQueued;
            }
            bool sendReplies() override
            {
                keys.clear();
                for (const ReplyRow& row : ReplyQueue::ReadAll(db))
                    keys.append(row.resId);
                const SendSessionResult r = session.run(*device, replies, *journal, *this, SendSessionTexts::Replies(),
                                                        clock, *operation, [] { return false; });
                return r.end != SendSessionEnd::Failed;
            }
            QList<QVariant> listedKeys() const override { return keys; }
            QList<QVariant> queuedReplies() const override { return keys; }
            void showDetails(const QString&) override {}
            void showWarning(const QString&) override {}
            void loopStarted() override {}
            void loopEnded() override {}
            void rowLeft(const QVariant& key) override { keys.removeAll(key); }
        };

        for (int poll = 0; poll < 3; ++poll) {
            // A program that starts again between polls keeps what its
            // journal holds.
            std::unique_ptr<GsmDevice> device = CreateSerialGsmDevice();
            SendJournal journal(database.db());
            QObject owner;
            OperationState operation(&owner);
            OperationScope scope(operation);
            Window window(database.db());
            window.device = device.get();
            window.journal = &journal;
            window.operation = &operation;
            PollState state;
            const PollResult result = ReadSMSNow(*device, operation, window.clock, state, window, journal);
            QCOMPARE(int(result.end), int(PollEnd::Finished));
            QCOMPARE(result.notDeleted, 1);
            QVERIFY2(window.statuses.last().contains(QLatin1String("The Device Refused To Delete 1 Answered Message")),
                     qPrintable(window.statuses.last()));
        }
        int replies = 0;
        for (const SimMessage& m : sim.receivedMessages())
            replies += m.to == QLatin1String("+447700900555") ? 1 : 0;
        QCOMPARE(replies, 1);
        QCOMPARE(sim.logLinesStartingWith(QStringLiteral("DELETE-REFUSED")).size(), 3);
        QCOMPARE(database.count(QStringLiteral("ResBoxSMSHistory")), 1);
        QCOMPARE(database.count(QStringLiteral("ResBoxSMS")), 0);
    }
};

namespace {

// One session of a program over the database at argv[2], as the outbox
// window runs it; the settings (the port) are those of the test that
// started it. Exit code 3: another program holds the database.
int DriveSession(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[2]);
    SingleInstance lock(SingleInstance::DatabaseLockPath(path));
    if (!lock.acquire()) {
        fprintf(stderr, "another program is working on %s (%s)\n", argv[2], qPrintable(lock.holder()));
        return 3;
    }
    DbConnection db;
    db.open(path);
    Program program(db);
    const SendSessionResult result = program.send();
    return result.end == SendSessionEnd::Finished || result.end == SendSessionEnd::NothingToSend ? 0 : 1;
}

// A program that sends the first queued row of the database at argv[3]
// through a device of its own and ends at once (exit code 9) at the step
// argv[2] names: "line" (the journal line written, the device not yet
// handed the message), "handed" (the device has it, no answer yet),
// "confirmed" (the device confirmed it, the move to the history not made).
int StopMidSend(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    const QByteArray stop = argv[2];
    DbConnection db;
    db.open(QString::fromLocal8Bit(argv[3]));
    FakeGsmDevice device;
    WatchedQueue queue(db);
    SendJournal journal(db);
    ListAll view(db);
    view.list();
    if (stop == "line")
        device.onOperation = [](const QString& operation) {
            if (operation == QLatin1String("SendSms"))
                ::_exit(9);
        };
    if (stop == "handed")
        device.onHandOver = [](int, int) { ::_exit(9); };
    if (stop == "confirmed")
        queue.beforeMove = [](const QueuedMessage&) { ::_exit(9); };
    SystemClock clock;
    QObject window;
    OperationState operation(&window);
    OperationScope scope(operation);
    SendSession session;
    session.run(device, queue, journal, view, SendSessionTexts::OutBox(), clock, operation, {});
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--send-session") == 0)
        return DriveSession(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--stop-at") == 0)
        return StopMidSend(argc, argv);
    QCoreApplication app(argc, argv);
    TestSendFaults test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_send_faults.moc"
