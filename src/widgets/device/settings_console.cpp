// The device test console of the settings window: its four tabs.

#include "widgets/device/settings_window.h"

#include "widgets/app/form_controls.h"

#include "base/app/clock.h"
#include "base/app/dialogs.h"
#include "base/app/error_record.h"
#include "widgets/app/key_filters.h"
#include "base/app/product.h"
#include "base/app/twips.h"
#include "base/data/db_values.h"
#include "widgets/app/choice_list.h"
#include "base/device/gsm_device.h"
#include "base/device/send_pause.h"
#include "base/device/session_setup.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>

namespace {

// Besides being shown, this text marks a label whose reading has not finished:
// restoreInformationLabels compares against it to decide which labels go back to the dashes.
const QString PleaseWait = QStringLiteral("Reading... Please wait...");
const QString NoValue = QStringLiteral("---");
const QString Sending = QStringLiteral("Sending Message...Please wait...");

using namespace FormControls;

// A label that shows a value read from the device: plain text only.
QLabel* ValueLabel(QWidget* parent, const char* name, const QRect& geometry, const QString& accessible)
{
    auto* label = Make<QLabel>(parent, name, geometry);
    // Without this, QLabel guesses the format and would render device text that looks like markup
    // instead of showing it as it came.
    label->setTextFormat(Qt::PlainText);
    label->setText(NoValue);
    label->setAccessibleName(accessible);
    return label;
}

// A negative level means there is no reading to show. Zero is a real level: 0 gives "0%", 87 gives
// "87%" and -1 gives "Unknown".
QString BatteryText(qint16 level)
{
    return level < 0 ? QStringLiteral("Unknown") : QString::number(level) + QLatin1Char('%');
}

} // namespace

// --- building ----------------------------------------------------------------

void Conn3::buildSendSmsTab(QWidget* page)
{
    // Caption takes the control it belongs to, so on these tabs a control is made before its
    // caption.
    txtPhone = Make<QLineEdit>(page, "txtPhone", TwipsRect(1560, 120, 3000, 315));
    txtPhone->setToolTip(QStringLiteral("Destination Phone No."));
    Caption(page, QStringLiteral("Phone No:"), TwipsRect(120, 120, 1400, 315), txtPhone);
    txtMessage = Make<QPlainTextEdit>(page, "txtMessage", TwipsRect(1560, 540, 3000, 2280));
    txtMessage->setToolTip(QStringLiteral("Message Text"));
    txtMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Caption(page, QStringLiteral("Text Message:"), TwipsRect(120, 540, 1400, 315), txtMessage);
    // sendTestSms passes the same text to runSendTest, which puts it back on the button after a
    // test. Change both together, or the button is renamed by its first use.
    PushButton6 = Button(page, "PushButton6", QStringLiteral("Send Message"), TwipsRect(1560, 2940, 3000, 420));

    cboLongMsg = Make<ChoiceList>(page, "cboLongMsg", TwipsRect(6480, 120, 2400, 315));
    cboLongMsg->setToolTip(QStringLiteral("LongMessage property"));
    Caption(page, QStringLiteral("Long Messages:"), TwipsRect(4740, 120, 1700, 315), cboLongMsg);
    cboCharacter = Make<ChoiceList>(page, "cboCharacter", TwipsRect(6480, 540, 2400, 315));
    cboCharacter->setToolTip(QStringLiteral("Character property"));
    Caption(page, QStringLiteral("Encoding:"), TwipsRect(4740, 540, 1700, 315), cboCharacter);
    txtValidity = Make<QLineEdit>(page, "txtValidity", TwipsRect(6480, 960, 700, 315));
    txtValidity->setToolTip(QStringLiteral("Validity property"));
    Caption(page, QStringLiteral("Validity:"), TwipsRect(4740, 960, 1700, 315), txtValidity);
    cboValidity = Make<ChoiceList>(page, "cboValidity", TwipsRect(7260, 960, 1620, 315));
    cboValidity->setToolTip(QStringLiteral("Validity property"));
    cboValidity->setAccessibleName(QStringLiteral("Validity unit"));
    // Read at the moment of sending and handed to SendSms as its last argument; it is not among
    // the modes runSendTest sets on the device.
    chkAlert = Make<QCheckBox>(page, "chkAlert", TwipsRect(6480, 1380, 2400, 315));
    chkAlert->setText(QStringLiteral("Alert Message"));
    chkAlert->setToolTip(QStringLiteral("Flash Message"));

    AllowNumberKeys(txtPhone);
    AllowNumberKeys(txtValidity);
    connect(PushButton6, &QPushButton::clicked, this, [this] { runGuarded([this] { sendTestSms(); }); });
}

