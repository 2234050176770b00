// The largest reminder schedule one click may queue: 1,000 recipients every
// day for 1,000 days, 1,000,000 OutBoxSMS rows in one transaction. Prints
// the queue step's time against a bare C loop over SQLite's interface that
// writes the same rows (made beforehand) in one transaction in the same run,
// and the queue step's peak memory above the program's size before it.
// Bounds: every row queued; the peak under 100 MB above that size; the queue
// step at most 2 x the C loop. Exits non-zero when one is missed.

#include "base/app/clock.h"
#include "base/compose/reminder_plan.h"
#include "base/data/db_connection.h"
#include "base/data/db_values.h"
#include "bench_bounds.h"
#include "support/process_memory.h"
#include "support/test_database.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <sqlite3.h>

namespace {

using namespace ProcessMemory;

constexpr int Recipients = 1000;
constexpr int Days = 1000;
const QString Text = QStringLiteral("Dear ~Name~, a reminder of your appointment. Card ~Field 1~.");

ComposeInput Input(const QDateTime& now)
{
    ComposeInput input;
    input.now = now;
    input.text = Text;
    for (int i = 0; i < Recipients; ++i) {
        SendListRow row;
        row.key = i + 1;
        row.name = QStringLiteral("Client %1").arg(i);
        row.phone = QStringLiteral("+4477009%1").arg(i, 5, 10, QLatin1Char('0'));
        row.fields[0] = QStringLiteral("G-%1").arg(i);
        input.sendList.append(row);
    }
    return input;
}

ReminderInput EveryDay(const QDate& today)
{
    ReminderInput reminder;
    reminder.schedule.mode = ReminderMode::WeekSchedule;
    reminder.schedule.start = today.addDays(1);
    reminder.schedule.end = today.addDays(Days);
    for (int day = 1; day <= 7; ++day)
        reminder.schedule.weekDays.tick(day);
    reminder.startTime = QTime(9, 0);
    return reminder;
}

// The same rows through SQLite's interface; milliseconds.
double CLoop(const QString& path, const ComposeInput& input, const QDate& today)
{
    QList<QByteArray> names, phones, texts, dates;
    for (const SendListRow& row : input.sendList) {
        names << row.name.toUtf8();
        phones << row.phone.toUtf8();
        texts << PersonaliseFor(input.text, row).toUtf8();
    }
    for (int day = 1; day <= Days; ++day)
        dates << DbDate(today.addDays(day)).toUtf8();
    const QByteArray queuedAt = DbDateTime(input.now).toUtf8();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return -1;
    QElapsedTimer timer;
    timer.start();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO OutBoxSMS (OutName, OutTel, OutMsg, OutDate, OutFlash, OutLong, OutUnicode, "
                       "WapType, WapUrl, SendType, StartDate, StartTime) VALUES (?, ?, ?, ?, 0, 0, 0, NULL, NULL, "
                       "2, ?, '09:00:00')",
                       -1, &insert, nullptr);
    for (qsizetype r = 0; r < names.size(); ++r)
        for (const QByteArray& date : dates) {
            sqlite3_bind_text(insert, 1, names[r].constData(), int(names[r].size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 2, phones[r].constData(), int(phones[r].size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 3, texts[r].constData(), int(texts[r].size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 4, queuedAt.constData(), int(queuedAt.size()), SQLITE_STATIC);
            sqlite3_bind_text(insert, 5, date.constData(), int(date.size()), SQLITE_STATIC);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    const double ms = timer.nsecsElapsed() / 1e6;
    sqlite3_close(db);
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SystemClock clock;
    const QDateTime now = clock.now();
    const ComposeInput input = Input(now);
    const ReminderInput reminder = EveryDay(now.date());

    double reference = -1;
    {
        TestDatabase t;
        t.db().release();
        reference = CLoop(t.path(), input, now.date());
    }

    TestDatabase t;
    const qint64 idleKb = RssKb();
    const bool peakReset = ResetPeak();
    QElapsedTimer timer;
    timer.start();
    const OutboxPlan plan = PlanReminders(input, reminder);
    if (plan.refusal) {
        std::printf("refused: %s\n", qPrintable(plan.refusal->text));
        return 1;
    }
    const qint64 queued = QueueFromSendList(t.db(), plan, {}).size();
    const double ms = timer.nsecsElapsed() / 1e6;
    const qint64 peakKb = PeakKb();

    std::printf("reminder schedule: %d recipients x %d days = %lld rows in one transaction\n", Recipients, Days,
                static_cast<long long>(queued));
    std::printf("C loop over SQLite (rows made beforehand): %8.0f ms\n", reference);
    std::printf("queue step (plan and one transaction):     %8.0f ms   (%.2f x the C loop)\n", ms, ms / reference);
    const int rows = t.count(QStringLiteral("OutBoxSMS"));
    std::printf("rows in OutBoxSMS: %d\n", rows);
    BenchBounds bounds;
    bounds.holds("every reminder row queued", queued == qint64(Recipients) * Days && rows == Recipients * Days);
    if (peakReset)
        bounds.atMost("peak above the size before", (peakKb - idleKb) / 1024.0, 100, " MB");
    else
        bounds.holds("the kernel lets the peak be reset", false);
    bounds.atMost("queue step / C loop", ms / reference, 2.0, " x");
    return bounds.exitCode();
}
