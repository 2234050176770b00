#include "base/browse/rowset.h"
#include "base/device/outgoing_sms.h"
#include "base/outbox/due.h"
#include "base/outbox/outbox_send_queue.h"
#include "shell/commands.h"
#include "support/window_harness.h"
#include "widgets/compose/wap_composer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

namespace {

// The WAP push composer over three clients of one group.
struct Wap {
    WindowHarness h;
    WapComposerWindow* w = nullptr;

    explicit Wap(bool open = true)
    {
        h.group("Friends");
        h.client("Ann", "111", "Friends");
        h.client("Bob", "222", "Friends");
        h.client("Cy", "333", "Friends");
        if (open)
            openWindow();
    }
    void openWindow()
    {
        w = h.open<WapComposerWindow>(CommandId::WapPush);
        QVERIFY(w);
    }
    QString queued(const QString& columns)
    {
        return h.scalar("SELECT group_concat(v, '|') FROM (SELECT " + columns + " AS v FROM OutBoxSMS ORDER BY OutID)");
    }
};

} // namespace

// The "Make WAP SMS" window: opening, queueing and the length check.
class TestWapWindow : public QObject {
    Q_OBJECT
private slots:
    void opensAfresh()
    {
        Wap c(false);
        QVERIFY(!c.h.devices.created());
        c.h.t.exec("INSERT INTO SendTemp (Pname, Ptel) VALUES ('Left over', '9')");
        c.openWindow();
        QCOMPARE(c.w->windowTitle(), QStringLiteral("Make WAP SMS"));
        QVERIFY(c.h.devices.created()); // made by the load, with no line opened
        QVERIFY(c.h.device().log.isEmpty());
        QCOMPARE(c.h.t.count("SendTemp"), 0);
        QCOMPARE(c.w->tabs()->tabText(c.w->tabs()->currentIndex()), QStringLiteral("Send List"));
        QCOMPARE(c.w->urlBox()->text(), QString());
        QCOMPARE(c.w->urlBox()->toolTip(), QStringLiteral("Wap.URL property"));
        QCOMPARE(Child<QLabel>(c.w, "lblURL")->text(), QStringLiteral("URL:"));
        QCOMPARE(c.w->editor()->counterLabel()->text(), QStringLiteral("0 (160 Left)"));
        QCOMPARE(c.w->editor()->encodingLabel()->text(), QStringLiteral("GSM 7 Bit"));
        QCOMPARE(Caption(c.w, WapComposerWindow::CheckLengthButton), QStringLiteral("Check WAP Length"));
        QVERIFY(Child<QPushButton>(
            c.w, WapComposerWindow::UseTemplateButton)); // the template list's "Use Template And Close"
        // No flash or long toggle here.
        QVERIFY(c.w->editor()->button(EditorButton::Flash)->isHidden());
        QVERIFY(c.w->editor()->button(EditorButton::Long)->isHidden());
        QVERIFY(!c.w->editor()->button(EditorButton::Unicode)->isHidden());

        // "Delete All" asks also on an empty list, and Yes deletes nothing.
        c.h.dialogs.answers.enqueue(DialogAnswer::Yes);
        Press(c.w, WapComposerWindow::DeleteAllButton);
        QCOMPARE(c.h.dialogs.messageTexts(), QStringList{});
        QCOMPARE(c.h.dialogs.calls.size(), 1);
        QCOMPARE(c.h.dialogs.calls[0].text, QStringLiteral("Do You Want To Delete All The List"));

        // Closing leaves the device to the other windows; a new one starts empty.
        FakeGsmDevice* device = &c.h.device();
        c.w->urlBox()->setText(QStringLiteral("http://a.io"));
        Press(c.w, WapComposerWindow::CloseButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        c.openWindow();
        QCOMPARE(&c.h.device(), device);
        QCOMPARE(c.w->urlBox()->text(), QString());
    }

    void checksOfBothButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("Send To OutBox") << WapComposerWindow::SendToOutboxButton;
        QTest::newRow("Check WAP Length") << WapComposerWindow::CheckLengthButton;
    }
    void checksOfBothButtons()
    {
        QFETCH(QString, button);
        Wap c;
        c.w->urlBox()->setText(QStringLiteral("http://a.io"));
        c.w->editor()->setPlainText(QStringLiteral("Hi"));
        Press(c.w, button);
        Press(c.w, WapComposerWindow::AddGroupButton);
        c.w->urlBox()->setText(QStringLiteral("   "));
        c.w->editor()->setPlainText(QString());
        Press(c.w, button);
        c.w->urlBox()->setText(QStringLiteral("http://a.io"));
        Press(c.w, button);
        QCOMPARE(c.h.dialogs.messageTexts(),
                 (QStringList{"Please Add Clients First", "Please Add Your URL First",
                              "Please Add Your Message Text First"}));
        QStringList titles;
        for (const FakeDialogs::Call& call : c.h.dialogs.calls) {
            titles << call.title;
            QCOMPARE(call.icon, DialogIcon::Information);
        }
        QCOMPARE(titles, (QStringList{"No Clients", "No URL", "No Message"}));
        QCOMPARE(c.h.t.count("OutBoxSMS"), 0);
        QCOMPARE(c.h.t.count("SendTemp"), 3);
    }