void Conn3::buildInboxTab(QWidget* page)
{
    cboMsgMemory = Make<ChoiceList>(page, "cboMsgMemory", TwipsRect(1920, 120, 1800, 315));
    cboMsgMemory->setToolTip(QStringLiteral("MessageMemory"));
    Caption(page, QStringLiteral("Message Memory:"), TwipsRect(120, 120, 1760, 315), cboMsgMemory);

    lstInbox = Make<QTreeWidget>(page, "lstInbox", TwipsRect(120, 540, 6840, 3120));
    lstInbox->setToolTip(QStringLiteral("Double click on a message"));
    lstInbox->setAccessibleName(QStringLiteral("Messages on the device"));
    lstInbox->setColumnCount(3);
    // The column order is the order of the strings given to each new row in refreshInbox and
    // FillInboxList: sender, text, time.
    lstInbox->setHeaderLabels({QStringLiteral("From"), QStringLiteral("Message"), QStringLiteral("Time")});
    lstInbox->setRootIsDecorated(false);
    lstInbox->setUniformRowHeights(true);
    // Selection and ticks serve different ends: the one selected row is what viewInboxMessage
    // opens, while deleteInboxMessages goes by the check boxes alone.
    lstInbox->setSelectionMode(QAbstractItemView::SingleSelection);
    lstInbox->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstInbox->setColumnWidth(0, TwipsToPixels(1800));
    lstInbox->setColumnWidth(1, TwipsToPixels(3000));

    PushButton7 = Button(page, "PushButton7", QStringLiteral("Refresh"), TwipsRect(7080, 540, 1800, 420));
    PushButton8 = Button(page, "PushButton8", QStringLiteral("Delete"), TwipsRect(7080, 1080, 1800, 420));
    lblMsgCount = Make<QLabel>(page, "lblMsgCount", TwipsRect(7080, 1620, 1800, 1500));
    lblMsgCount->setTextFormat(Qt::PlainText);
    lblMsgCount->setWordWrap(true);
    lblMsgCount->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblMsgCount->setAccessibleName(QStringLiteral("Message count"));

    connect(PushButton7, &QPushButton::clicked, this, [this] { runGuarded([this] { refreshInbox(); }); });
    connect(PushButton8, &QPushButton::clicked, this, [this] { runGuarded([this] { deleteInboxMessages(); }); });
    // The clicked item and column that the signal carries are dropped; viewInboxMessage finds its
    // row through the selection instead.
    connect(lstInbox, &QTreeWidget::itemDoubleClicked, this,
            [this] { runGuarded([this] { viewInboxMessage(); }); });
}

