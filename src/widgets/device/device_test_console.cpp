#include "widgets/device/device_test_console.h"

#include "base/app/clock.h"
#include "base/app/dialogs.h"
#include "base/app/error_record.h"
#include "base/app/general_date.h"
#include "base/app/notice.h"
#include "base/app/product.h"
#include "base/app/twips.h"
#include "base/app/yield.h"
#include "base/device/device_settings.h"
#include "base/device/gsm_device.h"
#include "base/device/send_pause.h"
#include "base/device/session_setup.h"
#include "widgets/app/app_context.h"
#include "widgets/app/choice_list.h"
#include "widgets/app/form_controls.h"
#include "widgets/app/key_filters.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>

namespace {

using namespace FormControls;

// Also serves as a mark: restoreInformationLabels compares a label's text with it to find readings
// that were not finished, so a waiting label must be given exactly this constant.
const QString PleaseWait = QStringLiteral("Reading... Please wait...");
const QString NoValue = QStringLiteral("---");
const QString Sending = QStringLiteral("Sending Message...Please wait...");

// The message list of the inbox tab, with room under it for the entries a
// reading left out when there are any.
const QRect InboxListArea = TwipsToPixelRect(120, 540, 6840, 3120);
const QRect InboxListAboveSkipped = TwipsToPixelRect(120, 540, 6840, 2520);
const QRect SkippedArea = TwipsToPixelRect(120, 3120, 6840, 540);

// A label that shows a value read from the device, "---" until read.
QLabel* ValueLabel(QWidget* parent, const char* name, const QRect& geometry, const QString& what)
{
    QLabel* label = PlainLabel(parent, name, geometry, what);
    label->setText(NoValue);
    return label;
}

// A negative level counts as no reading: -1 gives "Unknown", while 0 is a real level and gives
// "0%".
QString BatteryText(qint16 level)
{
    return level < 0 ? QStringLiteral("Unknown") : QString::number(level) + QLatin1Char('%');
}

// A row of the inbox list: the sender, the text and the time, keyed "M" and
// the message's index on the device, with its check box.
void AddInboxRow(QTreeWidget* list, const DeviceMessage& message)
{
    auto* item = new QTreeWidgetItem(list, {message.Sender, message.Text, GeneralDateText(message.Time)});
    item->setData(0, Qt::UserRole, QStringLiteral("M%1").arg(message.Index));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
}

int IndexOfRow(const QTreeWidgetItem* item)
{
    return item->data(0, Qt::UserRole).toString().mid(1).toInt();
}

} // namespace

DeviceTestConsole::DeviceTestConsole(AppContext& context, Dialogs& dialogs, OperationState& operation,
                                     DeviceTestHost& host, QWidget* parent)
    : QTabWidget(parent), m_context(context), m_dialogs(dialogs), m_operation(operation), m_host(host)
{
    setObjectName(QStringLiteral("TabControl1"));
    auto page = [this](const QString& title) {
        auto* widget = new QWidget;
        addTab(widget, title);
        return widget;
    };
    buildSendSmsTab(page(QStringLiteral("Send SMS")));
    buildInboxTab(page(QStringLiteral("Inbox")));
    buildWapPushTab(page(QStringLiteral("WapPush")));
    buildInformationTab(page(QStringLiteral("Device Information")));
    setCurrentIndex(0);
}

DeviceTestConsole::~DeviceTestConsole() = default;

GsmDevice& DeviceTestConsole::device()
{
    return m_context.devices->device();
}

// Yields first and compares afterwards, because it is during the yield that a click can start
// another test and change m_run. On false the caller must return at once without using the device
// again; its scope guards do the tidying.
bool DeviceTestConsole::mayGoOn(int run)
{
    return YieldToEvents(m_operation) && run == m_run;
}

// --- building ----------------------------------------------------------------

