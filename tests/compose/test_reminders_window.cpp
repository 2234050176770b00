#include "base/browse/rowset.h"
#include "base/outbox/due.h"
#include "base/outbox/outbox_send_queue.h"
#include "shell/commands.h"
#include "support/window_harness.h"
#include "widgets/compose/reminder_composer.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimeEdit>

namespace {

// The reminder composer over two clients of one group.
struct Reminders {
    WindowHarness h;
    ReminderComposerWindow* w = nullptr;

    Reminders()
    {
        h.group("Friends");
        h.client("Ann", "111", "Friends");
        h.client("Bob", "222", "Friends");
        h.clock.set(QDateTime(QDate(2026, 1, 20), QTime(9, 30, 0)));
        h.t.exec("INSERT INTO SendTemp (Pname, Ptel) VALUES ('Left over', '9')");
        open();
    }
    void open()
    {
        w = h.open<ReminderComposerWindow>(CommandId::SmsReminders);
        QVERIFY(w);
    }
    QString queued(const QString& columns)
    {
        return h.scalar("SELECT group_concat(v, '|') FROM (SELECT " + columns + " AS v FROM OutBoxSMS ORDER BY OutID)");
    }
    void fill(const QString& text)
    {
        Press(w, ReminderComposerWindow::AddGroupButton); // Ann, Bob
        w->editor()->setPlainText(text);
    }
    void everyMonth(QDate start, QDate end)
    {
        w->modeOption(ReminderMode::EveryMonth)->setChecked(true);
        w->startDateBox()->setDate(start);
        w->endDateBox()->setDate(end);
    }
};

} // namespace

// The "Recurring reminders " window: opening and queueing a schedule.
class TestRemindersWindow : public QObject {
    Q_OBJECT
private slots:
    void opensAfresh()
    {
        Reminders r;
        QCOMPARE(r.w->windowTitle(), QStringLiteral("Recurring reminders "));
        QCOMPARE(r.h.t.count("SendTemp"), 0);
        QCOMPARE(r.w->tabs()->tabText(r.w->tabs()->currentIndex()), QStringLiteral("Send List"));
        QCOMPARE(r.w->editor()->counterLabel()->text(), QStringLiteral("0 (160 Left)"));
        QCOMPARE(r.w->editor()->encodingLabel()->text(), QStringLiteral("GSM 7 Bit"));
        QCOMPARE(r.w->editor()->optionsLabel()->text(), QString());
        QVERIFY(r.w->modeOption(ReminderMode::AtDate)->isChecked());
        QCOMPARE(r.w->startDateBox()->date(), QDate(2026, 1, 20));
        QCOMPARE(r.w->endDateBox()->date(), QDate(2026, 1, 20));
        QCOMPARE(r.w->startTimeBox()->time(), QTime(0, 0));
        for (int day = 1; day <= 7; ++day)
            QVERIFY(!r.w->weekDayBox(day)->isChecked());
        QCOMPARE(r.w->weekDayBox(1)->text(), QStringLiteral("Sun"));
        QCOMPARE(r.w->weekDayBox(7)->text(), QStringLiteral("Sat"));
        QCOMPARE(Caption(r.w, ReminderComposerWindow::SendToOutboxButton), QStringLiteral("Send To OutBox"));

        // Brought forward while open; after a close it starts from nothing.
        r.w->editor()->clickButton(EditorButton::Unicode);
        r.w->modeOption(ReminderMode::WeekSchedule)->setChecked(true);
        QCOMPARE(r.h.open<ReminderComposerWindow>(CommandId::SmsReminders), r.w);
        QVERIFY(r.w->modeOption(ReminderMode::WeekSchedule)->isChecked());
        Press(r.w, ReminderComposerWindow::CloseButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!r.h.find<ReminderComposerWindow>());
        r.open();
        QVERIFY(r.w->modeOption(ReminderMode::AtDate)->isChecked());
        QCOMPARE(r.w->editor()->toggles(), MessageToggles{});
        QCOMPARE(r.w->editor()->encodingLabel()->text(), QStringLiteral("GSM 7 Bit"));
    }

