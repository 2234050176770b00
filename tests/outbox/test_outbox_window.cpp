#include "base/browse/rowset.h"
#include "base/outbox/held_rows.h"
#include "base/outbox/send_session.h"
#include "base/settings/setting_keys.h"
#include "base/settings/settings_store.h"
#include "outbox/yield_script.h"
#include "shell/commands.h"
#include "support/window_harness.h"
#include "widgets/browse/grid_browse_view.h"
#include "widgets/outbox/outbox_window.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

namespace {

const QDateTime TenAm(QDate(2026, 12, 21), QTime(10, 0));

// "Manual Send", the toggle, "Stop", "Delete", "Close": 1 enabled, 0 not;
// then the toggle's caption.
QString States(OutboxWindow* w)
{
    QString out;
    for (const char* name : {OutboxWindow::ManualSendButton, OutboxWindow::AutomaticSendButton,
                             OutboxWindow::StopButton, OutboxWindow::DeleteButton, OutboxWindow::CloseButton})
        out += Child<QPushButton>(w, QString::fromLatin1(name))->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return out + QLatin1Char(' ') + Caption(w, OutboxWindow::AutomaticSendButton);
}

QString Status(OutboxWindow* w)
{
    return Child<QLabel>(w, QStringLiteral("Label2(3)"))->text();
}

bool TimerOn(OutboxWindow* w)
{
    return Child<QTimer>(w, QStringLiteral("Timer1"))->isActive();
}

struct OutboxHarness {
    WindowHarness h;
    OutboxWindow* w = nullptr;

    OutboxHarness()
    {
        ClearSettingsForTesting();
        WriteSetting(SettingKeys::SendDelay, QStringLiteral("0"));
        h.clock.set(TenAm);
    }
    // A row for the next session ("00n"), or scheduled for today at `at`.
    void queue(int n, const QTime& at = QTime())
    {
        h.t.exec(
            QStringLiteral("INSERT INTO OutBoxSMS (OutName, OutTel, OutMsg, OutDate, SendType, StartDate, StartTime) "
                           "VALUES (?, ?, ?, '2026-12-20T09:00:00', ?, ?, ?)"),
            {QStringLiteral("Client %1").arg(n), QStringLiteral("00%1").arg(n), QStringLiteral("text %1").arg(n),
             at.isValid() ? 2 : 1, at.isValid() ? QVariant(QStringLiteral("2026-12-21")) : QVariant(),
             at.isValid() ? QVariant(at.toString(QStringLiteral("HH:mm:ss"))) : QVariant()});
    }
    OutboxWindow* open()
    {
        w = h.open<OutboxWindow>(CommandId::OutBox);
        return w;
    }
    QStringList sentPhones() const
    {
        QStringList out;
        for (const QString& line : h.fake->entries(QStringLiteral("SendSms ")))
            out.append(line.mid(8).section(QLatin1Char('|'), 0, 0));
        return out;
    }
    int sessionsConnected() const { return int(h.fake->entries(QStringLiteral("SignalStrengh")).size()); }
    QString statesDuringSend;
    void captureStatesAtSend()
    {
        h.device().onOperation = [this](const QString& op) {
            if (op == QLatin1String("SendSms"))
                statesDuringSend = States(w);
        };
    }
};

} // namespace

class TestOutboxWindow : public QObject {
    Q_OBJECT
private slots:
    // The list holds the queue as it was at the opening, in queue order.
    void opensWithTheQueueAsItWas()
    {
        OutboxHarness o;
        o.queue(1);
        o.queue(2);
        WriteSetting(SettingKeys::AutomaticTimer, QStringLiteral("7.5"));
        OutboxWindow* w = o.open();
        QCOMPARE(w->windowTitle(), QStringLiteral("OutBox"));
        QCOMPARE(w->rows().rowCount(), 2);
        QCOMPARE(w->rows().value(0, QStringLiteral("OutTel")).toString(), QStringLiteral("001"));
        QTableView* grid = Child<GridBrowseView>(w, QStringLiteral("TDBGrid1"))->grid();
        QStringList headings;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            headings.append(grid->model()->headerData(c, Qt::Horizontal).toString());
        QCOMPARE(headings, (QStringList{"Name", "Phone", "Message", "Date Created"}));
        QCOMPARE(States(w), QStringLiteral("11011 Automatic Send"));
        QCOMPARE(Status(w), QStringLiteral("Status"));
        for (const char* label : {"Label2(0)", "Label2(1)", "Label2(2)"})
            QVERIFY(Child<QLabel>(w, QString::fromLatin1(label))->text().isEmpty());
        QVERIFY(!TimerOn(w));
        QCOMPARE(w->autoSendInterval(), qint16(8)); // half to even
        QVERIFY(o.h.dialogs.calls.isEmpty());

        // Rows queued meanwhile wait for the next opening.
        o.queue(3);
        o.h.runCommand(CommandId::OutBox);
        QCOMPARE(o.h.find<OutboxWindow>(), w);
        QCOMPARE(w->rows().rowCount(), 2);
    }