void DeviceTestConsole::buildSendSmsTab(QWidget* page)
{
    m_smsPhoneBox = Make<QLineEdit>(page, "txtPhone", TwipsToPixelRect(1560, 120, 3000, 315));
    m_smsPhoneBox->setToolTip(QStringLiteral("Destination Phone No."));
    Caption(page, QStringLiteral("Phone No:"), TwipsToPixelRect(120, 120, 1400, 315), m_smsPhoneBox);
    m_smsTextBox = Make<QPlainTextEdit>(page, "txtMessage", TwipsToPixelRect(1560, 540, 3000, 2280));
    m_smsTextBox->setToolTip(QStringLiteral("Message Text"));
    m_smsTextBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Caption(page, QStringLiteral("Text Message:"), TwipsToPixelRect(120, 540, 1400, 315), m_smsTextBox);
    m_sendSmsButton = Button(page, SendSmsButton, QStringLiteral("Send Message"),
                             TwipsToPixelRect(1560, 2940, 3000, 420));

    m_longMessageList = Make<ChoiceList>(page, "cboLongMsg", TwipsToPixelRect(6480, 120, 2400, 315));
    m_longMessageList->setToolTip(QStringLiteral("LongMessage property"));
    Caption(page, QStringLiteral("Long Messages:"), TwipsToPixelRect(4740, 120, 1700, 315), m_longMessageList);
    m_characterList = Make<ChoiceList>(page, "cboCharacter", TwipsToPixelRect(6480, 540, 2400, 315));
    m_characterList->setToolTip(QStringLiteral("Character property"));
    Caption(page, QStringLiteral("Encoding:"), TwipsToPixelRect(4740, 540, 1700, 315), m_characterList);
    m_validityBox = Make<QLineEdit>(page, "txtValidity", TwipsToPixelRect(6480, 960, 700, 315));
    m_validityBox->setToolTip(QStringLiteral("Validity property"));
    Caption(page, QStringLiteral("Validity:"), TwipsToPixelRect(4740, 960, 1700, 315), m_validityBox);
    m_validityUnitList = Make<ChoiceList>(page, "cboValidity", TwipsToPixelRect(7260, 960, 1620, 315));
    m_validityUnitList->setToolTip(QStringLiteral("Validity property"));
    m_validityUnitList->setAccessibleName(QStringLiteral("Validity unit"));
    m_alertCheck = Make<QCheckBox>(page, "chkAlert", TwipsToPixelRect(6480, 1380, 2400, 315));
    m_alertCheck->setText(QStringLiteral("Alert Message"));
    m_alertCheck->setToolTip(QStringLiteral("Flash Message"));

    AllowNumberKeys(m_smsPhoneBox);
    AllowNumberKeys(m_validityBox);
    connect(m_sendSmsButton, &QPushButton::clicked, this, [this] { m_host.runTestHandler([this] { sendTestSms(); }); });
}

