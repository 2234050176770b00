#include "base/app/twips.h"
#include "device/settings_window_fixture.h"
#include "support/fake_gsm_device.h"
#include "widgets/device/device_test_console.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

// The device settings window: the stored device and message settings it
// shows and saves, and connecting the device and applying them to it.

class TestDeviceSettingsWindow : public QObject {
    Q_OBJECT
private slots:
    void init() { ClearSettingsForTesting(); }

    void newUserSeesTheDefaults()
    {
        SettingsHarness h;
        FakeGsmDevice& device = h.device();
        device.setBaudRate(9600);
        device.setDataBits(7);
        device.setParity(QStringLiteral("E"));
        device.setStopBits(QStringLiteral("2"));
        device.setLongMessage(pdu::LongMode::FormattedSplit);
        device.setCharacter(pdu::Alphabet::EightBit);
        h.open();

        QCOMPARE(h.list("cboPort")->text(), QStringLiteral("COM1"));
        QVERIFY(h.list("cboPort")->currentIndex() >= 0);
        QCOMPARE(h.list("cboBaudRate")->text(), QStringLiteral("9600"));
        QCOMPARE(h.list("cboDataBits")->text(), QStringLiteral("7"));
        QCOMPARE(h.list("cboParity")->text(), QStringLiteral("E"));
        QCOMPARE(h.list("cboStopBits")->text(), QStringLiteral("2"));
        QVERIFY(!h.get<QCheckBox>("chkDisableCheckPIN")->isChecked());
        QCOMPARE(h.edit("txtPin")->text(), QString());
        // The device's own service centre comes once the window is shown.
        QCOMPARE(h.edit("txtSMSC")->text(), QString());
        QVERIFY(!h.fake->log.contains(QStringLiteral("SMSC")));
        QTRY_COMPARE(h.edit("txtSMSC")->text(), QStringLiteral("+447700900000"));
        QCOMPARE(h.edit("txtSendDelay")->text(), QStringLiteral("1"));
        QCOMPARE(h.edit("txtSendRetry")->text(), QStringLiteral("2"));
        QCOMPARE(h.edit("txtTimeout")->text(), QStringLiteral("30"));
        QCOMPARE(h.list("cboLongMsg")->text(), QStringLiteral("Formatted Split"));
        QCOMPARE(h.list("cboCharacter")->text(), QStringLiteral("ANSI (8-Bit)"));
        QCOMPARE(h.edit("txtValidity")->text(), QStringLiteral("24"));
        QCOMPARE(h.list("cboValidity")->text(), QStringLiteral("Hour"));
        QCOMPARE(h.edit("txtExpiry")->text(), QStringLiteral("24"));
        QCOMPARE(h.list("cboExpiry")->text(), QStringLiteral("Hour"));
        QCOMPARE(h.list("cboAction")->text(), QStringLiteral("signal-low"));
        QCOMPARE(h.edit("Text3")->text(), QStringLiteral("5"));

        QVERIFY(h.dialogs.calls.isEmpty());
        // Loading writes nothing to the store.
        QCOMPARE(Stored(QStringLiteral("Port")), Missing);
    }