void Conn3::buildWapPushTab(QWidget* page)
{
    txtURL = Make<QLineEdit>(page, "txtURL", TwipsRect(1320, 120, 3240, 315));
    txtURL->setToolTip(QStringLiteral("Wap.URL property"));
    txtURL->setText(QString::fromLatin1(WebSiteAddress));
    Caption(page, QStringLiteral("URL:"), TwipsRect(120, 120, 1160, 315), txtURL);
    cboAction = Make<ChoiceList>(page, "cboAction", TwipsRect(1320, 540, 3240, 315));
    cboAction->setToolTip(QStringLiteral("Wap.Action property"));
    Caption(page, QStringLiteral("Action:"), TwipsRect(120, 540, 1160, 315), cboAction);
    chkCreated = Make<QCheckBox>(page, "chkCreated", TwipsRect(120, 960, 1160, 315));
    chkCreated->setText(QStringLiteral("Created:"));
    dtpCreated = Make<QDateEdit>(page, "dtpCreated", TwipsRect(1320, 960, 3240, 315));
    dtpCreated->setToolTip(QStringLiteral("Wap.Created property"));
    dtpCreated->setCalendarPopup(true);
    dtpCreated->setAccessibleName(QStringLiteral("Created date"));
    // The clock of the context goes first and the system date is only the fallback. The value is
    // taken once, while the tab is built, and serves both as the starting date and as the latest
    // one that can be picked.
    const QDate today = m_context.clock ? m_context.clock->today() : QDate::currentDate();
    dtpCreated->setMaximumDate(today);
    dtpCreated->setDate(today);
    chkExpiry = Make<QCheckBox>(page, "chkExpiry", TwipsRect(120, 1380, 1160, 315));
    chkExpiry->setText(QStringLiteral("Expiry:"));
    txtExpiry = Make<QLineEdit>(page, "txtExpiry", TwipsRect(1320, 1380, 735, 315));
    txtExpiry->setToolTip(QStringLiteral("Wap.Expiry property"));
    txtExpiry->setAccessibleName(QStringLiteral("Expiry amount"));
    cboExpiry = Make<ChoiceList>(page, "cboExpiry", TwipsRect(2160, 1380, 2400, 315));
    cboExpiry->setToolTip(QStringLiteral("Wap.Expiry property"));
    cboExpiry->setAccessibleName(QStringLiteral("Expiry unit"));

    Text2 = Make<QLineEdit>(page, "Text2", TwipsRect(6120, 120, 2760, 315));
    Text2->setToolTip(QStringLiteral("Destination Phone No."));
    Caption(page, QStringLiteral("Phone No:"), TwipsRect(4740, 120, 1340, 315), Text2);
    Text1 = Make<QPlainTextEdit>(page, "Text1", TwipsRect(6120, 540, 2760, 2280));
    Text1->setToolTip(QStringLiteral("Message Text"));
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Caption(page, QStringLiteral("Text Message:"), TwipsRect(4740, 540, 1340, 315), Text1);
    // This caption is repeated in sendTestWapPush for the same reason as on the SMS button, so the
    // two texts must stay equal.
    PushButton11 = Button(page, "PushButton11", QStringLiteral("Send WAP Push Message"),
                          TwipsRect(6120, 2940, 2760, 420));

    AllowNumberKeys(txtExpiry);
    AllowNumberKeys(Text2);
    connect(PushButton11, &QPushButton::clicked, this, [this] { runGuarded([this] { sendTestWapPush(); }); });
}

