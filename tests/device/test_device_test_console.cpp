#include "device/settings_window_fixture.h"
#include "shell/commands.h"
#include "support/fake_gsm_device.h"
#include "widgets/device/device_test_console.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

// The device test console under the settings window: the test SMS and WAP
// push, the device's inbox and the device information, each on the port
// settings the window shows.

class TestDeviceTestConsole : public QObject {
    Q_OBJECT
private slots:
    void init() { ClearSettingsForTesting(); }

    // A fresh console: empty test boxes, the SIM memory, no message listed,
    // nothing read from the device yet.
    void opensEmpty()
    {
        SettingsHarness h;
        h.open();
        QCOMPARE(h.get<QTabWidget>("TabControl1")->currentIndex(), 0);
        QCOMPARE(h.edit("txtPhone")->text(), QString());
        QCOMPARE(h.get<QPlainTextEdit>("txtMessage")->toPlainText(), QString());
        QVERIFY(!h.get<QCheckBox>("chkAlert")->isChecked());
        QCOMPARE(h.list("cboMsgMemory")->text(), QStringLiteral("SIM"));
        QCOMPARE(h.inbox()->topLevelItemCount(), 0);
        QVERIFY(h.edit("txtURL")->text().startsWith(QLatin1String("https://")));
        QVERIFY(!h.get<QCheckBox>("chkCreated")->isChecked());
        QVERIFY(!h.get<QCheckBox>("chkExpiry")->isChecked());
        QCOMPARE(h.get<QDateEdit>("dtpCreated")->date(), QDate(2025, 3, 14));
        QCOMPARE(h.get<QDateEdit>("dtpCreated")->maximumDate(), QDate(2025, 3, 14));
        QCOMPARE(h.get<QProgressBar>("prbSignal")->value(), 0);
        QCOMPARE(h.label("lblNetwork")->text(), QStringLiteral("---"));
        for (const QString& name : InformationLabels)
            QCOMPARE(h.label(qPrintable(name))->text(), QStringLiteral("---"));
        QVERIFY(h.dialogs.calls.isEmpty());
    }

    // The console as built: its tabs, and the lists whose entries the test
    // sends take by position.
    void smoke()
    {
        SettingsHarness h;
        h.open();
        auto* tabs = h.get<QTabWidget>("TabControl1");
        QCOMPARE(tabs->count(), 4);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Send SMS"));
        QCOMPARE(tabs->tabText(3), QStringLiteral("Device Information"));
        QCOMPARE(h.list("cboLongMsg")->itemText(3), QStringLiteral("Concatenate"));
        QCOMPARE(h.list("cboCharacter")->itemText(2), QStringLiteral("Unicode (16-Bit)"));
        QCOMPARE(h.list("cboValidity")->itemText(0), QStringLiteral("Min"));
        QCOMPARE(h.list("cboExpiry")->itemText(3), QStringLiteral("Month"));
        QCOMPARE(h.inbox()->headerItem()->text(2), QStringLiteral("Time"));
    }

