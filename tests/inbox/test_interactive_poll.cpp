#include "base/app/error_record.h"
#include "base/app/general_date.h"
#include "base/app/yield.h"
#include "base/inbox/interactive_poll.h"
#include "base/outbox/send_journal.h"
#include "base/settings/settings_store.h"
#include "support/fake_clock.h"
#include "support/fake_gsm_device.h"
#include "support/no_room_for_writes.h"
#include "support/test_database.h"

#include <QtTest>

#include <memory>

namespace {

// The interactive window as the poll sees it: options, a scripted keyword
// engine and a recorded reply run.
struct FakePollView : PollView {
    QStringList statuses;
    int memory = 0;
    bool deleteAnswered = true;
    // Texts that get a reply; a text in failing throws instead.
    QStringList answered;
    QStringList failing;
    QStringList handled; // every message handed to the engine, in order
    int sendRuns = 0;
    bool sendResult = true;
    std::function<void()> duringSendRun;

    void showStatus(const QString& text) override { statuses.append(text); }
    int memoryIndex() const override { return memory; }
    bool deleteAnsweredMessages() const override { return deleteAnswered; }
    QStringList queued; // the texts a reply was queued for, poll after poll
    bool modifyDataBase(const ReceivedMessage& message) override
    {
        handled.append(message.Sender + QLatin1Char('|') + message.Text + QLatin1Char('|') + message.TimeText);
        if (!answered.contains(message.Text))
            return false;
        if (message.beforeReply && !message.beforeReply())
            return false;
        if (failing.contains(message.Text))
            throw AppError(ErrorNumber::DatabaseFailure, QStringLiteral("row refused"));
        queued.append(message.Text);
        return true;
    }
    bool sendReplies() override
    {
        ++sendRuns;
        if (duringSendRun)
            duringSendRun();
        return sendResult;
    }
    QList<QVariant> replyKeys; // the reply queue as the window lists it
    QList<QVariant> queuedReplies() const override { return replyKeys; }
};

QList<DeviceMessage> ThreeMessages()
{
    return {FakeGsmDevice::Message(1, QStringLiteral("+111"), QStringLiteral("one")),
            FakeGsmDevice::Message(2, QStringLiteral("+222"), QStringLiteral("two")),
            FakeGsmDevice::Message(3, QStringLiteral("+333"), QStringLiteral("three"))};
}

QStringList Indexes(const QList<DeviceMessage>& messages)
{
    QStringList out;
    for (const DeviceMessage& m : messages)
        out.append(QString::number(m.Index));
    return out;
}

} // namespace

class TestInteractivePoll : public QObject {
    Q_OBJECT
private:
    QObject m_window;
    OperationState m_operation{&m_window};
    FakeClock m_clock;
    // A fresh database and journal for each test (the database gives the
    // journal its place).
    std::unique_ptr<TestDatabase> m_database;
    std::unique_ptr<SendJournal> m_journalHolder;
    SendJournal& journal() { return *m_journalHolder; }

private slots:
    void init()
    {
        m_journalHolder.reset();
        m_database = std::make_unique<TestDatabase>();
        m_journalHolder = std::make_unique<SendJournal>(m_database->db());
        ClearSettingsForTesting();
        m_clock.set(QDateTime(QDate(2026, 3, 2), QTime(10, 0, 50)));
    }

    // Every end of a poll records its time and clears the running flag,
    // the failures included: a first poll that fails must not leave the time
    // unset (polling would never come again), and a later failure must not
    // leave it old (every tick would poll again).
    void everyEndRecordsThePollTime_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("lastStatus");
        QTest::addColumn<int>("sendRuns");