void DeviceTestConsole::buildInboxTab(QWidget* page)
{
    m_memoryList = Make<ChoiceList>(page, "cboMsgMemory", TwipsToPixelRect(1920, 120, 1800, 315));
    m_memoryList->setToolTip(QStringLiteral("MessageMemory"));
    Caption(page, QStringLiteral("Message Memory:"), TwipsToPixelRect(120, 120, 1760, 315), m_memoryList);

    m_inboxList = Make<QTreeWidget>(page, "lstInbox", InboxListArea);
    m_inboxList->setToolTip(QStringLiteral("Double click on a message"));
    m_inboxList->setAccessibleName(QStringLiteral("Messages on the device"));
    m_inboxList->setColumnCount(3);
    m_inboxList->setHeaderLabels({QStringLiteral("From"), QStringLiteral("Message"), QStringLiteral("Time")});
    m_inboxList->setRootIsDecorated(false);
    m_inboxList->setUniformRowHeights(true);
    m_inboxList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_inboxList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A full international number (+ and 15 digits) beside its check box.
    m_inboxList->setColumnWidth(
        0, m_inboxList->fontMetrics().horizontalAdvance(QStringLiteral("+000000000000000")) + TwipsToPixels(600));
    // The message column leaves the time its general date and time.
    m_inboxList->setColumnWidth(1, TwipsToPixels(1900));

    m_skippedLabel = Make<QLabel>(page, "lblSkipped", SkippedArea);
    m_skippedLabel->setTextFormat(Qt::PlainText);
    m_skippedLabel->setWordWrap(true);
    m_skippedLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    TellsItsText(m_skippedLabel, QStringLiteral("Messages not listed"));
    m_skippedLabel->hide();

    m_inboxRefreshButton = Button(page, InboxRefreshButton, QStringLiteral("Refresh"),
                                  TwipsToPixelRect(7080, 540, 1800, 420));
    m_inboxDeleteButton = Button(page, InboxDeleteButton, QStringLiteral("Delete"),
                                 TwipsToPixelRect(7080, 1080, 1800, 420));
    m_countLabel = Make<QLabel>(page, "lblMsgCount", TwipsToPixelRect(7080, 1620, 1800, 1500));
    m_countLabel->setTextFormat(Qt::PlainText);
    m_countLabel->setWordWrap(true);
    m_countLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    TellsItsText(m_countLabel, QStringLiteral("Message count"));

    connect(m_inboxRefreshButton, &QPushButton::clicked, this,
            [this] { m_host.runTestHandler([this] { refreshInbox(); }); });
    connect(m_inboxDeleteButton, &QPushButton::clicked, this,
            [this] { m_host.runTestHandler([this] { deleteInboxMessages(); }); });
    connect(m_inboxList, &QTreeWidget::itemDoubleClicked, this,
            [this] { m_host.runTestHandler([this] { viewInboxMessage(); }); });
}

void DeviceTestConsole::buildWapPushTab(QWidget* page)
{
    m_urlBox = Make<QLineEdit>(page, "txtURL", TwipsToPixelRect(1320, 120, 3240, 315));
    m_urlBox->setToolTip(QStringLiteral("Wap.URL property"));
    m_urlBox->setText(QString::fromLatin1(WebSiteAddress));
    Caption(page, QStringLiteral("URL:"), TwipsToPixelRect(120, 120, 1160, 315), m_urlBox);
    m_actionList = Make<ChoiceList>(page, "cboAction", TwipsToPixelRect(1320, 540, 3240, 315));
    m_actionList->setToolTip(QStringLiteral("Wap.Action property"));
    Caption(page, QStringLiteral("Action:"), TwipsToPixelRect(120, 540, 1160, 315), m_actionList);
    m_createdCheck = Make<QCheckBox>(page, "chkCreated", TwipsToPixelRect(120, 960, 1160, 315));
    m_createdCheck->setText(QStringLiteral("Created:"));
    m_createdDate = Make<QDateEdit>(page, "dtpCreated", TwipsToPixelRect(1320, 960, 3240, 315));
    m_createdDate->setToolTip(QStringLiteral("Wap.Created property"));
    m_createdDate->setCalendarPopup(true);
    m_createdDate->setAccessibleName(QStringLiteral("Created date"));
    const QDate today = m_context.clock ? m_context.clock->today() : QDate::currentDate();
    m_createdDate->setMaximumDate(today);
    m_createdDate->setDate(today);
    m_expiryCheck = Make<QCheckBox>(page, "chkExpiry", TwipsToPixelRect(120, 1380, 1160, 315));
    m_expiryCheck->setText(QStringLiteral("Expiry:"));
    m_expiryBox = Make<QLineEdit>(page, "txtExpiry", TwipsToPixelRect(1320, 1380, 735, 315));
    m_expiryBox->setToolTip(QStringLiteral("Wap.Expiry property"));
    m_expiryBox->setAccessibleName(QStringLiteral("Expiry amount"));
    m_expiryUnitList = Make<ChoiceList>(page, "cboExpiry", TwipsToPixelRect(2160, 1380, 2400, 315));
    m_expiryUnitList->setToolTip(QStringLiteral("Wap.Expiry property"));
    m_expiryUnitList->setAccessibleName(QStringLiteral("Expiry unit"));

    m_wapPhoneBox = Make<QLineEdit>(page, "Text2", TwipsToPixelRect(6120, 120, 2760, 315));
    m_wapPhoneBox->setToolTip(QStringLiteral("Destination Phone No."));
    Caption(page, QStringLiteral("Phone No:"), TwipsToPixelRect(4740, 120, 1340, 315), m_wapPhoneBox);
    m_wapTextBox = Make<QPlainTextEdit>(page, "Text1", TwipsToPixelRect(6120, 540, 2760, 2280));
    m_wapTextBox->setToolTip(QStringLiteral("Message Text"));
    m_wapTextBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Caption(page, QStringLiteral("Text Message:"), TwipsToPixelRect(4740, 540, 1340, 315), m_wapTextBox);
    m_sendWapButton = Button(page, SendWapButton, QStringLiteral("Send WAP Push Message"),
                             TwipsToPixelRect(6120, 2940, 2760, 420));

    AllowNumberKeys(m_expiryBox);
    AllowNumberKeys(m_wapPhoneBox);
    connect(m_sendWapButton, &QPushButton::clicked, this,
            [this] { m_host.runTestHandler([this] { sendTestWapPush(); }); });
}

