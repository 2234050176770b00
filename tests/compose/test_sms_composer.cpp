#include "base/browse/rowset.h"
#include "shell/commands.h"
#include "support/window_harness.h"
#include "widgets/browse/grid_browse_view.h"
#include "widgets/compose/sms_composer.h"
#include "widgets/compose/template_list_box.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTimeEdit>

namespace {

// The SMS composer over a few groups and clients.
struct Composer {
    WindowHarness h;
    SmsComposerWindow* w = nullptr;

    explicit Composer(bool open = true)
    {
        h.group("Friends");
        h.group("O'Brien's");
        h.group("Empty");
        h.client("Ann", "111", "Friends");
        h.client("Bob", "222", "O'Brien's");
        h.client("Cy", "333", "Friends");
        h.t.exec("UPDATE Person SET PField1 = 'Gold' WHERE Pname = 'Ann'");
        if (open)
            openWindow();
    }
    void openWindow()
    {
        w = h.open<SmsComposerWindow>(CommandId::Message);
        QVERIFY(w);
    }
    // The Send List as the window shows it, and as the table holds it.
    QStringList shown() const
    {
        QStringList names;
        for (int row = 0; row < w->sendList().rowCount(); ++row)
            names << w->sendList().value(row, "Pname").toString();
        return names;
    }
    QString stored()
    {
        return h.scalar("SELECT group_concat(Pname, ',') FROM (SELECT Pname FROM SendTemp ORDER BY PID)");
    }
    QString queued(const QString& column)
    {
        return h.scalar("SELECT group_concat(v, '|') FROM (SELECT ifnull(" + column
                        + ", '-') AS v FROM OutBoxSMS ORDER BY OutID)");
    }
    void chooseGroup(const QString& name)
    {
        for (int row = 0; row < w->groups().rowCount(); ++row)
            if (w->groups().value(row, "gname").toString() == name)
                QVERIFY(w->groups().moveTo(row));
    }
    void chooseClient(const QString& name)
    {
        for (int row = 0; row < w->clients().rowCount(); ++row)
            if (w->clients().value(row, "Pname").toString() == name)
                QVERIFY(w->clients().moveTo(row));
    }
    void write(const QString& text) { w->editor()->setPlainText(text); }
};

} // namespace

