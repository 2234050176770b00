#include "widgets/device/device_settings_window.h"

#include "base/app/device_wait.h"
#include "base/app/dialogs.h"
#include "base/app/error_record.h"
#include "base/app/notice.h"
#include "base/app/twips.h"
#include "base/device/device_settings.h"
#include "base/device/gsm_device.h"
#include "base/device/port_names.h"
#include "base/settings/number_text.h"
#include "base/settings/pin_protection.h"
#include "widgets/app/choice_list.h"
#include "widgets/app/form_controls.h"
#include "widgets/app/key_filters.h"
#include "widgets/app/window_look.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

namespace {

using namespace FormControls;

// A check box's stored state: "0" or "1"; anything else cannot be shown.
bool StoredFlag(const QString& text)
{
    const qint16 value = WholeNumber16(text);
    if (value != 0 && value != 1)
        throw AppError(ErrorNumber::InvalidPropertyValue, QStringLiteral("Invalid property value"));
    return value == 1;
}

const QStringList BaudRates{"110",   "300",   "1200",  "2400",   "4800",   "9600",   "14400",
                            "19200", "38400", "57600", "115200", "230400", "460800", "921600"};

// How long the opened window waits for the device's service centre: a modem
// answers within milliseconds, a port without one (or a modem fallen silent)
// must not keep the line busy for the whole device time-out.
constexpr qint32 LoadProbeTimeoutMs = 2000;

// The question the window asks of its own accord as it opens: it shows no
// busy window and ends at the operator's first input anywhere, which is then
// handed on at once.
class YieldingQuestion : public DeviceCallOwner {
public:
    DeviceCallInput inputDuringDeviceCall(const QObject*) const override { return DeviceCallInput::Held; }
    void showDeviceBusy(bool) override {}
    bool endsOnHeldInput() const override { return true; }
};

} // namespace

DeviceSettingsWindow::DeviceSettingsWindow(AppContext& context, QWidget* parent) : PelloraWindow(context, parent)
{
    setObjectName(QLatin1String(FormName));
    setWindowTitle(QStringLiteral("Setting"));
    setClientSizeTwips(9375, 7695);
    m_loadQuestion = std::make_unique<YieldingQuestion>();
    buildSettings();
    WindowLook::Apply(this);
}

DeviceSettingsWindow::~DeviceSettingsWindow()
{
    // The PIN the box showed does not stay behind in freed memory.
    QString shown = m_pinBox->text();
    m_pinBox->setText(QString());
    ReleaseSecret(shown);
}

// --- building ----------------------------------------------------------------