void DeviceTestConsole::buildInformationTab(QWidget* page)
{
    int row = 0;
    auto rowRect = [&row](double left, double width) { return TwipsToPixelRect(left, 120 + row * 390, width, 315); };
    auto valueRow = [&](const char* name, const QString& caption, const QString& tip) {
        QLabel* value = ValueLabel(page, name, rowRect(2280, 4440), caption.chopped(1));
        if (!tip.isEmpty())
            value->setToolTip(tip);
        Caption(page, caption, rowRect(120, 2100), value);
        ++row;
        return value;
    };

    m_signalBar = Make<QProgressBar>(page, "prbSignal", rowRect(2280, 4440));
    m_signalBar->setRange(0, 100);
    m_signalBar->setValue(0);
    m_signalBar->setToolTip(QStringLiteral("SignalStrengh property"));
    Caption(page, QStringLiteral("Signal Strength:"), rowRect(120, 2100), m_signalBar);
    ++row;
    m_networkLabel = valueRow("lblNetwork", QStringLiteral("Network:"), QStringLiteral("Network property"));
    m_manufacturerLabel = valueRow("lblManufacturer", QStringLiteral("Manufacturer:"),
                                   QStringLiteral("Manufacturer property"));
    m_modelLabel = valueRow("lblModel", QStringLiteral("Model:"), QStringLiteral("Model property"));
    m_revisionLabel = valueRow("lblRevision", QStringLiteral("Firmware Revision:"),
                               QStringLiteral("Revision property"));
    m_imeiLabel = valueRow("lblIMEI", QStringLiteral("IMEI:"), QStringLiteral("IMEI property"));
    m_imsiLabel = valueRow("lblIMSI", QStringLiteral("IMSI:"), QString());
    m_batteryLabel = valueRow("lblBattery", QStringLiteral("Battery Level:"), QStringLiteral("BatteryLevel property"));
    m_ownNumberLabel = valueRow("lblOwnNum", QStringLiteral("Own Number:"), QStringLiteral("OwnNumber property"));

    m_informationButton = Button(page, InformationRefreshButton, QStringLiteral("Refresh"),
                                 TwipsToPixelRect(7080, 120, 1800, 420));
    connect(m_informationButton, &QPushButton::clicked, this,
            [this] { m_host.runTestHandler([this] { readDeviceInformation(); }); });
}

