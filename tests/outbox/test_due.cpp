#include "base/outbox/due.h"

#include <QtTest>

// The due tests of the outbox: a row's (send type, start date and start time
// of day, the date and the time compared on their own) and the automatic
// session's.
class TestDue : public QObject {
    Q_OBJECT
private slots:
    void dueness_data()
    {
        QTest::addColumn<QVariant>("sendType");
        QTest::addColumn<QString>("startDate");
        QTest::addColumn<QString>("startTime");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("due");

        const QDateTime tenAm(QDate(2026, 12, 21), QTime(10, 0, 0));
        const QDateTime elevenPm(QDate(2026, 12, 21), QTime(23, 0, 0));
        const QVariant none;
        // This is a send type, not a time; the "now" column is filled with tenAm or elevenPm.
        const QVariant now(1);
        // In these rows 2 is the one send type for which the schedule matters; null, empty, 1 and
        // 7 are due even with a start in 2027.
        const QVariant scheduled(2);

        QTest::newRow("next session") << now << ""
                                      << "" << tenAm << true;
        QTest::newRow("next session, schedule ignored") << now << "2027-01-01"
                                                        << "23:59:59" << tenAm << true;
        QTest::newRow("no send type (WAP push)") << none << ""
                                                 << "" << tenAm << true;
        QTest::newRow("empty send type") << QVariant(QString()) << "2027-01-01"
                                         << "23:00:00" << tenAm << true;
        QTest::newRow("other send type") << QVariant(7) << "2027-01-01"
                                         << "23:00:00" << tenAm << true;
        // The type may arrive as text: "2" must act like the number, otherwise tomorrow's row
        // would go out today.
        QTest::newRow("send type as text") << QVariant(QStringLiteral("2")) << "2026-12-22"
                                           << "09:00:00" << tenAm << false;

        QTest::newRow("today, time now") << scheduled << "2026-12-21"
                                         << "10:00:00" << tenAm << true;
        // Now is 10:00:00.400 here; the start second has been reached, so the fraction does no
        // harm.
        QTest::newRow("today, time now, ms later") << scheduled << "2026-12-21"
                                                   << "10:00:00" << tenAm.addMSecs(400) << true;
        QTest::newRow("today, one second ahead") << scheduled << "2026-12-21"
                                                 << "10:00:01" << tenAm << false;
        QTest::newRow("today, earlier") << scheduled << "2026-12-21"
                                        << "09:30:00" << tenAm << true;
        // 00:00 is earlier than 23:00, but a passed time does not help while the date is still
        // ahead.
        QTest::newRow("tomorrow, early time") << scheduled << "2026-12-22"
                                              << "00:00:00" << elevenPm << false;
        // The start moment lies 11 hours back, yet the row waits: the date has passed, but 23:00
        // is later than 10:00. The next row shows it due at 23:00.
        QTest::newRow("yesterday 23:00 at 10:00") << scheduled << "2026-12-20"
                                                  << "23:00:00" << tenAm << false;
        QTest::newRow("yesterday 23:00 at 23:00") << scheduled << "2026-12-20"
                                                  << "23:00:00" << elevenPm << true;
        QTest::newRow("last year, early time") << scheduled << "2025-03-01"
                                               << "08:00:00" << tenAm << true;
        // With type 2 a missing or unreadable date or time means not due, rather than due at once.
        QTest::newRow("no start time") << scheduled << "2026-12-01"
                                       << "" << tenAm << false;
        QTest::newRow("no start date") << scheduled << ""
                                       << "08:00:00" << tenAm << false;
        QTest::newRow("time that is no time") << scheduled << "2026-12-01"
                                              << "soon" << tenAm << false;
        // Only the date half of the first text and the time half of the second count, so 1899 is
        // ignored and 09:00 is compared with 10:00.
        QTest::newRow("date-time texts") << scheduled << "2026-12-21T00:00:00"
                                         << "1899-12-30T09:00:00" << tenAm << true;
    }
    void dueness()
    {
        QFETCH(QVariant, sendType);
        QFETCH(QString, startDate);
        QFETCH(QString, startTime);
        QFETCH(QDateTime, now);
        QFETCH(bool, due);
        QCOMPARE(IsOutboxRowDue(sendType, startDate, startTime, now), due);
    }

    // The automatic-send tick: minute boundaries since the last automatic
    // start, counted forwards only, never while a session runs or when off.
    void autoSendTick_data()
    {
        QTest::addColumn<QString>("lastStart");
        QTest::addColumn<QString>("now");
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("starts");
        QTest::newRow("elapsed minutes do not count") << "10:00:50"
                                                      << "10:04:59" << 5 << true << false << false;
        QTest::newRow("the fifth boundary") << "10:00:50"
                                            << "10:05:00" << 5 << true << false << true;
        QTest::newRow("a session runs") << "10:00:00"
                                        << "10:06:00" << 5 << true << true << false;
        QTest::newRow("switched off") << "10:00:00"
                                      << "10:06:00" << 5 << false << false << false;
        QTest::newRow("clock set back") << "10:10:00"
                                        << "10:02:00" << 5 << true << false << false;
        QTest::newRow("across midnight") << "23:58:00"
                                         << "+00:03:00" << 5 << true << false << true;
        QTest::newRow("interval 0, same minute") << "10:00:10"
                                                 << "10:00:40" << 0 << true << false << true;
    }
    void autoSendTick()
    {
        QFETCH(QString, lastStart);
        QFETCH(QString, now);
        QFETCH(int, interval);
        QFETCH(bool, on);
        QFETCH(bool, running);
        QFETCH(bool, starts);
        const QDate day(2026, 3, 2);
        auto at = [&](QString time) {
            const bool nextDay = time.startsWith(QLatin1Char('+'));
            return QDateTime(day.addDays(nextDay ? 1 : 0),
                             QTime::fromString(time.remove(QLatin1Char('+')), "HH:mm:ss"));
        };
        AutoSendState state;
        state.setInterval(qint16(interval));
        QVERIFY(!state.startsAtTick(at(now), false)); // never switched on
        state.switchOn(at(lastStart));
        if (!on)
            state.switchOff();
        QCOMPARE(state.startsAtTick(at(now), running), starts);
        // A session started counts the next interval from its start.
        QCOMPARE(state.lastStart(), starts ? at(now) : at(lastStart));
    }
};

QTEST_APPLESS_MAIN(TestDue)
#include "test_due.moc"
