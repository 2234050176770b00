// Queues OutBoxSMS rows two ways and prints rows per second: one statement
// at a time outside any transaction (how rows were written before the queue
// module), and through OutboxQueue::Insert (one prepared statement in one
// transaction). Target for the queue module: at least 100,000 rows a second.

#include "base/data/db_connection.h"
#include "base/data/db_values.h"
#include "base/data/outbox_queue.h"
#include "support/test_database.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>

#include <cstdio>

namespace {

OutboxRow Row(int i, const QString& now)
{
    OutboxRow row;
    row.outName = QStringLiteral("Client %1").arg(i);
    row.outTel = QStringLiteral("+4477009%1").arg(i, 5, 10, QLatin1Char('0'));
    row.outMsg = QStringLiteral("Dear Client %1, your appointment is tomorrow.").arg(i);
    row.outDate = now;
    row.sendType = 1;
    return row;
}

void Report(const char* how, int rows, const QElapsedTimer& timer)
{
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("OutBoxSMS %s: %d rows in %.3f s: %.0f rows/s\n", how, rows, seconds, rows / seconds);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString now = DbDateTime(QDateTime::currentDateTime());
    {
        TestDatabase t;
        const int rows = 10000;
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < rows; ++i) {
            const OutboxRow row = Row(i, now);
            t.db().exec(QStringLiteral("INSERT INTO OutBoxSMS (OutName, OutTel, OutMsg, OutDate, OutFlash, "
                                       "OutLong, OutUnicode, SendType) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                        {row.outName, row.outTel, row.outMsg, row.outDate, 0, 0, 0, 1});
        }
        Report("one statement each, no transaction", rows, timer);
    }
    {
        TestDatabase t;
        const int rows = 200000;
        QList<OutboxRow> list;
        list.reserve(rows);
        for (int i = 0; i < rows; ++i)
            list.append(Row(i, now));
        QElapsedTimer timer;
        timer.start();
        OutboxQueue::Insert(t.db(), list);
        Report("OutboxQueue::Insert, one transaction", rows, timer);
    }
    return 0;
}