void Conn3::buildInformationTab(QWidget* page)
{
    int row = 0;
    // Rows lie 390 twips apart and are 315 high, which leaves a gap of 75. Row 0 starts at 120,
    // row 1 at 510 and row 8, the last one, at 3240. The counter is captured by reference, so each
    // call uses its current value.
    auto rowRect = [&row](double left, double width) { return TwipsRect(left, 120 + row * 390, width, 315); };
    // Builds one caption and value pair on the current row, then moves the counter on; both
    // rectangles must be computed before that step or they would land on different rows. The
    // accessible name is the caption without its last character, "Network:" becoming "Network", so
    // a caption passed here has to end with its colon.
    auto valueRow = [&](const char* name, const QString& caption, const QString& tip) {
        QLabel* value = ValueLabel(page, name, rowRect(2280, 4440), caption.chopped(1));
        if (!tip.isEmpty())
            value->setToolTip(tip);
        Caption(page, caption, rowRect(120, 2100), value);
        ++row;
        return value;
    };

    // The signal strength is a bar and not a label, so valueRow cannot build it. It takes row 0 by
    // hand and has to advance the counter itself.
    prbSignal = Make<QProgressBar>(page, "prbSignal", rowRect(2280, 4440));
    prbSignal->setRange(0, 100);
    prbSignal->setValue(0);
    prbSignal->setToolTip(QStringLiteral("SignalStrengh property"));
    Caption(page, QStringLiteral("Signal Strength:"), rowRect(120, 2100), prbSignal);
    ++row;
    lblNetwork = valueRow("lblNetwork", QStringLiteral("Network:"), QStringLiteral("Network property"));
    lblManufacturer = valueRow("lblManufacturer", QStringLiteral("Manufacturer:"),
                               QStringLiteral("Manufacturer property"));
    lblModel = valueRow("lblModel", QStringLiteral("Model:"), QStringLiteral("Model property"));
    lblRevision = valueRow("lblRevision", QStringLiteral("Firmware Revision:"), QStringLiteral("Revision property"));
    lblIMEI = valueRow("lblIMEI", QStringLiteral("IMEI:"), QStringLiteral("IMEI property"));
    // The empty tip makes valueRow leave the tooltip unset.
    lblIMSI = valueRow("lblIMSI", QStringLiteral("IMSI:"), QString());
    lblBattery = valueRow("lblBattery", QStringLiteral("Battery Level:"), QStringLiteral("BatteryLevel property"));
    lblOwnNum = valueRow("lblOwnNum", QStringLiteral("Own Number:"), QStringLiteral("OwnNumber property"));

    PushButton5 = Button(page, "PushButton5", QStringLiteral("Refresh"), TwipsRect(7080, 120, 1800, 420));
    connect(PushButton5, &QPushButton::clicked, this, [this] { runGuarded([this] { readDeviceInformation(); }); });
}

// --- the tests -------------------------------------------------------------------

void Conn3::reportDeviceFault(const std::exception& error)
{
    // The plain exception text is the fallback. The pointer form of dynamic_cast gives null for
    // any other exception type, so only an AppError replaces it with the description from its
    // record.
    QString text = QString::fromLocal8Bit(error.what());
    if (const auto* app = dynamic_cast<const AppError*>(&error))
        text = app->record().description;
    m_context.dialogs->message(this, title(), text, DialogIcon::Critical);
}

void Conn3::runSendTest(QLineEdit* phone, QPushButton* button, const QString& caption,
                        const std::function<void(GsmDevice&)>& send)
{
    // Blanks alone count as no number. This check and the next come before startTest, so a refused
    // click takes no run number and does not end a test that is still waiting.
    if (phone->text().trimmed().isEmpty()) {
        m_context.dialogs->message(this, title(), QStringLiteral("Destination phone number is required!"),
                                   DialogIcon::Warning);
        return;
    }
    if (!numbersChecked(false))
        return;
    OperationScope scope(m_operation);
    // Kept for the comparison after the pause: m_testRun differs from it once another test has
    // started.
    const int run = startTest();
    button->setText(Sending);
    // Puts the caption back on every way out: the early return, the normal end and a fault. The
    // guard belongs to the whole function, so the result or error box is closed before the button
    // changes back. The caption is copied into it.
    const auto restore = qScopeGuard([button, caption] { button->setText(caption); });
    try {
        // Fetched inside the try, so a fault raised while getting the device is reported like one
        // raised by sending.
        GsmDevice& dev = device();
        ApplyPortSettings();
        // A list showing a text that is none of its entries gives the first mode.
        dev.setLongMessage(LongMessageByName(cboLongMsg->text()));
        dev.setCharacter(CharacterByName(cboCharacter->text()));
        // The one yield of the test, longer while the pause since the last
        // message lasts.
        if (!PauseBetweenMessages(dev, m_operation) || run != m_testRun)
            return;
        // Reached only when the pause ran to its end and no other test began during it. Otherwise
        // the function has returned without a message box, and the device is left to the newer
        // test. The callback runs before this function returns, so it may use the reference it
        // gets.
        send(dev);
    } catch (const std::exception& error) {
        reportDeviceFault(error);
    }
}

