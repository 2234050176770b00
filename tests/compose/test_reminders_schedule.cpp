/*
 * Checks the date arithmetic behind reminders: which days a schedule falls on, given its mode,
 * start, end and ticked week days. A table lists schedules with the exact dates expected, and one
 * test function runs them all, so a new case is just a new row. A separate test pins down the week
 * day numbering that the week cases build on. No clock is involved, so past dates are nothing
 * special here.
 */
#include "base/compose/occurrences.h"

#include <QTest>

Q_DECLARE_METATYPE(ReminderMode)

namespace {

QDate D(int y, int m, int d)
{
    return QDate(y, m, d);
}

// Numbers run from 1 for Sunday to 7 for Saturday. Other numbers are passed on to tick unchanged,
// which the numbering test uses to try 0 and 8.
WeekDays Days(std::initializer_list<int> sundayFirst)
{
    WeekDays days;
    for (int d : sundayFirst)
        days.tick(d);
    return days;
}

// Not Qt's numbering: QDate::dayOfWeek counts from Monday as 1 to Sunday as 7. Passing its result
// to tick directly would shift every day by one.
constexpr int Sun = 1, Mon = 2, Tue = 3, Wed = 4, Thu = 5, Fri = 6, Sat = 7;

} // namespace

Q_DECLARE_METATYPE(WeekDays)

class TestRemindersSchedule : public QObject {
    Q_OBJECT

private slots:
    void sundayFirstWeekDay();
    void occurrences_data();
    void occurrences();
};

// Sunday is the telling case: Qt calls it 7, here it must be 1.
void TestRemindersSchedule::sundayFirstWeekDay()
{
    // Sunday 1 March 2026 to Saturday 7 March 2026
    for (int i = 0; i < 7; ++i)
        QCOMPARE(SundayFirstWeekDay(D(2026, 3, 1).addDays(i)), i + 1);
    QVERIFY(Days({Sun}).matches(D(2026, 3, 1)));
    QVERIFY(!Days({Mon}).matches(D(2026, 3, 1)));
    // Values just outside the range must tick nothing, rather than wrap round to a neighbouring
    // day.
    QVERIFY(Days({0, 8}).none());
}

