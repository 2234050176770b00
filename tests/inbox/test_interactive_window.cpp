#include "base/browse/rowset.h"
#include "base/outbox/held_rows.h"
#include "base/outbox/send_session.h"
#include "base/settings/setting_keys.h"
#include "base/settings/settings_store.h"
#include "shell/commands.h"
#include "support/window_harness.h"
#include "widgets/app/choice_list.h"
#include "widgets/inbox/interactive_window.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QtTest>

#include <optional>

namespace {

const char* const Options[] = {"Ch1", "Ch2", "Ch3", "Ch4", "Ch5", "Ch6"};

QString Ticks(QWidget* w)
{
    QString out;
    for (const char* name : Options)
        out += Child<QCheckBox>(w, name)->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    return out;
}

QString Stored()
{
    QStringList out;
    for (const SettingKey* key : SettingKeys::InteractiveOrder)
        out.append(ReadSetting(*key));
    return out.join(QLatin1Char(','));
}

void Keyword(WindowHarness& h, const QString& word, const QString& reply)
{
    h.t.exec(
        "INSERT INTO ResKey (KeyWord, KeyMsg, KeyGroup, KeyFlash, KeyLong, KeyUnicode) VALUES (?, ?, 'G', 0, 0, 0)",
        {word, reply});
}

void Queued(WindowHarness& h, const QString& phone, const QString& reply)
{
    h.t.exec("INSERT INTO ResBoxSMS (ResTel, ResMsg, ResDate, SendMsg, ResFlash, ResLong, ResUnicode, ResKnown) "
             "VALUES (?, 'in', 'd', ?, 0, 0, 0, 0)",
             {phone, reply});
}

void Close(InteractiveWindow* w)
{
    w->closeWindow();
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct Interactive : WindowHarness {
    Interactive()
    {
        // No pause between replies, so the runs are quick.
        WriteSetting(SettingKeys::SendDelay, QStringLiteral("0"));
    }
    InteractiveWindow* open() { return WindowHarness::open<InteractiveWindow>(CommandId::InterActive); }
};

} // namespace

class TestInteractiveWindow : public QObject {
    Q_OBJECT
private slots:
    void init() { ClearSettingsForTesting(); }

    // A first opening with nothing stored: the defaults; the options are
    // written "1"/"0" when the window closes and restored at the next
    // opening.
    void optionsKeptInTheSettings()
    {
        Interactive h;
        InteractiveWindow* w = h.open();
        QCOMPARE(w->windowTitle(), QStringLiteral("Responce SMS"));
        QCOMPARE(Ticks(w), QStringLiteral("100101"));
        QCOMPARE(Child<QLineEdit>(w, "Text1")->text(), QStringLiteral("5"));
        QCOMPARE(Child<ChoiceList>(w, "cboMsgMemory")->text(), QStringLiteral("SIM"));
        QVERIFY(!w->timerActive());
        QVERIFY(Child<QPushButton>(w, InteractiveWindow::StartButton)->isEnabled());
        QVERIFY(Child<QPushButton>(w, InteractiveWindow::StopButton)->isEnabled());
        QVERIFY(h.dialogs.calls.isEmpty());

        Child<QCheckBox>(w, "Ch1")->setChecked(false);
        Child<QCheckBox>(w, "Ch3")->setChecked(true);
        Child<QCheckBox>(w, "Ch5")->setChecked(true);
        Child<QLineEdit>(w, "Text1")->setText(QStringLiteral("07"));
        Child<ChoiceList>(w, "cboMsgMemory")->setCurrentIndex(1);
        Close(w);
        QCOMPARE(Stored(), QStringLiteral("0,0,1,1,1,1,07,1"));

        w = h.open();
        QCOMPARE(Ticks(w), QStringLiteral("001111"));
        QCOMPARE(Child<QLineEdit>(w, "Text1")->text(), QStringLiteral("07"));
        QCOMPARE(Child<ChoiceList>(w, "cboMsgMemory")->text(), QStringLiteral("Phone"));
    }

    // A stored value a control cannot take fails the load with the standard
    // box; the other options are still restored, so closing keeps them.
    void badStoredValue()
    {
        Interactive h;
        WriteSetting(SettingKeys::CHV2, QStringLiteral("2"));
        WriteSetting(SettingKeys::CHV3, QStringLiteral("1"));
        WriteSetting(SettingKeys::MsgMemoryV1, QStringLiteral("1"));
        InteractiveWindow* w = h.open();
        QCOMPARE(h.dialogs.calls.size(), 1);
        QCOMPARE(h.dialogs.last()->title, QStringLiteral("Pellora Error Message"));
        QCOMPARE(Ticks(w), QStringLiteral("101101"));
        QCOMPARE(Child<ChoiceList>(w, "cboMsgMemory")->text(), QStringLiteral("Phone"));
        Close(w);
        QCOMPARE(Stored(), QStringLiteral("1,0,1,1,0,1,5,1"));
    }