void Conn3::sendTestSms()
{
    runSendTest(txtPhone, PushButton6, QStringLiteral("Send Message"), [this](GsmDevice& dev) {
        // The device takes the validity as the amount followed by the first letter of the unit: 24
        // with a unit starting with H becomes "24H". An empty amount box leaves the letter alone.
        dev.setValidity(txtValidity->text() + cboValidity->text().left(1));
        dev.SendSms(txtPhone->text(), txtMessage->toPlainText(), chkAlert->isChecked());
        // Has to follow the send directly, since it asks for the outcome of the device's latest
        // operation; 0 counts as sent.
        const bool sent = dev.ErrorCheck(true, title()) == 0;
        m_context.dialogs->message(this, title(),
                                   sent ? QStringLiteral("Message sent!") : QStringLiteral("Cant Send Message!"),
                                   DialogIcon::Information);
    });
}

void Conn3::sendTestWapPush()
{
    runSendTest(Text2, PushButton11, QStringLiteral("Send WAP Push Message"), [this](GsmDevice& dev) {
        // This is a reference to the device's own push object, not a copy, so the fields set here
        // are what Send works with.
        GsmWap& wap = dev.Wap();
        wap.Recipient = Text2->text();
        wap.Text = Text1->toPlainText();
        wap.URL = txtURL->text();
        // The list counts from 0 and the actions from 1, so the third entry, index 2, gives 3. A
        // negative index is raised to 0 first and gives the first action, 1.
        wap.Action = static_cast<qint16>(qMax(0, cboAction->currentIndex()) + 1);
        // The date counts from midnight. Unticked, the field is still written, with a null date
        // and time, so that no date from an earlier push stays in it.
        wap.Created = chkCreated->isChecked() ? QDateTime(dtpCreated->date(), QTime(0, 0)) : QDateTime();
        // The same form as the validity: 7 with a unit starting with D becomes "7D". Unticked, the
        // text "0" is sent whatever the box and the list show.
        wap.Expiry = chkExpiry->isChecked() ? txtExpiry->text().trimmed() + cboExpiry->text().left(1)
                                            : QStringLiteral("0");
        wap.Send();
        const bool sent = dev.ErrorCheck(false, title()) == 0;
        m_context.dialogs->message(this, title(),
                                   sent ? QStringLiteral("WAP Push Sent!") : QStringLiteral("Cant Send WAP Push Message!"),
                                   DialogIcon::None);
    });
}

void Conn3::refreshInbox()
{
    if (!numbersChecked(false))
        return;
    OperationScope scope(m_operation);
    const int run = startTest();
    try {
        GsmDevice& dev = device();
        ApplyPortSettings();
        // The reading itself is done by ReadDeviceMessages; these choices and callbacks tie it to
        // this tab. The callbacks refer to this window, and the run number is copied into the one
        // that needs it.
        ReadChoices choices;
        choices.status = [this](const QString& text) { lblMsgCount->setText(text); };
        // The memory chosen here is the one read, not whatever another
        // window chose last.
        choices.memory = MemoryForListEntry(cboMsgMemory->currentIndex());
        choices.showErrors = true;
        choices.caption = title();
        choices.countHint = true;
        // Lets the reading find out that a newer test has taken over, by the same comparison
        // runSendTest makes after its pause.
        choices.stillWanted = [this, run] { return run == m_testRun; };
        // Clearing is left to the reading, so the old rows stay in view until it calls this; a
        // fault before that point does not empty the list.
        choices.beforeMessages = [this] { lstInbox->clear(); };
        choices.perMessage = [this](const DeviceMessage& message) {
            // Giving the tree as parent appends the row and makes the tree its owner, so clear()
            // deletes it.
            auto* item = new QTreeWidgetItem(lstInbox, {message.Sender, message.Text, GeneralDateText(message.Time)});
            // The row keeps the message's device index, not its position in the list: index 7 is
            // stored as "M7". Deleting and viewing cut off exactly one character to get the number
            // back, so the prefix must stay one character long here and in FillInboxList.
            item->setData(0, Qt::UserRole, QStringLiteral("M%1").arg(message.Index));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Unchecked);
            return false; // the test inbox never deletes while reading
        };
        ReadDeviceMessages(dev, m_operation, choices);
    } catch (const std::exception& error) {
        reportDeviceFault(error);
        // The label may still hold a progress text from the reading that failed, so the count
        // replaces it.
        showCountText();
    }
}