    // The button states through manual and automatic sending.
    void buttonStates()
    {
        OutboxHarness o;
        o.queue(1);
        o.queue(2);
        o.queue(3, QTime(10, 30)); // due only from 10:30
        OutboxWindow* w = o.open();
        o.captureStatesAtSend();
        QCOMPARE(States(w), QStringLiteral("11011 Automatic Send"));

        Press(w, OutboxWindow::ManualSendButton);
        QCOMPARE(o.statesDuringSend, QStringLiteral("00100 Automatic Send"));
        QCOMPARE(States(w), QStringLiteral("11011 Automatic Send"));
        QCOMPARE(o.sentPhones(), (QStringList{"001", "002"}));
        QCOMPARE(w->rows().rowCount(), 1);
        QCOMPARE(Status(w), QStringLiteral("Send Session Is Finished"));
        QCOMPARE(Child<QTextEdit>(w, QStringLiteral("Rb1"))->toPlainText(),
                 QStringLiteral("Send SMS To :Client 2\nPhone : 002\nMessage :text 2"));

        // On: the first session at once (nothing due yet), then the timer.
        o.h.clock.set(TenAm.addSecs(50));
        Press(w, OutboxWindow::AutomaticSendButton);
        QCOMPARE(w->lastAutoStart(), TenAm.addSecs(50));
        QVERIFY(TimerOn(w));
        QCOMPARE(States(w), QStringLiteral("01000 Stop Send"));

        // An automatic session that reaches its loop gives the row buttons back.
        o.h.clock.set(QDateTime(TenAm.date(), QTime(10, 31)));
        w->timerTick();
        QCOMPARE(o.statesDuringSend, QStringLiteral("00100 Stop Send"));
        QCOMPARE(o.sentPhones(), (QStringList{"001", "002", "003"}));
        QCOMPARE(States(w), QStringLiteral("11011 Stop Send"));
        QVERIFY(TimerOn(w));

        Press(w, OutboxWindow::AutomaticSendButton);
        QCOMPARE(States(w), QStringLiteral("11111 Automatic Send"));
        QVERIFY(!TimerOn(w));

        // A session that ends before its loop leaves the buttons alone.
        Press(w, OutboxWindow::ManualSendButton);
        QCOMPARE(Status(w), QStringLiteral("Nothing To Send"));
        QCOMPARE(States(w), QStringLiteral("11111 Automatic Send"));
    }

    // Automatic sessions start on minute boundaries, never while one runs.
    void timerCountsMinuteBoundaries()
    {
        OutboxHarness o;
        WriteSetting(SettingKeys::AutomaticTimer, QStringLiteral("5"));
        o.queue(1, QTime(23, 0)); // listed, never due today: each session runs its loop
        OutboxWindow* w = o.open();
        o.h.clock.set(TenAm.addSecs(50));
        Press(w, OutboxWindow::AutomaticSendButton);
        QCOMPARE(o.sessionsConnected(), 1);

        o.h.clock.set(QDateTime(TenAm.date(), QTime(10, 4, 59)));
        w->timerTick();
        QCOMPARE(o.sessionsConnected(), 1);
        o.h.clock.set(QDateTime(TenAm.date(), QTime(10, 5, 0)));
        w->timerTick();
        QCOMPARE(o.sessionsConnected(), 2);
        QCOMPARE(w->lastAutoStart(), QDateTime(TenAm.date(), QTime(10, 5, 0)));

        // A tick during a session starts nothing and keeps the last start.
        YieldScript yields;
        yields.everyYield = [&] {
            o.h.clock.set(QDateTime(TenAm.date(), QTime(11, 0)));
            w->timerTick();
            w->manualSendPressed();
        };
        yields.arm();
        o.h.clock.set(QDateTime(TenAm.date(), QTime(10, 10, 0)));
        w->timerTick();
        yields.disarm();
        QCOMPARE(o.sessionsConnected(), 3);
        QCOMPARE(w->lastAutoStart(), QDateTime(TenAm.date(), QTime(10, 10, 0)));
    }

