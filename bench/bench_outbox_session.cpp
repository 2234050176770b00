// The send session's own CPU per message, at 1,000 and 10,000 due outbox
// rows, through the modem simulator (no answer delay, no pause between
// messages), as the outbox window runs it: the rows listed in a RowSet, each
// read by key, recorded in the send journal (synced) before it goes to the
// device and moved to the history in one transaction after the modem's
// answer. The simulator runs apart, so this process's CPU time is the
// program's own cost: engine, journal, database and list.
//
// The reference, measured in the same run on the same rows: a bare loop on
// SQLite's C interface with its statements prepared once, doing the same
// database work per message (the read, the move in one transaction) and the
// same synced journal line, and then once more with the two plain marks the
// journal also writes for each message (handed over, sent). Target: at most
// 0.15 ms of our CPU a message, plus what those two marks cost the bare loop
// in the same run (the target was set before the journal wrote them).
// Both print their CPU per message as user and system time beside the sum:
// the system part holds the journal's sync, the database file's writes and
// locks and the serial line's traffic.
//
// Then the same session with a modem that takes 10 ms for each answer (the
// simulator's --delay; a message waits twice: for the prompt and for the
// answer), against the instant one on the same number of rows: at most
// 1.5 x its CPU a message. A processor whose caches and clock cool down while
// the process sleeps makes any work dearer, whatever the program: the same
// session on the instant modem, sleeping as long a message outside its waits
// (two 10 ms sleeps), shows what sleeping costs on this machine. The bound
// the benchmark holds (its exit status): the slow modem's CPU a message, less
// what sleeping as long costs, at most 1.5 x the instant one (what the waits
// themselves add, their wake-ups, within half the instant message).
//
//   bench_outbox_session [rows...]   (default: 1000 10000; the delayed run
//                                     takes the first count, at most 300)

#include "base/app/clock.h"
#include "base/app/yield.h"
#include "base/browse/rowset.h"
#include "base/data/outbox_queue.h"
#include "base/device/device_factory.h"
#include "base/device/gsm_device.h"
#include "base/outbox/outbox_send_queue.h"
#include "base/outbox/send_journal.h"
#include "base/outbox/send_session.h"
#include "base/settings/setting_keys.h"
#include "bench_bounds.h"
#include "bench_device.h"
#include "support/modem_sim_process.h"
#include "support/test_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

constexpr double TargetMs = 0.15;
constexpr int ModemDelayMs = 10;
constexpr double DelayedBound = 1.5;

QList<OutboxRow> Rows(int count)
{
    QList<OutboxRow> rows;
    const QString queued = QDateTime::currentDateTime().toString(Qt::ISODate);
    for (int i = 0; i < count; ++i) {
        OutboxRow row;
        row.outName = QStringLiteral("Client %1").arg(i);
        row.outTel = QStringLiteral("+4477009%1").arg(i % 100000, 5, 10, QLatin1Char('0'));
        row.outMsg = QStringLiteral("Dear Client %1, your appointment is confirmed.").arg(i);
        row.outDate = queued;
        row.sendType = 1;
        rows.append(row);
    }
    return rows;
}

// The outbox queue with a stopwatch around every database call.
class TimedQueue : public SendQueue {
public:
    explicit TimedQueue(SendQueue& inner) : m_inner(inner) {}
    QString journalName() const override { return m_inner.journalName(); }
    std::optional<QueuedMessage> read(const QVariant& key) override
    {
        QElapsedTimer t;
        t.start();
        auto message = m_inner.read(key);
        nanos += t.nsecsElapsed();
        return message;
    }
    qint64 lastKey() override { return m_inner.lastKey(); }
    void moveToHistory(const QueuedMessage& message, const QDateTime& sentAt) override
    {
        QElapsedTimer t;
        t.start();
        m_inner.moveToHistory(message, sentAt);
        nanos += t.nsecsElapsed();
    }
    qint64 nanos = 0;

private:
    SendQueue& m_inner;
};