void DeviceTestConsole::fillLists()
{
    m_longMessageList->setChoices(LongMessageNames());
    m_characterList->setChoices(CharacterNames());
    m_validityUnitList->setChoices({"Min", "Hour", "Day", "Week"});
    m_actionList->setChoices({"signal-low", "signal-medium", "signal-high"});
    m_actionList->setPosition(0);
    m_expiryUnitList->setChoices({"Hour", "Day", "Week", "Month"});
    m_memoryList->setChoices({"SIM", "Phone"});
    m_memoryList->setPosition(0);
}

// --- the tests -------------------------------------------------------------------

void DeviceTestConsole::reportDeviceFault(const std::exception& error)
{
    QString text = QString::fromLocal8Bit(error.what());
    if (const auto* app = dynamic_cast<const AppError*>(&error))
        text = app->record().description;
    m_dialogs.message(AppTitle(), text, DialogIcon::Critical);
}

void DeviceTestConsole::runSendTest(QLineEdit* phone, QPushButton* button, const QString& caption,
                                    const std::function<void(GsmDevice&)>& send)
{
    if (phone->text().trimmed().isEmpty()) {
        m_dialogs.message(AppTitle(), QStringLiteral("Destination phone number is required!"), DialogIcon::Warning);
        return;
    }
    if (!m_host.portNumbersChecked())
        return;
    OperationScope scope(m_operation);
    const int run = startRun();
    button->setText(Sending);
    const auto restore = qScopeGuard([button, caption] { button->setText(caption); });
    try {
        GsmDevice& dev = device();
        // The one yield of the test, which also waits out the pause since
        // the device's last message (a session's, or the test before).
        if (!PauseBetweenMessages(dev, m_operation) || run != m_run)
            return;
        m_host.ApplyPortSettings();
        send(dev);
    } catch (const std::exception& error) {
        reportDeviceFault(error);
    }
}

void DeviceTestConsole::sendTestSms()
{
    runSendTest(m_smsPhoneBox, m_sendSmsButton, QStringLiteral("Send Message"), [this](GsmDevice& dev) {
        // The test message carries the options shown here; the device keeps
        // its own for the sessions.
        OutgoingSms message;
        message.phone = m_smsPhoneBox->text();
        message.text = m_smsTextBox->toPlainText();
        message.flash = m_alertCheck->isChecked();
        // A list showing a text that is none of its entries gives the first mode.
        message.longMessage = LongMessageByName(m_longMessageList->text());
        message.character = CharacterByName(m_characterList->text());
        message.validity = ValidityText(m_validityBox->text(), m_validityUnitList->text());
        const bool sent = ReportSendOutcome(dev.SendSms(message), m_dialogs);
        m_dialogs.message(AppTitle(), sent ? QStringLiteral("Message sent!") : QStringLiteral("Cant Send Message!"),
                          DialogIcon::Information);
    });
}

void DeviceTestConsole::sendTestWapPush()
{
    runSendTest(m_wapPhoneBox, m_sendWapButton, QStringLiteral("Send WAP Push Message"), [this](GsmDevice& dev) {
        OutgoingPush push;
        push.recipient = m_wapPhoneBox->text();
        push.text = m_wapTextBox->toPlainText();
        push.url = m_urlBox->text();
        // No action chosen (a stored position of -1): signal-low.
        push.action = static_cast<qint16>(qMax(0, m_actionList->position()) + 1);
        push.created = m_createdCheck->isChecked() ? QDateTime(m_createdDate->date(), QTime(0, 0)) : QDateTime();
        push.expiry = m_expiryCheck->isChecked() ? ValidityText(m_expiryBox->text().trimmed(), m_expiryUnitList->text())
                                                 : QStringLiteral("0");
        const bool sent = dev.SendWapPush(push).sent();
        m_dialogs.message(AppTitle(),
                          sent ? QStringLiteral("WAP Push Sent!") : QStringLiteral("Cant Send WAP Push Message!"),
                          DialogIcon::None);
    });
}