    // The window as built: its name, caption and fixed size, a caption or a
    // name for every field, the PIN hidden and the port list's ends.
    void smoke()
    {
        SettingsHarness h;
        DeviceSettingsWindow& w = h.open();
        QCOMPARE(w.objectName(), QStringLiteral("Conn3"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Setting"));
        QCOMPARE(w.size(), TwipsToPixelSize(9375, 7695));
        QCOMPARE(w.minimumSize(), w.maximumSize());
        QCOMPARE(h.button(DeviceSettingsWindow::SaveButton)->text(), QStringLiteral("Save Setting"));

        QSet<const QWidget*> captioned;
        for (const QLabel* label : w.findChildren<QLabel*>()) {
            if (label->buddy())
                captioned.insert(label->buddy());
        }
        QList<QWidget*> fields;
        for (QLineEdit* edit : w.findChildren<QLineEdit*>()) {
            // A list's or a date box's own line is named with it.
            if (!qobject_cast<QComboBox*>(edit->parentWidget())
                && !qobject_cast<QAbstractSpinBox*>(edit->parentWidget()))
                fields.append(edit);
        }
        for (ChoiceList* list : w.findChildren<ChoiceList*>())
            fields.append(list);
        QVERIFY(fields.size() > 10);
        for (const QWidget* field : fields)
            QVERIFY2(captioned.contains(field) || !field->accessibleName().isEmpty(), qPrintable(field->objectName()));

        QCOMPARE(h.edit("txtPin")->echoMode(), QLineEdit::Password);
        ChoiceList* ports = h.list("cboPort");
        QCOMPARE(ports->itemText(0), QStringLiteral("Select Port"));
        QCOMPARE(ports->itemText(ports->count() - 1), QStringLiteral("COM256"));
        QVERIFY(ports->count() >= 257);
    }

    void openedByItsCommandWithoutCloseBox()
    {
        SettingsHarness h;
        h.runCommand(CommandId::Setting);
        h.runCommand(CommandId::Setting);
        QCOMPARE(h.area->subWindowList().size(), 1);
        QMdiSubWindow* sub = h.area->subWindowList().first();
        QVERIFY(!(sub->windowFlags() & Qt::WindowCloseButtonHint));
        auto* window = h.find<DeviceSettingsWindow>();
        QVERIFY(window);
        QCOMPARE(sub->pos(), QPoint(TwipsToPixels(100), TwipsToPixels(200)));
        window->findChild<QPushButton*>(DeviceSettingsWindow::CloseButton)->click();
        QTRY_VERIFY(h.area->subWindowList().isEmpty());
        QTRY_VERIFY(!h.find<DeviceSettingsWindow>());
    }

    void saveAndReopenRoundTrip()
    {
        SettingsHarness h;
        h.open();
        h.choose("cboPort", QStringLiteral("COM4"));
        h.choose("cboBaudRate", QStringLiteral("115200"));
        h.choose("cboDataBits", QStringLiteral("7"));
        h.choose("cboParity", QStringLiteral("O"));
        h.choose("cboStopBits", QStringLiteral("1.5"));
        h.get<QCheckBox>("chkDisableCheckPIN")->setChecked(true);
        h.edit("txtPin")->setText(QStringLiteral(" 2468 "));
        h.edit("txtSMSC")->setText(QString());
        h.edit("txtSendDelay")->setText(QString());
        h.edit("txtSendRetry")->setText(QStringLiteral("4"));
        h.edit("txtTimeout")->setText(QStringLiteral("45"));
        h.choose("cboLongMsg", QStringLiteral("Concatenate"));
        h.choose("cboCharacter", QStringLiteral("Unicode (16-Bit)"));
        h.choose("cboValidity", QStringLiteral("Day"));
        h.edit("txtValidity")->setText(QStringLiteral("12"));
        h.edit("txtExpiry")->setText(QStringLiteral("2"));
        h.choose("cboExpiry", QStringLiteral("Week"));
        h.choose("cboAction", QStringLiteral("signal-high"));
        h.edit("Text3")->setText(QStringLiteral("7.5"));

        h.dialogs.answers.enqueue(DialogAnswer::No);
        h.click(DeviceSettingsWindow::SaveButton);
        QCOMPARE(Stored(QStringLiteral("Port")), Missing);
        QCOMPARE(h.dialogs.calls.last().title, QStringLiteral("Save Setting"));
        QCOMPARE(h.dialogs.calls.last().text, QStringLiteral("Do You Want To Save New Setting"));
        QCOMPARE(h.dialogs.calls.last().icon, DialogIcon::Question);
        QCOMPARE(h.dialogs.calls.last().defaultAnswer, DialogAnswer::No);

        h.dialogs.answers.enqueue(DialogAnswer::Yes);
        h.click(DeviceSettingsWindow::SaveButton);
        QCOMPARE(ReadSetting(SettingsSection::SendSet, QStringLiteral("AutomaticTimer"), Missing),
                 QStringLiteral("7.5"));
        const QList<QPair<QString, QString>> expected{{"Port", "COM4"},
                                                      {"BaudRate", "115200"},
                                                      {"DataBits", "7"},
                                                      {"Parity", "O"},
                                                      {"StopBits", "1.5"},
                                                      {"DisableCheckPIN", "1"},
                                                      {"SMSC", ""},
                                                      {"SendDelay", ""},
                                                      {"SendRetry", "4"},
                                                      {"Timeout", "45"},
                                                      {"Pin", "2468"},
                                                      {"LongMsg", "Concatenate"},
                                                      {"Character", "Unicode (16-Bit)"},
                                                      {"Validity", "Day"},
                                                      {"ValidityTime", "12"},
                                                      {"WapValidity", "2"},
                                                      {"WapValidityTime", "Week"},
                                                      {"WapAction", "2"}};
        for (const auto& [key, value] : expected)
            QCOMPARE(Stored(key), value);

        // Opened again, the window shows the store (an empty box stays empty).
        SettingsHarness again;
        again.open();
        QCOMPARE(again.list("cboPort")->text(), QStringLiteral("COM4"));
        QCOMPARE(again.list("cboStopBits")->text(), QStringLiteral("1.5"));
        QVERIFY(again.get<QCheckBox>("chkDisableCheckPIN")->isChecked());
        QCOMPARE(again.edit("txtPin")->text(), QStringLiteral("2468"));
        QCOMPARE(again.edit("txtSMSC")->text(), QString());
        QCOMPARE(again.edit("txtSendDelay")->text(), QString());
        QCOMPARE(again.edit("txtValidity")->text(), QStringLiteral("12"));
        QCOMPARE(again.list("cboValidity")->text(), QStringLiteral("Day"));
        QCOMPARE(again.list("cboExpiry")->text(), QStringLiteral("Week"));
        QCOMPARE(again.list("cboAction")->currentIndex(), 2);
        QCOMPARE(again.edit("Text3")->text(), QStringLiteral("7.5"));
    }

    void timerNotice_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("notice");
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty") << "" << true << "3";
        QTest::newRow("0") << "0" << true << "3";
        QTest::newRow("1") << "1" << true << "3";
        QTest::newRow("2.9") << "2.9" << true << "3";
        QTest::newRow("3") << "3" << false << "3";
        QTest::newRow("3.0") << "3.0" << false << "3";
        QTest::newRow("7.5") << "7.5" << false << "7.5";
        QTest::newRow("leading zeros") << "010" << false << "10";
    }

    void timerNotice()
    {
        QFETCH(QString, typed);
        QFETCH(bool, notice);
        QFETCH(QString, stored);
        SettingsHarness h;
        h.open();
        h.edit("Text3")->setText(typed);
        h.dialogs.answers.enqueue(DialogAnswer::Yes);
        h.click(DeviceSettingsWindow::SaveButton);
        const QString text = QStringLiteral("Automatic Send Time Can't be Less 3 Minute");
        QCOMPARE(h.dialogs.messageTexts().count(text), notice ? 1 : 0);
        if (notice) {
            QCOMPARE(h.edit("Text3")->text(), QStringLiteral("3"));
            QCOMPARE(h.dialogs.calls.last().icon, DialogIcon::Information);
            QCOMPARE(h.dialogs.calls.last().title, QStringLiteral("Pellora"));
        }
        QCOMPARE(ReadSetting(SettingsSection::SendSet, QStringLiteral("AutomaticTimer"), Missing), stored);
        // The save goes on after the notice.
        QCOMPARE(Stored(QStringLiteral("WapAction")), QStringLiteral("0"));
    }

    void portCheck_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("refused");
        QTest::newRow("select port, connect") << "Select Port" << DeviceSettingsWindow::ConnectButton << true;
        QTest::newRow("select port, apply") << "Select Port" << DeviceSettingsWindow::ApplyButton << true;
        QTest::newRow("select port, refresh") << "Select Port" << DeviceSettingsWindow::RefreshButton << true;
        QTest::newRow("stored other text") << "USB modem" << DeviceSettingsWindow::ConnectButton << true;
        QTest::newRow("com name") << "COM7" << DeviceSettingsWindow::ApplyButton << false;
        QTest::newRow("device path") << "/dev/pts/9" << DeviceSettingsWindow::ApplyButton << false;
    }