    void queuesOnePushPerRow()
    {
        Wap c;
        c.h.clock.set(QDateTime(QDate(2026, 5, 4), QTime(11, 12, 13)));
        Press(c.w, WapComposerWindow::AddGroupButton);
        c.w->urlBox()->setText(QStringLiteral(" http://wap.example/offer "));
        c.w->editor()->setPlainText(QStringLiteral("Offer for ~Name~"));
        c.w->editor()->clickButton(EditorButton::Unicode);
        Press(c.w, WapComposerWindow::SendToOutboxButton);
        QVERIFY(c.h.dialogs.calls.isEmpty());
        QCOMPARE(c.queued("OutName || ' ' || OutTel || ' ' || OutMsg"),
                 QStringLiteral("Ann 111 Offer for Ann|Bob 222 Offer for Bob|Cy 333 Offer for Cy"));
        QCOMPARE(c.h.scalar("SELECT group_concat(DISTINCT WapType || '[' || WapUrl || '] ' || OutFlash || OutLong || "
                            "OutUnicode || ' ' || OutDate || ' ' || ifnull(SendType, '-') || ifnull(StartDate, '-') "
                            "|| ifnull(StartTime, '-')) FROM OutBoxSMS"),
                 QStringLiteral("1[ http://wap.example/offer ] 001 2026-05-04T11:12:13 ---"));
        // The send session takes them as pushes with the trimmed link, due at once.
        OutboxSendQueue queue(c.h.t.db());
        const std::optional<QueuedMessage> first = queue.read(
            c.h.scalar("SELECT min(OutID) FROM OutBoxSMS").toLongLong());
        QVERIFY(first);
        QCOMPARE(first->kind, QueuedMessage::Kind::WapPush);
        QCOMPARE(first->url, QStringLiteral("http://wap.example/offer"));
        QCOMPARE(first->text, QStringLiteral("Offer for Ann"));
        QVERIFY(first->unicode && !first->flash && !first->longMessage);
        QVERIFY(IsOutboxRowDue(first->sendType, first->startDate, first->startTime, c.h.clock.now()));
        // The list and the text are emptied; the URL stays.
        QCOMPARE(c.h.t.count("SendTemp"), 0);
        QCOMPARE(c.w->editor()->plainText(), QString());
        QCOMPARE(c.w->urlBox()->text(), QStringLiteral(" http://wap.example/offer "));
        Press(c.w, WapComposerWindow::SendToOutboxButton);
        QCOMPARE(c.h.dialogs.messageTexts(), QStringList{"Please Add Clients First"});
    }

    void lengthCheckCountsAndKeepsTheCurrentRow()
    {
        Wap c;
        // Bob's name makes his push one octet too long for one SMS.
        FakeGsmDevice& device = c.h.device();
        const QString url = QStringLiteral("http://e.io/");
        QString longest;
        do {
            longest += QLatin1Char('n');
        } while (OutgoingPush::Plain(QString(), longest, url).LengthOk());
        c.h.t.exec("UPDATE Person SET Pname = ? WHERE Pname = 'Bob'", {longest});
        c.h.t.exec("UPDATE Person SET Pname = ? WHERE Pname = 'Cy'", {longest.chopped(1)});
        Press(c.w, WapComposerWindow::AddGroupButton);
        Press(c.w, WapComposerWindow::AddGroupButton); // the same clients twice are counted twice
        QVERIFY(c.w->sendList().moveTo(1));
        c.w->urlBox()->setText(url);
        c.w->editor()->setPlainText(QStringLiteral("~Name~"));
        Press(c.w, WapComposerWindow::CheckLengthButton);
        QCOMPARE(c.h.dialogs.calls.size(), 1);
        QCOMPARE(c.h.dialogs.calls[0].title, QStringLiteral("Message Scan"));
        QCOMPARE(c.h.dialogs.calls[0].icon, DialogIcon::Information);
        QCOMPARE(c.h.dialogs.calls[0].text,
                 QStringLiteral("Total Messages:6\r\nWAP Push message content length exceeds allowed length : 2"));
        QVERIFY(device.sentWap.isEmpty());
        QVERIFY(device.log.isEmpty());
        QCOMPARE(c.h.t.count("OutBoxSMS"), 0);
        QCOMPARE(c.h.t.count("SendTemp"), 6);
        // The preview still works for the row that was current.
        QCOMPARE(c.w->sendList().currentRow(), 1);
        c.w->MakeTest1();
        QCOMPARE(c.h.dialogs.calls.size(), 2);
        QVERIFY(c.h.dialogs.calls[1].text.startsWith(QStringLiteral("Test Message For :") + longest + " Phone :222"));
    }
};

QTEST_MAIN(TestWapWindow)
#include "test_wap_window.moc"
