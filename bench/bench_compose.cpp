// The composers' queue step over a Send List of 10,000 recipients (plan:
// personalise each row; one transaction: the rows into OutBoxSMS, the Send
// List rows out), against two references measured in the same run on the
// same rows, schema and transaction: Python's sqlite3 executemany (Debian's
// python3) and a bare C loop over SQLite's interface. Both references get
// their rows ready before their clock starts; the queue step plans its own.
// Target: the queue step at least as fast as executemany (when python3 is
// missing, the C loop's figure stands alone).

#include "base/app/clock.h"
#include "send_list_queue.h"
#include "support/test_database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Rows = 10000;
constexpr int Rounds = 5;
// The queue step as a composer runs it after its checks; milliseconds.
double QueueStep(const SystemClock& clock, int* queued)
{
    TestDatabase t;
    FillSendList(t, Rows);
    const double ms = TimedQueueStep(t, ComposeInput{SendListOf(t), QueueBenchText, {}, clock.now()});
    *queued = t.count(QStringLiteral("OutBoxSMS")) - t.count(QStringLiteral("SendTemp"));
    return ms;
}

// The same rows and deletes through SQLite's interface, rows made beforehand.
double CLoop(const SystemClock& clock)
{
    TestDatabase t;
    FillSendList(t, Rows);
    return TimedSqliteLoop(t, ComposeInput{SendListOf(t), QueueBenchText, {}, clock.now()});
}

// Python makes the same rows, then times executemany of the insert and of
// the delete and the commit; it prints milliseconds.
const char* const PythonReference = R"py(
import sqlite3, sys, time
path, count, now = sys.argv[1], int(sys.argv[2]), sys.argv[3]
db = sqlite3.connect(path, isolation_level=None)
keys = [k for (k,) in db.execute("SELECT PID FROM SendTemp ORDER BY PID")]
rows = []
for i in range(count):
    rows.append(("Client %d" % i, "+4477009%05d" % i,
                 "Dear Client %d, your card G-%d is ready for collection at the desk." % (i, i),
                 now, 0, 0, 0, None, None, 1, None, None))
start = time.perf_counter()
db.execute("BEGIN IMMEDIATE")
db.executemany("INSERT INTO OutBoxSMS (OutName, OutTel, OutMsg, OutDate, OutFlash, OutLong, OutUnicode, "
               "WapType, WapUrl, SendType, StartDate, StartTime) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", rows)
db.executemany("DELETE FROM SendTemp WHERE PID = ?", [(k,) for k in keys])
db.execute("COMMIT")
print((time.perf_counter() - start) * 1000.0)
)py";

// Milliseconds, or a negative number when python3 cannot run it.
double PythonExecutemany(const SystemClock& clock)
{
    TestDatabase t;
    FillSendList(t, Rows);
    const QString now = clock.now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    t.db().release();
    QProcess python;
    // Debian's own interpreter, whatever else stands first on PATH.
    const QString program = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                              : QStringLiteral("python3");
    python.start(program,
                 {QStringLiteral("-c"), QString::fromLatin1(PythonReference), t.path(), QString::number(Rows), now});
    if (!python.waitForFinished(120000) || python.exitCode() != 0)
        return -1;
    bool ok = false;
    const double ms = QString::fromLatin1(python.readAllStandardOutput()).trimmed().toDouble(&ok);
    return ok ? ms : -1;
}

void Report(const char* what, double ms)
{
    std::printf("%-58s %8.1f ms  %9.0f rows/s\n", what, ms, Rows / (ms / 1000.0));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SystemClock clock;

    // Each measured several times, in turns; the best of each counts.
    double step = 1e9, c = 1e9, python = 1e9;
    int queued = 0;
    for (int round = 0; round < Rounds; ++round) {
        step = std::min(step, QueueStep(clock, &queued));
        c = std::min(c, CLoop(clock));
        const double p = PythonExecutemany(clock);
        if (p > 0)
            python = std::min(python, p);
    }
    std::printf("Send List of %d recipients, one transaction each (best of %d)\n", Rows, Rounds);
    Report("C loop over SQLite (rows made beforehand)", c);
    if (python < 1e9)
        Report("Python sqlite3 executemany (rows made beforehand)", python);
    else
        std::printf("Python sqlite3 executemany: python3 did not run; the C loop stands in\n");
    Report("queue step (plan and one transaction)", step);
    std::printf("  queued %d rows\n", queued);
    std::printf("queue step speed / C loop speed:     %.2f\n", c / step);
    if (python < 1e9)
        std::printf("queue step speed / executemany speed: %.2f (target at least 1)\n", python / step);
    return 0;
}