    void portCheck()
    {
        QFETCH(QString, port);
        QFETCH(QString, button);
        QFETCH(bool, refused);
        SettingsHarness h;
        h.open();
        h.list("cboPort")->setText(port);
        h.fake->log.clear();
        h.dialogs.clear();
        h.click(qPrintable(button));
        const bool shown = h.dialogs.messageTexts().contains(QStringLiteral("Select a serial port"));
        QCOMPARE(shown, refused);
        if (refused) {
            QCOMPARE(h.dialogs.calls.first().icon, DialogIcon::Critical);
            QCOMPARE(h.dialogs.calls.first().title, QStringLiteral("Pellora"));
            QVERIFY(h.fake->log.isEmpty());
            QCOMPARE(h.button(DeviceSettingsWindow::ConnectButton)->text(), QStringLiteral("Connect"));
        } else {
            QCOMPARE(h.fake->Port(), port);
        }
    }

    void connectFillsTheServiceCentre()
    {
        SettingsHarness h;
        h.open();
        h.edit("txtSMSC")->setText(QStringLiteral("typed"));
        h.edit("txtPin")->setText(QStringLiteral(" 1234"));
        h.choose("cboPort", QStringLiteral("COM3"));
        h.fake->smsc = QStringLiteral("+4917000");
        h.fake->log.clear();
        h.click(DeviceSettingsWindow::ConnectButton);
        QCOMPARE(h.edit("txtSMSC")->text(), QStringLiteral("+4917000"));
        QCOMPARE(h.boxes(), QStringList{QStringLiteral("Pellora|Connection successful")});
        QCOMPARE(h.button(DeviceSettingsWindow::ConnectButton)->text(), QStringLiteral("Connect"));
        QCOMPARE(h.fake->writes(),
                 (QStringList{"Port=COM3", "BaudRate=19200", "DataBits=8", "Parity=N", "StopBits=1", "PIN=****",
                              "DisableCheckPIN=0"}));
        QCOMPARE(h.fake->enteredPin(), QStringLiteral("1234"));
        QVERIFY(h.fake->IsOpen());

        // Again while open: no port settings, Connect once more.
        h.fake->log.clear();
        h.click(DeviceSettingsWindow::ConnectButton);
        QCOMPARE(h.fake->log, (QStringList{"Connect", "SMSC"}));
    }