    // The road of an incoming message: Start polls at once; the matching
    // message is queued, answered, moved to the history and deleted on the
    // device; the other stays there. The count line ends the poll.
    void startAnswersAndSends()
    {
        Interactive h;
        Keyword(h, "price", "Our prices: ~Phone~");
        h.device().messages = {FakeGsmDevice::Message(1, "+111", "Price list please"),
                               FakeGsmDevice::Message(2, "+222", "hello")};
        InteractiveWindow* w = h.open();
        Press(w, InteractiveWindow::StartButton);

        QVERIFY(w->timerActive());
        QVERIFY(!Child<QPushButton>(w, InteractiveWindow::StartButton)->isEnabled());
        QCOMPARE(h.device().sent.size(), 1);
        QCOMPARE(h.device().sent[0].phone, QStringLiteral("+111"));
        QCOMPARE(h.device().sent[0].text, QStringLiteral("Our prices: +111"));
        QCOMPARE(h.t.count("ResBoxSMS"), 0);
        QCOMPARE(h.t.count("ResBoxSMSHistory"), 1);
        QCOMPARE(h.t.count("Person"), 1);
        QCOMPARE(w->queue().rowCount(), 0);
        QCOMPARE(h.device().messages.size(), 1);
        QCOMPARE(h.device().messages[0].Text, QStringLiteral("hello"));
        QCOMPARE(w->statusText(), QStringLiteral("Total Messages: 1"));
        QCOMPARE(Child<QPlainTextEdit>(w, "Rb1")->toPlainText(),
                 QStringLiteral("Send SMS To :\nPhone : +111\nMessage :Our prices: +111"));
        QVERIFY(w->pollState().LastCheckTime);
    }

    // The timer polls on minute boundaries from the end of the last poll.
    void tickPollsOnMinuteBoundaries()
    {
        Interactive h;
        h.clock.set(QDateTime(QDate(2026, 3, 2), QTime(10, 0, 50)));
        InteractiveWindow* w = h.open();
        w->timerTick(); // no poll has ended yet
        QVERIFY(h.device().entries("Fetch").isEmpty());
        Press(w, InteractiveWindow::StartButton);
        QCOMPARE(h.device().entries("Fetch").size(), 1);

        h.clock.set(QDateTime(QDate(2026, 3, 2), QTime(10, 4, 59)));
        w->timerTick();
        QCOMPARE(h.device().entries("Fetch").size(), 1);
        h.clock.set(QDateTime(QDate(2026, 3, 2), QTime(10, 5, 0)));
        w->timerTick();
        QCOMPARE(h.device().entries("Fetch").size(), 2);

        // A poll that did not reach the device also counts as an end.
        h.device().failNext("SMSC", 1003);
        h.clock.set(QDateTime(QDate(2026, 3, 2), QTime(10, 10, 0)));
        w->timerTick();
        QCOMPARE(w->statusText(), QStringLiteral("Cant Connect To Device Please Check Your Connection"));
        h.clock.set(QDateTime(QDate(2026, 3, 2), QTime(10, 14, 0)));
        w->timerTick();
        QCOMPARE(h.device().entries("SMSC").size(), 3);

        // Emptied "Check Every": every tick polls, until it loses the focus.
        auto* every = Child<QLineEdit>(w, "Text1");
        every->setText(QString());
        h.clock.set(QDateTime(QDate(2026, 3, 2), QTime(10, 14, 1)));
        w->timerTick();
        QCOMPARE(h.device().entries("SMSC").size(), 4);
        emit every->editingFinished();
        QCOMPARE(every->text(), QStringLiteral("1"));
    }

