#include "widgets/compose/wap_composer.h"

#include "base/app/twips.h"
#include "base/compose/wap_plan.h"
#include "widgets/app/form_controls.h"
#include "widgets/compose/message_editor.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace FormControls;

ComposerLayout WapComposerWindow::Layout()
{
    ComposerLayout l;
    l.caption = QStringLiteral("Make WAP SMS");
    l.width = 9870;
    l.height = 7200;
    l.tabs = QRect(60, 60, 7485, 3330);
    for (int i = 0; i < 4; ++i)
        l.sendListButtons[i] = QRect(7665, 60 + 675 * i, 2130, 645);
    l.filterCheck = QRect(7680, 2940, 975, 375);
    l.editor = MessageEditorVariant::WapComposer();
    l.editorPlace = QPoint(60, 3360);
    l.sendButton = QRect(60, 6465, 2670, 645);
    l.closeButton = QRect(5460, 6465, 2670, 645);
    l.deleteAllAsksWhenEmpty = true;
    l.templateUseButton = UseTemplateButton;
    return l;
}

WapComposerWindow::WapComposerWindow(AppContext& context, QWidget* parent) : ComposerWindow(context, Layout(), parent)
{
    setObjectName(QLatin1String(FormName));
    QWidget* group = editor()->groupBox();
    m_url = Make<QLineEdit>(group, "txtURL", TwipsToPixelRect(660, 840, 7215, 315));
    m_url->setToolTip(QStringLiteral("Wap.URL property"));
    QLabel* caption = Caption(group, QStringLiteral("URL:"), TwipsToPixelRect(180, 900, 435, 195), m_url);
    caption->setObjectName(QStringLiteral("lblURL"));
    // The link is part of the push the counter counts.
    connect(m_url, &QLineEdit::textChanged, editor(), &MessageEditor::setPushUrl);

    m_check = FormButton(this, CheckLengthButton, QStringLiteral("Check WAP Length"),
                         TwipsToPixelRect(2760, 6465, 2670, 645));
    connect(m_check, &QPushButton::clicked, this, [this] { runGuarded([this] { checkWapLength(); }); });
    finishLayout();
}

WapComposerWindow::~WapComposerWindow() = default;

void WapComposerWindow::loadOwnControls()
{
    // The window makes sure of the device object, as the windows that work
    // with it do; its length check needs neither the object nor the line.
    ensureDevice();
}

void WapComposerWindow::checkWapLength()
{
    const ComposeInput input = composeInput();
    if (auto refusal = WapChecks::All(input, m_url->text())) {
        ShowNotice(dialogs(), *refusal);
        return;
    }
    const WapLengthScan scan = ScanWapLengths(input.sendList, input.text, m_url->text());
    ShowNotice(dialogs(), WapLengthNotice(scan));
}

OutboxPlan WapComposerWindow::plan(const ComposeInput& input)
{
    return PlanWapPush(input, m_url->text());
}
