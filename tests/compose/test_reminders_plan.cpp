#include "base/compose/reminder_plan.h"

#include <QTest>

Q_DECLARE_METATYPE(ReminderMode)
Q_DECLARE_METATYPE(WeekDays)

namespace {

// Tuesday 10 March 2026, 14:30:15
const QDateTime Now(QDate(2026, 3, 10), QTime(14, 30, 15, 600));

// The first custom field is set here because the text placeholder ~Field 1~ is filled from
// fields[0].
SendListRow Client(const QString& name, const QString& phone, const QString& field1 = QString())
{
    SendListRow row;
    row.name = name;
    row.phone = phone;
    row.fields[0] = field1;
    return row;
}

// What the window hands the plan: its Send List, text and toggles, the
// moment of the click, and its schedule.
struct ReminderRequest {
    ComposeInput input;
    ReminderInput reminder;
};

// Supplies one client and a non-empty text, so a case that only varies mode, dates, time or days
// cannot be refused for lack of either.
ReminderRequest Request(ReminderMode mode, QDate start, QDate end, QTime time, WeekDays days = {})
{
    ReminderRequest r;
    r.input.sendList = {Client(QStringLiteral("Ann"), QStringLiteral("0170111"))};
    r.input.text = QStringLiteral("Dear ~Name~");
    r.input.now = Now;
    r.reminder.schedule = ReminderSchedule{mode, start, end, days};
    r.reminder.startTime = time;
    return r;
}

OutboxPlan Plan(const ReminderRequest& r)
{
    return PlanReminders(r.input, r.reminder);
}

} // namespace

class TestRemindersPlan : public QObject {
    Q_OBJECT

private slots:
    void checks_data();
    void checks();
    void twoClientsByFiveMonths();
    void rowValues();
    void tooManyRowsAreRefused();
};

// An empty title marks a request that must pass. Several refused cases break more than one rule at
// once, and the expected text then shows which check runs first: clients, text, start date, and
// only later the end date and the ticked days.
void TestRemindersPlan::checks_data()
{
    QTest::addColumn<ReminderRequest>("request");
    QTest::addColumn<QString>("title"); // empty: passes
    QTest::addColumn<QString>("text");
    const QDate today = Now.date(), tomorrow = today.addDays(1), yesterday = today.addDays(-1);
    // The moment of the click is 14:30:15.600, so earlier lies a minute before it and sameSecond
    // differs only in the milliseconds.
    const QTime later(15, 0), earlier(14, 29, 15), sameSecond(14, 30, 15), midnight(0, 0);
    const QString app = AppTitle();
    const auto at = ReminderMode::AtDate, month = ReminderMode::EveryMonth, week = ReminderMode::WeekSchedule;
    WeekDays mon;
    mon.tick(2);
    WeekDays fri;
    fri.tick(6);

    // Text is missing and the date is past as well, so this answer can only come from a client
    // check that runs ahead of both.
    ReminderRequest noClients = Request(at, yesterday, yesterday, earlier);
    noClients.input.sendList.clear();
    noClients.input.text.clear();
    QTest::newRow("no clients comes first") << noClients << "No Clients"
                                            << "Please Add Clients First";
    ReminderRequest noText = Request(at, yesterday, yesterday, earlier);
    noText.input.text.clear();
    QTest::newRow("empty text before the date") << noText << "No Message"
                                                << "Please Add Your Message Text First";
    // The text is tested for being empty, not for being blank: two spaces are accepted and are not
    // trimmed away first.
    ReminderRequest blanks = Request(at, today, today, later);
    blanks.input.text = QStringLiteral("  ");
    QTest::newRow("text of blanks passes") << blanks << ""
                                           << "";

    // The end lies before the start and no week day is ticked either; the past start date still
    // has to be the one reported.
    QTest::newRow("date in the past") << Request(week, yesterday, yesterday.addDays(-1), later) << app
                                      << "Can't Use Date In Past";
    QTest::newRow("today, a minute ago") << Request(at, today, today, QTime(14, 29, 15)) << app
                                         << "Can't Use Time In Past";
    QTest::newRow("today, one second ago")
        << Request(at, today, today, QTime(14, 30, 14)) << app << "Can't Use Time In Past";
    // 14:30:15.000 is less than the clock's 14:30:15.600. It passes only because the comparison is
    // made in whole seconds; with milliseconds kept, a user choosing the current second would be
    // refused.
    QTest::newRow("today, the same second") << Request(at, today, today, sameSecond) << ""
                                            << "";
    // Midnight counts as an ordinary time of day, not as "no time given", so it is past by 14:30.
    QTest::newRow("today at midnight") << Request(at, today, today, midnight) << app << "Can't Use Time In Past";
    // The time is compared only when the schedule starts today. 14:29:15 tomorrow is still ahead.
    QTest::newRow("tomorrow, time earlier than now") << Request(at, tomorrow, tomorrow, earlier) << ""
                                                     << "";

    // A single date has no range, so the end date is neither checked nor used in this mode.
    QTest::newRow("at date ignores an end before the start") << Request(at, tomorrow, today, later) << ""
                                                             << "";
    QTest::newRow("month, end before start")
        << Request(month, tomorrow, today, later) << app << "End Date Must Be Great Than Start Date";
    QTest::newRow("month, end equals start") << Request(month, today, today, later) << ""
                                             << "";
    // Two rules are broken; the date range is reported before the missing week days.
    QTest::newRow("week, end before start, nothing ticked")
        << Request(week, tomorrow, today, later) << app << "End Date Must Be Great Than Start Date";
    QTest::newRow("week, nothing ticked") << Request(week, today, tomorrow, later) << app
                                          << "In Week Schedule Mode You Must Select One Week Day At Least";
    QTest::newRow("month ignores the week days") << Request(month, today, tomorrow, later) << ""
                                                 << "";
    // 16 and 17 March 2026 are a Monday and a Tuesday, and the next Friday is the 20th. The
    // settings are valid one by one, yet they give no date, which has to be told instead of
    // queueing nothing in silence.
    QTest::newRow("week, no ticked day in the range")
        << Request(week, QDate(2026, 3, 16), QDate(2026, 3, 17), later, fri) << app
        << "None Of The Selected Week Days Falls Between The Start Date And The End Date";
    QTest::newRow("week, one ticked day in the range")
        << Request(week, QDate(2026, 3, 16), QDate(2026, 3, 17), later, mon) << ""
        << "";
}