void DeviceSettingsWindow::buildSettings()
{
    m_portGroup = Make<QGroupBox>(this, "GroupBox1", TwipsToPixelRect(120, 60, 3480, 2580));
    m_portGroup->setTitle(QStringLiteral("Communication Settings"));
    auto portRow = [this](const char* name, const QString& label, const QString& tip, int row) {
        auto* list = Make<ChoiceList>(m_portGroup, name, TwipsToPixelRect(1320, 360 + row * 435, 2040, 315));
        list->setToolTip(tip);
        Caption(m_portGroup, label, TwipsToPixelRect(120, 360 + row * 435, 1160, 315), list);
        return list;
    };
    m_portList = portRow("cboPort", QStringLiteral("Port:"), QStringLiteral("Port property"), 0);
    // Device paths (/dev/serial/by-id/...) are longer than the list is wide.
    m_portList->view()->setMinimumWidth(TwipsToPixels(6000));
    m_baudRateList = portRow("cboBaudRate", QStringLiteral("Baud Rate:"), QStringLiteral("BaudRate property"), 1);
    m_dataBitsList = portRow("cboDataBits", QStringLiteral("Data Bits:"), QStringLiteral("DataBits property"), 2);
    m_parityList = portRow("cboParity", QStringLiteral("Parity:"), QStringLiteral("Parity property"), 3);
    m_stopBitsList = portRow("cboStopBits", QStringLiteral("Stop Bits:"), QStringLiteral("StopBits property"), 4);

    m_otherGroup = Make<QGroupBox>(this, "GroupBox2", TwipsToPixelRect(3720, 60, 3480, 2580));
    m_otherGroup->setTitle(QStringLiteral("Other Settings"));
    auto box = [this](const char* name, const QString& label, const QString& tip, int top, int width) {
        auto* edit = Make<QLineEdit>(m_otherGroup, name, TwipsToPixelRect(1440, top, width, 315));
        edit->setToolTip(tip);
        Caption(m_otherGroup, label, TwipsToPixelRect(120, top, 1280, 315), edit);
        return edit;
    };
    m_pinBox = box("txtPin", QStringLiteral("PIN:"), QStringLiteral("PIN property (write only)"), 300, 1920);
    m_pinBox->setEchoMode(QLineEdit::Password);
    m_disablePinCheck = Make<QCheckBox>(m_otherGroup, "chkDisableCheckPIN", TwipsToPixelRect(120, 690, 3240, 315));
    m_disablePinCheck->setText(QStringLiteral("Disable PIN status check"));
    m_smscBox = box("txtSMSC", QStringLiteral("SMSC:"), QStringLiteral("SMSC property"), 1080, 1920);
    m_sendDelayBox = box("txtSendDelay", QStringLiteral("Send Delay:"), QStringLiteral("SendDelay property"), 1470,
                         900);
    Caption(m_otherGroup, QStringLiteral("Seconds"), TwipsToPixelRect(2400, 1470, 1000, 315));
    m_sendRetryBox = box("txtSendRetry", QStringLiteral("Send Retry:"), QStringLiteral("SendRetry property"), 1860,
                         900);
    m_timeoutBox = box("txtTimeout", QStringLiteral("Timeout:"), QStringLiteral("Timeout property"), 2250, 900);
    Caption(m_otherGroup, QStringLiteral("Seconds"), TwipsToPixelRect(2400, 2250, 1000, 315));

    m_connectButton = Button(this, ConnectButton, QStringLiteral("Connect"), TwipsToPixelRect(7320, 150, 1935, 420));
    m_disconnectButton = Button(this, DisconnectButton, QStringLiteral("Disconnect"),
                                TwipsToPixelRect(7320, 660, 1935, 420));
    m_applyButton = Button(this, ApplyButton, QStringLiteral("Apply"), TwipsToPixelRect(7320, 1170, 1935, 420));
    m_refreshButton = Button(this, RefreshButton, QStringLiteral("Refresh"), TwipsToPixelRect(7320, 1680, 1935, 420));
    m_closeButton = Button(this, CloseButton, QStringLiteral("Close"), TwipsToPixelRect(7320, 2760, 1935, 420));

    m_timerBox = Make<QLineEdit>(this, "Text3", TwipsToPixelRect(2640, 2820, 500, 315));
    Caption(this, QStringLiteral("Automatic Send Timer"), TwipsToPixelRect(120, 2820, 2460, 315), m_timerBox);
    Caption(this, QStringLiteral("Min"), TwipsToPixelRect(3200, 2820, 400, 315));
    m_saveButton = Button(this, SaveButton, QStringLiteral("Save Setting"), TwipsToPixelRect(3720, 2760, 3480, 420));

    m_console = new DeviceTestConsole(m_context, dialogs(), m_operation, *this, this);
    m_console->setGeometry(TwipsToPixelRect(120, 3300, 9135, 4275));

    AllowNumberKeys(m_timerBox);
    AllowNumberKeys(m_sendDelayBox);
    AllowNumberKeys(m_sendRetryBox);
    AllowNumberKeys(m_timeoutBox);

    connect(m_connectButton, &QPushButton::clicked, this, [this] { runGuarded([this] { connectDevice(); }); });
    connect(m_disconnectButton, &QPushButton::clicked, this, [this] { runGuarded([this] { disconnectDevice(); }); });
    connect(m_applyButton, &QPushButton::clicked, this, [this] { runGuarded([this] { applySettings(); }); });
    connect(m_refreshButton, &QPushButton::clicked, this, [this] { runGuarded([this] { refreshFromDevice(); }); });
    connect(m_closeButton, &QPushButton::clicked, this, [this] { closeWindow(); });
    actDuringDeviceCalls({m_closeButton});
    connect(m_saveButton, &QPushButton::clicked, this, [this] { runGuarded([this] { saveSetting(); }); });
}