    void queuesEveryRecipientAndMonth()
    {
        Reminders r;
        r.fill("Pay day, ~Name~");
        r.everyMonth(QDate(2026, 1, 31), QDate(2026, 5, 31));
        r.w->startTimeBox()->setTime(QTime(8, 45, 10));
        r.w->editor()->clickButton(EditorButton::Long);
        Press(r.w, ReminderComposerWindow::SendToOutboxButton);
        QVERIFY(r.h.dialogs.calls.isEmpty());
        QCOMPARE(r.queued("OutName || ' ' || StartDate"),
                 QStringLiteral("Ann 2026-01-31|Ann 2026-02-28|Ann 2026-03-28|Ann 2026-04-28|Ann 2026-05-28|"
                                "Bob 2026-01-31|Bob 2026-02-28|Bob 2026-03-28|Bob 2026-04-28|Bob 2026-05-28"));
        QCOMPARE(r.h.scalar("SELECT count(DISTINCT OutMsg || OutTel) FROM OutBoxSMS"), QStringLiteral("2"));
        QCOMPARE(r.h.scalar("SELECT group_concat(DISTINCT OutMsg) FROM OutBoxSMS"),
                 QStringLiteral("Pay day, Ann,Pay day, Bob"));
        QCOMPARE(r.h.scalar("SELECT group_concat(DISTINCT SendType || ' ' || StartTime || ' ' || OutFlash || OutLong "
                            "|| OutUnicode || ' ' || ifnull(WapType, '-') || ' ' || OutDate) FROM OutBoxSMS"),
                 QStringLiteral("2 08:45:10 010 - 2026-01-20T09:30:00"));
        // The send session takes each row from its day and time of day on.
        OutboxSendQueue queue(r.h.t.db());
        const std::optional<QueuedMessage> second = queue.read(
            r.h.scalar("SELECT OutID FROM OutBoxSMS ORDER BY OutID LIMIT 1 OFFSET 1").toLongLong());
        QVERIFY(second);
        QCOMPARE(second->kind, QueuedMessage::Kind::Sms);
        QVERIFY(second->longMessage && !second->flash && !second->unicode);
        auto dueAt = [&](int m, int d, QTime t) {
            return IsOutboxRowDue(second->sendType, second->startDate, second->startTime,
                                  QDateTime(QDate(2026, m, d), t));
        };
        QVERIFY(!dueAt(2, 27, QTime(23, 0)));
        QVERIFY(!dueAt(2, 28, QTime(8, 45, 9)));
        QVERIFY(dueAt(2, 28, QTime(8, 45, 10)));
        QVERIFY(!dueAt(3, 1, QTime(8, 0)));
        // The list and the text are emptied; the schedule stays as it was.
        QCOMPARE(r.h.t.count("SendTemp"), 0);
        QCOMPARE(r.w->sendList().rowCount(), 0);
        QCOMPARE(r.w->editor()->plainText(), QString());
        QVERIFY(r.w->modeOption(ReminderMode::EveryMonth)->isChecked());
        QCOMPARE(r.w->endDateBox()->date(), QDate(2026, 5, 31));
        QVERIFY(r.w->editor()->toggles().longSms);
    }

    void refusalsKeepTheListAndText()
    {
        Reminders r;
        r.fill("Hello ~Name~");
        // A week schedule that hits no day: told, nothing queued.
        r.w->modeOption(ReminderMode::WeekSchedule)->setChecked(true);
        r.w->startDateBox()->setDate(QDate(2026, 3, 2)); // Monday
        r.w->endDateBox()->setDate(QDate(2026, 3, 3));
        r.w->weekDayBox(6)->setChecked(true); // Fri
        Press(r.w, ReminderComposerWindow::SendToOutboxButton);
        QCOMPARE(r.h.dialogs.messageTexts(),
                 QStringList{"None Of The Selected Week Days Falls Between The Start Date And The End Date"});
        QCOMPARE(r.h.dialogs.calls[0].title, QStringLiteral("Pellora"));
        // A write that fails part-way queues nothing at all.
        r.w->weekDayBox(2)->setChecked(true); // Mon
        r.w->endDateBox()->setDate(QDate(2026, 3, 9));
        r.h.t.exec("CREATE TRIGGER refuse_fourth BEFORE INSERT ON OutBoxSMS "
                   "WHEN (SELECT count(*) FROM OutBoxSMS) >= 3 BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        Press(r.w, ReminderComposerWindow::SendToOutboxButton);
        QCOMPARE(r.h.dialogs.calls.size(), 2);
        QCOMPARE(r.h.dialogs.calls[1].icon, DialogIcon::Critical);
        QCOMPARE(r.h.t.count("OutBoxSMS"), 0);
        QCOMPARE(r.h.t.count("SendTemp"), 2);
        QCOMPARE(r.w->sendList().rowCount(), 2);
        QCOMPARE(r.w->editor()->plainText(), QStringLiteral("Hello ~Name~"));
        // The retry queues each recipient's days once: Mon 2, Fri 6, Mon 9.
        r.h.t.exec("DROP TRIGGER refuse_fourth");
        Press(r.w, ReminderComposerWindow::SendToOutboxButton);
        QCOMPARE(r.queued("OutTel || ' ' || StartDate"),
                 QStringLiteral("111 2026-03-02|111 2026-03-06|111 2026-03-09|"
                                "222 2026-03-02|222 2026-03-06|222 2026-03-09"));
    }

    void startChecksUseTheClock()
    {
        Reminders r;
        r.fill("x");
        r.w->startTimeBox()->setTime(QTime(9, 29, 59));
        Press(r.w, ReminderComposerWindow::SendToOutboxButton);
        QCOMPARE(r.h.dialogs.messageTexts(), QStringList{"Can't Use Time In Past"});
        r.w->startTimeBox()->setTime(QTime(9, 30, 0));
        Press(r.w, ReminderComposerWindow::SendToOutboxButton);
        QCOMPARE(r.h.dialogs.calls.size(), 1);
        QCOMPARE(r.queued("StartDate || ' ' || StartTime"), QStringLiteral("2026-01-20 09:30:00|2026-01-20 09:30:00"));
    }
};

// Widgets need a QApplication, which this macro creates; the appless variant would not do.
QTEST_MAIN(TestRemindersWindow)
#include "test_reminders_window.moc"
