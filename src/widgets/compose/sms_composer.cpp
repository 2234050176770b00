#include "widgets/compose/sms_composer.h"

#include "base/app/clock.h"
#include "base/app/twips.h"
#include "widgets/app/form_controls.h"
#include "widgets/app/window_look.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QRadioButton>
#include <QTimeEdit>

using namespace FormControls;

ComposerLayout SmsComposerWindow::Layout()
{
    ComposerLayout l;
    l.caption = QStringLiteral("Make SMS");
    l.width = 9885;
    l.height = 7845;
    l.tabs = QRect(90, 135, 7485, 3630);
    for (int i = 0; i < 4; ++i)
        l.sendListButtons[i] = QRect(7695, 135 + 675 * i, 2130, 645);
    l.filterCheck = QRect(7680, 3360, 975, 375);
    l.editor = MessageEditorVariant::SmsComposer();
    l.editorPlace = QPoint(90, 3795);
    l.sendButton = QRect(7260, 6540, 2550, 645);
    l.closeButton = QRect(7260, 7200, 2550, 585);
    l.templateUseButton = UseTemplateButton;
    return l;
}

SmsComposerWindow::SmsComposerWindow(AppContext& context, QWidget* parent) : ComposerWindow(context, Layout(), parent)
{
    setObjectName(QLatin1String(FormName));

    auto* scheduleBox = Make<QGroupBox>(this, "GroupBox4", TwipsToPixelRect(120, 6540, 3195, 1215));
    scheduleBox->setTitle(QStringLiteral("Schedule"));
    m_immediate = Make<QRadioButton>(scheduleBox, "ROp1(0)", TwipsToPixelRect(180, 420, 2055, 255));
    m_immediate->setText(QStringLiteral("Send Immediately"));
    m_immediate->setChecked(true);
    m_scheduled = Make<QRadioButton>(scheduleBox, "ROp1(1)", TwipsToPixelRect(180, 780, 1815, 255));
    m_scheduled->setText(QStringLiteral("Schedule"));

    auto* startBox = Make<QGroupBox>(this, "GroupBox5", TwipsToPixelRect(3360, 6540, 3795, 1215));
    startBox->setTitle(QStringLiteral("Schedule Start Date"));
    m_date = Make<QDateEdit>(startBox, "Dt1", TwipsToPixelRect(60, 420, 1755, 375));
    m_date->setCalendarPopup(true);
    m_date->setAccessibleName(QStringLiteral("Schedule start date"));
    m_time = Make<QTimeEdit>(startBox, "Dt3", TwipsToPixelRect(1860, 420, 1755, 375));
    m_time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_time->setTime(QTime(0, 0));
    m_time->setAccessibleName(QStringLiteral("Schedule start time"));

    QFont bold = WindowLook::FieldFont();
    bold.setPointSizeF(8.25);
    for (QWidget* w : std::initializer_list<QWidget*>{scheduleBox, startBox, m_immediate, m_scheduled})
        w->setFont(bold);
    finishLayout();
}

SmsComposerWindow::~SmsComposerWindow() = default;

void SmsComposerWindow::loadOwnControls()
{
    m_date->setDate(m_context.clock->today());
}

SmsSchedule SmsComposerWindow::schedule() const
{
    return SmsSchedule{m_scheduled->isChecked(), m_date->date(), m_time->time()};
}

OutboxPlan SmsComposerWindow::plan(const ComposeInput& input)
{
    return PlanSmsQueue(input, schedule());
}