    void automaticWithAnEmptyList()
    {
        OutboxHarness o;
        OutboxWindow* w = o.open();
        Press(w, OutboxWindow::AutomaticSendButton);
        QCOMPARE(Status(w), QStringLiteral("Nothing To Send"));
        QVERIFY(TimerOn(w));
        QCOMPARE(States(w), QStringLiteral("01000 Stop Send"));
        Child<QLabel>(w, QStringLiteral("Label2(3)"))->setText(QString());
        o.h.clock.set(TenAm.addSecs(600));
        w->timerTick();
        QCOMPARE(Status(w), QStringLiteral("Nothing To Send"));
        QVERIFY(o.h.fake->log.isEmpty()); // the device is not touched
    }

    // "Stop Send" during the first automatic session ends that session
    // before its first row, and automatic sending stays off; no stop request
    // is left behind for the next session.
    void stopSendDuringTheFirstSession()
    {
        OutboxHarness o;
        o.queue(1);
        o.queue(2);
        OutboxWindow* w = o.open();
        YieldScript yields;
        yields.actions[1] = [&] { Press(w, OutboxWindow::AutomaticSendButton); };
        yields.arm();
        Press(w, OutboxWindow::AutomaticSendButton);
        yields.disarm();
        QVERIFY(o.sentPhones().isEmpty());
        QVERIFY(!TimerOn(w));
        QCOMPARE(States(w), QStringLiteral("11011 Automatic Send"));
        QVERIFY(!w->stopRequested());

        // "Stop Send" while nothing runs records nothing either.
        Press(w, OutboxWindow::AutomaticSendButton);
        Press(w, OutboxWindow::AutomaticSendButton);
        QVERIFY(!w->stopRequested());
        QCOMPARE(o.sentPhones(), (QStringList{"001", "002"}));
    }

    // "Stop" ends an automatic session at its next row; automatic sending
    // goes on and the next tick sends the rest.
    void stopDuringAnAutomaticSession()
    {
        OutboxHarness o;
        o.queue(1, QTime(10, 30));
        o.queue(2, QTime(10, 30));
        OutboxWindow* w = o.open();
        Press(w, OutboxWindow::AutomaticSendButton);
        YieldScript yields;
        yields.actions[4] = [&] { Press(w, OutboxWindow::StopButton); }; // the second row's yield
        yields.arm();
        o.h.clock.set(QDateTime(TenAm.date(), QTime(10, 30)));
        w->timerTick();
        yields.disarm();
        QCOMPARE(o.sentPhones(), QStringList{"001"});
        QCOMPARE(States(w), QStringLiteral("11011 Stop Send"));
        QVERIFY(TimerOn(w));
        o.h.clock.set(QDateTime(TenAm.date(), QTime(10, 40)));
        w->timerTick();
        QCOMPARE(o.sentPhones(), (QStringList{"001", "002"}));
    }

    // Closing during a yield ends the session there; the window goes once
    // the session returned, and the device is disconnected.
    void closedDuringASession_data()
    {
        QTest::addColumn<int>("yield");
        QTest::addColumn<bool>("byProgramEnd");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("Close while connecting") << 1 << false << QStringList{};
        QTest::newRow("program ends while sending") << 4 << true << QStringList{"001"};
    }
    void closedDuringASession()
    {
        QFETCH(int, yield);
        QFETCH(bool, byProgramEnd);
        QFETCH(QStringList, sent);
        OutboxHarness o;
        o.queue(1);
        o.queue(2);
        QPointer<OutboxWindow> w = o.open();
        YieldScript yields;
        yields.actions[yield] = [&] {
            if (byProgramEnd)
                o.h.host->closeAll();
            else
                Press(w, OutboxWindow::CloseButton);
            QVERIFY(w);
        };
        yields.arm();
        Press(w, OutboxWindow::ManualSendButton);
        yields.disarm();
        QCOMPARE(o.sentPhones(), sent);
        QTRY_VERIFY(!w);
        QCOMPARE(o.h.fake->log.last(), QStringLiteral("Disconnect"));
        QCOMPARE(o.h.t.count(QStringLiteral("OutBoxSMSHistory")), int(sent.size()));
    }