void DeviceSettingsWindow::fillLists()
{
    QStringList ports{QStringLiteral("Select Port")};
    ports += AvailableSerialPorts();
    for (int n = 1; n <= 256; ++n)
        ports.append(QStringLiteral("COM%1").arg(n));
    ports.removeDuplicates();
    m_portList->setChoices(ports);
    m_baudRateList->setChoices(BaudRates);
    m_dataBitsList->setChoices({"4", "5", "6", "7", "8"});
    m_parityList->setChoices({"N", "O", "E", "M", "S"});
    m_stopBitsList->setChoices({"1", "1.5", "2"});
    m_console->fillLists();
}

void DeviceSettingsWindow::Load()
{
    runLoad([this] {
        ensureDevice();
        fillLists();
        GetSetNow();
    });
}

// --- settings store ----------------------------------------------------------

QString DeviceSettingsWindow::deviceServiceCentre()
{
    // Asking talks to the device; the load leaves the line as it found it,
    // so that the port chosen here is the one Connect opens.
    // The question holds the window's input while it waits: a modem that
    // fell silent on an open line gets the same short wait.
    GsmDevice& dev = device();
    const bool wasOpen = dev.IsOpen();
    const qint32 savedTimeout = dev.Timeout();
    if (savedTimeout > LoadProbeTimeoutMs)
        dev.setTimeout(LoadProbeTimeoutMs);
    const QString smsc = dev.SMSC();
    if (!wasOpen && dev.IsOpen())
        dev.Disconnect();
    if (dev.Timeout() != savedTimeout)
        dev.setTimeout(savedTimeout);
    return smsc;
}

void DeviceSettingsWindow::fillServiceCentreLater()
{
    // From the event loop, so that the window is on the screen first; a
    // device call of another window is not interrupted for it.
    RunAfterDeviceCall(this, [this] {
        if (m_operation.closeRequested())
            return;
        runGuarded([this] {
            OperationScope scope(m_operation);
            DeviceWork question;
            question.owner = m_loadQuestion.get();
            const DeviceWorkScope asking(question);
            // Painted whole before the device is asked: parts of a window
            // just opened are drawn from a timer, and timers wait for the end
            // of a device call.
            repaint();
            const QString smsc = deviceServiceCentre();
            // What was typed or set meanwhile stays.
            if (m_smscBox->text().isEmpty() && !m_smscBox->isModified())
                m_smscBox->setText(smsc);
        });
    });
}

DeviceSettings DeviceSettingsWindow::shownSettings() const
{
    DeviceSettings shown;
    shown.automaticTimer = m_timerBox->text();
    shown.port = m_portList->text();
    shown.baudRate = m_baudRateList->text();
    shown.dataBits = m_dataBitsList->text();
    shown.parity = m_parityList->text();
    shown.stopBits = m_stopBitsList->text();
    shown.disableCheckPin = m_disablePinCheck->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    shown.smsc = m_smscBox->text();
    shown.sendDelay = m_sendDelayBox->text();
    shown.sendRetry = m_sendRetryBox->text();
    shown.timeout = m_timeoutBox->text();
    // The PIN as it is entered: without blanks around it.
    shown.pin = m_pinBox->text().trimmed();
    shown.longMsg = m_console->longMessageList()->text();
    shown.character = m_console->characterList()->text();
    shown.validity = m_console->validityUnitList()->text();
    shown.validityTime = m_console->validityBox()->text();
    shown.wapValidity = m_console->expiryBox()->text();
    shown.wapValidityTime = m_console->expiryUnitList()->text();
    shown.wapAction = QString::number(m_console->actionList()->position());
    return shown;
}