void Conn3::FillInboxList()
{
    // Builds the rows from the messages the device object holds and only appends, so the caller
    // must clear the list first.
    GsmMessages& messages = device().Messages();
    for (const DeviceMessage& entry : messages.Entries()) {
        const qint16 index = entry.Index;
        // The row is filled from the record found by its index, and an entry with no such record
        // is passed over. The rows must match those of refreshInbox in columns, stored index and
        // check box, because deleting and viewing treat both alike.
        const DeviceMessage* message = messages.Item(index);
        if (!message)
            continue;
        auto* item = new QTreeWidgetItem(lstInbox, {message->Sender, message->Text, GeneralDateText(message->Time)});
        item->setData(0, Qt::UserRole, QStringLiteral("M%1").arg(index));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Unchecked);
    }
}

void Conn3::showCountText()
{
    lblMsgCount->setText(TotalMessagesText(device().Messages().Count(), true));
}

void Conn3::deleteInboxMessages()
{
    // The answer decides only whether messages are deleted. The list is rebuilt either way, so the
    // ticks are gone after a No as well.
    const DialogAnswer answer = m_context.dialogs->question(
        this, title(), QStringLiteral("Delete selected message(s)?"), DialogIcon::None, DialogAnswer::Yes);
    GsmDevice& dev = device();
    if (answer == DialogAnswer::Yes) {
        lblMsgCount->setText(QStringLiteral("Deleting selected messages..."));
        try {
            // Goes from the bottom row up: with rows 0 and 2 ticked, the message of row 2 is
            // deleted first. No row is removed inside the loop, so the row numbers stay valid
            // throughout.
            for (int row = lstInbox->topLevelItemCount() - 1; row >= 0; --row) {
                QTreeWidgetItem* item = lstInbox->topLevelItem(row);
                if (item->checkState(0) != Qt::Checked)
                    continue;
                // Undoes the stored form: "M12" loses its first character and gives 12.
                const qint16 index = static_cast<qint16>(item->data(0, Qt::UserRole).toString().mid(1).toInt());
                dev.Messages().Delete(index);
                // The first failure ends the loop. Messages deleted before it stay deleted, and
                // the ticked ones above are not tried.
                if (dev.ErrorCheck(true, title()) != 0)
                    break;
            }
        } catch (const std::exception& error) {
            reportDeviceFault(error);
        }
    }
    // Also reached after a failed deletion or a fault, so the list and the count again follow what
    // the device object holds and the progress text goes away.
    lstInbox->clear();
    FillInboxList();
    showCountText();
}

void Conn3::viewInboxMessage()
{
    QTreeWidgetItem* chosen = nullptr;
    // Stops at the first selected row; with single selection there is at most one. With none
    // selected, nothing is opened.
    for (int row = 0; row < lstInbox->topLevelItemCount() && !chosen; ++row) {
        if (lstInbox->topLevelItem(row)->isSelected())
            chosen = lstInbox->topLevelItem(row);
    }
    if (!chosen)
        return;
    const qint16 index = static_cast<qint16>(chosen->data(0, Qt::UserRole).toString().mid(1).toInt());
    // The message is looked up again because its Info text is in no column. If the index no longer
    // leads to a message, the double click does nothing.
    const DeviceMessage* message = device().Messages().Item(index);
    if (!message)
        return;
    m_context.dialogs->message(this, QStringLiteral("From: ") + message->Sender,
                               message->Info + QStringLiteral("\n\n") + message->Text, DialogIcon::None);
}

void Conn3::restoreInformationLabels()
{
    // Must equal the caption given in buildInformationTab.
    PushButton5->setText(QStringLiteral("Refresh"));
    for (QLabel* label : {lblNetwork, lblManufacturer, lblModel, lblRevision, lblIMEI, lblIMSI, lblBattery,
                          lblOwnNum}) {
        // Only labels still waiting are reset. After a fault while reading the IMEI, manufacturer,
        // model and revision keep their values, and the IMEI and the labels after it show the
        // dashes.
        if (label->text() == PleaseWait)
            label->setText(NoValue);
        label->setEnabled(true);
    }
    prbSignal->setEnabled(true);
}