void TestRemindersSchedule::occurrences_data()
{
    QTest::addColumn<ReminderMode>("mode");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("end");
    QTest::addColumn<WeekDays>("days");
    QTest::addColumn<QList<QDate>>("expected");
    const auto at = ReminderMode::AtDate;
    const auto month = ReminderMode::EveryMonth;
    const auto week = ReminderMode::WeekSchedule;

    // 10 March 2026 is a Tuesday. Monday is ticked to show that the week days have no effect in
    // this mode.
    QTest::newRow("at date") << at << D(2026, 3, 10) << D(2026, 3, 10) << Days({Mon}) << QList{D(2026, 3, 10)};
    QTest::newRow("at date, end before start")
        << at << D(2026, 3, 10) << D(2026, 1, 1) << WeekDays() << QList{D(2026, 3, 10)};

    // Each date is stepped from the one before, not from the start. February cuts 31 to 28, and
    // March then begins from 28; counting from the start would give 31 March instead.
    QTest::newRow("month from the 31st: the day never grows back")
        << month << D(2026, 1, 31) << D(2026, 5, 31) << WeekDays()
        << QList{D(2026, 1, 31), D(2026, 2, 28), D(2026, 3, 28), D(2026, 4, 28), D(2026, 5, 28)};
    // The next date would be 15 April, one day after the end, so the list stops at March.
    QTest::newRow("month, end before the next occurrence") << month << D(2026, 1, 15) << D(2026, 4, 14) << WeekDays()
                                                           << QList{D(2026, 1, 15), D(2026, 2, 15), D(2026, 3, 15)};
    // The end date itself is part of the range.
    QTest::newRow("month, end on an occurrence") << month << D(2026, 1, 15) << D(2026, 3, 15) << WeekDays()
                                                 << QList{D(2026, 1, 15), D(2026, 2, 15), D(2026, 3, 15)};
    QTest::newRow("month, leap year") << month << D(2028, 1, 31) << D(2028, 4, 30) << WeekDays()
                                      << QList{D(2028, 1, 31), D(2028, 2, 29), D(2028, 3, 29), D(2028, 4, 29)};
    // A whole year stays on the 29th until February 2029, which has 28 days. The following date,
    // 28 March, is past the end.
    QTest::newRow("month from the leap day")
        << month << D(2028, 2, 29) << D(2029, 3, 1) << WeekDays()
        << QList{D(2028, 2, 29),  D(2028, 3, 29), D(2028, 4, 29), D(2028, 5, 29),  D(2028, 6, 29),
                 D(2028, 7, 29),  D(2028, 8, 29), D(2028, 9, 29), D(2028, 10, 29), D(2028, 11, 29),
                 D(2028, 12, 29), D(2029, 1, 29), D(2029, 2, 28)};
    QTest::newRow("month over the year end") << month << D(2026, 11, 30) << D(2027, 1, 30) << WeekDays()
                                             << QList{D(2026, 11, 30), D(2026, 12, 30), D(2027, 1, 30)};
    QTest::newRow("month, start equals end")
        << month << D(2026, 6, 1) << D(2026, 6, 1) << WeekDays() << QList{D(2026, 6, 1)};
    // A reversed range gives an empty list, not an error and not the start date alone, unlike the
    // single date mode above. The list type is spelled out because empty braces offer nothing to
    // deduce it from.
    QTest::newRow("month, start after end") << month << D(2026, 6, 2) << D(2026, 6, 1) << WeekDays() << QList<QDate>();

    QTest::newRow("week, Mon and Fri over two weeks")
        << week << D(2026, 3, 2) << D(2026, 3, 15) << Days({Mon, Fri})
        << QList{D(2026, 3, 2), D(2026, 3, 6), D(2026, 3, 9), D(2026, 3, 13)};
    // 1 March is a Sunday and 14 March a Saturday, so a range that left out either end would lose
    // a date here.
    QTest::newRow("week, both ends inclusive, Sunday and Saturday")
        << week << D(2026, 3, 1) << D(2026, 3, 14) << Days({Sun, Sat})
        << QList{D(2026, 3, 1), D(2026, 3, 7), D(2026, 3, 8), D(2026, 3, 14)};
    // Runs from Friday to Monday across the end of February, with no gap at the change of month.
    QTest::newRow("week, every day") << week << D(2026, 2, 27) << D(2026, 3, 2)
                                     << Days({Sun, Mon, Tue, Wed, Thu, Fri, Sat})
                                     << QList{D(2026, 2, 27), D(2026, 2, 28), D(2026, 3, 1), D(2026, 3, 2)};
    QTest::newRow("week, one day ticked")
        << week << D(2026, 3, 4) << D(2026, 3, 4) << Days({Wed}) << QList{D(2026, 3, 4)};
    QTest::newRow("week, one day not ticked")
        << week << D(2026, 3, 4) << D(2026, 3, 4) << Days({Thu}) << QList<QDate>();
    // The range covers a Monday and a Tuesday only. The list is simply empty here; turning that
    // into a message is the planner's work.
    QTest::newRow("week, no match in the range")
        << week << D(2026, 3, 2) << D(2026, 3, 3) << Days({Fri}) << QList<QDate>();
    // 29 February 2028 is a Tuesday, so a walk that skipped the leap day would find nothing.
    QTest::newRow("week, leap day") << week << D(2028, 2, 28) << D(2028, 3, 1) << Days({Tue}) << QList{D(2028, 2, 29)};
    QTest::newRow("week, start after end") << week << D(2026, 3, 9) << D(2026, 3, 2) << Days({Mon}) << QList<QDate>();
    QTest::newRow("week, nothing ticked") << week << D(2026, 3, 2) << D(2026, 3, 15) << WeekDays() << QList<QDate>();
}

// Compares whole lists, so a wrong order or a repeated date fails just as a missing one does.
void TestRemindersSchedule::occurrences()
{
    QFETCH(ReminderMode, mode);
    QFETCH(QDate, start);
    QFETCH(QDate, end);
    QFETCH(WeekDays, days);
    QFETCH(QList<QDate>, expected);
    QCOMPARE(ReminderOccurrences(ReminderSchedule{mode, start, end, days}), expected);
}

QTEST_APPLESS_MAIN(TestRemindersSchedule)
#include "test_reminders_schedule.moc"
