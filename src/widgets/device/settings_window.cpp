#include "widgets/device/settings_window.h"

#include "widgets/app/form_controls.h"

#include "base/app/dialogs.h"
#include "base/app/error_record.h"
#include "widgets/app/key_filters.h"
#include "base/app/twips.h"
#include "widgets/app/window_host.h"
#include "widgets/app/window_look.h"
#include "widgets/app/choice_list.h"
#include "base/device/gsm_device.h"
#include "base/device/port_names.h"
#include "base/settings/number_text.h"
#include "base/settings/settings_store.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <limits>

namespace {

using namespace FormControls;

QString Key(const char* key)
{
    return QString::fromLatin1(key);
}

QString Stored(const char* key, const QVariant& fallback)
{
    return ReadSetting(SettingsSection::SMSCore, Key(key), fallback);
}

void Store(const char* key, const QString& value)
{
    WriteSetting(SettingsSection::SMSCore, Key(key), value);
}

// A check box's stored state: "0" or "1"; anything else cannot be shown.
bool StoredFlag(const QString& text)
{
    // WholeNumber16 throws by itself on text it cannot convert, so the range test here is left
    // with numbers such as 2 or -1.
    const qint16 value = WholeNumber16(text);
    if (value != 0 && value != 1)
        throw AppError(ErrorNumber::InvalidPropertyValue, QStringLiteral("Invalid property value"));
    return value == 1;
}

// Seconds as typed, as whole milliseconds in the device's 32-bit range.
qint32 SecondsToMilliseconds(const QString& seconds)
{
    // The product is formed in 64 bits so that the range test sees the true value. 2147483 seconds
    // give 2147483000 and pass; 2147484 give 2147484000, above the 32-bit maximum of 2147483647,
    // and throw Overflow. A 32-bit product would have overflowed before the test could run.
    const qint64 ms = qint64(WholeNumber32(seconds)) * 1000;
    if (ms > std::numeric_limits<qint32>::max() || ms < std::numeric_limits<qint32>::min())
        throw AppError(ErrorNumber::Overflow, QStringLiteral("Overflow"));
    return static_cast<qint32>(ms);
}

const QStringList BaudRates{"110",   "300",   "1200",   "2400",   "4800",   "9600",   "14400",
                            "19200", "38400", "57600", "115200", "230400", "460800", "921600"};

} // namespace

Conn3::Conn3(AppContext& context, QWidget* parent) : PelloraWindow(context, parent)
{
    setWindowTitle(QStringLiteral("Setting"));
    setClientSizeTwips(9375, 7695);
    // The controls must exist before Load runs, since fillLists and GetSetNow use their pointers
    // without testing them. The look is applied once the whole tree of controls is in place.
    buildSettings();
    WindowLook::Apply(this);
}

Conn3::~Conn3() = default;

QString Conn3::title() const
{
    return QString::fromLatin1(ApplicationTitle);
}

GsmDevice& Conn3::device()
{
    if (!m_device)
        m_device = &m_context.devices->device();
    return *m_device;
}

// --- building ----------------------------------------------------------------