// A plan is either a refusal without rows or rows without a refusal, and both halves are checked
// in each direction. Looking only at the refusal would let an empty plan pass as a success.
void TestRemindersPlan::checks()
{
    QFETCH(ReminderRequest, request);
    QFETCH(QString, title);
    QFETCH(QString, text);
    const OutboxPlan plan = Plan(request);
    if (title.isEmpty()) {
        QVERIFY2(!plan.refusal, qPrintable(plan.refusal ? plan.refusal->text : QString()));
        QVERIFY(!plan.rows.isEmpty());
        return;
    }
    // Has to come before the dereference below: QVERIFY leaves the function when the plan holds no
    // refusal.
    QVERIFY(plan.refusal);
    QCOMPARE(*plan.refusal, (Notice{title, text, DialogIcon::Information}));
    QVERIFY(plan.rows.isEmpty());
}

void TestRemindersPlan::twoClientsByFiveMonths()
{
    ReminderRequest r = Request(ReminderMode::EveryMonth, QDate(2026, 3, 31), QDate(2026, 7, 31), QTime(9, 5));
    r.input.sendList = {Client(QStringLiteral("Ann"), QStringLiteral("0170111")),
                        Client(QStringLiteral("Bob"), QStringLiteral("0170222"))};
    const OutboxPlan plan = Plan(r);
    QVERIFY(!plan.refusal);
    QStringList got;
    for (const OutboxRow& row : plan.queuedRows())
        got << row.outName + QLatin1Char(' ') + row.startDate + QLatin1Char(' ') + row.startTime;
    QCOMPARE(got,
             (QStringList{"Ann 2026-03-31 09:05:00", "Ann 2026-04-30 09:05:00", "Ann 2026-05-30 09:05:00",
                          "Ann 2026-06-30 09:05:00", "Ann 2026-07-30 09:05:00", "Bob 2026-03-31 09:05:00",
                          "Bob 2026-04-30 09:05:00", "Bob 2026-05-30 09:05:00", "Bob 2026-06-30 09:05:00",
                          "Bob 2026-07-30 09:05:00"}));
}

void TestRemindersPlan::rowValues()
{
    ReminderRequest r = Request(ReminderMode::AtDate, QDate(2026, 3, 11), QDate(), QTime(8, 0, 30, 999));
    r.input.sendList = {Client(QStringLiteral("Ann"), QStringLiteral("0170111"), QStringLiteral("VIP")),
                        Client(QString(), QStringLiteral("0170333"))};
    r.input.text = QStringLiteral("Hi ~Name~ (~Field 1~) ~name~");
    r.input.toggles.flash = true;
    const QList<OutboxRow> rows = Plan(r).queuedRows();
    QCOMPARE(rows.size(), 2);

    OutboxRow ann;
    ann.outName = QStringLiteral("Ann");
    ann.outTel = QStringLiteral("0170111");
    ann.outMsg = QStringLiteral("Hi Ann (VIP) ~name~");
    ann.outDate = QStringLiteral("2026-03-10T14:30:15");
    ann.outFlash = 1;
    ann.sendType = 2;
    ann.startDate = QStringLiteral("2026-03-11");
    ann.startTime = QStringLiteral("08:00:30");
    QCOMPARE(rows.at(0), ann);
    QVERIFY(!rows.at(0).wapType && rows.at(0).wapUrl.isNull());

    // A row without a name stays without one; its placeholder becomes nothing.
    QVERIFY(rows.at(1).outName.isNull());
    QCOMPARE(rows.at(1).outMsg, QStringLiteral("Hi  () ~name~"));
    QCOMPARE(rows.at(1).outFlash, 1);
    QCOMPARE(rows.at(1).outLong, 0);
    QCOMPARE(rows.at(1).outUnicode, 0);
}

void TestRemindersPlan::tooManyRowsAreRefused()
{
    // A thousand clients every day for 1001 days: one row over the limit.
    WeekDays everyDay;
    for (int day = 1; day <= 7; ++day)
        everyDay.tick(day);
    const QDate start(2026, 3, 11);
    // Both ends count, so adding 1000 days gives 1001 dates; times 1000 clients that is 1001000
    // rows, the figure the refusal must mention.
    ReminderRequest r = Request(ReminderMode::WeekSchedule, start, start.addDays(1000), QTime(9, 0), everyDay);
    r.input.sendList.clear();
    for (int i = 0; i < 1000; ++i)
        r.input.sendList.append(Client(QStringLiteral("C%1").arg(i), QStringLiteral("0170%1").arg(i)));
    const OutboxPlan plan = Plan(r);
    QVERIFY(plan.refusal);
    QCOMPARE(plan.refusal->title, AppTitle());
    QVERIFY(plan.refusal->text.contains(QStringLiteral("1001000")));
    // A refused plan must not hand over a partial list, which a caller could otherwise queue.
    QVERIFY(plan.rows.isEmpty());
}

QTEST_APPLESS_MAIN(TestRemindersPlan)
#include "test_reminders_plan.moc"