    void testSms()
    {
        SettingsHarness h;
        h.open();
        h.fake->log.clear();
        h.edit("txtPhone")->setText(QStringLiteral("   "));
        h.click(DeviceTestConsole::SendSmsButton);
        QCOMPARE(h.boxes(), QStringList{QStringLiteral("Pellora|Destination phone number is required!")});
        QCOMPARE(h.dialogs.calls.first().icon, DialogIcon::Warning);
        QVERIFY(h.fake->log.isEmpty());

        h.dialogs.clear();
        h.edit("txtPhone")->setText(QStringLiteral("0170123"));
        h.get<QPlainTextEdit>("txtMessage")->setPlainText(QStringLiteral("Hello\nthere"));
        h.get<QCheckBox>("chkAlert")->setChecked(true);
        h.choose("cboLongMsg", QStringLiteral("Formatted Split"));
        h.choose("cboCharacter", QStringLiteral("Unicode (16-Bit)"));
        h.choose("cboValidity", QStringLiteral("Day"));
        h.edit("txtValidity")->setText(QStringLiteral("12"));
        h.click(DeviceTestConsole::SendSmsButton);
        QCOMPARE(h.boxes(), QStringList{QStringLiteral("Pellora|Message sent!")});
        QCOMPARE(h.dialogs.calls.first().icon, DialogIcon::Information);
        QCOMPARE(h.fake->sent.size(), 1);
        const FakeGsmDevice::SentSms& sms = h.fake->sent.first();
        QCOMPARE(sms.phone, QStringLiteral("0170123"));
        QCOMPARE(sms.text, QStringLiteral("Hello\nthere"));
        QVERIFY(sms.flash);
        QCOMPARE(sms.longMessage, pdu::LongMode::FormattedSplit);
        QCOMPARE(sms.character, pdu::Alphabet::Ucs2);
        QCOMPARE(sms.validity, QStringLiteral("12D"));
        QCOMPARE(h.button(DeviceTestConsole::SendSmsButton)->text(), QStringLiteral("Send Message"));
        // The test writes neither delay, retries, time-out nor service centre;
        // its options went with the message, and the device keeps its own for
        // the sessions that follow.
        QVERIFY(h.fake->entries(QStringLiteral("set SendDelay")).isEmpty());
        QVERIFY(h.fake->entries(QStringLiteral("set SMSC")).isEmpty());
        for (const char* member : {"set LongMessage", "set Character", "set Validity"})
            QVERIFY2(h.fake->entries(QLatin1String(member)).isEmpty(), member);
        QCOMPARE(h.fake->SmsSettings(), SmsOptions{});

        h.dialogs.clear();
        h.fake->failNext(QStringLiteral("SendSms"), 300500, QStringLiteral("Unknown error"));
        h.click(DeviceTestConsole::SendSmsButton);
        QCOMPARE(h.boxes(), (QStringList{"Pellora|Unknown error", "Pellora|Cant Send Message!"}));
        QCOMPARE(h.button(DeviceTestConsole::SendSmsButton)->text(), QStringLiteral("Send Message"));
    }

    void testWapPush()
    {
        SettingsHarness h;
        h.open();
        h.edit("Text2")->setText(QStringLiteral(" "));
        h.click(DeviceTestConsole::SendWapButton);
        QCOMPARE(h.boxes(), QStringList{QStringLiteral("Pellora|Destination phone number is required!")});
        QVERIFY(h.fake->sentWap.isEmpty());

        h.dialogs.clear();
        h.edit("Text2")->setText(QStringLiteral("0170999"));
        h.get<QPlainTextEdit>("Text1")->setPlainText(QStringLiteral("New offer"));
        h.edit("txtURL")->setText(QStringLiteral("http://wap.example/a"));
        h.choose("cboAction", QStringLiteral("signal-medium"));
        h.click(DeviceTestConsole::SendWapButton);
        QCOMPARE(h.boxes(), QStringList{QStringLiteral("Pellora|WAP Push Sent!")});
        QCOMPARE(h.dialogs.calls.first().icon, DialogIcon::None);
        FakeGsmDevice::SentWap wap = h.fake->sentWap.last();
        QCOMPARE(wap.recipient, QStringLiteral("0170999"));
        QCOMPARE(wap.text, QStringLiteral("New offer"));
        QCOMPARE(wap.url, QStringLiteral("http://wap.example/a"));
        QCOMPARE(wap.action, qint16(2));
        QVERIFY(!wap.created.isValid());
        QCOMPARE(wap.expiry, QStringLiteral("0"));

        h.get<QCheckBox>("chkCreated")->setChecked(true);
        h.get<QDateEdit>("dtpCreated")->setDate(QDate(2025, 3, 1));
        h.get<QCheckBox>("chkExpiry")->setChecked(true);
        h.edit("txtExpiry")->setText(QStringLiteral("2 "));
        h.choose("cboExpiry", QStringLiteral("Week"));
        h.click(DeviceTestConsole::SendWapButton);
        wap = h.fake->sentWap.last();
        QCOMPARE(wap.created.date(), QDate(2025, 3, 1));
        QCOMPARE(wap.expiry, QStringLiteral("2W"));
        // The push goes with the device's validity and leaves its settings.
        QCOMPARE(wap.validity, h.fake->Validity());
        QVERIFY(h.fake->entries(QStringLiteral("set ")).filter(QRegularExpression("LongMessage|Character")).isEmpty());

        // A failure: the window's box only (no report of the device's).
        h.dialogs.clear();
        h.fake->failNext(QStringLiteral("WapSend"), 300500, QStringLiteral("Unknown error"));
        h.click(DeviceTestConsole::SendWapButton);
        QCOMPARE(h.boxes(), QStringList{QStringLiteral("Pellora|Cant Send WAP Push Message!")});
        QCOMPARE(h.button(DeviceTestConsole::SendWapButton)->text(), QStringLiteral("Send WAP Push Message"));
    }