void Conn3::buildSettings()
{
    GroupBox1 = Make<QGroupBox>(this, "GroupBox1", TwipsRect(120, 60, 3480, 2580));
    GroupBox1->setTitle(QStringLiteral("Communication Settings"));
    auto portRow = [this](const char* name, const QString& label, const QString& tip, int row) {
        auto* list = Make<ChoiceList>(GroupBox1, name, TwipsRect(1320, 360 + row * 435, 2040, 315));
        list->setToolTip(tip);
        Caption(GroupBox1, label, TwipsRect(120, 360 + row * 435, 1160, 315), list);
        return list;
    };
    cboPort = portRow("cboPort", QStringLiteral("Port:"), QStringLiteral("Port property"), 0);
    // Device paths (/dev/serial/by-id/...) are longer than the list is wide.
    cboPort->view()->setMinimumWidth(TwipsToPixels(6000));
    cboBaudRate = portRow("cboBaudRate", QStringLiteral("Baud Rate:"), QStringLiteral("BaudRate property"), 1);
    cboDataBits = portRow("cboDataBits", QStringLiteral("Data Bits:"), QStringLiteral("DataBits property"), 2);
    cboParity = portRow("cboParity", QStringLiteral("Parity:"), QStringLiteral("Parity property"), 3);
    cboStopBits = portRow("cboStopBits", QStringLiteral("Stop Bits:"), QStringLiteral("StopBits property"), 4);

    GroupBox2 = Make<QGroupBox>(this, "GroupBox2", TwipsRect(3720, 60, 3480, 2580));
    GroupBox2->setTitle(QStringLiteral("Other Settings"));
    auto box = [this](const char* name, const QString& label, const QString& tip, int top, int width) {
        auto* edit = Make<QLineEdit>(GroupBox2, name, TwipsRect(1440, top, width, 315));
        edit->setToolTip(tip);
        Caption(GroupBox2, label, TwipsRect(120, top, 1280, 315), edit);
        return edit;
    };
    txtPin = box("txtPin", QStringLiteral("PIN:"), QStringLiteral("PIN property (write only)"), 300, 1920);
    txtPin->setEchoMode(QLineEdit::Password);
    chkDisableCheckPIN = Make<QCheckBox>(GroupBox2, "chkDisableCheckPIN", TwipsRect(120, 690, 3240, 315));
    chkDisableCheckPIN->setText(QStringLiteral("Disable PIN status check"));
    txtSMSC = box("txtSMSC", QStringLiteral("SMSC:"), QStringLiteral("SMSC property"), 1080, 1920);
    txtSendDelay = box("txtSendDelay", QStringLiteral("Send Delay:"), QStringLiteral("SendDelay property"), 1470, 900);
    Caption(GroupBox2, QStringLiteral("Seconds"), TwipsRect(2400, 1470, 1000, 315));
    txtSendRetry = box("txtSendRetry", QStringLiteral("Send Retry:"), QStringLiteral("SendRetry property"), 1860, 900);
    txtTimeout = box("txtTimeout", QStringLiteral("Timeout:"), QStringLiteral("Timeout property"), 2250, 900);
    Caption(GroupBox2, QStringLiteral("Seconds"), TwipsRect(2400, 2250, 1000, 315));

    PushButton1 = Button(this, "PushButton1", QStringLiteral("Connect"), TwipsRect(7320, 150, 1935, 420));
    PushButton2 = Button(this, "PushButton2", QStringLiteral("Disconnect"), TwipsRect(7320, 660, 1935, 420));
    PushButton3 = Button(this, "PushButton3", QStringLiteral("Apply"), TwipsRect(7320, 1170, 1935, 420));
    PushButton4 = Button(this, "PushButton4", QStringLiteral("Refresh"), TwipsRect(7320, 1680, 1935, 420));
    PushButton9 = Button(this, "PushButton9", QStringLiteral("Close"), TwipsRect(7320, 2760, 1935, 420));

    Text3 = Make<QLineEdit>(this, "Text3", TwipsRect(2640, 2820, 500, 315));
    Caption(this, QStringLiteral("Automatic Send Timer"), TwipsRect(120, 2820, 2460, 315), Text3);
    Caption(this, QStringLiteral("Min"), TwipsRect(3200, 2820, 400, 315));
    PushButton10 = Button(this, "PushButton10", QStringLiteral("Save Setting"), TwipsRect(3720, 2760, 3480, 420));

    TabControl1 = Make<QTabWidget>(this, "TabControl1", TwipsRect(120, 3300, 9135, 4275));
    auto page = [this](const QString& title) {
        auto* widget = new QWidget;
        TabControl1->addTab(widget, title);
        return widget;
    };
    buildSendSmsTab(page(QStringLiteral("Send SMS")));
    buildInboxTab(page(QStringLiteral("Inbox")));
    buildWapPushTab(page(QStringLiteral("WapPush")));
    buildInformationTab(page(QStringLiteral("Device Information")));
    TabControl1->setCurrentIndex(0);

    AllowNumberKeys(Text3);
    AllowNumberKeys(txtSendDelay);
    AllowNumberKeys(txtSendRetry);
    AllowNumberKeys(txtTimeout);

    connect(PushButton1, &QPushButton::clicked, this, [this] { runGuarded([this] { connectDevice(); }); });
    connect(PushButton2, &QPushButton::clicked, this, [this] { runGuarded([this] { disconnectDevice(); }); });
    connect(PushButton3, &QPushButton::clicked, this, [this] { runGuarded([this] { applySettings(); }); });
    connect(PushButton4, &QPushButton::clicked, this, [this] { runGuarded([this] { refreshFromDevice(); }); });
    connect(PushButton9, &QPushButton::clicked, this, [this] { closeWindow(); });
    connect(PushButton10, &QPushButton::clicked, this, [this] { runGuarded([this] { saveSetting(); }); });
}

