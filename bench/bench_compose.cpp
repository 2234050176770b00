// The composers' queue step over a Send List of 10,000 recipients (plan:
// personalise each row; one transaction: the rows into OutBoxSMS, the Send
// List rows out), against two references measured in the same run on the
// same rows, schema and transaction: Python's sqlite3 executemany (Debian's
// python3) and a bare C loop over SQLite's interface. Both references get
// their rows ready before their clock starts; the queue step plans its own.
// Target: the queue step at least as fast as executemany (when python3 is
// missing, the C loop's figure stands alone).

#include "base/app/clock.h"
#include "base/browse/rowset.h"
#include "base/compose/outbox_plan.h"
#include "base/compose/send_list.h"
#include "base/data/db_connection.h"
#include "base/data/db_transaction.h"
#include "support/test_database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

namespace {

constexpr int Rows = 10000;
constexpr int Rounds = 5;
const QString Text = QStringLiteral("Dear ~Name~, your card ~Field 1~ is ready for collection at the desk.");

void FillSendList(TestDatabase& t)
{
    DbTransaction transaction(t.db());
    DbKeptStatement insert(t.db(),
                           QStringLiteral("INSERT INTO SendTemp (Pname, Ptel, PGroup, PField1) VALUES (?, ?, ?, ?)"));
    for (int i = 0; i < Rows; ++i) {
        insert.bind(0, QStringLiteral("Client %1").arg(i));
        insert.bind(1, QStringLiteral("+4477009%1").arg(i, 5, 10, QLatin1Char('0')));
        insert.bind(2, QStringLiteral("Friends"));
        insert.bind(3, QStringLiteral("G-%1").arg(i));
        insert.run();
    }
    transaction.commit();
}

QList<SendListRow> SendListOf(TestDatabase& t)
{
    RowSet list(t.db());
    SendList::ConfigureRowSet(list);
    list.load();
    list.fetchAll();
    return SendList::RowsOf(list);
}

// The queue step as a composer runs it after its checks; milliseconds.
double QueueStep(const SystemClock& clock, int* queued)
{
    TestDatabase t;
    FillSendList(t);
    const ComposeInput input{SendListOf(t), Text, {}, clock.now()};
    QElapsedTimer timer;
    timer.start();
    const OutboxPlan plan = PlanSmsQueue(input, {});
    QList<qint64> keys;
    keys.reserve(input.sendList.size());
    for (const SendListRow& row : input.sendList)
        keys.append(row.key);
    QueueFromSendList(t.db(), plan, keys);
    const double ms = timer.nsecsElapsed() / 1e6;
    *queued = t.count(QStringLiteral("OutBoxSMS")) - t.count(QStringLiteral("SendTemp"));
    return ms;
}

// The same rows and deletes through SQLite's interface, rows made beforehand.
double CLoop(const SystemClock& clock)
{
    TestDatabase t;
    FillSendList(t);
    const ComposeInput input{SendListOf(t), Text, {}, clock.now()};
    const QList<OutboxRow> rows = PlanSmsQueue(input, {}).rows;
    QList<QByteArray> names, phones, texts, dates;
    for (const OutboxRow& row : rows) {
        names << row.outName.toUtf8();
        phones << row.outTel.toUtf8();
        texts << row.outMsg.toUtf8();
        dates << row.outDate.toUtf8();
    }
    t.db().release();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(t.path().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return -1;
    QElapsedTimer timer;
    timer.start();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO OutBoxSMS (OutName, OutTel, OutMsg, OutDate, OutFlash, OutLong, OutUnicode, "
                       "WapType, WapUrl, SendType, StartDate, StartTime) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       -1, &insert, nullptr);
    sqlite3_stmt* remove = nullptr;
    sqlite3_prepare_v2(db, "DELETE FROM SendTemp WHERE PID = ?", -1, &remove, nullptr);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        sqlite3_bind_text(insert, 1, names[i].constData(), int(names[i].size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 2, phones[i].constData(), int(phones[i].size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, texts[i].constData(), int(texts[i].size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 4, dates[i].constData(), int(dates[i].size()), SQLITE_STATIC);
        for (int column = 5; column <= 7; ++column)
            sqlite3_bind_int(insert, column, 0);
        sqlite3_bind_null(insert, 8);
        sqlite3_bind_null(insert, 9);
        sqlite3_bind_int(insert, 10, 1);
        sqlite3_bind_null(insert, 11);
        sqlite3_bind_null(insert, 12);
        sqlite3_step(insert);
        sqlite3_reset(insert);
        sqlite3_bind_int64(remove, 1, input.sendList[i].key);
        sqlite3_step(remove);
        sqlite3_reset(remove);
    }
    sqlite3_finalize(insert);
    sqlite3_finalize(remove);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double ms = timer.nsecsElapsed() / 1e6;
    sqlite3_close(db);
    return ms;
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
    FillSendList(t);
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