void Conn3::readDeviceInformation()
{
    if (!numbersChecked(false))
        return;
    OperationScope scope(m_operation);
    const int run = startTest();
    // The order must match the readings table further down, which is indexed by position: seven
    // labels, seven readings. A label added here alone would make the loop read past the end of
    // that table. lblNetwork is missing because it is read earlier, on its own.
    const QList<QLabel*> values{lblManufacturer, lblModel, lblRevision, lblIMEI, lblIMSI, lblBattery, lblOwnNum};
    // Ended early (the window closing, another test started meanwhile, a
    // fault): the button and the labels come back to their normal state.
    auto ended = qScopeGuard([this] { restoreInformationLabels(); });
    try {
        PushButton5->setText(QStringLiteral("Please wait..."));
        lblNetwork->setText(PleaseWait);
        prbSignal->setValue(0);
        lblNetwork->setEnabled(false);
        prbSignal->setEnabled(false);
        // These checks stand between the slow steps so that the run can end there; the guard above
        // then tidies up.
        if (!mayGoOn(run))
            return;

        GsmDevice& dev = device();
        ApplyPortSettings();
        const qint16 signal = dev.SignalStrengh();
        // On an error the bar stays at 0 and disabled until the guard enables it. A good value is
        // held within the bar's range, so 120 would show as 100 and -5 as 0.
        if (dev.ErrorCheck(true, title()) == 0) {
            prbSignal->setValue(qBound<int>(0, signal, 100));
            prbSignal->setEnabled(true);
        }
        if (!mayGoOn(run))
            return;
        // With an error still set, the network is not asked for at all. That case and an empty
        // answer both show as "Read timeout".
        const QString network = dev.LastError() == 0 ? dev.NetworkOperator() : QString();
        lblNetwork->setText(network.isEmpty() ? QStringLiteral("Read timeout") : network);
        lblNetwork->setEnabled(true);

        // Marked only now, so until the network has been read these labels keep what they showed
        // before.
        for (QLabel* label : values) {
            label->setText(PleaseWait);
            label->setEnabled(false);
        }
        if (!mayGoOn(run))
            return;

        // Covers the network reading. On an error none of the seven values is asked for, and the
        // dashes replace the waiting text at once; the guard enables the labels.
        if (dev.ErrorCheck(true, title()) != 0) {
            for (QLabel* label : values)
                label->setText(NoValue);
        } else {
            // Functions and not values, so that each device call happens only when the loop
            // reaches it and its label is filled before the next call begins.
            const std::function<QString()> readings[] = {
                [&dev] { return dev.Manufacturer(); },
                [&dev] { return dev.Model(); },
                [&dev] { return dev.Revision(); },
                [&dev] { return dev.IMEI(); },
                [&dev] { return dev.IMSI(); },
                [&dev] { return BatteryText(dev.BatteryLevel()); },
                [&dev] {
                    const QString own = dev.OwnNumber();
                    // "Unknown" says the device answered without a number, while the dashes stand
                    // for a value that was not read.
                    return own.isEmpty() ? QStringLiteral("Unknown") : own;
                },
            };
            for (int i = 0; i < values.size(); ++i) {
                values.at(i)->setText(readings[i]());
                values.at(i)->setEnabled(true);
                // After the last value, i = 6 of 7, nothing is left to stop, so the check is
                // skipped.
                if (i < values.size() - 1 && !mayGoOn(run))
                    return;
            }
        }
    } catch (const std::exception&) {
        // Unlike the other tests, this one does not show the exception's own text but one fixed
        // hint. The labels still waiting are reset after the box is closed, when the guard runs.
        m_context.dialogs->message(this, QStringLiteral("Check Connection"),
                                   QStringLiteral("Cant Read Information Please Check your Setting"),
                                   DialogIcon::Information);
    }
}