void Conn3::fillLists()
{
    QStringList ports{QStringLiteral("Select Port")};
    ports += AvailableSerialPorts();
    for (int n = 1; n <= 256; ++n)
        ports.append(QStringLiteral("COM%1").arg(n));
    ports.removeDuplicates();
    cboPort->clear();
    cboPort->addItems(ports);
    cboBaudRate->clear();
    cboBaudRate->addItems(BaudRates);
    cboDataBits->clear();
    cboDataBits->addItems({"4", "5", "6", "7", "8"});
    cboParity->clear();
    cboParity->addItems({"N", "O", "E", "M", "S"});
    cboStopBits->clear();
    cboStopBits->addItems({"1", "1.5", "2"});
    cboLongMsg->clear();
    for (int mode = 0; mode < 4; ++mode)
        cboLongMsg->addItem(LongMessageName(mode));
    cboCharacter->clear();
    for (int set = 0; set < 3; ++set)
        cboCharacter->addItem(CharacterName(set));
    cboValidity->clear();
    cboValidity->addItems({"Min", "Hour", "Day", "Week"});
    cboAction->clear();
    cboAction->addItems({"signal-low", "signal-medium", "signal-high"});
    cboAction->setCurrentIndex(0);
    cboExpiry->clear();
    cboExpiry->addItems({"Hour", "Day", "Week", "Month"});
    cboMsgMemory->clear();
    cboMsgMemory->addItems({"SIM", "Phone"});
    cboMsgMemory->setCurrentIndex(0);
}

void Conn3::Load()
{
    // The order matters: GetSetNow selects entries in lists that fillLists has to fill first, and
    // it falls back on values of the device obtained at the start. It runs last, so a stored value
    // that cannot be shown fails the load after the window has been placed.
    runLoad([this] {
        (void)device();
        fillLists();
        if (m_context.host)
            m_context.host->placeChildWindow(this);
        GetSetNow();
    });
}

// --- settings store ----------------------------------------------------------

namespace {
constexpr qint32 LoadProbeTimeoutMs = 2000;
}

void Conn3::GetSetNow()
{
    GsmDevice& dev = device();
    Text3->setText(ReadSetting(SettingsSection::SendSet, Key("AutomaticTimer"), 5));
    cboPort->setText(Stored("Port", QStringLiteral("COM1")));
    cboBaudRate->setText(Stored("BaudRate", QString::number(dev.BaudRate())));
    cboDataBits->setText(Stored("DataBits", QString::number(dev.DataBits())));
    cboParity->setText(Stored("Parity", dev.Parity()));
    cboStopBits->setText(Stored("StopBits", dev.StopBits()));
    chkDisableCheckPIN->setChecked(StoredFlag(Stored("DisableCheckPIN", QStringLiteral("0"))));
    // With no service centre stored, the device's own is shown. Asking for
    // it talks to the device; the load leaves the line as it found it, so
    // that the port chosen here is the one Connect opens.
    const QString notStored(QChar(0x0001));
    QString smsc = Stored("SMSC", notStored);
    if (smsc == notStored) {
        const bool wasOpen = dev.IsOpen();
        // A port with no modem on it must not hold the window for the whole
        // device time-out: a modem answers this within milliseconds.
        const qint32 savedTimeout = dev.Timeout();
        if (!wasOpen && savedTimeout > LoadProbeTimeoutMs)
            dev.setTimeout(LoadProbeTimeoutMs);
        smsc = dev.SMSC();
        if (!wasOpen) {
            if (dev.IsOpen())
                dev.Disconnect();
            if (dev.Timeout() != savedTimeout)
                dev.setTimeout(savedTimeout);
        }
    }
    txtSMSC->setText(smsc);
    txtSendDelay->setText(Stored("SendDelay", QStringLiteral("1")));
    txtSendRetry->setText(Stored("SendRetry", QStringLiteral("2")));
    txtTimeout->setText(Stored("Timeout", QStringLiteral("30")));
    txtPin->setText(Stored("Pin", QString()));
    cboLongMsg->setText(Stored("LongMsg", LongMessageName(dev.LongMessage())));
    cboCharacter->setText(Stored("Character", CharacterName(dev.Character())));
    cboValidity->setText(Stored("Validity", QStringLiteral("Hour")));
    txtValidity->setText(Stored("ValidityTime", QStringLiteral("24")));
    txtExpiry->setText(Stored("WapValidity", QStringLiteral("24")));
    cboExpiry->setText(Stored("WapValidityTime", QStringLiteral("Hour")));
    const qint16 action = WholeNumber16(Stored("WapAction", QStringLiteral("0")));
    if (action < 0 || action >= cboAction->count())
        throw AppError(ErrorNumber::InvalidPropertyValue, QStringLiteral("Invalid property value"));
    cboAction->setCurrentIndex(action);
}

