#pragma once

#include <QString>
#include <QTabWidget>

#include <functional>

struct AppContext;
class ChoiceList;
class Dialogs;
class GsmDevice;
class OperationState;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTreeWidget;

// What the test console needs of the settings window that holds it.
class DeviceTestHost {
public:
    virtual ~DeviceTestHost() = default;
    // False (after a notice naming the list) when a port list holds no
    // number the device needs.
    virtual bool portNumbersChecked() = 0;
    // Writes the port settings the window shows into the device while its
    // line is closed.
    virtual void ApplyPortSettings() = 0;
    // Runs a click's handler as the window runs its own: a failure it
    // raises is shown with the standard error box.
    virtual void runTestHandler(const std::function<void()>& handler) = 0;
};

// The device test console of the settings window: the tabs "Send SMS",
// "Inbox", "WapPush" and "Device Information" ("TabControl1"). Each test
// writes the window's port settings into the device first, yields to the
// event loop where it must and reports through the device's error check.
// The message settings and the WAP push expiry and action are settings the
// window loads and saves; the console only carries their controls.
class DeviceTestConsole : public QTabWidget {
    Q_OBJECT
public:
    // The form names of its buttons (their objectName()), also for tests to
    // press them by.
    static constexpr char SendSmsButton[] = "PushButton6";
    static constexpr char InboxRefreshButton[] = "PushButton7";
    static constexpr char InboxDeleteButton[] = "PushButton8";
    static constexpr char SendWapButton[] = "PushButton11";
    static constexpr char InformationRefreshButton[] = "PushButton5";

    // Its boxes go through the settings window's dialogs.
    DeviceTestConsole(AppContext& context, Dialogs& dialogs, OperationState& operation, DeviceTestHost& host,
                      QWidget* parent = nullptr);
    ~DeviceTestConsole() override;

    // Fills the fixed lists of the tabs.
    void fillLists();

    // The settings controls on the tabs.
    ChoiceList* longMessageList() const { return m_longMessageList; }
    ChoiceList* characterList() const { return m_characterList; }
    QLineEdit* validityBox() const { return m_validityBox; }
    ChoiceList* validityUnitList() const { return m_validityUnitList; }
    ChoiceList* actionList() const { return m_actionList; }
    QLineEdit* expiryBox() const { return m_expiryBox; }
    ChoiceList* expiryUnitList() const { return m_expiryUnitList; }

    // A test or the window's device reading starts; the number it returns
    // tells after a yield whether another one started meanwhile.
    int startRun() { return ++m_run; }
    // After a yield: may the run with this number go on?
    bool mayGoOn(int run);

private:
    void buildSendSmsTab(QWidget* page);
    void buildInboxTab(QWidget* page);
    void buildWapPushTab(QWidget* page);
    void buildInformationTab(QWidget* page);

    void sendTestSms();
    void sendTestWapPush();
    void refreshInbox();
    void deleteInboxMessages();
    void viewInboxMessage();
    void readDeviceInformation();
    void FillInboxList();
    void showCountText();
    // The entries the last reading left out, under the message list.
    void showSkipped(const QStringList& reasons);
    void restoreInformationLabels();

    // A fault raised by the device during a test: told, and the test ends.
    void reportDeviceFault(const std::exception& error);
    // The common steps of the test SMS and test WAP push: the phone check,
    // the number lists, the busy caption, the pause since the device's last
    // message, the device's settings, then send.
    void runSendTest(QLineEdit* phone, QPushButton* button, const QString& caption,
                     const std::function<void(GsmDevice&)>& send);

    GsmDevice& device();

    AppContext& m_context;
    Dialogs& m_dialogs;
    OperationState& m_operation;
    DeviceTestHost& m_host;
    int m_run = 0;

    // "Send SMS".
    QLineEdit* m_smsPhoneBox = nullptr;       // txtPhone
    QPlainTextEdit* m_smsTextBox = nullptr;   // txtMessage
    QCheckBox* m_alertCheck = nullptr;        // chkAlert
    QPushButton* m_sendSmsButton = nullptr;   // PushButton6
    ChoiceList* m_longMessageList = nullptr;  // cboLongMsg
    ChoiceList* m_characterList = nullptr;    // cboCharacter
    QLineEdit* m_validityBox = nullptr;       // txtValidity
    ChoiceList* m_validityUnitList = nullptr; // cboValidity

    // "Inbox".
    ChoiceList* m_memoryList = nullptr;          // cboMsgMemory
    QTreeWidget* m_inboxList = nullptr;          // lstInbox
    QPushButton* m_inboxRefreshButton = nullptr; // PushButton7
    QPushButton* m_inboxDeleteButton = nullptr;  // PushButton8
    QLabel* m_countLabel = nullptr;              // lblMsgCount
    QLabel* m_skippedLabel = nullptr;            // lblSkipped

    // "WapPush".
    QLineEdit* m_urlBox = nullptr;          // txtURL
    ChoiceList* m_actionList = nullptr;     // cboAction
    QCheckBox* m_createdCheck = nullptr;    // chkCreated
    QDateEdit* m_createdDate = nullptr;     // dtpCreated
    QCheckBox* m_expiryCheck = nullptr;     // chkExpiry
    QLineEdit* m_expiryBox = nullptr;       // txtExpiry
    ChoiceList* m_expiryUnitList = nullptr; // cboExpiry
    QLineEdit* m_wapPhoneBox = nullptr;     // Text2
    QPlainTextEdit* m_wapTextBox = nullptr; // Text1
    QPushButton* m_sendWapButton = nullptr; // PushButton11

    // "Device Information".
    QProgressBar* m_signalBar = nullptr;        // prbSignal
    QLabel* m_networkLabel = nullptr;           // lblNetwork
    QLabel* m_manufacturerLabel = nullptr;      // lblManufacturer
    QLabel* m_modelLabel = nullptr;             // lblModel
    QLabel* m_revisionLabel = nullptr;          // lblRevision
    QLabel* m_imeiLabel = nullptr;              // lblIMEI
    QLabel* m_imsiLabel = nullptr;              // lblIMSI
    QLabel* m_batteryLabel = nullptr;           // lblBattery
    QLabel* m_ownNumberLabel = nullptr;         // lblOwnNum
    QPushButton* m_informationButton = nullptr; // PushButton5
};