// The window's list: a RowSet over OutBoxSMS that drops the rows sent.
class ListView : public SendSessionView {
public:
    explicit ListView(RowSet& rows) : m_rows(rows) {}
    QList<QVariant> listedKeys() const override
    {
        QList<QVariant> keys;
        for (int row = 0; row < m_rows.rowCount(); ++row)
            keys.append(m_rows.key(row));
        return keys;
    }
    void showStatus(const QString& text) override { last = text; }
    void showDetails(const QString&) override
    {
        // Once a row, before its message goes to the device.
        for (int i = 0; i < 2 && sleepMs > 0; ++i)
            ::usleep(static_cast<useconds_t>(sleepMs) * 1000);
    }
    void showWarning(const QString& text) override { fprintf(stderr, "warning: %s\n", qPrintable(text)); }
    void loopStarted() override {}
    void loopEnded() override {}
    void rowLeft(const QVariant& key) override
    {
        QElapsedTimer t;
        t.start();
        m_rows.dropRow(key);
        listNanos += t.nsecsElapsed();
    }
    QString last;
    qint64 listNanos = 0;
    int sleepMs = 0; // two sleeps of this long a row, outside the device's waits

private:
    RowSet& m_rows;
};

struct Figures {
    int sent = 0;
    double wall = 0;
    BenchCpu cpu;
    double databaseMs = 0;
    double listMs = 0;
};

Figures OurSession(const QString& port, int count, int sleepMs = 0)
{
    TestDatabase database;
    OutboxQueue::Insert(database.db(), Rows(count));
    RowSet list(database.db());
    list.setTable(QStringLiteral("OutBoxSMS"), QStringLiteral("OutID"));
    list.load();
    list.fetchAll();

    WriteSetting(SettingKeys::Port, port);
    std::unique_ptr<GsmDevice> device = CreateSerialGsmDevice();
    OutboxSendQueue outbox(database.db());
    TimedQueue queue(outbox);
    SendJournal journal(database.db());
    ListView view(list);
    view.sleepMs = sleepMs;
    SystemClock clock;
    QObject window;
    OperationState operation(&window);
    SendSession session;

    const BenchCpu cpuStart = BenchCpu::now();
    QElapsedTimer wall;
    wall.start();
    const SendSessionResult result = session.run(*device, queue, journal, view, SendSessionTexts::OutBox(), clock,
                                                 operation, [] { return false; });
    Figures f;
    f.wall = wall.nsecsElapsed() / 1e9;
    f.cpu = BenchCpu::now() - cpuStart;
    f.sent = result.sent;
    f.databaseMs = queue.nanos / 1e6;
    f.listMs = view.listNanos / 1e6;
    if (result.sent != count || database.count(QStringLiteral("OutBoxSMSHistory")) != count)
        fprintf(stderr, "  %d of %d sent; last status \"%s\"\n", result.sent, count, qPrintable(view.last));
    device->Disconnect();
    return f;
}

sqlite3_stmt* Prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        fprintf(stderr, "prepare failed: %s\n", sqlite3_errmsg(db));
    return statement;
}