void DeviceSettingsWindow::GetSetNow()
{
    // With no service centre stored, the device's own is shown once the
    // device has told it.
    const QString notStored(QChar(0x0001));
    const DeviceSettings stored = ReadDeviceSettings(device(), notStored);
    m_timerBox->setText(stored.automaticTimer);
    m_portList->setText(stored.port);
    m_baudRateList->setText(stored.baudRate);
    m_dataBitsList->setText(stored.dataBits);
    m_parityList->setText(stored.parity);
    m_stopBitsList->setText(stored.stopBits);
    m_disablePinCheck->setChecked(StoredFlag(stored.disableCheckPin));
    m_smscBox->setText(stored.smsc == notStored ? QString() : stored.smsc);
    if (stored.smsc == notStored)
        fillServiceCentreLater();
    m_sendDelayBox->setText(stored.sendDelay);
    m_sendRetryBox->setText(stored.sendRetry);
    m_timeoutBox->setText(stored.timeout);
    m_pinBox->setText(stored.pin);
    m_console->longMessageList()->setText(stored.longMsg);
    m_console->characterList()->setText(stored.character);
    m_console->validityUnitList()->setText(stored.validity);
    m_console->validityBox()->setText(stored.validityTime);
    m_console->expiryBox()->setText(stored.wapValidity);
    m_console->expiryUnitList()->setText(stored.wapValidityTime);
    // -1 is the position of no entry: shown with none chosen. Any other
    // position the list does not have fails the load.
    const qint16 position = WholeNumber16(stored.wapAction);
    ChoiceList* action = m_console->actionList();
    if (position == -1)
        action->setCurrentIndex(-1);
    else
        action->setPosition(position);
}

void DeviceSettingsWindow::SaveSetNow()
{
    bool raised = false;
    DeviceSettings shown = shownSettings();
    shown.automaticTimer = AutomaticTimerToStore(m_timerBox->text(), &raised);
    if (raised) {
        dialogs().message(AppTitle(), QStringLiteral("Automatic Send Time Can't be Less 3 Minute"),
                          DialogIcon::Information);
        m_timerBox->setText(shown.automaticTimer);
    }
    // When the PIN cannot be kept (its key cannot be made or read) none is
    // stored, and the operator is told; the other settings are saved all
    // the same.
    QString pinProblem;
    if (!WriteDeviceSettings(shown, &pinProblem))
        dialogs().message(AppTitle(), pinProblem, DialogIcon::Warning);
}

// --- the device ----------------------------------------------------------------

bool DeviceSettingsWindow::portChecked()
{
    if (NamesSerialPort(m_portList->text()))
        return true;
    dialogs().message(AppTitle(), QStringLiteral("Select a serial port"), DialogIcon::Critical);
    return false;
}

bool DeviceSettingsWindow::numbersChecked(bool withMessageBoxes)
{
    try {
        const DeviceSettings shown = shownSettings();
        (void)PortSettingsOf(shown);
        if (withMessageBoxes)
            (void)MessageSettingsOf(shown);
        return true;
    } catch (const SettingValueError& error) {
        showBadNumber(error.key());
        return false;
    }
}

void DeviceSettingsWindow::showBadNumber(const SettingKey& key)
{
    struct Control {
        const SettingKey* key;
        QWidget* widget;
        QString notice;
    };
    auto inList = [](const QString& caption) {
        return QStringLiteral("Please choose a number from the list \"%1\"").arg(caption);
    };
    auto inBox = [](const QString& caption) {
        return QStringLiteral("Please enter a valid number in the box \"%1\"").arg(caption);
    };
    const Control controls[] = {
        {&SettingKeys::BaudRate, m_baudRateList, inList(QStringLiteral("Baud Rate"))},
        {&SettingKeys::DataBits, m_dataBitsList, inList(QStringLiteral("Data Bits"))},
        {&SettingKeys::SendDelay, m_sendDelayBox, inBox(QStringLiteral("Send Delay"))},
        {&SettingKeys::SendRetry, m_sendRetryBox, inBox(QStringLiteral("Send Retry"))},
        {&SettingKeys::Timeout, m_timeoutBox, inBox(QStringLiteral("Timeout"))},
    };
    for (const Control& control : controls) {
        if (control.key == &key) {
            dialogs().message(AppTitle(), control.notice, DialogIcon::Warning);
            control.widget->setFocus();
            return;
        }
    }
}