    void testInboxReadsTheChosenMemory()
    {
        SettingsHarness h;
        h.open();
        h.fake->byMemory = true;
        h.fake->memories[QStringLiteral("SM")] = {FakeGsmDevice::Message(1, "+111", "sim one")};
        h.fake->memories[QStringLiteral("ME")] = {FakeGsmDevice::Message(4, "+444", "<b>phone</b>"),
                                                  FakeGsmDevice::Message(6, "+666", "six"),
                                                  FakeGsmDevice::Message(9, "+999", "nine")};
        // Another window chose the phone memory last; the test reads "SIM".
        h.fake->setMessageMemory(QStringLiteral("ME"));
        h.fake->log.clear();
        h.click(DeviceTestConsole::InboxRefreshButton);
        QCOMPARE(h.inboxRows(), QStringList{QStringLiteral("+111|sim one")});
        QCOMPARE(h.label("lblMsgCount")->text(),
                 QStringLiteral("Total Messages: 1\n(double click on a message to view)"));
        QVERIFY(h.fake->log.contains(QStringLiteral("set MessageMemory=SM")));
        // No concatenation flag is written.
        QCOMPARE(h.fake->entries(QStringLiteral("Fetch")), QStringList{QStringLiteral("Fetch 2 SM joined")});

        h.choose("cboMsgMemory", QStringLiteral("Phone"));
        h.click(DeviceTestConsole::InboxRefreshButton);
        QCOMPARE(h.inboxRows(), (QStringList{"+444|<b>phone</b>", "+666|six", "+999|nine"}));
        QCOMPARE(h.inbox()->topLevelItem(0)->data(0, Qt::UserRole).toString(), QStringLiteral("M4"));
        QCOMPARE(h.inbox()->topLevelItem(0)->checkState(0), Qt::Unchecked);
        QVERIFY(!h.inbox()->topLevelItem(0)->text(2).isEmpty());
        QCOMPARE(h.label("lblMsgCount")->textFormat(), Qt::PlainText);

        // A failed fetch keeps the rows and says that it failed.
        h.fake->failNext(QStringLiteral("Fetch"), GsmDevice::ErrorTimeout, QStringLiteral("No answer"));
        h.dialogs.clear();
        h.click(DeviceTestConsole::InboxRefreshButton);
        QCOMPARE(h.inboxRows().size(), 3);
        QCOMPARE(h.boxes(), QStringList{QStringLiteral("Pellora|No answer")});
        QCOMPARE(h.label("lblMsgCount")->text(), QStringLiteral("Messages Could Not Be Read: No answer"));
    }