    void connectFailureIsReportedByTheDevice()
    {
        SettingsHarness h;
        h.open();
        // An earlier operation's failure is no reason to refuse connecting.
        h.fake->failNext(QStringLiteral("SendSms"), GsmDevice::ErrorTimeout);
        h.fake->SendSms({.phone = QStringLiteral("1"), .text = QStringLiteral("x")});
        h.fake->open = false;
        h.dialogs.clear();
        h.click(DeviceSettingsWindow::ConnectButton);
        QCOMPARE(h.boxes(), QStringList{QStringLiteral("Pellora|Connection successful")});

        h.fake->Disconnect();
        h.fake->failNext(QStringLiteral("Connect"), GsmDevice::ErrorPortOpen, QStringLiteral("Port busy"));
        h.fake->log.clear();
        h.dialogs.clear();
        h.edit("txtSMSC")->setText(QStringLiteral("typed"));
        h.click(DeviceSettingsWindow::ConnectButton);
        QCOMPARE(h.boxes(), QStringList{QStringLiteral("Pellora|Port busy")});
        QCOMPARE(h.dialogs.calls.first().icon, DialogIcon::Critical);
        QCOMPARE(h.dialogs.calls.first().window, h.window.data()); // shown by the window, over it
        QCOMPARE(h.button(DeviceSettingsWindow::ConnectButton)->text(), QStringLiteral("Connect"));
        QVERIFY(!h.fake->log.contains(QStringLiteral("SMSC")));
        QCOMPARE(h.edit("txtSMSC")->text(), QStringLiteral("typed"));
    }

    void portChangeWhileOpenWaitsForDisconnect()
    {
        SettingsHarness h;
        h.open();
        h.click(DeviceSettingsWindow::ConnectButton);
        QVERIFY(h.fake->IsOpen());
        h.choose("cboPort", QStringLiteral("COM9"));
        h.click(DeviceSettingsWindow::ApplyButton);
        QCOMPARE(h.fake->Port(), QStringLiteral("COM1"));
        h.click(DeviceSettingsWindow::DisconnectButton);
        QVERIFY(!h.fake->IsOpen());
        h.click(DeviceSettingsWindow::ApplyButton);
        QCOMPARE(h.fake->Port(), QStringLiteral("COM9"));
    }

