#include "base/app/error_record.h"
#include "base/app/twips.h"
#include "base/device/at_gsm_device.h"
#include "base/settings/settings_store.h"
#include "shell/commands.h"
#include "support/fake_clock.h"
#include "support/fake_dialogs.h"
#include "support/fake_gsm_device.h"
#include "support/modem_sim_process.h"
#include "support/window_harness.h"
#include "widgets/app/app_context.h"
#include "widgets/app/choice_list.h"
#include "widgets/app/window_host.h"
#include "widgets/device/device_settings_window.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Default handed to ReadSetting so that a key never written can be told from one saved with an
// empty value. After a refused save "Port" reads back as this text, while a cleared SMSC box reads
// back as an empty one.
const QString Missing = QStringLiteral("<missing>");

// Looks in the SMSCore section only. The automatic send timer is kept in SendSet, so the tests
// that check it call ReadSetting themselves.
QString Stored(const QString& key)
{
    return ReadSetting(SettingsSection::SMSCore, key, Missing);
}

// Call this before the window is opened: the window takes its stored values while it loads.
void Store(const QString& key, const QString& value)
{
    WriteSetting(SettingsSection::SMSCore, key, value);
}

// The settings window opened through its command, on the fake device.
struct Harness : WindowHarness {
    Harness() { clock.set(QDateTime(QDate(2025, 3, 14), QTime(9, 0))); }
    QPointer<DeviceSettingsWindow> window;

    DeviceSettingsWindow& open()
    {
        window = WindowHarness::open<DeviceSettingsWindow>(CommandId::Setting);
        return *window;
    }
    template <class T>
    T* get(const char* name) const
    {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    QLineEdit* edit(const char* name) const { return get<QLineEdit>(name); }
    ChoiceList* list(const char* name) const { return get<ChoiceList>(name); }
    QPushButton* button(const char* name) const { return get<QPushButton>(name); }
    QLabel* label(const char* name) const { return get<QLabel>(name); }
    void choose(const char* name, const QString& text) const
    {
        ChoiceList* l = list(name);
        const int index = l->findText(text);
        QVERIFY2(index >= 0, qPrintable(text));
        l->setCurrentIndex(index);
    }
    void click(const char* name) const { button(name)->click(); }
    QStringList boxes() const
    {
        QStringList out;
        for (const FakeDialogs::Call& call : dialogs.calls)
            out.append(call.title + QLatin1Char('|') + call.text);
        return out;
    }
    QTreeWidget* inbox() const { return get<QTreeWidget>("lstInbox"); }
    QStringList inboxRows() const
    {
        QStringList rows;
        for (int i = 0; i < inbox()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = inbox()->topLevelItem(i);
            rows.append(item->text(0) + QLatin1Char('|') + item->text(1));
        }
        return rows;
    }
};

// The window on the real device object, talking to the modem simulator.
struct SimHarness : WindowHarness {
    SimHarness() : WindowHarness([this] { return std::make_unique<AtGsmDevice>(); })
    {
        clock.set(QDateTime(QDate(2026, 3, 20), QTime(9, 0)));
    }
    ModemSimProcess sim;
    QPointer<DeviceSettingsWindow> window;

    bool start()
    {
        if (!sim.start())
            return false;
        Store(QStringLiteral("Port"), sim.devicePath());
        Store(QStringLiteral("SMSC"), QString());
        window = open<DeviceSettingsWindow>(CommandId::Setting);
        return window != nullptr;
    }
    template <class T>
    T* get(const char* name) const
    {
        T* found = window->findChild<T*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no control %s", name);
        return found;
    }
    void click(const char* name) const { get<QPushButton>(name)->click(); }
    QTreeWidget* inbox() const { return get<QTreeWidget>("lstInbox"); }
};

// Kept in the order in which the window asks the device for the values. deviceInformationFailures
// depends on it: when the second reading fails, mid(1) must name exactly the labels that were not
// filled.
const QStringList InformationLabels{"lblManufacturer", "lblModel",   "lblRevision", "lblIMEI",
                                    "lblIMSI",         "lblBattery", "lblOwnNum"};

} // namespace

