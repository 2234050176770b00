#pragma once

#include "base/device/device_settings.h"
#include "widgets/app/pellora_window.h"
#include "widgets/device/device_test_console.h"

#include <QString>

#include <memory>

class ChoiceList;
class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

// The device settings window ("Setting"): the stored device and message
// settings, connecting the device and applying settings to it, and under
// them the device test console.
class DeviceSettingsWindow : public PelloraWindow, private DeviceTestHost {
    Q_OBJECT
public:
    // The window's form name: its objectName() and its key among the open
    // windows.
    static constexpr char FormName[] = "Conn3";

    // The form names of its buttons (their objectName()), also for tests to
    // press them by.
    static constexpr char ConnectButton[] = "PushButton1";
    static constexpr char DisconnectButton[] = "PushButton2";
    static constexpr char ApplyButton[] = "PushButton3";
    static constexpr char RefreshButton[] = "PushButton4";
    static constexpr char CloseButton[] = "PushButton9";
    static constexpr char SaveButton[] = "PushButton10";

    explicit DeviceSettingsWindow(AppContext& context, QWidget* parent = nullptr);
    ~DeviceSettingsWindow() override;

    // Obtains the device, fills the lists, places the window, shows the store.
    void Load() override;
    // Shows the stored settings in the controls.
    void GetSetNow();
    // Writes the controls into the store.
    void SaveSetNow();

private:
    void buildSettings();
    void fillLists();

    void connectDevice();
    void disconnectDevice();
    void applySettings();
    void refreshFromDevice();
    void saveSetting();

    // DeviceTestHost: also used by the window's own buttons.
    void ApplyPortSettings() override;
    bool portNumbersChecked() override { return numbersChecked(false); }
    void runTestHandler(const std::function<void()>& handler) override { runGuarded(handler); }

    // False (after "Select a serial port") unless the port list names a port.
    bool portChecked();
    // False (after a notice naming the control) when a number the device
    // needs is missing or out of range. withMessageBoxes adds the send delay,
    // retry and time-out boxes to the port lists.
    bool numbersChecked(bool withMessageBoxes);
    void showBadNumber(const SettingKey& key);
    // What the controls show, as the settings store keeps it.
    DeviceSettings shownSettings() const;
    // The service centre the device reports, asked without holding the
    // window for the device's whole time-out when no modem answers.
    QString deviceServiceCentre();
    // Asks the device for its service centre once the window is shown, and
    // shows it in the empty box.
    void fillServiceCentreLater();

    QGroupBox* m_portGroup = nullptr;          // GroupBox1 "Communication Settings"
    QGroupBox* m_otherGroup = nullptr;         // GroupBox2 "Other Settings"
    ChoiceList* m_portList = nullptr;          // cboPort
    ChoiceList* m_baudRateList = nullptr;      // cboBaudRate
    ChoiceList* m_dataBitsList = nullptr;      // cboDataBits
    ChoiceList* m_parityList = nullptr;        // cboParity
    ChoiceList* m_stopBitsList = nullptr;      // cboStopBits
    QLineEdit* m_pinBox = nullptr;             // txtPin
    QCheckBox* m_disablePinCheck = nullptr;    // chkDisableCheckPIN
    QLineEdit* m_smscBox = nullptr;            // txtSMSC
    QLineEdit* m_sendDelayBox = nullptr;       // txtSendDelay
    QLineEdit* m_sendRetryBox = nullptr;       // txtSendRetry
    QLineEdit* m_timeoutBox = nullptr;         // txtTimeout
    QLineEdit* m_timerBox = nullptr;           // Text3 "Automatic Send Timer"
    QPushButton* m_connectButton = nullptr;    // PushButton1
    QPushButton* m_disconnectButton = nullptr; // PushButton2
    QPushButton* m_applyButton = nullptr;      // PushButton3
    QPushButton* m_refreshButton = nullptr;    // PushButton4
    QPushButton* m_closeButton = nullptr;      // PushButton9
    QPushButton* m_saveButton = nullptr;       // PushButton10
    DeviceTestConsole* m_console = nullptr;    // TabControl1
    // The service-centre question of the load: it yields to the operator.
    std::unique_ptr<DeviceCallOwner> m_loadQuestion;
};