void DeviceTestConsole::refreshInbox()
{
    if (!m_host.portNumbersChecked())
        return;
    OperationScope scope(m_operation);
    const int run = startRun();
    try {
        GsmDevice& dev = device();
        m_host.ApplyPortSettings();
        ReadChoices choices;
        choices.status = [this](const QString& text) { m_countLabel->setText(text); };
        // The memory chosen here is the one read, not whatever another
        // window chose last.
        choices.memory = MemoryForListEntry(m_memoryList->position());
        choices.showErrorsIn = &m_dialogs;
        choices.caption = AppTitle();
        choices.countHint = true;
        choices.stillWanted = [this, run] { return run == m_run; };
        choices.beforeMessages = [this, &dev] {
            m_inboxList->clear();
            showSkipped(dev.SkippedReasons());
        };
        choices.perMessage = [this](const DeviceMessage& message) {
            AddInboxRow(m_inboxList, message);
            return false; // the test inbox never deletes while reading
        };
        ReadDeviceMessages(dev, m_operation, choices);
    } catch (const std::exception& error) {
        reportDeviceFault(error);
        showCountText();
    }
}

// One reason gives "1 message not listed: a"; three give "3 messages not listed: a; b; c". The
// label has little room, so the tool tip repeats the reasons, one to a line.
void DeviceTestConsole::showSkipped(const QStringList& reasons)
{
    if (reasons.isEmpty()) {
        // An earlier reading may have shown the label, so this case must undo that and give the
        // list its full height back.
        m_skippedLabel->hide();
        m_inboxList->setGeometry(InboxListArea);
        return;
    }
    const QString count = reasons.size() == 1 ? QStringLiteral("1 message not listed: ")
                                              : QStringLiteral("%1 messages not listed: ").arg(reasons.size());
    const QString text = count + reasons.join(QStringLiteral("; "));
    m_skippedLabel->setText(text);
    m_skippedLabel->setToolTip(reasons.join(QLatin1Char('\n')));
    m_inboxList->setGeometry(InboxListAboveSkipped);
    m_skippedLabel->show();
}

// Adds rows without clearing, so the caller must empty the list first or messages would appear
// twice. An entry whose index Item does not find is left out.
void DeviceTestConsole::FillInboxList()
{
    GsmMessages& messages = device().Messages();
    for (const DeviceMessage& entry : messages.Entries()) {
        if (const DeviceMessage* message = messages.Item(entry.Index))
            AddInboxRow(m_inboxList, *message);
    }
}

void DeviceTestConsole::showCountText()
{
    m_countLabel->setText(TotalMessagesText(device().Messages().Count(), true));
}

void DeviceTestConsole::deleteInboxMessages()
{
    const DialogAnswer answer = m_dialogs.question(AppTitle(), QStringLiteral("Delete selected message(s)?"),
                                                   DialogIcon::None, DialogAnswer::Yes);
    GsmDevice& dev = device();
    OperationScope scope(m_operation);
    if (answer == DialogAnswer::Yes) {
        m_countLabel->setText(QStringLiteral("Deleting selected messages..."));
        try {
            for (int row = m_inboxList->topLevelItemCount() - 1; row >= 0; --row) {
                QTreeWidgetItem* item = m_inboxList->topLevelItem(row);
                if (item->checkState(0) != Qt::Checked)
                    continue;
                dev.Messages().Delete(IndexOfRow(item));
                if (ReportDeviceError(dev, m_dialogs) != 0)
                    break;
            }
        } catch (const std::exception& error) {
            reportDeviceFault(error);
        }
    }
    m_inboxList->clear();
    FillInboxList();
    showCountText();
}

void DeviceTestConsole::viewInboxMessage()
{
    QTreeWidgetItem* chosen = nullptr;
    for (int row = 0; row < m_inboxList->topLevelItemCount() && !chosen; ++row) {
        if (m_inboxList->topLevelItem(row)->isSelected())
            chosen = m_inboxList->topLevelItem(row);
    }
    if (!chosen)
        return;
    const DeviceMessage* message = device().Messages().Item(IndexOfRow(chosen));
    if (!message)
        return;
    m_dialogs.message(QStringLiteral("From: ") + message->Sender,
                      message->Info + QStringLiteral("\n\n") + message->Text, DialogIcon::None);
}