    // Stop between replies: the run stops before the next one; the rest
    // stays queued and the next Start sends it.
    void stopBetweenReplies()
    {
        Interactive h;
        Queued(h, "+1", "r1");
        Queued(h, "+2", "r2");
        Queued(h, "+3", "r3");
        InteractiveWindow* w = h.open();
        QPointer<InteractiveWindow> window = w;
        h.device().onOperation = [&](const QString& op) {
            if (op == QLatin1String("SendSms") && h.device().sent.isEmpty())
                QTimer::singleShot(0, window, [&] { Press(window, InteractiveWindow::StopButton); });
        };
        Press(w, InteractiveWindow::StartButton);
        QCOMPARE(h.device().sent.size(), 1);
        QVERIFY(!w->timerActive());
        QVERIFY(!w->StopRequested());
        QCOMPARE(w->queue().rowCount(), 2);
        QVERIFY(Child<QPushButton>(w, InteractiveWindow::StartButton)->isEnabled());

        h.device().onOperation = {};
        Press(w, InteractiveWindow::StartButton);
        QCOMPARE(h.device().sent.size(), 3);
        QCOMPARE(h.t.count("ResBoxSMS"), 0);
        QCOMPARE(h.t.count("ResBoxSMSHistory"), 3);
    }

    // Close during a reply run: the run ends at its next yield, nothing
    // touches the closed window, and the options are saved once, at the
    // real close.
    void closeDuringTheRun()
    {
        Interactive h;
        Queued(h, "+1", "r1");
        Queued(h, "+2", "r2");
        InteractiveWindow* w = h.open();
        Child<QCheckBox>(w, "Ch6")->setChecked(false);
        QPointer<InteractiveWindow> window = w;
        h.device().onOperation = [&](const QString& op) {
            if (op == QLatin1String("SendSms"))
                QTimer::singleShot(0, window, [&] { window->closeWindow(); });
        };
        Press(w, InteractiveWindow::StartButton);
        QCOMPARE(h.device().sent.size(), 1);
        QCOMPARE(h.t.count("ResBoxSMS"), 1);
        QTest::qWait(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window);
        QCOMPARE(ReadSetting(SettingKeys::CHV6), QStringLiteral("0"));
    }

    // Delete asks even on an empty list; Yes deletes the current reply.
    // A reply the device took without an answer is not sent again by any
    // poll; "Start Responce" asks what to do with it.
    void replyThatMayHaveBeenSent()
    {
        Interactive h;
        Queued(h, QStringLiteral("+111"), QStringLiteral("first"));
        Queued(h, QStringLiteral("+222"), QStringLiteral("second"));
        InteractiveWindow* w = h.open();
        h.device().noAnswerNext();
        Press(w, InteractiveWindow::StartButton);
        QVERIFY2(w->statusText().endsWith(QLatin1String("1 Reply May Have Been Sent And Waits For Your Decision")),
                 qPrintable(w->statusText()));
        QCOMPARE(h.fake->entries(QStringLiteral("SendSms")).size(), 2);
        QCOMPARE(w->queue().rowCount(), 1);
        // The timer's polls leave it.
        h.clock.set(h.clock.now().addSecs(3600));
        w->timerTick();
        QCOMPARE(h.fake->entries(QStringLiteral("SendSms")).size(), 2);
        Close(w);

        w = h.open();
        QCOMPARE(w->statusText(), QStringLiteral("1 Message May Have Been Sent And Waits For Your Decision"));
        h.dialogs.choices.enqueue(int(HeldAnswer::SendAgain));
        Press(w, InteractiveWindow::StartButton);
        QCOMPARE(h.dialogs.calls.size(), 1);
        QCOMPARE(h.dialogs.calls.first().kind, FakeDialogs::Kind::Choice);
        QCOMPARE(h.fake->entries(QStringLiteral("SendSms")).size(), 3);
        QCOMPARE(h.fake->entries(QStringLiteral("SendSms")).last(), QStringLiteral("SendSms +111|first|normal"));
        QCOMPARE(w->queue().rowCount(), 0);
    }

