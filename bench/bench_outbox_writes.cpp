// Writes 10,000 OutBoxSMS rows one statement at a time, as the queueing does,
// and prints rows per second.

#include "base/data/db_connection.h"
#include "base/data/db_values.h"
#include "support/test_database.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TestDatabase t;
    const int rows = 10000;
    const QString now = DbDateTime(QDateTime::currentDateTime());
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rows; ++i) {
        t.db().exec(QStringLiteral("INSERT INTO OutBoxSMS (OutName, OutTel, OutMsg, OutDate, OutFlash, "
                                   "OutLong, OutUnicode, SendType) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                    {QStringLiteral("Client %1").arg(i), QStringLiteral("+4477009%1").arg(i, 5, 10, QLatin1Char('0')),
                     QStringLiteral("Dear Client %1, your appointment is tomorrow.").arg(i), now, 0, 0, 0, 1});
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("OutBoxSMS: %d rows, one statement each, in %.3f s: %.0f rows/s\n", rows, seconds,
                rows / seconds);
    return 0;
}