        QTest::newRow("probe fails") << "SMSC" << int(PollEnd::NotConnected)
                                     << "Cant Connect To Device Please Check Your Connection" << 0;
        QTest::newRow("port step raises")
            << "SMSC raise" << int(PollEnd::NotConnected) << "Try To Connect... Please wait..." << 0;
        QTest::newRow("fetch fails") << "Fetch" << int(PollEnd::FetchFailed)
                                     << "Messages Could Not Be Read: Scripted failure" << 0;
        QTest::newRow("fetch raises") << "Fetch raise" << int(PollEnd::Failed)
                                      << "Poll Ended By An Error: Scripted failure" << 0;
        QTest::newRow("delete raises") << "Delete raise" << int(PollEnd::Failed)
                                       << "Poll Ended By An Error: Scripted failure" << 0;
        QTest::newRow("normal end") << "" << int(PollEnd::Finished) << "Total Messages: 2"
                                    << 1; // one answered and deleted
    }
    void everyEndRecordsThePollTime()
    {
        QFETCH(QString, failure);
        QFETCH(int, end);
        QFETCH(QString, lastStatus);
        QFETCH(int, sendRuns);

        FakeGsmDevice device;
        device.messages = ThreeMessages();
        if (!failure.isEmpty()) {
            const QStringList parts = failure.split(QLatin1Char(' '));
            device.failNext(parts.first(), 300500, QStringLiteral("Scripted failure"),
                            parts.size() > 1 ? FakeGsmDevice::Raise::Yes : FakeGsmDevice::Raise::No);
        }
        // The poll takes its time: the time recorded is that of its end.
        device.onOperation = [this](const QString&) { m_clock.advanceSecs(1); };
        FakePollView view;
        view.answered = {QStringLiteral("one")};

        PollState state;
        const PollResult result = ReadSMSNow(device, m_operation, m_clock, state, view, journal());

        QCOMPARE(int(result.end), end);
        QVERIFY(!state.PollRunning);
        QVERIFY(state.LastCheckTime);
        QCOMPARE(*state.LastCheckTime, m_clock.now());
        QCOMPARE(view.statuses.first(), QStringLiteral("Try To Connect... Please wait..."));
        QCOMPARE(view.statuses.last(), lastStatus);
        QCOMPARE(view.sendRuns, sendRuns);
    }

    // One message whose handling fails stays on the device and is counted;
    // the messages after it are handled, and the reply run still runs.
    void aFailedMessageIsIsolated()
    {
        FakeGsmDevice device;
        device.messages = ThreeMessages();
        FakePollView view;
        view.answered = {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")};
        view.failing = {QStringLiteral("two")};

        PollState state;
        const PollResult result = ReadSMSNow(device, m_operation, m_clock, state, view, journal());

        QCOMPARE(int(result.end), int(PollEnd::Finished));
        QCOMPARE(view.handled.size(), 3);
        QCOMPARE(result.queued, 2);
        QCOMPARE(result.failed, 1);
        QCOMPARE(Indexes(device.messages), QStringList{QStringLiteral("2")});
        QCOMPARE(view.sendRuns, 1);
        QCOMPARE(view.statuses.last(),
                 QStringLiteral("Total Messages: 1 (1 Could Not Be Handled, Left On The Device)"));
    }

    // What the poll reads and writes on the device, in order: the memory of
    // the list, concatenation always on, and a delete only for a message
    // whose reply was queued while "Delete Message" is ticked.
    void deviceOrderAndDeleteRule_data()
    {
        QTest::addColumn<int>("memory");
        QTest::addColumn<bool>("deleteAnswered");
        QTest::addColumn<QStringList>("expectedLog");
        QTest::addColumn<QStringList>("left");

        const QStringList head{QStringLiteral("SMSC")};
        QTest::newRow("SIM, delete answered")
            << 0 << true << head + QStringList{"set MessageMemory=SM", "Fetch 2 SM joined", "Delete 1", "Delete 3"}
            << QStringList{"2"};
        QTest::newRow("Phone, keep answered")
            << 1 << false << head + QStringList{"set MessageMemory=ME", "Fetch 2 ME joined"}
            << QStringList{"1", "2", "3"};
        QTest::newRow("no memory chosen leaves it")
            << -1 << true << head + QStringList{"Fetch 2 SM joined", "Delete 1", "Delete 3"} << QStringList{"2"};
    }
    void deviceOrderAndDeleteRule()
    {
        QFETCH(int, memory);
        QFETCH(bool, deleteAnswered);
        QFETCH(QStringList, expectedLog);
        QFETCH(QStringList, left);

        FakeGsmDevice device;
        device.open = true; // no port settings written
        device.messages = ThreeMessages();
        device.Messages().Concatenate = false;
        FakePollView view;
        view.memory = memory;
        view.deleteAnswered = deleteAnswered;
        view.answered = {QStringLiteral("one"), QStringLiteral("three")};

        PollState state;
        ReadSMSNow(device, m_operation, m_clock, state, view, journal());

        const QStringList log = device.log;
        QCOMPARE(log, expectedLog);
        QCOMPARE(Indexes(device.messages), left);
        QVERIFY(device.Messages().Concatenate);
        QCOMPARE(view.handled.first(), QStringLiteral("+111|one|") + GeneralDateText(device.Message(1, {}, {}).Time));
    }

    // The poll notes a message as answered before its reply is queued. A
    // journal that cannot take the note queues nothing for the message, poll
    // after poll, and the status says why; a journal that can keeps a
    // message whose delete the device refuses from being answered again.
    void answeredIsNotedBeforeTheReply_data()
    {
        QTest::addColumn<bool>("journalWritable");
        QTest::addColumn<QStringList>("queued"); // over both polls
        QTest::addColumn<QString>("status");     // a piece of each poll's last status
        QTest::newRow("the note is written")
            << true << QStringList{"one"}
            << "Total Messages: 3; The Device Refused To Delete 1 Answered Message (Not Answered Again)";
        QTest::newRow("the note cannot be written")
            << false << QStringList() << "Total Messages: 3; 1 Reply Not Queued: The Send Journal Cannot Be Written (";
    }
    void answeredIsNotedBeforeTheReply()
    {
        QFETCH(bool, journalWritable);
        QFETCH(QStringList, queued);
        QFETCH(QString, status);
        // A full disk: the journal reads (it is empty) but takes no line.
        std::unique_ptr<NoRoomForWrites> full;
        if (!journalWritable)
            full = std::make_unique<NoRoomForWrites>();
        FakeGsmDevice device;
        device.messages = ThreeMessages();
        FakePollView view;
        view.answered = {QStringLiteral("one")};
        for (int poll = 0; poll < 2; ++poll) {
            device.failNext(QStringLiteral("Delete"), 300302, QStringLiteral("Operation not allowed"));
            PollState state;
            const PollResult result = ReadSMSNow(device, m_operation, m_clock, state, view, journal());
            QCOMPARE(int(result.end), int(PollEnd::Finished));
            QVERIFY2(view.statuses.last().startsWith(status), qPrintable(view.statuses.last()));
        }
        QCOMPARE(view.queued, queued);
        QCOMPARE(device.messages.size(), 3);
    }

    // A reply run that ends the poll (its own error, or the window closing)
    // keeps its status; the poll time is still recorded.
    void replyRunEndingThePoll()
    {
        FakeGsmDevice device;
        FakePollView view;
        view.sendResult = false;
        view.duringSendRun = [&] {
            view.showStatus(QStringLiteral("Send Session Ended By An Error: x"));
            m_clock.advanceSecs(40);
        };
        PollState state;
        const PollResult result = ReadSMSNow(device, m_operation, m_clock, state, view, journal());
        QCOMPARE(int(result.end), int(PollEnd::RunEnded));
        QCOMPARE(view.statuses.last(), QStringLiteral("Send Session Ended By An Error: x"));
        QCOMPARE(*state.LastCheckTime, m_clock.now());
    }

    // A poll never starts while one runs; a window closing during the yield
    // ends the poll before anything is read.
    void busyAndClosing()
    {
        FakeGsmDevice device;
        device.messages = ThreeMessages();
        FakePollView view;
        view.answered = {QStringLiteral("one")};

        PollState running;
        running.PollRunning = true;
        QCOMPARE(int(ReadSMSNow(device, m_operation, m_clock, running, view, journal()).end),
                 int(PollEnd::AlreadyRunning));
        QVERIFY(device.log.isEmpty());
        QVERIFY(running.PollRunning);
        QVERIFY(!running.LastCheckTime);

        QObject window;
        OperationState closing(&window);
        OperationScope scope(closing);
        closing.deferClose();
        PollState state;
        QCOMPARE(int(ReadSMSNow(device, closing, m_clock, state, view, journal()).end), int(PollEnd::Stopped));
        QVERIFY(view.handled.isEmpty());
        QVERIFY(device.entries(QStringLiteral("Fetch")).isEmpty());
        QCOMPARE(view.sendRuns, 0);
        QVERIFY(!state.PollRunning);
    }
};

QTEST_GUILESS_MAIN(TestInteractivePoll)
#include "test_interactive_poll.moc"