// Brings the tab back from its waiting state, on every way out of readDeviceInformation once the
// reading has begun. Values already read are kept: if a run stops after the model, the
// manufacturer and the model stay, while labels still showing the wait text go to "---".
void DeviceTestConsole::restoreInformationLabels()
{
    m_informationButton->setText(QStringLiteral("Refresh"));
    for (QLabel* label : {m_networkLabel, m_manufacturerLabel, m_modelLabel, m_revisionLabel, m_imeiLabel, m_imsiLabel,
                          m_batteryLabel, m_ownNumberLabel}) {
        if (label->text() == PleaseWait)
            label->setText(NoValue);
        label->setEnabled(true);
    }
    // The signal bar is enabled only by a signal reading that succeeded.
}

void DeviceTestConsole::readDeviceInformation()
{
    if (!m_host.portNumbersChecked())
        return;
    OperationScope scope(m_operation);
    const int run = startRun();
    const QList<QLabel*> values{m_manufacturerLabel, m_modelLabel,   m_revisionLabel, m_imeiLabel,
                                m_imsiLabel,         m_batteryLabel, m_ownNumberLabel};
    // Ended early (the window closing, another test started meanwhile, a
    // fault): the button and the labels come back to their normal state.
    auto ended = qScopeGuard([this] { restoreInformationLabels(); });
    try {
        m_informationButton->setText(QStringLiteral("Please wait..."));
        m_networkLabel->setText(PleaseWait);
        m_signalBar->setValue(0);
        m_networkLabel->setEnabled(false);
        m_signalBar->setEnabled(false);
        if (!mayGoOn(run))
            return;

        GsmDevice& dev = device();
        m_host.ApplyPortSettings();
        const qint16 signal = dev.SignalStrengh();
        const bool answered = ReportDeviceError(dev, m_dialogs) == 0;
        if (answered) {
            m_signalBar->setValue(qBound<int>(0, signal, 100));
            m_signalBar->setEnabled(true);
        }
        if (!mayGoOn(run))
            return;
        // The network's name, asked only of a device that answered: one that
        // did not would make the operator wait once more for nothing, and the
        // check below still looks at its failure.
        const QString network = answered ? dev.NetworkOperator() : QString();
        m_networkLabel->setText(network.isEmpty() ? QStringLiteral("Read timeout") : network);
        m_networkLabel->setEnabled(true);

        for (QLabel* label : values) {
            label->setText(PleaseWait);
            label->setEnabled(false);
        }
        if (!mayGoOn(run))
            return;

        if (ReportDeviceError(dev, m_dialogs) != 0) {
            for (QLabel* label : values)
                label->setText(NoValue);
        } else {
            const std::function<QString()> readings[] = {
                [&dev] { return dev.Manufacturer(); },
                [&dev] { return dev.Model(); },
                [&dev] { return dev.Revision(); },
                [&dev] { return dev.IMEI(); },
                [&dev] { return dev.IMSI(); },
                [&dev] { return BatteryText(dev.BatteryLevel()); },
                [&dev] {
                    const QString own = dev.OwnNumber();
                    return own.isEmpty() ? QStringLiteral("Unknown") : own;
                },
            };
            for (int i = 0; i < values.size(); ++i) {
                values.at(i)->setText(readings[i]());
                values.at(i)->setEnabled(true);
                if (i < values.size() - 1 && !mayGoOn(run))
                    return;
            }
        }
    } catch (const std::exception&) {
        m_dialogs.message(QStringLiteral("Check Connection"),
                          QStringLiteral("Cant Read Information Please Check your Setting"), DialogIcon::Information);
    }
}