// The same database work and journal sync per message, and nothing else.
Figures BareLoop(int count, bool marks)
{
    TestDatabase database;
    OutboxQueue::Insert(database.db(), Rows(count));
    const QByteArray path = database.path().toLocal8Bit();
    const QByteArray journalPath = QDir(database.folder()).filePath(QStringLiteral("bare-journal.txt")).toLocal8Bit();
    database.db().release();

    sqlite3* db = nullptr;
    sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_stmt* read = Prepare(db,
                                 "SELECT OutID, OutName, OutTel, OutMsg, OutDate, OutFlash, OutLong, OutUnicode, "
                                 "WapType, WapUrl, SendType, StartDate, StartTime FROM OutBoxSMS WHERE OutID = ?");
    sqlite3_stmt* begin = Prepare(db, "BEGIN IMMEDIATE");
    sqlite3_stmt* copy = Prepare(db,
                                 "INSERT INTO OutBoxSMSHistory (OutName, OutTel, OutMsg, OutDate, SendDate1) "
                                 "SELECT OutName, OutTel, OutMsg, OutDate, ? FROM OutBoxSMS WHERE OutID = ?");
    sqlite3_stmt* remove = Prepare(db, "DELETE FROM OutBoxSMS WHERE OutID = ?");
    sqlite3_stmt* commit = Prepare(db, "COMMIT");
    const int journal = ::open(journalPath.constData(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const char sentAt[] = "2026-01-01T10:00:00";

    const BenchCpu cpuStart = BenchCpu::now();
    QElapsedTimer wall;
    wall.start();
    int sent = 0;
    for (sqlite3_int64 key = 1; key <= count; ++key) {
        sqlite3_bind_int64(read, 1, key);
        if (sqlite3_step(read) == SQLITE_ROW)
            (void)sqlite3_column_text(read, 3);
        sqlite3_reset(read);
        char line[96];
        const int length = snprintf(line, sizeof line, "inflight\toutbox\t%lld\t0123456789abcdef\t%s\n",
                                    static_cast<long long>(key), sentAt);
        if (::write(journal, line, static_cast<size_t>(length)) != length || ::fdatasync(journal) != 0)
            break;
        if (marks) {
            const int handed = snprintf(line, sizeof line, "handed\toutbox\t%lld\t1\t1\n", static_cast<long long>(key));
            if (::write(journal, line, static_cast<size_t>(handed)) != handed)
                break;
        }
        sqlite3_step(begin);
        sqlite3_reset(begin);
        sqlite3_bind_text(copy, 1, sentAt, -1, SQLITE_STATIC);
        sqlite3_bind_int64(copy, 2, key);
        sqlite3_step(copy);
        sqlite3_reset(copy);
        sqlite3_bind_int64(remove, 1, key);
        sqlite3_step(remove);
        sqlite3_reset(remove);
        sent += sqlite3_changes(db) == 1 && sqlite3_step(commit) == SQLITE_DONE ? 1 : 0;
        sqlite3_reset(commit);
        if (marks) {
            const int mark = snprintf(line, sizeof line, "sent\toutbox\t%lld\t%s\n", static_cast<long long>(key),
                                      sentAt);
            if (::write(journal, line, static_cast<size_t>(mark)) != mark)
                break;
        }
    }
    Figures f;
    f.wall = wall.nsecsElapsed() / 1e9;
    f.cpu = BenchCpu::now() - cpuStart;
    f.sent = sent;
    ::close(journal);
    for (sqlite3_stmt* s : {read, begin, copy, remove, commit})
        sqlite3_finalize(s);
    sqlite3_close(db);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    // A settings folder of its own: the session reads the port from it.
    QTemporaryDir settingsHome;
    qputenv("XDG_CONFIG_HOME", settingsHome.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    QList<int> counts;
    for (int i = 1; i < argc; ++i)
        counts.append(QString::fromLocal8Bit(argv[i]).toInt());
    if (counts.isEmpty())
        counts = {1000, 10000};
    for (int count : counts) {
        if (count <= 0) {
            fprintf(stderr, "usage: bench_outbox_session [rows...]\n");
            return 2;
        }
    }
    ModemSimProcess sim({QStringLiteral("--no-messages")});
    if (!StartedSimulator(sim))
        return 2;
    WriteSetting(SettingKeys::BaudRate, QStringLiteral("115200"));
    WriteSetting(SettingKeys::SendDelay, QStringLiteral("0"));
    WriteSetting(SettingKeys::SendRetry, QStringLiteral("0"));
    WriteSetting(SettingKeys::Timeout, QStringLiteral("5"));
    WriteSetting(SettingKeys::SMSC, QString());

    BenchBounds bounds;
    for (int count : counts) {
        const Figures ours = OurSession(sim.devicePath(), count);
        const Figures bare = BareLoop(count, false);
        const Figures marked = BareLoop(count, true);
        if (ours.sent == 0 || bare.sent == 0 || marked.sent == 0) {
            fprintf(stderr, "nothing was sent\n");
            return 1;
        }
        const double oursMs = 1000 * ours.cpu.total() / ours.sent;
        const double bareMs = 1000 * bare.cpu.total() / bare.sent;
        const double markedMs = 1000 * marked.cpu.total() / marked.sent;
        const double marksMs = qMax(0.0, markedMs - bareMs);
        const double targetMs = TargetMs + marksMs;
        const bool met = oursMs <= targetMs && ours.sent == count;
        printf("send session, %d rows: %d sent, %.1f messages/s (wall %.3f ms/message)\n", count, ours.sent,
               ours.sent / ours.wall, 1000 * ours.wall / ours.sent);
        printf("  our CPU       %6.3f ms/message (user %.3f + system %.3f)  (target %.2f + the marks' %.3f = %.3f: "
               "%s)\n",
               oursMs, 1000 * ours.cpu.user / ours.sent, 1000 * ours.cpu.system / ours.sent, TargetMs, marksMs,
               targetMs, met ? "met" : "NOT met");
        printf("    of it: database %6.3f ms, list %6.3f ms a message (wall)\n", ours.databaseMs / ours.sent,
               ours.listMs / ours.sent);
        printf("  bare loop CPU %6.3f ms/message (user %.3f + system %.3f)  (same database work and journal sync, "
               "SQLite's C interface)\n",
               bareMs, 1000 * bare.cpu.user / bare.sent, 1000 * bare.cpu.system / bare.sent);
        printf("  bare loop CPU %6.3f ms/message with the journal's two plain marks (handed over, sent)\n", markedMs);
        printf("  ratio         %6.2f x the bare loop with its marks\n", oursMs / markedMs);
        const QByteArray rows = QByteArray::number(count) + " rows";
        bounds.holds(("send session, " + rows + ": every row sent").constData(), ours.sent == count);
        bounds.atMost(("send session, " + rows + ": our CPU a message (target + the marks')").constData(), oursMs,
                      targetMs, " ms");
    }

    // A modem that takes 10 ms for each answer.
    ModemSimProcess slowSim(
        {QStringLiteral("--no-messages"), QStringLiteral("--delay"), QString::number(ModemDelayMs)});
    if (!StartedSimulator(slowSim))
        return 2;
    const int slowCount = qMin(300, counts.first());
    const Figures instant = OurSession(sim.devicePath(), slowCount);
    const Figures slow = OurSession(slowSim.devicePath(), slowCount);
    const Figures sleeping = OurSession(sim.devicePath(), slowCount, ModemDelayMs);
    if (instant.sent == 0 || slow.sent == 0 || sleeping.sent == 0) {
        fprintf(stderr, "nothing was sent\n");
        return 1;
    }
    auto perMessage = [](const Figures& f) { return 1000 * f.cpu.total() / f.sent; };
    const double ratio = perMessage(slow) / perMessage(instant);
    const double machine = perMessage(sleeping) / perMessage(instant);
    const double sleepCost = perMessage(sleeping) - perMessage(instant);
    const double adjusted = perMessage(slow) - sleepCost;
    const bool waitsMet = adjusted <= DelayedBound * perMessage(instant) && slow.sent == slowCount;
    printf("send session, %d rows, the modem taking %d ms an answer: wall %.3f ms/message\n", slowCount, ModemDelayMs,
           1000 * slow.wall / slow.sent);
    printf("  our CPU       %6.3f ms/message (user %.3f + system %.3f)\n", perMessage(slow),
           1000 * slow.cpu.user / slow.sent, 1000 * slow.cpu.system / slow.sent);
    printf("  instant modem %6.3f ms/message: %.2f x (%.1f x: %s)\n", perMessage(instant), ratio, DelayedBound,
           ratio <= DelayedBound ? "met" : "NOT met");
    printf("  instant modem, sleeping 2 x %d ms a message outside the waits: %6.3f ms/message, %.2f x (the "
           "machine's own factor)\n",
           ModemDelayMs, perMessage(sleeping), machine);
    printf("  less what sleeping costs here (%.3f ms): %6.3f ms/message, %.2f x the instant modem's (bound %.1f: %s)\n",
           sleepCost, adjusted, adjusted / perMessage(instant), DelayedBound, waitsMet ? "met" : "NOT met");
    bounds.holds("10 ms an answer: every row sent", slow.sent == slowCount);
    bounds.atMost("10 ms an answer, less what sleeping costs: CPU a message / the instant modem's",
                  adjusted / perMessage(instant), DelayedBound, " x");
    return bounds.exitCode();
}
