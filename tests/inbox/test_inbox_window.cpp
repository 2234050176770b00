#include "base/browse/rowset.h"
#include "shell/commands.h"
#include "support/window_harness.h"
#include "widgets/app/choice_list.h"
#include "widgets/compose/message_editor.h"
#include "widgets/inbox/inbox_window.h"
#include "widgets/outbox/quick_send_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QtTest>

namespace {

void Message(WindowHarness& h, const QString& phone, const QString& text)
{
    h.t.exec(QStringLiteral("INSERT INTO InBoxSMS (InPhone, InMsg, InDate) VALUES (?, ?, '2026-03-01T09:15:30')"),
             {phone, text});
}

QStringList ListedTexts(InboxWindow* w)
{
    QStringList out;
    for (int row = 0; row < w->rows().rowCount(); ++row)
        out.append(w->rows().value(row, QStringLiteral("InMsg")).toString());
    return out;
}

} // namespace

class TestInboxWindow : public QObject {
    Q_OBJECT
private slots:
    void opensWithItsDefaultsAndTheTable()
    {
        WindowHarness h;
        Message(h, "+111", "first");
        Message(h, "+222", "second");
        InboxWindow* w = h.open<InboxWindow>(CommandId::Inbox);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("InBox"));
        QCOMPARE(ListedTexts(w), (QStringList{"first", "second"}));
        auto* memory = Child<ChoiceList>(w, "cboMsgMemory");
        QCOMPARE(memory->text(), QStringLiteral("SIM"));
        QCOMPARE(memory->count(), 2);
        QVERIFY(Child<QCheckBox>(w, "Ch1")->isChecked());
        QVERIFY(!Child<QCheckBox>(w, "Ch2")->isChecked());
        QVERIFY(!Child<QCheckBox>(w, "chkInConcatenate")->isChecked());
        QCOMPARE(Child<QTabWidget>(w, "TabControl1")->currentIndex(), 0);
        QCOMPARE(w->statusText(), QStringLiteral("Status"));
        // The details page shows the current row, read-only.
        QCOMPARE(Child<QLabel>(w, "Label1(2)")->text(), QStringLiteral("+111"));
        auto* text = Child<QPlainTextEdit>(w, "RichTextBox1");
        QCOMPARE(text->toPlainText(), QStringLiteral("first"));
        QVERIFY(text->isReadOnly());
        QVERIFY(h.dialogs.calls.isEmpty());
    }

    // Read Inbox with the window's choices: the phone memory, every message
    // (the gate off), rows appended to the list; the choice is back to SIM
    // at the next opening.
    void readInboxIntoTheList()
    {
        WindowHarness h;
        Message(h, "+000", "old");
        h.device().messages = {FakeGsmDevice::Message(4, "+111", "one"), FakeGsmDevice::Message(7, "+222", "two")};
        InboxWindow* w = h.open<InboxWindow>(CommandId::Inbox);
        Child<ChoiceList>(w, "cboMsgMemory")->setCurrentIndex(1);
        Child<QCheckBox>(w, "Ch1")->setChecked(false);
        Child<QCheckBox>(w, "Ch2")->setChecked(true);
        Press(w, InboxWindow::ReadButton);

        QCOMPARE(ListedTexts(w), (QStringList{"old", "one", "two"}));
        QCOMPARE(h.device().entries("Fetch"), QStringList{"Fetch 2 ME parts"});
        QCOMPARE(h.device().entries("Delete"), (QStringList{"Delete 4", "Delete 7"}));
        QCOMPARE(w->statusText(), QStringLiteral("Total Messages: 0"));
        QCOMPARE(h.t.count("InBoxSMS"), 3);

        w->closeWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!h.find<InboxWindow>());
        InboxWindow* again = h.open<InboxWindow>(CommandId::Inbox);
        QCOMPARE(Child<ChoiceList>(again, "cboMsgMemory")->text(), QStringLiteral("SIM"));
        QCOMPARE(ListedTexts(again), (QStringList{"old", "one", "two"}));
    }

    // During the read's yield a second Read Inbox does nothing, and Close
    // waits: the read ends quietly and the window closes after it.
    void busyWhileReading()
    {
        WindowHarness h;
        h.device().messages = {FakeGsmDevice::Message(1, "+111", "one")};
        InboxWindow* w = h.open<InboxWindow>(CommandId::Inbox);
        Child<QCheckBox>(w, "Ch1")->setChecked(false);
        QPointer<InboxWindow> window = w;

        bool pressedAgain = false;
        QTimer::singleShot(0, w, [&] {
            pressedAgain = true;
            Press(window, InboxWindow::ReadButton);
        });
        Press(w, InboxWindow::ReadButton);
        QVERIFY(pressedAgain);
        QCOMPARE(h.device().entries("Fetch").size(), 1);
        QCOMPARE(h.t.count("InBoxSMS"), 1);

        QTimer::singleShot(0, w, [&] { Press(window, InboxWindow::CloseButton); });
        Press(w, InboxWindow::ReadButton);
        QCOMPARE(h.device().entries("Fetch").size(), 1); // ended at the yield
        QCOMPARE(h.t.count("InBoxSMS"), 1);
        QTest::qWait(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window);
    }

    // Forward and Reply fill the quick-send window and bring it forward;
    // with it open they overwrite its phone and text. An empty list does
    // nothing.
    void forwardAndReply()
    {
        WindowHarness h;
        InboxWindow* w = h.open<InboxWindow>(CommandId::Inbox);
        Press(w, InboxWindow::ForwardButton);
        Press(w, InboxWindow::ReplyButton);
        QVERIFY(!h.find<QuickSendWindow>());
        w->closeWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        Message(h, "+111", "Meeting at 10");
        w = h.open<InboxWindow>(CommandId::Inbox);
        Press(w, InboxWindow::ForwardButton);
        QuickSendWindow* quick = h.find<QuickSendWindow>();
        QVERIFY(quick);
        QVERIFY(quick->isVisible());
        QVERIFY(!quick->isModal());
        QCOMPARE(Child<QLineEdit>(quick, "Text1")->text(), QString());
        QCOMPARE(quick->editor()->plainText(), QStringLiteral("Meeting at 10"));

        Press(w, InboxWindow::ReplyButton);
        QCOMPARE(h.find<QuickSendWindow>(), quick);
        QCOMPARE(Child<QLineEdit>(quick, "Text1")->text(), QStringLiteral("+111"));
        QCOMPARE(quick->editor()->plainText(), QString());
    }

    void deleteAndDeleteAll()
    {
        WindowHarness h;
        InboxWindow* w = h.open<InboxWindow>(CommandId::Inbox);
        // Empty list: nothing asked.
        Press(w, InboxWindow::DeleteButton);
        Press(w, InboxWindow::DeleteAllButton);
        QVERIFY(h.dialogs.calls.isEmpty());
        w->closeWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        for (const char* text : {"a", "b", "c", "d"})
            Message(h, "+1", text);
        w = h.open<InboxWindow>(CommandId::Inbox);
        QVERIFY(w->rows().moveLast());
        h.dialogs.answers.enqueue(DialogAnswer::Yes);
        Press(w, InboxWindow::DeleteButton);
        QCOMPARE(h.dialogs.last()->text, QStringLiteral("Do You Want To Delete This Message"));
        QCOMPARE(h.dialogs.last()->title, QStringLiteral("Delete Confirme"));
        QCOMPARE(h.dialogs.last()->defaultAnswer, DialogAnswer::No);
        QCOMPARE(ListedTexts(w), (QStringList{"a", "b", "c"}));
        QCOMPARE(w->rows().currentValue("InMsg").toString(), QStringLiteral("c"));

        // The first failed delete ends Delete All; rows deleted before stay deleted.
        h.t.exec("CREATE TRIGGER keep_b BEFORE DELETE ON InBoxSMS WHEN OLD.InMsg = 'b' "
                 "BEGIN SELECT RAISE(ABORT, 'kept'); END");
        h.dialogs.answers.enqueue(DialogAnswer::Yes);
        Press(w, InboxWindow::DeleteAllButton);
        QCOMPARE(h.dialogs.last()->text, QStringLiteral("Do You Want To Delete All Messages"));
        QCOMPARE(ListedTexts(w), (QStringList{"b", "c"}));
        QCOMPARE(h.t.count("InBoxSMS"), 2);
        QCOMPARE(h.dialogs.calls.size(), 2);
    }
};

// The windows need a full QApplication, unlike the reading tests, which run without a GUI.
QTEST_MAIN(TestInboxWindow)
#include "test_inbox_window.moc"