    // A stored interval that is no 16-bit number: the error box, and the
    // load goes on with 5 minutes.
    void badAutomaticTimer_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("no number") << "soon";
        QTest::newRow("too large") << "40000";
    }
    void badAutomaticTimer()
    {
        QFETCH(QString, stored);
        OutboxHarness o;
        o.queue(1);
        WriteSetting(SettingKeys::AutomaticTimer, stored);
        OutboxWindow* w = o.open();
        QCOMPARE(o.h.dialogs.calls.size(), 1);
        QCOMPARE(o.h.dialogs.calls.first().title, QStringLiteral("Pellora Error Message"));
        QCOMPARE(w->autoSendInterval(), qint16(5));
        QCOMPARE(w->rows().rowCount(), 1);
        QCOMPARE(States(w), QStringLiteral("11011 Automatic Send"));
    }

    // A message the device took without an answer waits for the operator:
    // the window counts it when it opens, automatic sending skips it and
    // says so, and "Manual Send" asks, naming it, whether it goes again,
    // counts as sent or waits; Enter, Escape and the close box decide
    // nothing.
    void messageThatMayHaveBeenSent_data()
    {
        QTest::addColumn<int>("answer"); // -1: Escape or the close box
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<QString>("history");
        QTest::newRow("send it again") << int(HeldAnswer::SendAgain) << QStringList{"001", "002", "003", "002"}
                                       << "001,003,002";
        QTest::newRow("count it as sent")
            << int(HeldAnswer::CountAsSent) << QStringList{"001", "002", "003"} << "001,003,002";
        QTest::newRow("decide later") << int(HeldAnswer::DecideLater) << QStringList{"001", "002", "003"} << "001,003";
        QTest::newRow("escape") << -1 << QStringList{"001", "002", "003"} << "001,003";
    }
    void messageThatMayHaveBeenSent()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, sent);
        QFETCH(QString, history);
        OutboxHarness o;
        o.queue(1);
        o.queue(2);
        o.queue(3);
        OutboxWindow* w = o.open();
        o.h.device().onOperation = [&](const QString& op) {
            if (op == QLatin1String("SendSms") && o.h.fake->log.last().startsWith(QLatin1String("SendSms 002")))
                o.h.fake->noAnswerNext();
        };
        Press(w, OutboxWindow::ManualSendButton);
        o.h.device().onOperation = nullptr;
        QCOMPARE(Status(w),
                 QStringLiteral("Send Session Is Finished (1 May Have Been Sent And Waits For Your "
                                "Decision)"));
        w->closeWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        w = o.open();
        QCOMPARE(w->rows().rowCount(), 1);
        QCOMPARE(Status(w), QStringLiteral("1 Message May Have Been Sent And Waits For Your Decision"));
        Press(w, OutboxWindow::AutomaticSendButton);
        Press(w, OutboxWindow::AutomaticSendButton);
        QCOMPARE(Status(w), QStringLiteral("Nothing To Send (1 May Have Been Sent And Waits For Your Decision)"));
        QCOMPARE(o.sentPhones(), (QStringList{"001", "002", "003"}));
        QVERIFY(o.h.dialogs.calls.isEmpty());

        if (answer >= 0)
            o.h.dialogs.choices.enqueue(answer);
        Press(w, OutboxWindow::ManualSendButton);
        QCOMPARE(o.h.dialogs.calls.size(), 1);
        const FakeDialogs::Call& asked = o.h.dialogs.calls.first();
        QCOMPARE(asked.kind, FakeDialogs::Kind::Choice);
        QVERIFY2(asked.text.startsWith(QLatin1String("1 message may have been sent already")), qPrintable(asked.text));
        QVERIFY2(asked.text.contains(QLatin1String("To: Client 2 (002).")), qPrintable(asked.text));
        QCOMPARE(asked.buttons, (QStringList{"Send Again", "Count As Sent", "Decide Later"}));
        QCOMPARE(asked.defaultButton, int(HeldAnswer::DecideLater));
        QCOMPARE(asked.escapeButton, int(HeldAnswer::DecideLater));
        QCOMPARE(o.sentPhones(), sent);
        QCOMPARE(o.h.scalar(QStringLiteral("SELECT group_concat(OutTel) FROM OutBoxSMSHistory")), history);
        const bool decided = answer == int(HeldAnswer::SendAgain) || answer == int(HeldAnswer::CountAsSent);
        QCOMPARE(w->rows().rowCount(), decided ? 0 : 1);
        if (!decided)
            QCOMPARE(Status(w), QStringLiteral("Nothing To Send (1 May Have Been Sent And Waits For Your Decision)"));
    }

    // A stored service centre the device refuses: a box at the first session
    // after the window opens, the status line at the later ones.
    void serviceCentreWarningOncePerOpening()
    {
        OutboxHarness o;
        WriteSetting(SettingKeys::SMSC, QStringLiteral("centre"));
        o.queue(1, QTime(23, 0)); // listed, never due: each session connects
        OutboxWindow* w = o.open();
        QStringList statusAtProbe;
        o.h.device().onOperation = [&](const QString& op) {
            if (op == QLatin1String("setSMSC"))
                o.h.fake->failNext(QStringLiteral("setSMSC"), GsmDevice::ErrorBadNumber, QStringLiteral("No number."));
            if (op == QLatin1String("SignalStrengh"))
                statusAtProbe.append(Status(w));
        };
        for (int session = 0; session < 3; ++session)
            Press(w, OutboxWindow::ManualSendButton);
        QCOMPARE(o.h.dialogs.messageTexts().size(), 1);
        QVERIFY(o.h.dialogs.messageTexts().first().startsWith(QLatin1String("The service centre stored")));
        QCOMPARE(statusAtProbe.size(), 3);
        QVERIFY(statusAtProbe.at(1).startsWith(QLatin1String("The service centre stored")));
        QVERIFY(statusAtProbe.at(2).startsWith(QLatin1String("The service centre stored")));

        w->closeWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w = o.open();
        Press(w, OutboxWindow::ManualSendButton);
        QCOMPARE(o.h.dialogs.messageTexts().size(), 2);
    }

    // "Delete" always asks; Yes deletes the current row from the table.
    void deleteAsksFirst()
    {
        {
            OutboxHarness o;
            OutboxWindow* w = o.open();
            Press(w, OutboxWindow::DeleteButton);
            QCOMPARE(o.h.dialogs.calls.size(), 1);
            QCOMPARE(o.h.dialogs.calls.first().title, QStringLiteral("Delete Confirme"));
            QCOMPARE(o.h.dialogs.calls.first().text, QStringLiteral("Do You Want To Delete This Data"));
            QCOMPARE(o.h.dialogs.calls.first().defaultAnswer, DialogAnswer::No);
        }
        OutboxHarness o;
        o.queue(1);
        o.queue(2);
        OutboxWindow* w = o.open();
        o.h.dialogs.answers.enqueue(DialogAnswer::Yes);
        Press(w, OutboxWindow::DeleteButton);
        QCOMPARE(o.h.scalar(QStringLiteral("SELECT group_concat(OutTel) FROM OutBoxSMS")), QStringLiteral("002"));
        QCOMPARE(w->rows().rowCount(), 1);
        QCOMPARE(w->rows().currentValue(QStringLiteral("OutTel")).toString(), QStringLiteral("002"));
    }

    // A session that runs while the question is open sends the row asked
    // about and the next row becomes current: Yes deletes neither.
    void deleteActsOnTheRowItAskedAbout()
    {
        OutboxHarness o;
        o.queue(1);
        o.queue(2, QTime(23, 0)); // not due: the session leaves it queued
        OutboxWindow* w = o.open();
        QCOMPARE(w->rows().currentValue(QStringLiteral("OutTel")).toString(), QStringLiteral("001"));
        o.h.dialogs.whileAsking = [w] { w->RunOutboxSession(); };
        o.h.dialogs.answers.enqueue(DialogAnswer::Yes);
        Press(w, OutboxWindow::DeleteButton);
        QCOMPARE(o.sentPhones(), QStringList{QStringLiteral("001")});
        QCOMPARE(o.h.scalar(QStringLiteral("SELECT group_concat(OutTel) FROM OutBoxSMS")), QStringLiteral("002"));
        QCOMPARE(o.h.scalar(QStringLiteral("SELECT group_concat(OutTel) FROM OutBoxSMSHistory")),
                 QStringLiteral("001"));
        QCOMPARE(w->rows().rowCount(), 1);

        // Asked about a row that is still queued, Yes deletes that one only.
        o.queue(3);
        w->rows().load();
        QVERIFY(w->rows().moveTo(1)); // 003
        o.h.dialogs.whileAsking = [w] { QVERIFY(w->rows().moveTo(0)); };
        o.h.dialogs.answers.enqueue(DialogAnswer::Yes);
        Press(w, OutboxWindow::DeleteButton);
        QCOMPARE(o.h.scalar(QStringLiteral("SELECT group_concat(OutTel) FROM OutBoxSMS")), QStringLiteral("002"));
    }
};

QTEST_MAIN(TestOutboxWindow)
#include "test_outbox_window.moc"