    void applyWritesTheBoxes()
    {
        SettingsHarness h;
        h.open();
        h.edit("txtPin")->setText(QStringLiteral("1234 "));
        h.edit("txtSendDelay")->setText(QStringLiteral("2.5"));
        h.edit("txtSendRetry")->setText(QStringLiteral("3"));
        h.edit("txtTimeout")->setText(QStringLiteral("12"));
        h.edit("txtSMSC")->setText(QString());
        h.fake->log.clear();
        h.dialogs.clear();
        h.click(DeviceSettingsWindow::ApplyButton);
        const QStringList writes = h.fake->writes();
        // The PIN, the port settings (the line is closed), then the boxes, the
        // service centre also when empty.
        QCOMPARE(writes.first(), QStringLiteral("PIN=****"));
        QCOMPARE(writes.mid(1, 2), (QStringList{"Port=COM1", "BaudRate=19200"}));
        QCOMPARE(writes.mid(writes.size() - 4),
                 (QStringList{"SendDelay=2000", "SendRetry=3", "Timeout=12000", "SMSC="}));
        QCOMPARE(h.fake->enteredPin(), QStringLiteral("1234"));
        QVERIFY(h.dialogs.calls.isEmpty());

        h.fake->failNext(QStringLiteral("setSMSC"), 300330, QStringLiteral("SMSC address unknown"));
        h.click(DeviceSettingsWindow::ApplyButton);
        QCOMPARE(h.boxes(), QStringList{QStringLiteral("Pellora|SMSC address unknown")});
    }

