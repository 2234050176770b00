#include "widgets/outbox/quick_send_window.h"

#include "base/app/twips.h"
#include "base/compose/message_options.h"
#include "base/outbox/quick_send.h"
#include "widgets/app/form_controls.h"
#include "widgets/app/key_filters.h"
#include "widgets/app/window_host.h"
#include "widgets/app/window_look.h"
#include "widgets/app/window_open.h"
#include "widgets/compose/message_editor.h"
#include "widgets/contacts/client_picker.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <utility>

using namespace FormControls;

QuickSendWindow::QuickSendWindow(AppContext& context, QWidget* parent) : PelloraWindow(context, parent)
{
    setObjectName(QLatin1String(FormName));
    setWindowTitle(QStringLiteral("Send SMS"));
    setClientSizeTwips(9870, 4515);

    m_phone = Make<QLineEdit>(this, "Text1", TwipsToPixelRect(1080, 120, 4335, 375));
    AllowNumberKeys(m_phone);
    QLabel* phoneCaption = Caption(this, QStringLiteral("Phone No"), TwipsToPixelRect(120, 180, 950, 255), m_phone);
    phoneCaption->setObjectName(QStringLiteral("Label1(3)"));
    m_selectButton = Button(this, SelectClientButton, QStringLiteral("Select Client"),
                            TwipsToPixelRect(5520, 120, 1395, 375));

    m_editor = new MessageEditor(context, dialogs(), MessageEditorVariant::QuickSend(), this);
    m_editor->setGeometry(TwipsToPixelRect(60, 540, 9690, 2670));

    m_sendButton = Button(this, SendButton, QStringLiteral("Send SMS"), TwipsToPixelRect(60, 3300, 2355, 615));
    m_closeButton = Button(this, CloseButton, QStringLiteral("Close"), TwipsToPixelRect(2460, 3300, 2355, 615));

    auto* statusBox = Make<QGroupBox>(this, "GroupBox3", TwipsToPixelRect(60, 3960, 9735, 495));
    m_status = StatusLine(statusBox, "Label2(3)", TwipsToPixelRect(120, 180, 9495, 285));

    connect(m_selectButton, &QPushButton::clicked, this, [this] { selectClientPressed(); });
    connect(m_sendButton, &QPushButton::clicked, this, [this] { sendPressed(); });
    connect(m_closeButton, &QPushButton::clicked, this, [this] { closeWindow(); });
    actDuringDeviceCalls({m_closeButton});

    WindowLook::Apply(this);
}

void QuickSendWindow::Load()
{
    runLoad([this] {
        ensureDevice();
        m_editor->resetStatus();
    });
    // Filled whether or not the device could be had, so that the operator
    // keeps what Reply or Forward handed over.
    if (m_filling)
        fill(*std::exchange(m_filling, std::nullopt));
}

bool QuickSendWindow::Reopened(const Opening& filling)
{
    fill(filling);
    return false;
}

void QuickSendWindow::fill(const Opening& filling)
{
    setPhone(filling.phone);
    setMessageText(filling.text);
}

void QuickSendWindow::OpenModal(AppContext& context)
{
    OpenModalWindow<QuickSendWindow>(context, WindowFrame::OwnNoCloseBox);
}

QuickSendWindow* QuickSendWindow::ShowFilled(AppContext& context, const QString& phone, const QString& text)
{
    return OpenWindow<QuickSendWindow>(context, WindowFrame::OwnNoCloseBox, Opening{phone, text});
}

void QuickSendWindow::setPhone(const QString& phone)
{
    m_phone->setText(phone);
}

void QuickSendWindow::setMessageText(const QString& text)
{
    m_editor->setPlainText(text);
}

bool QuickSendWindow::sending() const
{
    return m_operation.running();
}

void QuickSendWindow::sendPressed()
{
    if (m_operation.running())
        return;
    OperationScope scope(m_operation);
    const MessageToggles toggles = m_editor->toggles();
    QuickSendRequest request;
    request.phone = m_phone->text();
    request.text = m_editor->plainText();
    request.flash = toggles.flash;
    request.longMessage = toggles.longSms;
    request.unicode = toggles.unicode;

    QuickSendReport report;
    report.status = [this](const QString& text) { m_status->setText(text); };
    report.dialogs = &dialogs();
    const QuickSendOutcome outcome = RunQuickSend(device(), request, report, m_operation);
    // Closed while the device had the message: the window goes as soon as
    // this returns, so the main window and the log tell what became of it.
    const bool reachedDevice = outcome == QuickSendOutcome::Sent || outcome == QuickSendOutcome::Refused
        || outcome == QuickSendOutcome::MayHaveBeenSent || outcome == QuickSendOutcome::Error;
    if (m_operation.closeRequested() && reachedDevice && m_context.host)
        m_context.host->tellOutcome(windowTitle() + QStringLiteral(": ") + m_status->text());
}

void QuickSendWindow::selectClientPressed()
{
    if (m_operation.running())
        return;
    // The picker is modal; this window may have been closed by the time it
    // returns.
    const QPointer<QuickSendWindow> window(this);
    const std::optional<QString> phone = ClientPickerWindow::Pick(m_context);
    if (window && phone)
        setPhone(*phone);
}