void Conn3::SaveSetNow()
{
    double timer = LeadingNumber(Text3->text());
    if (timer < 3) {
        m_context.dialogs->message(this, title(), QStringLiteral("Automatic Send Time Can't be Less 3 Minute"),
                                   DialogIcon::Information);
        Text3->setText(QStringLiteral("3"));
        timer = 3;
    }
    WriteSetting(SettingsSection::SendSet, Key("AutomaticTimer"), DecimalText(timer));
    Store("Port", cboPort->text());
    Store("BaudRate", cboBaudRate->text());
    Store("DataBits", cboDataBits->text());
    Store("Parity", cboParity->text());
    Store("StopBits", cboStopBits->text());
    Store("DisableCheckPIN", chkDisableCheckPIN->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    Store("SMSC", txtSMSC->text());
    Store("SendDelay", txtSendDelay->text());
    Store("SendRetry", txtSendRetry->text());
    Store("Timeout", txtTimeout->text());
    // The PIN is kept as it is entered: without blanks around it.
    Store("Pin", txtPin->text().trimmed());
    Store("LongMsg", cboLongMsg->text());
    Store("Character", cboCharacter->text());
    Store("Validity", cboValidity->text());
    Store("ValidityTime", txtValidity->text());
    Store("WapValidity", txtExpiry->text());
    Store("WapValidityTime", cboExpiry->text());
    Store("WapAction", QString::number(qMax(0, cboAction->currentIndex())));
}

// --- the device ----------------------------------------------------------------

bool Conn3::portChecked()
{
    if (NamesSerialPort(cboPort->text()))
        return true;
    m_context.dialogs->message(this, title(), QStringLiteral("Select a serial port"), DialogIcon::Critical);
    return false;
}

bool Conn3::numbersChecked(bool withMessageBoxes)
{
    struct Check {
        QWidget* control;
        QString text;
        QString notice;
        std::function<void(const QString&)> take;
    };
    auto inList = [](const QString& caption) {
        return QStringLiteral("Please choose a number from the list \"%1\"").arg(caption);
    };
    auto inBox = [](const QString& caption) {
        return QStringLiteral("Please enter a valid number in the box \"%1\"").arg(caption);
    };
    QList<Check> checks{
        {cboBaudRate, cboBaudRate->text(), inList(QStringLiteral("Baud Rate")),
         [](const QString& t) { (void)WholeNumber32(t); }},
        {cboDataBits, cboDataBits->text(), inList(QStringLiteral("Data Bits")),
         [](const QString& t) { (void)WholeNumber16(t); }},
    };
    if (withMessageBoxes) {
        checks.append({txtSendDelay, txtSendDelay->text(), inBox(QStringLiteral("Send Delay")),
                       [](const QString& t) { (void)SecondsToMilliseconds(t); }});
        checks.append({txtSendRetry, txtSendRetry->text(), inBox(QStringLiteral("Send Retry")),
                       [](const QString& t) { (void)WholeNumber16(t); }});
        checks.append({txtTimeout, txtTimeout->text(), inBox(QStringLiteral("Timeout")),
                       [](const QString& t) { (void)SecondsToMilliseconds(t); }});
    }
    for (const Check& check : checks) {
        try {
            check.take(check.text);
        } catch (const AppError&) {
            m_context.dialogs->message(this, title(), check.notice, DialogIcon::Warning);
            check.control->setFocus();
            return false;
        }
    }
    return true;
}

void Conn3::ApplyPortSettings()
{
    GsmDevice& dev = device();
    if (dev.IsOpen())
        return;
    const QString port = cboPort->text();
    if (!port.isEmpty())
        dev.setPort(port);
    dev.setBaudRate(WholeNumber32(cboBaudRate->text()));
    dev.setDataBits(WholeNumber16(cboDataBits->text()));
    dev.setParity(cboParity->text().left(1));
    dev.setStopBits(cboStopBits->text());
    // One PIN text everywhere: a blank typed around it must not reach the SIM.
    dev.setPIN(txtPin->text().trimmed());
    dev.setDisableCheckPIN(chkDisableCheckPIN->isChecked());
}

void Conn3::connectDevice()
{
    if (!portChecked() || !numbersChecked(false))
        return;
    PushButton1->setText(QStringLiteral("Please Wait..."));
    struct Restore {
        QPushButton* button;
        ~Restore() { button->setText(QStringLiteral("Connect")); }
    } restore{PushButton1};

    GsmDevice& dev = device();
    ApplyPortSettings();
    // Writing the port settings cannot fail by itself here; what the device
    // cannot take is reported by Connect. (An earlier operation's error is
    // no reason to refuse connecting.)
    dev.Connect();
    if (dev.ErrorCheck(true, title()) != 0)
        return;
    txtSMSC->setText(dev.SMSC());
    m_context.dialogs->message(this, title(), QStringLiteral("Connection successful"),
                               DialogIcon::Information);
}

void Conn3::disconnectDevice()
{
    device().Disconnect();
}

void Conn3::applySettings()
{
    if (!portChecked() || !numbersChecked(true))
        return;
    GsmDevice& dev = device();
    dev.setPIN(txtPin->text().trimmed());
    dev.setSendDelay(SecondsToMilliseconds(txtSendDelay->text()));
    dev.setSendRetry(WholeNumber16(txtSendRetry->text()));
    dev.setTimeout(SecondsToMilliseconds(txtTimeout->text()));
    ApplyPortSettings();
    dev.setSMSC(txtSMSC->text());
    if (dev.LastError() != 0)
        dev.ErrorCheck(true, title());
}

void Conn3::refreshFromDevice()
{
    if (!portChecked() || !numbersChecked(false))
        return;
    OperationScope scope(m_operation);
    const int run = startTest();
    GsmDevice& dev = device();
    dev.setPIN(txtPin->text().trimmed());
    chkDisableCheckPIN->setChecked(dev.DisableCheckPIN());
    txtSendRetry->setText(QString::number(dev.SendRetry()));
    txtSendDelay->setText(DecimalText(dev.SendDelay() / 1000.0));
    txtTimeout->setText(DecimalText(dev.Timeout() / 1000.0));
    if (!mayGoOn(run))
        return;
    ApplyPortSettings();
    txtSMSC->setText(dev.SMSC());
    if (dev.LastError() != 0)
        dev.ErrorCheck(true, title());
}

void Conn3::saveSetting()
{
    const DialogAnswer answer =
        m_context.dialogs->question(this, QStringLiteral("Save Setting"), QStringLiteral("Do You Want To Save New Setting"),
                                    DialogIcon::Question, DialogAnswer::No);
    if (answer == DialogAnswer::Yes)
        SaveSetNow();
}

void Conn3::closeWindow()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

bool Conn3::mayGoOn(int run)
{
    return YieldToEvents(m_operation) && run == m_testRun;
}