    void numberBoxesWithoutNumbers_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("named");
        QTest::newRow("empty delay, apply") << "txtSendDelay"
                                            << "" << DeviceSettingsWindow::ApplyButton << "Send Delay";
        QTest::newRow("1.2.3 timeout, apply") << "txtTimeout"
                                              << "1.2.3" << DeviceSettingsWindow::ApplyButton << "Timeout";
        QTest::newRow("retry too large") << "txtSendRetry"
                                         << "40000" << DeviceSettingsWindow::ApplyButton << "Send Retry";
        QTest::newRow("delay beyond milliseconds") << "txtSendDelay"
                                                   << "3000000" << DeviceSettingsWindow::ApplyButton << "Send Delay";
        QTest::newRow("stored baud rate, connect") << "cboBaudRate"
                                                   << "fast" << DeviceSettingsWindow::ConnectButton << "Baud Rate";
        QTest::newRow("stored data bits, refresh") << "cboDataBits"
                                                   << "" << DeviceSettingsWindow::RefreshButton << "Data Bits";
        QTest::newRow("stored baud rate, test sms") << "cboBaudRate"
                                                    << "x" << DeviceTestConsole::SendSmsButton << "Baud Rate";
        QTest::newRow("stored baud rate, information")
            << "cboBaudRate"
            << "x" << DeviceTestConsole::InformationRefreshButton << "Baud Rate";
    }

    void numberBoxesWithoutNumbers()
    {
        QFETCH(QString, control);
        QFETCH(QString, value);
        QFETCH(QString, button);
        QFETCH(QString, named);
        SettingsHarness h;
        h.open();
        h.edit("txtPhone")->setText(QStringLiteral("123"));
        if (auto* list = qobject_cast<ChoiceList*>(h.window->findChild<QWidget*>(control)))
            list->setText(value);
        else
            h.edit(qPrintable(control))->setText(value);
        h.fake->log.clear();
        h.dialogs.clear();
        h.click(qPrintable(button));
        QCOMPARE(h.dialogs.calls.size(), 1);
        QVERIFY2(h.dialogs.calls.first().text.contains(named), qPrintable(h.dialogs.calls.first().text));
        QCOMPARE(h.dialogs.calls.first().icon, DialogIcon::Warning);
        QVERIFY(h.fake->log.isEmpty());
        QCOMPARE(h.button(DeviceSettingsWindow::ConnectButton)->text(), QStringLiteral("Connect"));
    }

    void refreshShowsTheDeviceValues()
    {
        SettingsHarness h;
        h.open();
        h.fake->setSendDelay(1500);
        h.fake->setTimeout(30000);
        h.fake->setSendRetry(3);
        h.fake->setDisableCheckPIN(true);
        h.fake->smsc = QStringLiteral("+3312");
        h.choose("cboPort", QStringLiteral("COM2"));
        h.click(DeviceSettingsWindow::RefreshButton);
        QCOMPARE(h.edit("txtSendDelay")->text(), QStringLiteral("1.5"));
        QCOMPARE(h.edit("txtTimeout")->text(), QStringLiteral("30"));
        QCOMPARE(h.edit("txtSendRetry")->text(), QStringLiteral("3"));
        QVERIFY(h.get<QCheckBox>("chkDisableCheckPIN")->isChecked());
        QCOMPARE(h.edit("txtSMSC")->text(), QStringLiteral("+3312"));
        // The port settings went to the device after the values were shown;
        // the check box now shows the device's state, so it stays on.
        QCOMPARE(h.fake->Port(), QStringLiteral("COM2"));
        QVERIFY(h.fake->DisableCheckPIN());
        QVERIFY(h.dialogs.calls.isEmpty());

        h.fake->failNext(QStringLiteral("SMSC"), GsmDevice::ErrorTimeout, QStringLiteral("No answer"));
        h.click(DeviceSettingsWindow::RefreshButton);
        QCOMPARE(h.boxes(), QStringList{QStringLiteral("Pellora|No answer")});
    }

    void refreshYieldsOnce()
    {
        SettingsHarness h;
        h.open();
        QCOMPARE(YieldsOfButton(h, DeviceSettingsWindow::RefreshButton), 1);
    }

    void keyFilters_data()
    {
        KeyFilterColumns();
        const int none = 0;
        QTest::newRow("delay letter") << "txtSendDelay" << none << "a" << false;
        QTest::newRow("delay digit") << "txtSendDelay" << none << "7" << true;
        QTest::newRow("delay full stop") << "txtSendDelay" << none << "." << true;
        QTest::newRow("delay minus") << "txtSendDelay" << none << "-" << false;
        QTest::newRow("delay backspace") << "txtSendDelay" << int(Qt::Key_Backspace) << "" << true;
        QTest::newRow("timer letter") << "Text3" << none << "x" << false;
        QTest::newRow("retry letter") << "txtSendRetry" << none << "r" << false;
        QTest::newRow("timeout letter") << "txtTimeout" << none << "t" << false;
        QTest::newRow("pin letter") << "txtPin" << none << "a" << true;
        QTest::newRow("smsc plus") << "txtSMSC" << none << "+" << true;
        QTest::newRow("port letter") << "cboPort" << none << "C" << false;
        QTest::newRow("port backspace") << "cboPort" << int(Qt::Key_Backspace) << "" << false;
        QTest::newRow("port arrow moves") << "cboPort" << int(Qt::Key_Down) << "" << true;
        QTest::newRow("baud digit") << "cboBaudRate" << none << "9" << false;
        QTest::newRow("parity letter") << "cboParity" << none << "E" << false;
    }

    void keyFilters() { CheckKeyFilterRow(); }

    void listShowsAStoredTextThatIsNoEntry()
    {
        Store(QStringLiteral("LongMsg"), QStringLiteral("Huge Split"));
        Store(QStringLiteral("Port"), QStringLiteral("/dev/ttyUSB7"));
        Store(QStringLiteral("BaudRate"), QStringLiteral("1"));
        SettingsHarness h;
        h.open();
        QCOMPARE(h.list("cboLongMsg")->text(), QStringLiteral("Huge Split"));
        QCOMPARE(h.list("cboLongMsg")->currentIndex(), -1);
        QCOMPARE(h.list("cboLongMsg")->placeholderText(), QStringLiteral("Huge Split"));
        QCOMPARE(h.list("cboPort")->text(), QStringLiteral("/dev/ttyUSB7"));
        QCOMPARE(h.list("cboBaudRate")->currentIndex(), -1);
        h.dialogs.answers.enqueue(DialogAnswer::Yes);
        h.click(DeviceSettingsWindow::SaveButton);
        QCOMPARE(Stored(QStringLiteral("LongMsg")), QStringLiteral("Huge Split"));
        QCOMPARE(Stored(QStringLiteral("Port")), QStringLiteral("/dev/ttyUSB7"));
        QCOMPARE(Stored(QStringLiteral("BaudRate")), QStringLiteral("1"));

        // A test send takes such a text as the first mode, never as a position.
        h.fake->setLongMessage(pdu::LongMode::Concatenate);
        h.edit("txtPhone")->setText(QStringLiteral("5551"));
        h.click(DeviceTestConsole::SendSmsButton);
        QCOMPARE(h.fake->sent.size(), 1);
        QCOMPARE(h.fake->sent.first().longMessage, pdu::LongMode::Truncate);

        // Choosing an entry afterwards gives that entry.
        h.choose("cboLongMsg", QStringLiteral("Simple Split"));
        QCOMPARE(h.list("cboLongMsg")->text(), QStringLiteral("Simple Split"));
    }

    void storedValuesTheWindowCannotShowFailTheLoad_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("action 5") << "WapAction"
                                  << "5";
        QTest::newRow("action text") << "WapAction"
                                     << "low";
        QTest::newRow("check flag text") << "DisableCheckPIN"
                                         << "yes";
        QTest::newRow("check flag 3") << "DisableCheckPIN"
                                      << "3";
    }

    void storedValuesTheWindowCannotShowFailTheLoad()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        Store(key, value);
        SettingsHarness h;
        h.open();
        QCOMPARE(h.dialogs.calls.size(), 1);
        QCOMPARE(h.dialogs.calls.first().title, QStringLiteral("Pellora Error Message"));
        // As far as it got: the lists are filled.
        QVERIFY(h.list("cboPort")->count() > 0);
    }

    // A stored action of -1 (no entry chosen) is shown as no entry, kept by
    // a save, and a test push then goes as signal-low.
    void storedWapActionOfMinusOneShowsNoEntry()
    {
        Store(QStringLiteral("WapAction"), QStringLiteral("-1"));
        SettingsHarness h;
        h.open();
        QVERIFY(h.dialogs.calls.isEmpty());
        QCOMPARE(h.list("cboAction")->currentIndex(), -1);
        h.dialogs.answers.enqueue(DialogAnswer::Yes);
        h.click(DeviceSettingsWindow::SaveButton);
        QCOMPARE(Stored(QStringLiteral("WapAction")), QStringLiteral("-1"));
        h.edit("Text2")->setText(QStringLiteral("0170"));
        h.click(DeviceTestConsole::SendWapButton);
        QCOMPARE(h.fake->sentWap.size(), 1);
        QCOMPARE(h.fake->sentWap.first().action, qint16(1));
    }

    // "Please Wait..." is on the screen before the line is opened: the
    // connect that follows may take seconds on a port with no modem.
    void connectPaintsPleaseWaitBeforeOpeningTheLine()
    {
        SettingsHarness h;
        h.open();
        h.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(h.window.data()));
        QPushButton* connectButton = h.button(DeviceSettingsWindow::ConnectButton);
        struct PaintWatch : QObject {
            QPushButton* button = nullptr;
            bool paintedWaiting = false;
            bool eventFilter(QObject* watched, QEvent* event) override
            {
                if (watched == button && event->type() == QEvent::Paint
                    && button->text() == QLatin1String("Please Wait..."))
                    paintedWaiting = true;
                return false;
            }
        } watch;
        watch.button = connectButton;
        connectButton->installEventFilter(&watch);
        bool paintedBeforeConnect = false;
        h.fake->onOperation = [&](const QString& op) {
            if (op == QLatin1String("Connect"))
                paintedBeforeConnect = watch.paintedWaiting;
        };
        connectButton->click();
        QVERIFY(paintedBeforeConnect);
        QCOMPARE(connectButton->text(), QStringLiteral("Connect"));
    }

    // A PIN that cannot be kept (its key file cannot be made) is told once,
    // the rest of the settings are saved, and no PIN is stored.
    void pinThatCannotBeKeptIsTold()
    {
        QTemporaryDir data;
        QFile blocker(data.filePath(QStringLiteral("Pellora")));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the key's folder should be
        blocker.close();
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", saved); });

        SettingsHarness h;
        h.open();
        h.edit("txtPin")->setText(QStringLiteral("2468"));
        h.edit("txtSendRetry")->setText(QStringLiteral("5"));
        h.dialogs.answers.enqueue(DialogAnswer::Yes);
        h.click(DeviceSettingsWindow::SaveButton);
        QCOMPARE(h.dialogs.calls.size(), 2);
        const FakeDialogs::Call& told = h.dialogs.calls.last();
        QCOMPARE(told.title, QStringLiteral("Pellora"));
        QCOMPARE(told.icon, DialogIcon::Warning);
        QVERIFY2(told.text.startsWith(QLatin1String("The PIN cannot be kept")), qPrintable(told.text));
        QCOMPARE(Stored(QStringLiteral("Pin")), QString());
        QCOMPARE(Stored(QStringLiteral("SendRetry")), QStringLiteral("5"));
        QCOMPARE(Stored(QStringLiteral("WapAction")), QStringLiteral("0"));
    }

    // The help's words on this window name its buttons as they are, and say
    // that only Save Setting stores the settings.
    void helpMatchesTheWindow()
    {
        QFile page(QFINDTESTDATA("../../help/Overview.htm"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString help = QString::fromUtf8(page.readAll());
        const QRegularExpressionMatch item = QRegularExpression(QStringLiteral("<li><b>Setting</b>(.*?)</li>"),
                                                                QRegularExpression::DotMatchesEverythingOption)
                                                 .match(help);
        QVERIFY(item.hasMatch());
        QVERIFY(item.captured(1).contains(QLatin1String("Only <b>Save Setting</b> stores")));
        SettingsHarness h;
        h.open();
        QStringList captions;
        for (const QPushButton* button : h.window->findChildren<QPushButton*>())
            captions.append(button->text());
        auto names = QRegularExpression(QStringLiteral("<b>(.*?)</b>")).globalMatch(item.captured(1));
        int named = 0;
        while (names.hasNext()) {
            const QString name = names.next().captured(1);
            QVERIFY2(captions.contains(name), qPrintable(name));
            ++named;
        }
        QVERIFY(named >= 4);
    }

    // --- against the modem simulator ---------------------------------------

    void simulatorConnectFillsTheServiceCentre()
    {
        SimSettingsHarness h;
        QVERIFY2(h.start(), qPrintable(h.sim.errorString()));
        QCOMPARE(h.get<ChoiceList>("cboPort")->text(), h.sim.devicePath());
        QCOMPARE(h.get<QLineEdit>("txtSMSC")->text(), QString());
        h.click(DeviceSettingsWindow::ConnectButton);
        QCOMPARE(h.dialogs.messageTexts(), QStringList{QStringLiteral("Connection successful")});
        QCOMPARE(h.get<QLineEdit>("txtSMSC")->text(), QStringLiteral("+447700900000"));
        QVERIFY(h.devices.device().IsOpen());
        h.click(DeviceSettingsWindow::DisconnectButton);
        QVERIFY(!h.devices.device().IsOpen());
    }

    void opensAtOnceAndFillsTheServiceCentreWhenTheModemAnswers()
    {
        SimSettingsHarness h;
        QVERIFY2(h.sim.start(), qPrintable(h.sim.errorString()));
        QVERIFY(h.sim.command(QStringLiteral("delay 400")));
        Store(QStringLiteral("Port"), h.sim.devicePath());
        // The device's own port, as a session before would have left it.
        h.devices.device().setPort(h.sim.devicePath());
        h.window = h.open<DeviceSettingsWindow>(CommandId::Setting);
        QVERIFY(h.window);
        // Open, on the screen, and nothing asked of the modem yet.
        QVERIFY(h.window->isVisible());
        QCOMPARE(h.get<QLineEdit>("txtSMSC")->text(), QString());
        QVERIFY(!h.devices.device().IsOpen());
        QTRY_COMPARE(h.get<QLineEdit>("txtSMSC")->text(), QStringLiteral("+447700900000"));
        // The question leaves the line as it found it.
        QTRY_VERIFY(!h.window->operation().running());
        QVERIFY(!h.devices.device().IsOpen());
        QVERIFY(h.dialogs.calls.isEmpty());
    }
};

QTEST_MAIN(TestDeviceSettingsWindow)
#include "test_device_settings_window.moc"
