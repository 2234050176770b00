#pragma once

#include <functional>

#include "widgets/app/pellora_window.h"

#include <QString>

class ChoiceList;
class GsmDevice;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

// The device settings window, with its device test console.
class Conn3 : public PelloraWindow {
    Q_OBJECT
public:
    explicit Conn3(AppContext& context, QWidget* parent = nullptr);
    ~Conn3() override;

    // Obtains the device, fills the lists, places the window, shows the store.
    void Load();
    // Shows the stored settings in the controls.
    void GetSetNow();
    // Writes the controls into the store.
    void SaveSetNow();

private:
    // --- building --------------------------------------------------------------
    void buildSettings();
    void buildSendSmsTab(QWidget* page);
    void buildInboxTab(QWidget* page);
    void buildWapPushTab(QWidget* page);
    void buildInformationTab(QWidget* page);
    void fillLists();

    // --- the settings part ----------------------------------------------------
    void connectDevice();
    void disconnectDevice();
    void applySettings();
    void refreshFromDevice();
    void saveSetting();
    void closeWindow();

    // Writes the port settings shown into the device while its line is closed.
    void ApplyPortSettings();
    // False (after "Select a serial port") unless the port list names a port.
    bool portChecked();
    // False (after a notice naming the control) when a number the device
    // needs is missing or out of range. withMessageBoxes adds the send delay,
    // retry and time-out boxes to the port lists.
    bool numbersChecked(bool withMessageBoxes);

    // --- the test console -----------------------------------------------------
    void sendTestSms();
    void sendTestWapPush();
    void refreshInbox();
    void deleteInboxMessages();
    void viewInboxMessage();
    void readDeviceInformation();
    void FillInboxList();
    void showCountText();
    void restoreInformationLabels();

    // Starts a test; the returned number tells after a yield whether another
    // test started meanwhile.
    int startTest() { return ++m_testRun; }
    // After a yield: may the test with this number go on?
    bool mayGoOn(int run);
    // A fault raised by the device during a test: told, and the test ends.
    void reportDeviceFault(const std::exception& error);
    // The common steps of the test SMS and test WAP push: the phone check,
    // the number boxes, the busy caption, the device's settings, then send.
    void runSendTest(QLineEdit* phone, QPushButton* button, const QString& caption,
                     const std::function<void(GsmDevice&)>& send);

    GsmDevice& device();
    QString title() const;

    GsmDevice* m_device = nullptr;
    int m_testRun = 0;

    // Settings.
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    ChoiceList* cboPort = nullptr;
    ChoiceList* cboBaudRate = nullptr;
    ChoiceList* cboDataBits = nullptr;
    ChoiceList* cboParity = nullptr;
    ChoiceList* cboStopBits = nullptr;
    QLineEdit* txtPin = nullptr;
    QCheckBox* chkDisableCheckPIN = nullptr;
    QLineEdit* txtSMSC = nullptr;
    QLineEdit* txtSendDelay = nullptr;
    QLineEdit* txtSendRetry = nullptr;
    QLineEdit* txtTimeout = nullptr;
    QLineEdit* Text3 = nullptr;
    QPushButton* PushButton1 = nullptr;
    QPushButton* PushButton2 = nullptr;
    QPushButton* PushButton3 = nullptr;
    QPushButton* PushButton4 = nullptr;
    QPushButton* PushButton9 = nullptr;
    QPushButton* PushButton10 = nullptr;
    QTabWidget* TabControl1 = nullptr;

    // "Send SMS".
    QLineEdit* txtPhone = nullptr;
    QPlainTextEdit* txtMessage = nullptr;
    QCheckBox* chkAlert = nullptr;
    QPushButton* PushButton6 = nullptr;
    ChoiceList* cboLongMsg = nullptr;
    ChoiceList* cboCharacter = nullptr;
    QLineEdit* txtValidity = nullptr;
    ChoiceList* cboValidity = nullptr;

    // "Inbox".
    ChoiceList* cboMsgMemory = nullptr;
    QTreeWidget* lstInbox = nullptr;
    QPushButton* PushButton7 = nullptr;
    QPushButton* PushButton8 = nullptr;
    QLabel* lblMsgCount = nullptr;

    // "WapPush".
    QLineEdit* txtURL = nullptr;
    ChoiceList* cboAction = nullptr;
    QCheckBox* chkCreated = nullptr;
    QDateEdit* dtpCreated = nullptr;
    QCheckBox* chkExpiry = nullptr;
    QLineEdit* txtExpiry = nullptr;
    ChoiceList* cboExpiry = nullptr;
    QLineEdit* Text2 = nullptr;
    QPlainTextEdit* Text1 = nullptr;
    QPushButton* PushButton11 = nullptr;

    // "Device Information".
    QProgressBar* prbSignal = nullptr;
    QLabel* lblNetwork = nullptr;
    QLabel* lblManufacturer = nullptr;
    QLabel* lblModel = nullptr;
    QLabel* lblRevision = nullptr;
    QLabel* lblIMEI = nullptr;
    QLabel* lblIMSI = nullptr;
    QLabel* lblBattery = nullptr;
    QLabel* lblOwnNum = nullptr;
    QPushButton* PushButton5 = nullptr;
};