    // A damaged journal line may have been the note that a message the
    // device keeps (its delete refused) was answered: the polls answer it
    // again, and that reply waits for the operator with whatever the damage
    // holds. Only Send Again sends it; once the operator has decided, replies
    // go as usual, and Escape decides nothing, after a new start too.
    void aDamagedAnsweredNoteAnswersNothingTwice_data()
    {
        QTest::addColumn<int>("answer");  // -1: Escape
        QTest::addColumn<int>("replies"); // that +111 got in all
        QTest::newRow("Send Again") << int(HeldAnswer::SendAgain) << 2;
        QTest::newRow("Count As Sent") << int(HeldAnswer::CountAsSent) << 1;
        QTest::newRow("Escape") << -1 << 1;
    }
    void aDamagedAnsweredNoteAnswersNothingTwice()
    {
        QFETCH(int, answer);
        QFETCH(int, replies);
        Interactive h;
        Keyword(h, "price", "Our prices: ~Phone~");
        h.device().messages = {FakeGsmDevice::Message(1, "+111", "Price list please")};
        for (int i = 0; i < 12; ++i)
            h.device().failNext("Delete", 300302, "Operation not allowed");
        const auto sentTo = [&h](const QString& phone) {
            int n = 0;
            for (const FakeGsmDevice::SentSms& sms : h.device().sent)
                n += sms.phone == phone ? 1 : 0;
            return n;
        };
        InteractiveWindow* w = h.open();
        Press(w, InteractiveWindow::StartButton);
        QCOMPARE(sentTo("+111"), 1);
        Close(w);

        // One byte of the note changed; the program starts again.
        const QString path = SendJournal::PathFor(h.t.path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray content = file.readAll();
        const qsizetype note = content.indexOf("\nanswered\t");
        QVERIFY(note > 0);
        const qsizetype digestEnd = content.indexOf('\n', note + 1) - 6;
        content[digestEnd] = content.at(digestEnd) == '0' ? '1' : '0';
        QVERIFY(file.seek(0));
        QCOMPARE(file.write(content), content.size());
        file.close();
        std::optional<SendJournal> restarted;
        const auto giveBack = qScopeGuard([&h] { h.context.journal = &h.journal; });
        const auto startAgain = [&] {
            restarted.reset();
            restarted.emplace(h.t.db());
            h.context.journal = &*restarted;
        };
        startAgain();

        w = h.open();
        Press(w, InteractiveWindow::StartButton);
        h.clock.set(h.clock.now().addSecs(3600));
        w->timerTick();
        QCOMPARE(h.device().entries("Fetch").size(), 3);
        QCOMPARE(sentTo("+111"), 1);
        QCOMPARE(w->queue().rowCount(), 1);
        QVERIFY2(w->statusText().endsWith(QLatin1String("; 1 Reply Waits For Your Decision As The Send Journal Was "
                                                        "Damaged")),
                 qPrintable(w->statusText()));
        QVERIFY2(h.dialogs.messageTexts().join('|').contains(QLatin1String("the replies queued later wait as well")),
                 qPrintable(h.dialogs.messageTexts().join('|')));

        Press(w, InteractiveWindow::StopButton);
        if (answer >= 0)
            h.dialogs.choices.enqueue(answer);
        Press(w, InteractiveWindow::StartButton);
        const auto asked = [&h] {
            QList<FakeDialogs::Call> choices;
            for (const FakeDialogs::Call& call : h.dialogs.calls) {
                if (call.kind == FakeDialogs::Kind::Choice)
                    choices.append(call);
            }
            return choices;
        };
        QCOMPARE(asked().size(), 1);
        const QString question = asked().first().text;
        QVERIFY2(question.contains(QLatin1String("- 1 queued since the send journal was found damaged (line 2)"))
                     && question.contains(QLatin1String("To: +111.")),
                 qPrintable(question));
        QCOMPARE(sentTo("+111"), replies);

        // A new message: answered as usual once the operator has decided.
        h.device().messages.append(FakeGsmDevice::Message(2, "+222", "price"));
        h.clock.set(h.clock.now().addSecs(3600));
        w->timerTick();
        QCOMPARE(sentTo("+222"), answer >= 0 ? 1 : 0);
        Close(w);

        startAgain();
        w = h.open();
        Press(w, InteractiveWindow::StartButton);
        QCOMPARE(sentTo("+111"), replies);
        QCOMPARE(sentTo("+222"), answer >= 0 ? 1 : 0);
        QCOMPARE(h.t.count("ResBoxSMS"), answer >= 0 ? 0 : 2);
        QCOMPARE(asked().size(), answer >= 0 ? 1 : 2); // Escape: asked again
        Close(w);
    }

    void deleteQueuedReply()
    {
        Interactive h;
        InteractiveWindow* w = h.open();
        Press(w, InteractiveWindow::DeleteButton);
        QCOMPARE(h.dialogs.calls.size(), 1);
        QCOMPARE(h.dialogs.last()->text, QStringLiteral("Do You Want To Delete This Data"));
        QCOMPARE(h.dialogs.last()->title, QStringLiteral("Delete Confirme"));
        Close(w);

        Queued(h, "+1", "r1");
        Queued(h, "+2", "r2");
        w = h.open();
        h.dialogs.answers.enqueue(DialogAnswer::Yes);
        Press(w, InteractiveWindow::DeleteButton);
        QCOMPARE(w->queue().rowCount(), 1);
        QCOMPARE(h.scalar("SELECT SendMsg FROM ResBoxSMS"), QStringLiteral("r2"));
    }
};

QTEST_MAIN(TestInteractiveWindow)
#include "test_interactive_window.moc"