// The "Make SMS" window: opening, the Send List, the preview and queueing.
class TestSmsComposer : public QObject {
    Q_OBJECT
private slots:
    void opensAfresh()
    {
        Composer c(false);
        c.h.t.exec("INSERT INTO SendTemp (Pname, Ptel) VALUES ('Left over', '9')");
        c.h.t.exec("INSERT INTO NoteTemplate (Tname, Tnote) VALUES ('T', 'x')");
        c.h.clock.set(QDateTime(QDate(2027, 3, 4), QTime(15, 20)));
        c.openWindow();
        QCOMPARE(c.w->windowTitle(), QStringLiteral("Make SMS"));
        QCOMPARE(c.h.t.count("SendTemp"), 0);
        QCOMPARE(c.w->sendList().rowCount(), 0);
        QCOMPARE(c.w->groups().rowCount(), 3);
        QCOMPARE(c.w->clients().rowCount(), 3);
        QCOMPARE(c.w->templateList()->rows().rowCount(), 1);
        QVERIFY(!c.w->templateList()->isVisible());
        QCOMPARE(c.w->tabs()->tabText(c.w->tabs()->currentIndex()), QStringLiteral("Send List"));
        QVERIFY(c.w->immediateOption()->isChecked());
        QCOMPARE(c.w->dateBox()->date(), QDate(2027, 3, 4));
        QCOMPARE(c.w->timeBox()->time(), QTime(0, 0));
        QCOMPARE(c.w->editor()->counterLabel()->text(), QStringLiteral("0 (160 Left)"));
        QCOMPARE(c.w->editor()->encodingLabel()->text(), QStringLiteral("GSM 7 Bit"));
        QVERIFY(!c.w->filterCheck()->isChecked());
        QVERIFY(!c.w->clientList()->filterBarVisible());

        // The command brings the open window forward; after a close the
        // next one starts from nothing again.
        c.w->scheduleOption()->setChecked(true);
        c.write("draft");
        QCOMPARE(c.h.open<SmsComposerWindow>(CommandId::Message), c.w);
        QVERIFY(c.w->scheduleOption()->isChecked());
        c.w->closeButton()->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!c.h.find<SmsComposerWindow>());
        c.openWindow();
        QVERIFY(c.w->immediateOption()->isChecked());
        QCOMPARE(c.w->editor()->plainText(), QString());
    }

    void sendListOperations()
    {
        Composer c;
        // Right after opening, "Add Group" takes the first group.
        Press(c.w, SmsComposerWindow::AddGroupButton);
        QCOMPARE(c.shown(), (QStringList{"Ann", "Cy"}));
        Press(c.w, SmsComposerWindow::AddGroupButton);
        QCOMPARE(c.shown(), (QStringList{"Ann", "Cy", "Ann", "Cy"}));
        c.chooseGroup("O'Brien's");
        Press(c.w, SmsComposerWindow::AddGroupButton);
        c.chooseGroup("Empty");
        Press(c.w, SmsComposerWindow::AddGroupButton);
        QCOMPARE(c.stored(), QStringLiteral("Ann,Cy,Ann,Cy,Bob"));
        // "Add Clients" adds the current client, also one already listed.
        c.chooseClient("Cy");
        Press(c.w, SmsComposerWindow::AddClientsButton);
        QCOMPARE(c.shown(), (QStringList{"Ann", "Cy", "Ann", "Cy", "Bob", "Cy"}));
        // "Delete Clients" on the last row: the new last row is current.
        QVERIFY(c.w->sendList().moveLast());
        Press(c.w, SmsComposerWindow::DeleteClientsButton);
        QCOMPARE(c.stored(), QStringLiteral("Ann,Cy,Ann,Cy,Bob"));
        QCOMPARE(c.w->sendList().currentRow(), 4);
        QVERIFY(c.w->sendList().moveTo(1));
        Press(c.w, SmsComposerWindow::DeleteClientsButton);
        QCOMPARE(c.shown(), (QStringList{"Ann", "Ann", "Cy", "Bob"}));
        QCOMPARE(c.w->sendList().currentRow(), 1);
        QVERIFY(c.h.dialogs.calls.isEmpty());
        // "Delete All" asks; No keeps the list, Yes empties it.
        c.h.dialogs.answers.enqueue(DialogAnswer::No);
        Press(c.w, SmsComposerWindow::DeleteAllButton);
        QCOMPARE(c.h.dialogs.calls.size(), 1);
        QCOMPARE(c.h.dialogs.calls[0].title, QStringLiteral("Data Delete"));
        QCOMPARE(c.h.dialogs.calls[0].text, QStringLiteral("Do You Want To Delete All The List"));
        QCOMPARE(c.h.dialogs.calls[0].defaultAnswer, DialogAnswer::No);
        QCOMPARE(c.h.t.count("SendTemp"), 4);
        c.h.dialogs.answers.enqueue(DialogAnswer::Yes);
        Press(c.w, SmsComposerWindow::DeleteAllButton);
        QCOMPARE(c.h.t.count("SendTemp"), 0);
        QCOMPARE(c.w->sendList().rowCount(), 0);
        // On an empty list nothing is asked or done.
        Press(c.w, SmsComposerWindow::DeleteAllButton);
        Press(c.w, SmsComposerWindow::DeleteClientsButton);
        QCOMPARE(c.h.dialogs.calls.size(), 2);
    }

    void addingFollowsTheClientFilter()
    {
        Composer c;
        // A client added after the window opened is found by "Add Group".
        c.h.client("Dee", "444", "Friends");
        c.w->filterCheck()->click();
        QVERIFY(c.w->clientList()->filterBarVisible());
        QVERIFY(c.w->clientList()->setFilterText(0, "C"));
        QCOMPARE(c.w->clients().rowCount(), 1);
        Press(c.w, SmsComposerWindow::AddClientsButton);
        Press(c.w, SmsComposerWindow::AddGroupButton);
        QCOMPARE(c.shown(), (QStringList{"Cy", "Ann", "Cy", "Dee"}));
        QVERIFY(c.w->clientList()->setFilterText(0, "Zed"));
        Press(c.w, SmsComposerWindow::AddClientsButton);
        QCOMPARE(c.h.t.count("SendTemp"), 4);
        // A client changed after being added keeps its old values here.
        c.h.t.exec("UPDATE Person SET Pname = 'Cyril' WHERE Pname = 'Cy'");
        Press(c.w, SmsComposerWindow::AddGroupButton);
        QCOMPARE(c.stored(), QStringLiteral("Cy,Ann,Cy,Dee,Ann,Cyril,Dee"));
    }

    void previewForTheCurrentRow()
    {
        Composer c;
        c.write("Hi ~Name~ [~Field 1~] [~Field 3~]");
        c.w->editor()->clickButton(EditorButton::TestMessage);
        QVERIFY(c.h.dialogs.calls.isEmpty()); // an empty Send List shows nothing
        Press(c.w, SmsComposerWindow::AddGroupButton);
        c.h.t.exec("INSERT INTO Person (Pname, Ptel, PGroup) VALUES (NULL, '555', 'Nameless')");
        c.h.group("Nameless");
        c.w->groups().load();
        c.chooseGroup("Nameless");
        Press(c.w, SmsComposerWindow::AddGroupButton);
        c.w->editor()->clickButton(EditorButton::TestMessage);
        QCOMPARE(c.h.dialogs.calls.size(), 1);
        QCOMPARE(c.h.dialogs.calls[0].title, QStringLiteral("Test Message"));
        QCOMPARE(c.h.dialogs.calls[0].icon, DialogIcon::Information);
        QCOMPARE(c.h.dialogs.calls[0].text, QStringLiteral("Test Message For :Ann Phone :111\r\nHi Ann [Gold] []"));
        QVERIFY(c.w->sendList().moveLast());
        c.w->MakeTest1();
        QCOMPARE(c.h.dialogs.calls[1].text, QStringLiteral("Test Message For : Phone :555\r\nHi  [] []"));
        QCOMPARE(c.h.t.count("OutBoxSMS"), 0);
    }

    void queuesInListOrder()
    {
        Composer c;
        c.h.clock.set(QDateTime(QDate(2026, 12, 21), QTime(10, 0, 30, 250)));
        // The checks in their order.
        Press(c.w, SmsComposerWindow::SendToOutboxButton);
        QCOMPARE(c.h.dialogs.messageTexts(), QStringList{"Please Add Clients First"});
        QCOMPARE(c.h.dialogs.calls[0].title, QStringLiteral("No Clients"));
        c.chooseClient("Bob");
        Press(c.w, SmsComposerWindow::AddClientsButton);
        Press(c.w, SmsComposerWindow::AddGroupButton);
        Press(c.w, SmsComposerWindow::SendToOutboxButton);
        QCOMPARE(c.h.dialogs.calls[1].title, QStringLiteral("No Message"));
        c.w->editor()->textBox()->setFocus();
        QTest::keyClicks(c.w->editor()->textBox(), "Dear ");
        c.w->editor()->chooseMenuItem("A1");
        c.w->editor()->clickButton(EditorButton::Flash);
        c.w->editor()->clickButton(EditorButton::Unicode);
        c.h.dialogs.clear();
        Press(c.w, SmsComposerWindow::SendToOutboxButton);
        QVERIFY(c.h.dialogs.calls.isEmpty());
        QCOMPARE(c.queued("OutName"), QStringLiteral("Bob|Ann|Cy"));
        QCOMPARE(c.queued("OutTel"), QStringLiteral("222|111|333"));
        QCOMPARE(c.queued("OutMsg"), QStringLiteral("Dear Bob|Dear Ann|Dear Cy"));
        QCOMPARE(c.queued("OutDate"), QStringLiteral("2026-12-21T10:00:30|2026-12-21T10:00:30|2026-12-21T10:00:30"));
        QCOMPARE(c.queued("OutFlash || OutLong || OutUnicode"), QStringLiteral("101|101|101"));
        QCOMPARE(c.queued("SendType"), QStringLiteral("1|1|1"));
        QCOMPARE(c.queued("StartDate"), QStringLiteral("-|-|-"));
        QCOMPARE(c.queued("WapType"), QStringLiteral("-|-|-"));
        // Emptied afterwards; the toggles keep their state.
        QCOMPARE(c.h.t.count("SendTemp"), 0);
        QCOMPARE(c.w->sendList().rowCount(), 0);
        QCOMPARE(c.w->editor()->plainText(), QString());
        QCOMPARE(c.w->editor()->counterLabel()->text(), QStringLiteral("0(70) Left"));
        QCOMPARE(c.w->editor()->toggles(), (MessageToggles{true, false, true}));
        Press(c.w, SmsComposerWindow::SendToOutboxButton);
        QCOMPARE(c.h.dialogs.messageTexts(), QStringList{"Please Add Clients First"});

        // Scheduled: a past date is refused, a later one queued with its
        // start; the text with its line break is stored with "\n".
        Press(c.w, SmsComposerWindow::AddClientsButton);
        c.write("Line one\nLine two");
        c.w->scheduleOption()->setChecked(true);
        c.w->dateBox()->setDate(QDate(2026, 12, 20));
        Press(c.w, SmsComposerWindow::SendToOutboxButton);
        QCOMPARE(c.h.dialogs.messageTexts().last(), QStringLiteral("Can't Use Date In Past"));
        c.w->dateBox()->setDate(QDate(2026, 12, 21));
        Press(c.w, SmsComposerWindow::SendToOutboxButton);
        QCOMPARE(c.h.dialogs.messageTexts().last(), QStringLiteral("Can't Use Time In Past"));
        c.w->dateBox()->setDate(QDate(2026, 12, 22));
        c.w->timeBox()->setTime(QTime(8, 15, 0));
        Press(c.w, SmsComposerWindow::SendToOutboxButton);
        QCOMPARE(c.h.t.count("OutBoxSMS"), 4);
        QCOMPARE(
            c.h.scalar("SELECT SendType || ' ' || StartDate || ' ' || StartTime FROM OutBoxSMS ORDER BY OutID DESC"),
            QStringLiteral("2 2026-12-22 08:15:00"));
        QCOMPARE(c.h.scalar("SELECT OutMsg FROM OutBoxSMS ORDER BY OutID DESC"), QStringLiteral("Line one\nLine two"));
    }

    void queuesOnlyTheRowsItHolds()
    {
        Composer c;
        Press(c.w, SmsComposerWindow::AddGroupButton);
        c.write("Hi ~Name~");
        // Another composer adds a row after this window read the list.
        c.h.t.exec("INSERT INTO SendTemp (Pname, Ptel) VALUES ('Other', '999')");
        Press(c.w, SmsComposerWindow::SendToOutboxButton);
        QCOMPARE(c.queued("OutName"), QStringLiteral("Ann|Cy"));
        QCOMPARE(c.stored(), QStringLiteral("Other"));
        QCOMPARE(c.w->sendList().rowCount(), 0);
        // The next read shows it.
        Press(c.w, SmsComposerWindow::AddClientsButton);
        QCOMPARE(c.shown(), (QStringList{"Other", "Ann"}));
    }

    void aFailedWriteQueuesNothing()
    {
        Composer c;
        Press(c.w, SmsComposerWindow::AddGroupButton);
        c.chooseClient("Bob");
        Press(c.w, SmsComposerWindow::AddClientsButton);
        c.write("Hello ~Name~");
        c.h.t.exec("CREATE TRIGGER refuse_third BEFORE INSERT ON OutBoxSMS "
                   "WHEN (SELECT count(*) FROM OutBoxSMS) >= 2 BEGIN SELECT RAISE(ABORT, 'disk full'); END");
        Press(c.w, SmsComposerWindow::SendToOutboxButton);
        QCOMPARE(c.h.dialogs.calls.size(), 1);
        QCOMPARE(c.h.dialogs.calls[0].icon, DialogIcon::Critical);
        QCOMPARE(c.h.dialogs.calls[0].title, QStringLiteral("Pellora"));
        QVERIFY(c.h.dialogs.calls[0].text.contains("disk full"));
        QCOMPARE(c.h.t.count("OutBoxSMS"), 0);
        QCOMPARE(c.shown(), (QStringList{"Ann", "Cy", "Bob"}));
        QCOMPARE(c.h.t.count("SendTemp"), 3);
        QCOMPARE(c.w->editor()->plainText(), QStringLiteral("Hello ~Name~"));
        // The retry queues every recipient once.
        c.h.t.exec("DROP TRIGGER refuse_third");
        Press(c.w, SmsComposerWindow::SendToOutboxButton);
        QCOMPARE(c.queued("OutMsg"), QStringLiteral("Hello Ann|Hello Cy|Hello Bob"));
        QCOMPARE(c.h.t.count("SendTemp"), 0);
    }
};

// Runs each private slot as a test. The moc include below is needed because the Q_OBJECT class is
// defined in a .cpp file.
QTEST_MAIN(TestSmsComposer)
#include "test_sms_composer.moc"
