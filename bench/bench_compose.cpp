// The composers' queue step over a Send List of 10,000 recipients (plan:
// personalise each row; one transaction: the rows into OutBoxSMS, the Send
// List rows out), against references measured in the same run on the same
// rows, schema and transaction: Python's sqlite3 executemany (Debian's
// python3) and a bare C loop over SQLite's interface, both with their rows
// made before their clock starts (the queue step plans its own); and a
// whole Python script that reads the Send List, personalises each row and
// writes them, timed against the queue step from its own read of the list.
// Each ratio is printed with its name (a speed over a speed: above 1 the
// queue step is the faster).
// Bounds: the queue step at least as fast as executemany, and from the read
// of the list at least as fast as the whole script (when python3 is
// missing, the C loop's figure stands alone). Exits non-zero when one is
// missed.

#include "base/app/clock.h"
#include "bench_bounds.h"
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

// The queue step from the read of the Send List from the database, as a
// composer that has just opened reads it; milliseconds.
double QueueStepFromTheList(const SystemClock& clock)
{
    TestDatabase t;
    FillSendList(t, Rows);
    QElapsedTimer timer;
    timer.start();
    const QList<SendListRow> list = SendListOf(t);
    const double read = timer.nsecsElapsed() / 1e6;
    return read + TimedQueueStep(t, ComposeInput{list, QueueBenchText, {}, clock.now()});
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

// The whole job as a plain script does it: reads the Send List, puts each
// recipient's name and first field into the text, writes the rows and
// deletes the Send List rows in one transaction; prints milliseconds.
const char* const PythonWholeScript = R"py(
import sqlite3, sys, time
path, count, now = sys.argv[1], int(sys.argv[2]), sys.argv[3]
text = "Dear ~Name~, your card ~Field 1~ is ready for collection at the desk."
start = time.perf_counter()
db = sqlite3.connect(path, isolation_level=None)
db.execute("BEGIN IMMEDIATE")
keys, rows = [], []
for pid, name, phone, f1, f2, f3, f4, f5 in db.execute(
        "SELECT PID, Pname, Ptel, PField1, PField2, PField3, PField4, PField5 FROM SendTemp ORDER BY PID"):
    message = text
    for token, value in (("~Name~", name), ("~Phone~", phone), ("~Field 1~", f1), ("~Field 2~", f2),
                         ("~Field 3~", f3), ("~Field 4~", f4), ("~Field 5~", f5)):
        message = message.replace(token, value or "")
    keys.append((pid,))
    rows.append((name, phone, message, now, 0, 0, 0, None, None, 1, None, None))
db.executemany("INSERT INTO OutBoxSMS (OutName, OutTel, OutMsg, OutDate, OutFlash, OutLong, OutUnicode, "
               "WapType, WapUrl, SendType, StartDate, StartTime) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", rows)
db.executemany("DELETE FROM SendTemp WHERE PID = ?", keys)
db.execute("COMMIT")
print((time.perf_counter() - start) * 1000.0)
)py";

// Milliseconds, or a negative number when python3 cannot run the script.
double RunPython(const char* script, const SystemClock& clock)
{
    TestDatabase t;
    FillSendList(t, Rows);
    const QString now = clock.now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    t.db().release();
    QProcess python;
    // Debian's own interpreter, whatever else stands first on PATH.
    const QString program = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                              : QStringLiteral("python3");
    python.start(program, {QStringLiteral("-c"), QString::fromLatin1(script), t.path(), QString::number(Rows), now});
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
    BenchBounds bounds;

    // Each measured several times, in turns; the best of each counts.
    double step = 1e9, whole = 1e9, c = 1e9, python = 1e9, script = 1e9;
    int queued = 0;
    for (int round = 0; round < Rounds; ++round) {
        step = std::min(step, QueueStep(clock, &queued));
        whole = std::min(whole, QueueStepFromTheList(clock));
        c = std::min(c, CLoop(clock));
        const double p = RunPython(PythonReference, clock);
        if (p > 0)
            python = std::min(python, p);
        const double w = RunPython(PythonWholeScript, clock);
        if (w > 0)
            script = std::min(script, w);
    }
    const bool pythonRan = python < 1e9 && script < 1e9;
    std::printf("Send List of %d recipients, one transaction each (best of %d)\n", Rows, Rounds);
    Report("C loop over SQLite (rows made beforehand)", c);
    if (pythonRan) {
        Report("Python sqlite3 executemany (rows made beforehand)", python);
        Report("Python whole script (read, personalise, write)", script);
    } else {
        std::printf("Python: python3 did not run; the C loop stands in\n");
    }
    Report("queue step (plan and one transaction)", step);
    Report("queue step from the read of the Send List", whole);
    std::printf("  queued %d rows\n", queued);
    std::printf("queue step speed / C loop speed:                          %.2f\n", c / step);
    if (pythonRan) {
        std::printf("queue step speed / executemany speed:                     %.2f\n", python / step);
        std::printf("queue step from the list speed / whole script speed:      %.2f\n", script / whole);
        bounds.atLeast("queue step speed / executemany speed", python / step, 1.0, " x");
        bounds.atLeast("queue step from the list speed / whole script speed", script / whole, 1.0, " x");
    }
    bounds.holds("every Send List row queued", queued == Rows);
    return bounds.exitCode();
}