    void testInboxDeleteAndView()
    {
        SettingsHarness h;
        h.open();
        h.fake->messages = {FakeGsmDevice::Message(1, "+111", "one", QDateTime(QDate(2025, 1, 2), QTime(3, 4)),
                                                   QStringLiteral("REC READ")),
                            FakeGsmDevice::Message(2, "+222", "two"), FakeGsmDevice::Message(3, "+333", "three")};
        h.click(DeviceTestConsole::InboxRefreshButton);
        QCOMPARE(h.inboxRows().size(), 3);

        // View: the first selected row.
        h.inbox()->topLevelItem(0)->setSelected(true);
        h.dialogs.clear();
        emit h.inbox()->itemDoubleClicked(h.inbox()->topLevelItem(0), 0);
        QCOMPARE(h.boxes(), QStringList{QStringLiteral("From: +111|REC READ\n\none")});
        QCOMPARE(h.dialogs.calls.first().icon, DialogIcon::None);

        // No: nothing deleted, the list is rebuilt from the device's list.
        h.inbox()->topLevelItem(0)->setCheckState(0, Qt::Checked);
        h.dialogs.clear();
        h.fake->log.clear();
        h.dialogs.answers.enqueue(DialogAnswer::No);
        h.click(DeviceTestConsole::InboxDeleteButton);
        QCOMPARE(h.dialogs.calls.first().text, QStringLiteral("Delete selected message(s)?"));
        QCOMPARE(h.dialogs.calls.first().title, QStringLiteral("Pellora"));
        QCOMPARE(h.dialogs.calls.first().icon, DialogIcon::None);
        QCOMPARE(h.dialogs.calls.first().defaultAnswer, DialogAnswer::Yes);
        QVERIFY(h.fake->entries(QStringLiteral("Delete")).isEmpty());
        QCOMPARE(h.inboxRows().size(), 3);
        QCOMPARE(h.inbox()->topLevelItem(0)->checkState(0), Qt::Unchecked);

        // Two ticked rows: the lower one first.
        h.inbox()->topLevelItem(0)->setCheckState(0, Qt::Checked);
        h.inbox()->topLevelItem(2)->setCheckState(0, Qt::Checked);
        h.dialogs.answers.enqueue(DialogAnswer::Yes);
        h.click(DeviceTestConsole::InboxDeleteButton);
        QCOMPARE(h.fake->entries(QStringLiteral("Delete")), (QStringList{"Delete 3", "Delete 1"}));
        QCOMPARE(h.inboxRows(), QStringList{QStringLiteral("+222|two")});
        QCOMPARE(h.label("lblMsgCount")->text(),
                 QStringLiteral("Total Messages: 1\n(double click on a message to view)"));

        // A failed delete stops the deleting; the list is rebuilt.
        h.fake->messages = {FakeGsmDevice::Message(1, "+1", "a"), FakeGsmDevice::Message(2, "+2", "b"),
                            FakeGsmDevice::Message(3, "+3", "c")};
        h.click(DeviceTestConsole::InboxRefreshButton);
        for (int i = 0; i < 3; ++i)
            h.inbox()->topLevelItem(i)->setCheckState(0, Qt::Checked);
        h.fake->log.clear();
        h.fake->failNext(QStringLiteral("Delete"), 300321, QStringLiteral("Invalid memory index"));
        h.dialogs.clear();
        h.dialogs.answers.enqueue(DialogAnswer::Yes);
        h.click(DeviceTestConsole::InboxDeleteButton);
        QCOMPARE(h.fake->entries(QStringLiteral("Delete")), QStringList{QStringLiteral("Delete 3")});
        QCOMPARE(h.boxes().last(), QStringLiteral("Pellora|Invalid memory index"));
        QCOMPARE(h.inboxRows().size(), 3);
        QCOMPARE(h.label("lblMsgCount")->text(),
                 QStringLiteral("Total Messages: 3\n(double click on a message to view)"));
    }

    // The From column shows a whole international number beside its check box.
    void inboxFromColumnFitsAFullInternationalNumber()
    {
        SettingsHarness h;
        h.open();
        h.fake->messages = {FakeGsmDevice::Message(1, QStringLiteral("+447700900123456"), QStringLiteral("Hi"))};
        h.click(DeviceTestConsole::InboxRefreshButton);
        QTreeWidget* list = h.inbox();
        const int needed = list->fontMetrics().horizontalAdvance(list->topLevelItem(0)->text(0))
            + list->style()->pixelMetric(QStyle::PM_IndicatorWidth);
        QVERIFY2(list->columnWidth(0) > needed,
                 qPrintable(QStringLiteral("%1 for %2").arg(list->columnWidth(0)).arg(needed)));
    }

    void emptyInboxCountHasNoHint()
    {
        SettingsHarness h;
        h.open();
        h.click(DeviceTestConsole::InboxRefreshButton);
        QCOMPARE(h.label("lblMsgCount")->text(), QStringLiteral("Total Messages: 0"));
    }

    void deviceInformation_data()
    {
        QTest::addColumn<int>("battery");
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("batteryText");
        QTest::addColumn<QString>("ownText");
        QTest::addColumn<QString>("network");
        QTest::addColumn<QString>("networkText");
        QTest::newRow("battery unknown, no network") << -1 << ""
                                                     << "Unknown"
                                                     << "Unknown"
                                                     << ""
                                                     << "Read timeout";
        QTest::newRow("battery 80") << 80 << "+4915"
                                    << "80%"
                                    << "+4915"
                                    << "<b>Acme</b> Mobile"
                                    << "<b>Acme</b> Mobile";
    }