void DeviceSettingsWindow::ApplyPortSettings()
{
    // Nothing while the line is open: the port settings wait for it to close.
    // An empty port text leaves the device's port as it is (a test of the
    // console may run with no port chosen).
    PortSettings port = PortSettingsOf(shownSettings());
    if (port.port.isEmpty())
        port.port = device().Port();
    ::ApplyPortSettings(device(), port);
}

void DeviceSettingsWindow::connectDevice()
{
    if (!portChecked() || !numbersChecked(false))
        return;
    OperationScope scope(m_operation);
    m_connectButton->setText(QStringLiteral("Please Wait..."));
    const auto restore = qScopeGuard([this] { m_connectButton->setText(QStringLiteral("Connect")); });
    // The connect may take seconds on a port where no modem answers, and
    // may come before the device serves the event loop: the caption is on
    // the screen now.
    m_connectButton->repaint();

    GsmDevice& dev = device();
    ApplyPortSettings();
    // Writing the port settings cannot fail by itself here; what the device
    // cannot take is reported by Connect. (An earlier operation's error is
    // no reason to refuse connecting.)
    dev.Connect();
    if (ReportDeviceError(dev, dialogs()) != 0)
        return;
    m_smscBox->setText(dev.SMSC());
    dialogs().message(AppTitle(), QStringLiteral("Connection successful"), DialogIcon::Information);
}

void DeviceSettingsWindow::disconnectDevice()
{
    device().Disconnect();
}

void DeviceSettingsWindow::applySettings()
{
    if (!portChecked() || !numbersChecked(true))
        return;
    OperationScope scope(m_operation);
    GsmDevice& dev = device();
    const DeviceSettings shown = shownSettings();
    dev.setPIN(shown.pin);
    ApplyPortSettings();
    // The boxes of this window: the timing, and the service centre also when
    // empty (the SIM's own then). The long-message mode, character set and
    // validity reach the device with every session and every test send.
    const MessageSettings message = MessageSettingsOf(shown);
    MessageSettings boxes;
    boxes.sendDelayMs = message.sendDelayMs;
    boxes.sendRetry = message.sendRetry;
    boxes.timeoutMs = message.timeoutMs;
    boxes.smsc = shown.smsc;
    if (!ApplyMessageSettings(dev, boxes))
        ReportDeviceError(dev, dialogs());
}

void DeviceSettingsWindow::refreshFromDevice()
{
    if (!portChecked() || !numbersChecked(false))
        return;
    OperationScope scope(m_operation);
    const int run = m_console->startRun();
    GsmDevice& dev = device();
    dev.setPIN(m_pinBox->text().trimmed());
    m_disablePinCheck->setChecked(dev.DisableCheckPIN());
    m_sendRetryBox->setText(QString::number(dev.SendRetry()));
    m_sendDelayBox->setText(SecondsText(dev.SendDelay()));
    m_timeoutBox->setText(SecondsText(dev.Timeout()));
    if (!m_console->mayGoOn(run))
        return;
    ApplyPortSettings();
    m_smscBox->setText(dev.SMSC());
    if (dev.LastError() != 0)
        ReportDeviceError(dev, dialogs());
}

void DeviceSettingsWindow::saveSetting()
{
    const DialogAnswer answer = dialogs().question(QStringLiteral("Save Setting"),
                                                   QStringLiteral("Do You Want To Save New Setting"),
                                                   DialogIcon::Question, DialogAnswer::No);
    if (answer == DialogAnswer::Yes)
        SaveSetNow();
}
