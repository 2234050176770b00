#include "base/app/twips.h"
#include "base/compose/char_counter.h"
#include "base/settings/settings_store.h"
#include "outbox/yield_script.h"
#include "shell/commands.h"
#include "support/window_harness.h"
#include "widgets/compose/message_editor.h"
#include "widgets/contacts/client_picker.h"
#include "widgets/outbox/quick_send_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

namespace {

void QuietSettings()
{
    ClearSettingsForTesting();
    WriteSetting(SettingsSection::SMSCore, QStringLiteral("SendDelay"), QStringLiteral("0"));
}

QString Status(QWidget* w)
{
    return Child<QLabel>(w, QStringLiteral("Label2(3)"))->text();
}

QLineEdit* Phone(QWidget* w)
{
    return Child<QLineEdit>(w, QStringLiteral("Text1"));
}

} // namespace

class TestQuickSendWindow : public QObject {
    Q_OBJECT
private slots:
    // "Send SMS Now" shows the window modally; a send writes no table and
    // leaves phone and text for another send.
    void modalFromTheRibbon()
    {
        WindowHarness h;
        QuietSettings();
        bool checked = false;
        h.openModal<QuickSendWindow>(CommandId::SendSmsNow, [&](QuickSendWindow& w) {
            QCOMPARE(w.windowTitle(), QStringLiteral("Send SMS"));
            QVERIFY(w.isModal());
            QVERIFY(!(w.windowFlags() & Qt::WindowCloseButtonHint));
            // The modal path places it as it places a child.
            QCOMPARE(w.pos(), h.main.frameGeometry().topLeft() + QPoint(TwipsToPixels(100), TwipsToPixels(200)));
            QCOMPARE(w.editor()->encodingLabel()->text(), QStringLiteral("GSM 7 Bit"));
            QCOMPARE(w.editor()->counterLabel()->text(), QStringLiteral("0 (160 Left)"));
            QCOMPARE(w.editor()->optionsLabel()->text(), QString());
            QCOMPARE(Status(&w), QStringLiteral("Status"));
            QVERIFY(Phone(&w)->text().isEmpty());
            QVERIFY(w.editor()->plainText().isEmpty());

            TypeInto(Phone(&w), QStringLiteral("0170"));
            w.editor()->setPlainText(QStringLiteral("  Hi ~Name~ "));
            w.editor()->clickButton(EditorButton::Long);
            Press(&w, QuickSendWindow::SendButton);
            QCOMPARE(Status(&w), QStringLiteral("Message Send To :0170"));
            QCOMPARE(h.fake->sent.size(), 1);
            QCOMPARE(h.fake->sent[0].text, QStringLiteral("Hi ~Name~"));
            QCOMPARE(h.fake->sent[0].longMessage, pdu::LongMode::Concatenate);
            QCOMPARE(Phone(&w)->text(), QStringLiteral("0170"));
            QCOMPARE(w.editor()->plainText(), QStringLiteral("  Hi ~Name~ "));
            checked = true;
            Press(&w, QuickSendWindow::CloseButton);
        });
        QVERIFY(checked);
        QVERIFY(!h.find<QuickSendWindow>());
        for (const char* table : {"OutBoxSMS", "OutBoxSMSHistory", "ResBoxSMSHistory"})
            QCOMPARE(h.t.count(QString::fromLatin1(table)), 0);
        // The device stays for the other windows.
        QVERIFY(!h.fake->log.contains(QStringLiteral("Disconnect")));
    }

    // A second "Send SMS" during a yield sends nothing twice, and the send
    // goes with what it took at the click. "Close" during a yield ends the
    // send there (nothing sent) and closes the window once it has returned.
    void busyWhileSending()
    {
        WindowHarness h;
        QuietSettings();
        QuickSendWindow* w = QuickSendWindow::ShowFilled(h.context, QStringLiteral("0170"), QStringLiteral("first"));
        QPointer<QuickSendWindow> window = w;
        YieldScript yields;
        yields.actions[1] = [&] {
            QVERIFY(w->sending());
            w->sendPressed();
            Phone(w)->setText(QStringLiteral("0999"));
            w->setMessageText(QStringLiteral("changed"));
        };
        yields.arm();
        Press(w, QuickSendWindow::SendButton);
        yields.disarm();
        QCOMPARE(yields.yields, 2);
        QCOMPARE(h.fake->sent.size(), 1);
        QCOMPARE(h.fake->sent[0].phone, QStringLiteral("0170"));
        QCOMPARE(h.fake->sent[0].text, QStringLiteral("first"));
        QVERIFY(!w->sending());

        YieldScript closing;
        closing.actions[2] = [&] {
            Press(w, QuickSendWindow::CloseButton);
            QVERIFY(window); // waits for the send
        };
        closing.arm();
        Press(w, QuickSendWindow::SendButton);
        closing.disarm();
        QCOMPARE(h.fake->sent.size(), 1);
        QVERIFY(h.dialogs.calls.isEmpty());
        QTRY_VERIFY(!window);
    }