    void deviceInformation()
    {
        QFETCH(int, battery);
        QFETCH(QString, own);
        QFETCH(QString, batteryText);
        QFETCH(QString, ownText);
        QFETCH(QString, network);
        QFETCH(QString, networkText);
        SettingsHarness h;
        h.open();
        h.fake->networkOperator = network;
        h.fake->battery = qint16(battery);
        h.fake->ownNumber = own;
        h.fake->manufacturer = QStringLiteral("<i>Acme</i>");
        h.fake->signal = 55;
        h.fake->log.clear();
        h.click(DeviceTestConsole::InformationRefreshButton);
        QCOMPARE(h.get<QProgressBar>("prbSignal")->value(), 55);
        QVERIFY(h.get<QProgressBar>("prbSignal")->isEnabled());
        QCOMPARE(h.label("lblNetwork")->text(), networkText);
        QCOMPARE(h.label("lblManufacturer")->text(), QStringLiteral("<i>Acme</i>"));
        QCOMPARE(h.label("lblModel")->text(), QStringLiteral("M1"));
        QCOMPARE(h.label("lblRevision")->text(), QStringLiteral("1.0"));
        QCOMPARE(h.label("lblIMEI")->text(), QStringLiteral("490154203237518"));
        QCOMPARE(h.label("lblIMSI")->text(), QStringLiteral("310150123456789"));
        QCOMPARE(h.label("lblBattery")->text(), batteryText);
        QCOMPARE(h.label("lblOwnNum")->text(), ownText);
        for (const QString& name : InformationLabels) {
            QVERIFY(h.label(qPrintable(name))->isEnabled());
            QCOMPARE(h.label(qPrintable(name))->textFormat(), Qt::PlainText);
        }
        QCOMPARE(h.button(DeviceTestConsole::InformationRefreshButton)->text(), QStringLiteral("Refresh"));
        QCOMPARE(h.fake->log.mid(h.fake->log.indexOf("SignalStrengh")),
                 (QStringList{"SignalStrengh", "NetworkOperator", "Manufacturer", "Model", "Revision", "IMEI", "IMSI",
                              "BatteryLevel", "OwnNumber"}));
        QVERIFY(h.dialogs.calls.isEmpty());
    }

    void deviceInformationFailures()
    {
        SettingsHarness h;
        h.open();
        // The error check fails before the values are read: all seven "---".
        h.fake->failNext(QStringLiteral("SignalStrengh"), GsmDevice::ErrorTimeout, QStringLiteral("No answer"));
        h.click(DeviceTestConsole::InformationRefreshButton);
        QCOMPARE(h.get<QProgressBar>("prbSignal")->value(), 0);
        QVERIFY(!h.get<QProgressBar>("prbSignal")->isEnabled());
        for (const QString& name : InformationLabels)
            QCOMPARE(h.label(qPrintable(name))->text(), QStringLiteral("---"));
        QVERIFY(!h.fake->log.contains(QStringLiteral("Manufacturer")));
        QCOMPARE(h.dialogs.messageTexts().count(QStringLiteral("No answer")), 2);
        QCOMPARE(h.button(DeviceTestConsole::InformationRefreshButton)->text(), QStringLiteral("Refresh"));

        // A fault raised by the device: the notice, then back to normal.
        h.dialogs.clear();
        h.fake->failNext(QStringLiteral("Model"), 9, QStringLiteral("line lost"), FakeGsmDevice::Raise::Yes);
        h.click(DeviceTestConsole::InformationRefreshButton);
        QCOMPARE(h.boxes(),
                 QStringList{QStringLiteral("Check Connection|Cant Read Information Please Check your Setting")});
        QCOMPARE(h.dialogs.calls.first().icon, DialogIcon::Information);
        QCOMPARE(h.button(DeviceTestConsole::InformationRefreshButton)->text(), QStringLiteral("Refresh"));
        QCOMPARE(h.label("lblManufacturer")->text(), QStringLiteral("Acme"));
        for (const QString& name : InformationLabels.mid(1)) {
            QCOMPARE(h.label(qPrintable(name))->text(), QStringLiteral("---"));
            QVERIFY(h.label(qPrintable(name))->isEnabled());
        }
        QVERIFY(h.get<QProgressBar>("prbSignal")->isEnabled());
    }