class TestConn3 : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and before each data row. Without it a saved port or timer would reach
    // the next window, and the tests for defaults and for keys that were never written would
    // depend on the running order.
    void init() { ClearSettingsForTesting(); }

    void newUserSeesDefaultsInEveryControl()
    {
        Harness h;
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

        // The test tabs.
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
        // Loading writes nothing to the store.
        QCOMPARE(Stored(QStringLiteral("Port")), Missing);
    }

    // Each row names a control, the caption expected on its label and its tool tip. The spellings
    // are compared exactly, including "SignalStrengh", so a row has to change together with the
    // window.
    void layoutCaptionsAndTips_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption"); // the buddy label's text, or the control's own text
        QTest::addColumn<QString>("tip");
        QTest::newRow("port") << "cboPort"
                              << "Port:"
                              << "Port property";
        QTest::newRow("baud") << "cboBaudRate"
                              << "Baud Rate:"
                              << "BaudRate property";
        QTest::newRow("data bits") << "cboDataBits"
                                   << "Data Bits:"
                                   << "DataBits property";
        QTest::newRow("parity") << "cboParity"
                                << "Parity:"
                                << "Parity property";
        QTest::newRow("stop bits") << "cboStopBits"
                                   << "Stop Bits:"
                                   << "StopBits property";
        QTest::newRow("pin") << "txtPin"
                             << "PIN:"
                             << "PIN property (write only)";
        QTest::newRow("smsc") << "txtSMSC"
                              << "SMSC:"
                              << "SMSC property";
        QTest::newRow("delay") << "txtSendDelay"
                               << "Send Delay:"
                               << "SendDelay property";
        QTest::newRow("retry") << "txtSendRetry"
                               << "Send Retry:"
                               << "SendRetry property";
        QTest::newRow("timeout") << "txtTimeout"
                                 << "Timeout:"
                                 << "Timeout property";
        QTest::newRow("timer") << "Text3"
                               << "Automatic Send Timer"
                               << "";
        QTest::newRow("long") << "cboLongMsg"
                              << "Long Messages:"
                              << "LongMessage property";
        QTest::newRow("character") << "cboCharacter"
                                   << "Encoding:"
                                   << "Character property";
        QTest::newRow("validity") << "txtValidity"
                                  << "Validity:"
                                  << "Validity property";
        QTest::newRow("action") << "cboAction"
                                << "Action:"
                                << "Wap.Action property";
        QTest::newRow("phone") << "txtPhone"
                               << "Phone No:"
                               << "Destination Phone No.";
        QTest::newRow("message") << "txtMessage"
                                 << "Text Message:"
                                 << "Message Text";
        QTest::newRow("memory") << "cboMsgMemory"
                                << "Message Memory:"
                                << "MessageMemory";
        QTest::newRow("url") << "txtURL"
                             << "URL:"
                             << "Wap.URL property";
        QTest::newRow("wap phone") << "Text2"
                                   << "Phone No:"
                                   << "Destination Phone No.";
        QTest::newRow("wap text") << "Text1"
                                  << "Text Message:"
                                  << "Message Text";
        QTest::newRow("signal") << "prbSignal"
                                << "Signal Strength:"
                                << "SignalStrengh property";
        QTest::newRow("battery") << "lblBattery"
                                 << "Battery Level:"
                                 << "BatteryLevel property";
        QTest::newRow("imsi") << "lblIMSI"
                              << "IMSI:"
                              << "";
    }
    void layoutCaptionsAndTips()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, tip);
        Harness h;
        h.open();
        auto* control = h.window->findChild<QWidget*>(name);
        QVERIFY(control);
        QCOMPARE(control->toolTip(), tip);
        QString buddyCaption;
        // The caption is found backwards, by looking for the label whose buddy is the control. A
        // control without a buddy leaves the caption empty and fails the comparison, so this also
        // guards the link between label and control, not just the wording.
        for (QLabel* label : h.window->findChildren<QLabel*>()) {
            if (label->buddy() == control)
                buddyCaption = label->text();
        }
        QCOMPARE(buddyCaption, caption);
    }

    void windowShape()
    {
        Harness h;
        DeviceSettingsWindow& w = h.open();
        QCOMPARE(w.windowTitle(), QStringLiteral("Setting"));
        QCOMPARE(w.size(), TwipsToPixelSize(9375, 7695));
        QCOMPARE(w.minimumSize(), w.maximumSize());
        QCOMPARE(h.button(DeviceSettingsWindow::ConnectButton)->geometry().x(),
                 h.button(DeviceSettingsWindow::CloseButton)->geometry().x());
        QCOMPARE(h.button(DeviceSettingsWindow::CloseButton)->geometry().y(),
                 h.button(DeviceSettingsWindow::SaveButton)->geometry().y());
        auto* tabs = h.get<QTabWidget>("TabControl1");
        QCOMPARE(tabs->count(), 4);
        QCOMPARE(tabs->tabText(0), QStringLiteral("Send SMS"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("Inbox"));
        QCOMPARE(tabs->tabText(2), QStringLiteral("WapPush"));
        QCOMPARE(tabs->tabText(3), QStringLiteral("Device Information"));
        const QStringList buttons{"Connect", "Disconnect", "Apply", "Refresh", "Close"};
        const char* names[] = {DeviceSettingsWindow::ConnectButton, DeviceSettingsWindow::DisconnectButton,
                               DeviceSettingsWindow::ApplyButton, DeviceSettingsWindow::RefreshButton,
                               DeviceSettingsWindow::CloseButton};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(h.button(names[i])->text(), buttons.at(i));
        QCOMPARE(h.button(DeviceSettingsWindow::SaveButton)->text(), QStringLiteral("Save Setting"));
        QCOMPARE(h.edit("txtPin")->echoMode(), QLineEdit::Password);

        ChoiceList* ports = h.list("cboPort");
        QCOMPARE(ports->itemText(0), QStringLiteral("Select Port"));
        QCOMPARE(ports->itemText(ports->count() - 1), QStringLiteral("COM256"));
        QVERIFY(ports->count() >= 257);
        QCOMPARE(h.list("cboBaudRate")->count(), 14);
        QCOMPARE(h.list("cboLongMsg")->itemText(3), QStringLiteral("Concatenate"));
        QCOMPARE(h.list("cboCharacter")->itemText(2), QStringLiteral("Unicode (16-Bit)"));
        QCOMPARE(h.list("cboExpiry")->itemText(3), QStringLiteral("Month"));
        QCOMPARE(h.list("cboValidity")->itemText(0), QStringLiteral("Min"));
        QCOMPARE(h.inbox()->headerItem()->text(2), QStringLiteral("Time"));
    }

    void openedByItsCommandWithoutCloseBox()
    {
        Harness h;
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
        Harness h;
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
        Harness again;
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
        Harness h;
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
        Harness h;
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
        Harness h;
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
        Harness h;
        h.open();
        // An earlier operation's failure is no reason to refuse connecting.
        h.fake->failNext(QStringLiteral("SendSms"), GsmDevice::ErrorTimeout);
        h.fake->SendSms(QStringLiteral("1"), QStringLiteral("x"), false);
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
        Harness h;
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
        Harness h;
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
        Harness h;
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
        Harness h;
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

    // Rows with a key code press that key, the others type their text. Number boxes take digits,
    // the delay box a full stop too, while a minus or a letter is dropped; the phone box also
    // refuses a plus. PIN and SMSC accept such characters. Lists ignore characters, so C must not
    // jump to a COM entry, but the arrow keys still move the selection.
    void keyFilters_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("changes");
        const int none = 0;
        QTest::newRow("delay letter") << "txtSendDelay" << none << "a" << false;
        QTest::newRow("delay digit") << "txtSendDelay" << none << "7" << true;
        QTest::newRow("delay full stop") << "txtSendDelay" << none << "." << true;
        QTest::newRow("delay minus") << "txtSendDelay" << none << "-" << false;
        QTest::newRow("delay backspace") << "txtSendDelay" << int(Qt::Key_Backspace) << "" << true;
        QTest::newRow("timer letter") << "Text3" << none << "x" << false;
        QTest::newRow("retry letter") << "txtSendRetry" << none << "r" << false;
        QTest::newRow("timeout letter") << "txtTimeout" << none << "t" << false;
        QTest::newRow("validity letter") << "txtValidity" << none << "h" << false;
        QTest::newRow("expiry letter") << "txtExpiry" << none << "d" << false;
        QTest::newRow("phone plus") << "txtPhone" << none << "+" << false;
        QTest::newRow("phone digit") << "txtPhone" << none << "4" << true;
        QTest::newRow("wap phone letter") << "Text2" << none << "a" << false;
        QTest::newRow("pin letter") << "txtPin" << none << "a" << true;
        QTest::newRow("smsc plus") << "txtSMSC" << none << "+" << true;
        QTest::newRow("port letter") << "cboPort" << none << "C" << false;
        QTest::newRow("port backspace") << "cboPort" << int(Qt::Key_Backspace) << "" << false;
        QTest::newRow("port arrow moves") << "cboPort" << int(Qt::Key_Down) << "" << true;
        QTest::newRow("baud digit") << "cboBaudRate" << none << "9" << false;
        QTest::newRow("parity letter") << "cboParity" << none << "E" << false;
        QTest::newRow("long letter") << "cboLongMsg" << none << "C" << false;
        QTest::newRow("memory letter") << "cboMsgMemory" << none << "P" << false;
        QTest::newRow("action arrow") << "cboAction" << int(Qt::Key_Down) << "" << true;
        QTest::newRow("expiry unit letter") << "cboExpiry" << none << "W" << false;
    }
    void keyFilters()
    {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(QString, typed);
        QFETCH(bool, changes);
        Harness h;
        h.open();
        QWidget* widget = h.window->findChild<QWidget*>(control);
        QVERIFY(widget);
        // Position and text are joined for a list, so a change in either of the two is noticed.
        auto state = [widget] {
            if (auto* list = qobject_cast<ChoiceList*>(widget))
                return QString::number(list->currentIndex()) + list->text();
            return qobject_cast<QLineEdit*>(widget)->text();
        };
        if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            // Starts from "12" with the cursor at the end, so that Backspace has something to
            // remove: an accepted Backspace leaves "1", an accepted 7 gives "127" and a refused
            // key leaves "12".
            edit->setText(QStringLiteral("12"));
            edit->setCursorPosition(2);
        }
        const QString before = state();
        if (key)
            QTest::keyClick(widget, Qt::Key(key));
        else
            QTest::keyClicks(widget, typed);
        QCOMPARE(state() != before, changes);
    }

    void listShowsAStoredTextThatIsNoEntry()
    {
        Store(QStringLiteral("LongMsg"), QStringLiteral("Huge Split"));
        Store(QStringLiteral("Port"), QStringLiteral("/dev/ttyUSB7"));
        Store(QStringLiteral("BaudRate"), QStringLiteral("1"));
        Harness h;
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

    // The rows hold values that have no meaning for their control: an action outside the list, a
    // word where a number belongs, and a check flag that is neither 0 nor 1. Such a value must
    // give one error box, not a silent default. The action -1 is allowed and has a test of its
    // own.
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
        Harness h;
        h.open();
        QCOMPARE(h.dialogs.calls.size(), 1);
        QCOMPARE(h.dialogs.calls.first().title, QStringLiteral("Pellora Error Message"));
        // As far as it got: the lists are filled.
        QVERIFY(h.list("cboPort")->count() > 0);
    }

    // --- the test console ------------------------------------------------------

    void testSms()
    {
        Harness h;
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
        // The test writes neither delay, retries, time-out nor service centre.
        QVERIFY(h.fake->entries(QStringLiteral("set SendDelay")).isEmpty());
        QVERIFY(h.fake->entries(QStringLiteral("set SMSC")).isEmpty());

        h.dialogs.clear();
        h.fake->failNext(QStringLiteral("SendSms"), 300500, QStringLiteral("Unknown error"));
        h.click(DeviceTestConsole::SendSmsButton);
        QCOMPARE(h.boxes(), (QStringList{"Pellora|Unknown error", "Pellora|Cant Send Message!"}));
        QCOMPARE(h.button(DeviceTestConsole::SendSmsButton)->text(), QStringLiteral("Send Message"));
    }

    void testWapPush()
    {
        Harness h;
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

        // A failure: the window's box only (no report of the device's).
        h.dialogs.clear();
        h.fake->failNext(QStringLiteral("WapSend"), 300500, QStringLiteral("Unknown error"));
        h.click(DeviceTestConsole::SendWapButton);
        QCOMPARE(h.boxes(), QStringList{QStringLiteral("Pellora|Cant Send WAP Push Message!")});
        QCOMPARE(h.button(DeviceTestConsole::SendWapButton)->text(), QStringLiteral("Send WAP Push Message"));
    }

    void testInboxReadsTheChosenMemory()
    {
        Harness h;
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
        Harness h;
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
        Harness h;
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
        Harness h;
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
        Harness h;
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
        Harness h;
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
        QTest::newRow("settings refresh") << DeviceSettingsWindow::RefreshButton << 1;
    }
    void yieldsOfTheTests()
    {
        QFETCH(QString, button);
        QFETCH(int, yields);
        Harness h;
        h.open();
        h.edit("txtPhone")->setText(QStringLiteral("1"));
        h.edit("Text2")->setText(QStringLiteral("1"));
        // A probe re-posts itself each time it runs: it runs once per yield.
        int runs = 0;
        bool armed = true;
        std::function<void()> probe = [&] {
            if (!armed)
                return;
            ++runs;
            QMetaObject::invokeMethod(h.window.data(), probe, Qt::QueuedConnection);
        };
        QMetaObject::invokeMethod(h.window.data(), probe, Qt::QueuedConnection);
        h.click(qPrintable(button));
        armed = false;
        QCoreApplication::processEvents();
        QCOMPARE(runs, yields);
    }

    void closedDuringAYieldEndsQuietly()
    {
        Harness h;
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
        QTRY_VERIFY(!window->isVisible());
        QVERIFY(window);
    }

    // Closed and opened again while a test waits on the modem: the window
    // stays open when the test ends, and the test runs to its end.
    void reopenedDuringATestStaysOpen()
    {
        Harness h;
        QPointer<DeviceSettingsWindow> window = &h.open();
        QVERIFY(window);
        bool reopened = false;
        h.fake->onOperation = [&](const QString& op) {
            if (op != QLatin1String("Manufacturer") || reopened)
                return;
            reopened = true;
            window->findChild<QPushButton*>(DeviceSettingsWindow::CloseButton)->click();
            QVERIFY(!window->isVisible());
            QVERIFY(OpenWindowForCommand(CommandId::Setting, h.context));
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

    // A stored action of -1 (no entry chosen) is shown as no entry, kept by
    // a save, and a test push then goes as signal-low.
    void storedWapActionOfMinusOneShowsNoEntry()
    {
        Store(QStringLiteral("WapAction"), QStringLiteral("-1"));
        Harness h;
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
        Harness h;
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

    // Messages the device holds that cannot be listed (status reports,
    // undecodable PDUs) are counted on the tab, with why.
    void skippedMessagesAreShownWithTheirReasons()
    {
        Harness h;
        h.open();
        h.fake->messages = {FakeGsmDevice::Message(1, QStringLiteral("+4470"), QStringLiteral("Hello"))};
        h.fake->skipped = {QStringLiteral("Message 4: status report"), QStringLiteral("Message 7: compressed text")};
        h.click(DeviceTestConsole::InboxRefreshButton);
        QLabel* skipped = h.label("lblSkipped");
        QVERIFY(!skipped->isHidden());
        QCOMPARE(skipped->text(),
                 QStringLiteral("2 messages not listed: Message 4: status report; Message 7: compressed text"));
        QCOMPARE(skipped->textFormat(), Qt::PlainText);
        QCOMPARE(h.inbox()->topLevelItemCount(), 1);

        // A reading with nothing skipped hides it again.
        h.fake->skipped.clear();
        h.click(DeviceTestConsole::InboxRefreshButton);
        QVERIFY(skipped->isHidden());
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

        Harness h;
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

    // The test SMS waits out the pause since the device's last message in
    // the event loop before it sends.
    void testSmsWaitsForThePauseBetweenMessages()
    {
        Harness h;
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

    // The help's words on this window name its buttons as they are, and say
    // that only Save Setting stores the settings.
    void helpMatchesTheWindow()
    {
        QFile page(QFINDTESTDATA("../../help/Overview.htm"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString help = QString::fromUtf8(page.readAll());
        // The lazy match stops at the first closing tag, so only this window's list item is taken.
        // The dot must match line ends too, because the item may run over several lines of the
        // page.
        const QRegularExpressionMatch item = QRegularExpression(QStringLiteral("<li><b>Setting</b>(.*?)</li>"),
                                                                QRegularExpression::DotMatchesEverythingOption)
                                                 .match(help);
        QVERIFY(item.hasMatch());
        QVERIFY(item.captured(1).contains(QLatin1String("Only <b>Save Setting</b> stores")));
        Harness h;
        h.open();
        QStringList captions;
        for (const QPushButton* button : h.window->findChildren<QPushButton*>())
            captions.append(button->text());
        auto names = QRegularExpression(QStringLiteral("<b>(.*?)</b>")).globalMatch(item.captured(1));
        int named = 0;
        while (names.hasNext()) {
            const QString name = names.next().captured(1);
            // Each word in bold has to be a button's caption, letter for letter. Bold may
            // therefore be used in this item for button names only, and renaming a button means
            // changing the help page as well.
            QVERIFY2(captions.contains(name), qPrintable(name));
            ++named;
        }
        // Keeps the loop from passing on nothing: an item without bold words would otherwise meet
        // the check above.
        QVERIFY(named >= 4);
    }

    void simulatorConnectFillsTheServiceCentre();
    void opensAtOnceAndFillsTheServiceCentreWhenTheModemAnswers();
    void simulatorTestSmsAndWapPush();
    void simulatorInboxWithDelete();

    void anotherButtonDuringAYieldEndsTheRunningTest()
    {
        Harness h;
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
};

// --- against the modem simulator --------------------------------------------------

void TestConn3::simulatorConnectFillsTheServiceCentre()
{
    SimHarness h;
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

void TestConn3::opensAtOnceAndFillsTheServiceCentreWhenTheModemAnswers()
{
    SimHarness h;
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

void TestConn3::simulatorTestSmsAndWapPush()
{
    SimHarness h;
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

void TestConn3::simulatorInboxWithDelete()
{
    SimHarness h;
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

// Supplies main() with an application object, which widgets need before they can be created. The
// generated file is included below because the class with Q_OBJECT is defined in this source file
// and not in a header.
QTEST_MAIN(TestConn3)
#include "test_conn3.moc"