    // Typed keys are filtered; the picker and the inbox put any phone there.
    void phoneBox()
    {
        WindowHarness h;
        h.client(QStringLiteral("Ann"), QStringLiteral("+44 7700-1"), QStringLiteral("G"));
        QuickSendWindow* w = QuickSendWindow::ShowFilled(h.context, QString(), QString());
        QVERIFY(!w->isModal());
        TypeInto(Phone(w), QStringLiteral("+44a1.2"));
        QCOMPARE(Phone(w)->text(), QStringLiteral("441.2"));

        // Closing the picker without "Select" leaves the typed phone.
        h.runModal([&] { Press(w, QuickSendWindow::SelectClientButton); },
                   [&](QWidget* picker) {
                       QVERIFY(qobject_cast<ClientPickerWindow*>(picker));
                       picker->close();
                   });
        QCOMPARE(Phone(w)->text(), QStringLiteral("441.2"));
        h.runModal([&] { Press(w, QuickSendWindow::SelectClientButton); },
                   [&](QWidget* picker) { qobject_cast<ClientPickerWindow*>(picker)->selectPressed(); });
        QCOMPARE(Phone(w)->text(), QStringLiteral("+44 7700-1"));

        // Reply and Forward replace what the open window holds.
        QCOMPARE(QuickSendWindow::ShowFilled(h.context, QStringLiteral("+15550001"), QString()), w);
        QCOMPARE(Phone(w)->text(), QStringLiteral("+15550001"));
        QVERIFY(w->editor()->plainText().isEmpty());
        QuickSendWindow::ShowFilled(h.context, QString(), QStringLiteral("forwarded text"));
        QVERIFY(Phone(w)->text().isEmpty());
        QCOMPARE(w->editor()->plainText(), QStringLiteral("forwarded text"));
        QCOMPARE(w->editor()->counterLabel()->text(), QStringLiteral("14(146) Left"));

        // "Send SMS Now" while it is open brings it forward: no second one.
        h.runCommand(CommandId::SendSmsNow);
        QCOMPARE(h.find<QuickSendWindow>(), w);
        QVERIFY(!w->isModal());
    }

    // The counter counts the message the engine then sends: the stored mode
    // and character set, the device's where none is stored (the settings
    // window's Apply writes them there), and the toggles over both.
    void counterCountsWhatIsSent_data()
    {
        QTest::addColumn<int>("deviceMode");
        QTest::addColumn<QString>("storedCharacter");
        QTest::addColumn<bool>("longToggle");
        QTest::addColumn<QString>("counter");
        const int truncate = int(pdu::LongMode::Truncate), simple = int(pdu::LongMode::SimpleSplit);
        QTest::newRow("nothing stored") << truncate << QString() << false << "10 Will Be Cut";
        QTest::newRow("the device's mode") << simple << QString() << false << "2 SMS, 150 Left";
        QTest::newRow("the stored set") << simple << "Unicode (16-Bit)" << false << "3 SMS, 40 Left";
        QTest::newRow("Long SMS over both") << simple << "Unicode (16-Bit)" << true << "3 SMS, 31 Left";
    }
    void counterCountsWhatIsSent()
    {
        QFETCH(int, deviceMode);
        QFETCH(QString, storedCharacter);
        QFETCH(bool, longToggle);
        QFETCH(QString, counter);
        WindowHarness h;
        QuietSettings();
        if (!storedCharacter.isEmpty())
            WriteSetting(SettingsSection::SMSCore, QStringLiteral("Character"), storedCharacter);
        h.device().setLongMessage(static_cast<pdu::LongMode>(deviceMode));
        const QString text(170, u'a');
        QuickSendWindow* w = QuickSendWindow::ShowFilled(h.context, QStringLiteral("0170"), text);
        if (longToggle)
            w->editor()->clickButton(EditorButton::Long);
        QCOMPARE(w->editor()->counterLabel()->text(), counter);

        Press(w, QuickSendWindow::SendButton);
        QCOMPARE(h.fake->sent.size(), 1);
        const FakeGsmDevice::SentSms& sent = h.fake->sent.first();
        QCOMPARE(CounterText(MessageCount::of(pdu::PlanText(sent.text, sent.character, sent.longMessage))), counter);
    }
};

QTEST_MAIN(TestQuickSendWindow)
#include "test_quick_send_window.moc"