    // The test sends yield once, the inbox read once, the information read
    // nine times: a click waiting at each yield runs there.
    void yieldsOfTheTests_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("yields");
        QTest::newRow("test sms") << DeviceTestConsole::SendSmsButton << 1;
        QTest::newRow("wap push") << DeviceTestConsole::SendWapButton << 1;
        QTest::newRow("inbox") << DeviceTestConsole::InboxRefreshButton << 1;
        QTest::newRow("information") << DeviceTestConsole::InformationRefreshButton << 9;
    }

    void yieldsOfTheTests()
    {
        QFETCH(QString, button);
        QFETCH(int, yields);
        SettingsHarness h;
        h.open();
        h.edit("txtPhone")->setText(QStringLiteral("1"));
        h.edit("Text2")->setText(QStringLiteral("1"));
        QCOMPARE(YieldsOfButton(h, qPrintable(button)), yields);
    }

    void closedDuringAYieldEndsQuietly()
    {
        SettingsHarness h;
        h.open();
        QPointer<DeviceSettingsWindow> window = h.window.data();
        h.fake->onOperation = [&](const QString& op) {
            if (op == QLatin1String("Manufacturer"))
                window->close();
        };
        h.click(DeviceTestConsole::InformationRefreshButton);
        // The reading stopped at the next yield; nothing more asked of the device.
        QVERIFY(!h.fake->log.contains(QStringLiteral("Model")));
        QVERIFY(h.dialogs.calls.isEmpty());
        QTRY_VERIFY(window.isNull() || !window->isVisible());
    }

    // Closed and opened again while a test waits on the modem: the window
    // stays open when the test ends, and the test runs to its end.
    void reopenedDuringATestStaysOpen()
    {
        SettingsHarness h;
        QPointer<DeviceSettingsWindow> window = &h.open();
        QVERIFY(window);
        bool reopened = false;
        h.fake->onOperation = [&](const QString& op) {
            if (op != QLatin1String("Manufacturer") || reopened)
                return;
            reopened = true;
            window->findChild<QPushButton*>(DeviceSettingsWindow::CloseButton)->click();
            // The close waits for the test, and the window says so.
            QVERIFY(window->isVisible());
            QVERIFY(window->closingNotice() && window->closingNotice()->isVisible());
            QCOMPARE(window->closingNotice()->text(), PelloraWindow::ClosingNoticeText());
            QVERIFY(OpenWindowForCommand(CommandId::Setting, h.context));
            QVERIFY(!window->closingNotice()->isVisible());
        };
        window->findChild<QPushButton*>(DeviceTestConsole::InformationRefreshButton)->click();
        QVERIFY(reopened);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(h.find<DeviceSettingsWindow>(), window.data());
        QCOMPARE(h.area->subWindowList().size(), 1);
        QVERIFY(h.fake->log.contains(QStringLiteral("OwnNumber")));
        // Its own Close still closes it.
        window->findChild<QPushButton*>(DeviceSettingsWindow::CloseButton)->click();
        QTRY_VERIFY(!window);
    }

    // Entries the device holds that cannot be read (cut short, undecodable)
    // are counted on the tab, with where they are and why.
    void skippedMessagesAreShownWithTheirReasons()
    {
        SettingsHarness h;
        h.open();
        h.fake->messages = {FakeGsmDevice::Message(1, QStringLiteral("+4470"), QStringLiteral("Hello"))};
        h.fake->unreadable = {
            UnreadableEntry{QStringLiteral("SM"), QStringLiteral("4"), QStringLiteral("truncated PDU")},
            UnreadableEntry{QStringLiteral("SM"), QStringLiteral("7"), QStringLiteral("compressed text")}};
        h.click(DeviceTestConsole::InboxRefreshButton);
        QLabel* skipped = h.label("lblSkipped");
        QVERIFY(!skipped->isHidden());
        QCOMPARE(skipped->text(), QStringLiteral("2 messages not listed: SM 4: truncated PDU; SM 7: compressed text"));
        QCOMPARE(skipped->textFormat(), Qt::PlainText);
        QCOMPARE(h.inbox()->topLevelItemCount(), 1);

        // A reading with nothing skipped hides it again.
        h.fake->unreadable.clear();
        h.click(DeviceTestConsole::InboxRefreshButton);
        QVERIFY(skipped->isHidden());
    }

    // The test SMS waits out the pause since the device's last message in
    // the event loop before it sends.
    void testSmsWaitsForThePauseBetweenMessages()
    {
        SettingsHarness h;
        h.open();
        h.fake->setSendDelay(300);
        h.edit("txtPhone")->setText(QStringLiteral("0170"));
        h.click(DeviceTestConsole::SendSmsButton);
        QElapsedTimer since;
        since.start();
        h.click(DeviceTestConsole::SendSmsButton);
        QCOMPARE(h.fake->sent.size(), 2);
        QVERIFY(since.elapsed() >= 250);
    }

    void anotherButtonDuringAYieldEndsTheRunningTest()
    {
        SettingsHarness h;
        h.open();
        h.edit("txtPhone")->setText(QStringLiteral("0170"));
        QPushButton* send = h.button(DeviceTestConsole::SendSmsButton);
        h.fake->onOperation = [&](const QString& op) {
            if (op == QLatin1String("SignalStrengh"))
                QMetaObject::invokeMethod(send, &QPushButton::click, Qt::QueuedConnection);
        };
        h.click(DeviceTestConsole::InformationRefreshButton);
        // The test SMS ran inside the information read's yield ...
        QCOMPARE(h.fake->sent.size(), 1);
        QCOMPARE(h.dialogs.messageTexts(), QStringList{QStringLiteral("Message sent!")});
        // ... and the information read ended there, back to normal.
        QVERIFY(!h.fake->log.contains(QStringLiteral("Manufacturer")));
        QCOMPARE(h.button(DeviceTestConsole::InformationRefreshButton)->text(), QStringLiteral("Refresh"));
        QCOMPARE(h.button(DeviceTestConsole::SendSmsButton)->text(), QStringLiteral("Send Message"));
        for (const QString& name : InformationLabels)
            QCOMPARE(h.label(qPrintable(name))->text(), QStringLiteral("---"));
        QCOMPARE(h.label("lblNetwork")->text(), QStringLiteral("---"));
        QVERIFY(h.label("lblNetwork")->isEnabled());
    }

    void keyFilters_data()
    {
        KeyFilterColumns();
        const int none = 0;
        QTest::newRow("validity letter") << "txtValidity" << none << "h" << false;
        QTest::newRow("expiry letter") << "txtExpiry" << none << "d" << false;
        QTest::newRow("phone plus") << "txtPhone" << none << "+" << false;
        QTest::newRow("phone digit") << "txtPhone" << none << "4" << true;
        QTest::newRow("wap phone letter") << "Text2" << none << "a" << false;
        QTest::newRow("long letter") << "cboLongMsg" << none << "C" << false;
        QTest::newRow("memory letter") << "cboMsgMemory" << none << "P" << false;
        QTest::newRow("action arrow") << "cboAction" << int(Qt::Key_Down) << "" << true;
        QTest::newRow("expiry unit letter") << "cboExpiry" << none << "W" << false;
    }

    void keyFilters() { CheckKeyFilterRow(); }

    // --- against the modem simulator ---------------------------------------

    void simulatorTestSmsAndWapPush()
    {
        SimSettingsHarness h;
        QVERIFY2(h.start(), qPrintable(h.sim.errorString()));
        h.get<QLineEdit>("txtPhone")->setText(QStringLiteral("07700900555"));
        h.get<QPlainTextEdit>("txtMessage")->setPlainText(QStringLiteral("Test from the settings window"));
        h.get<QCheckBox>("chkAlert")->setChecked(true);
        h.click(DeviceTestConsole::SendSmsButton);
        QCOMPARE(h.dialogs.messageTexts(), QStringList{QStringLiteral("Message sent!")});
        QList<SimMessage> received = h.sim.receivedMessages();
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().to, QStringLiteral("07700900555"));
        QCOMPARE(received.first().text, QStringLiteral("Test from the settings window"));
        QVERIFY(received.first().flash);

        // A refused send: the device's report, then the window's.
        h.devices.device().setSendRetry(0);
        QVERIFY(h.sim.command(QStringLiteral("fail-send 1 500")));
        h.dialogs.clear();
        h.click(DeviceTestConsole::SendSmsButton);
        QCOMPARE(h.dialogs.calls.size(), 2);
        QCOMPARE(h.dialogs.calls.last().text, QStringLiteral("Cant Send Message!"));

        h.dialogs.clear();
        h.get<QLineEdit>("Text2")->setText(QStringLiteral("07700900666"));
        h.get<QPlainTextEdit>("Text1")->setPlainText(QStringLiteral("Offer"));
        h.get<QLineEdit>("txtURL")->setText(QStringLiteral("http://wap.example/o"));
        h.get<QCheckBox>("chkExpiry")->setChecked(true);
        h.click(DeviceTestConsole::SendWapButton);
        QCOMPARE(h.dialogs.messageTexts(), QStringList{QStringLiteral("WAP Push Sent!")});
        received = h.sim.receivedMessages();
        QVERIFY(received.size() >= 2);
        QCOMPARE(received.last().to, QStringLiteral("07700900666"));
        QCOMPARE(received.last().port, 2948);
    }

    // With no port chosen in the window, a test goes through the port the
    // device has (an empty port is not written).
    void emptyPortKeepsTheDevicesPort()
    {
        SimSettingsHarness h;
        QVERIFY2(h.start(), qPrintable(h.sim.errorString()));
        h.devices.device().setPort(h.sim.devicePath());
        h.list("cboPort")->setText(QString());
        h.edit("txtPhone")->setText(QStringLiteral("07700900555"));
        h.get<QPlainTextEdit>("txtMessage")->setPlainText(QStringLiteral("No port chosen"));
        h.click(DeviceTestConsole::SendSmsButton);
        QCOMPARE(h.dialogs.messageTexts(), QStringList{QStringLiteral("Message sent!")});
        QCOMPARE(h.devices.device().Port(), h.sim.devicePath());
        QCOMPARE(h.sim.receivedMessages().size(), 1);
    }

    void simulatorInboxWithDelete()
    {
        SimSettingsHarness h;
        QVERIFY2(h.start(), qPrintable(h.sim.errorString()));
        h.click(DeviceTestConsole::InboxRefreshButton);
        QCOMPARE(h.inbox()->topLevelItemCount(), 3);
        QCOMPARE(h.inbox()->topLevelItem(0)->text(0), QStringLiteral("+447700900111"));
        QVERIFY(h.inbox()->topLevelItem(1)->text(1).endsWith(QLatin1String("End.")));
        QCOMPARE(h.get<QLabel>("lblMsgCount")->text(),
                 QStringLiteral("Total Messages: 3\n(double click on a message to view)"));

        // Delete the two-part message and the last one.
        h.inbox()->topLevelItem(1)->setCheckState(0, Qt::Checked);
        h.inbox()->topLevelItem(2)->setCheckState(0, Qt::Checked);
        h.dialogs.answers.enqueue(DialogAnswer::Yes);
        h.click(DeviceTestConsole::InboxDeleteButton);
        QCOMPARE(h.inbox()->topLevelItemCount(), 1);
        QCOMPARE(h.sim.logLinesStartingWith(QStringLiteral("DELETE ")).size(), 3); // every part
        // Read again: the device holds the one message left.
        h.click(DeviceTestConsole::InboxRefreshButton);
        QCOMPARE(h.inbox()->topLevelItemCount(), 1);
        QCOMPARE(h.inbox()->topLevelItem(0)->text(0), QStringLiteral("+447700900111"));

        // The phone memory when chosen.
        ChoiceList* memory = h.get<ChoiceList>("cboMsgMemory");
        memory->setCurrentIndex(memory->findText(QStringLiteral("Phone")));
        h.click(DeviceTestConsole::InboxRefreshButton);
        QCOMPARE(h.inbox()->topLevelItemCount(), 1);
        QCOMPARE(h.inbox()->topLevelItem(0)->text(0), QStringLiteral("+447700900444"));
    }
};

QTEST_MAIN(TestDeviceTestConsole)
#include "test_device_test_console.moc"
