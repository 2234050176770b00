#include "widgets/compose/reminder_composer.h"

#include "base/app/clock.h"
#include "base/app/twips.h"
#include "widgets/app/form_controls.h"
#include "widgets/app/window_look.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QRadioButton>
#include <QTimeEdit>

using namespace FormControls;

ComposerLayout ReminderComposerWindow::Layout()
{
    ComposerLayout l;
    l.caption = QStringLiteral("Recurring reminders ");
    l.width = 11355;
    l.height = 8040;
    l.tabs = QRect(90, 135, 8865, 3090);
    for (int i = 0; i < 4; ++i)
        l.sendListButtons[i] = QRect(9135, 135 + 675 * i, 2130, 645);
    l.filterCheck = QRect(9180, 2820, 975, 375);
    l.editor = MessageEditorVariant::ReminderComposer();
    l.editorPlace = QPoint(90, 3300);
    l.sendButton = QRect(60, 7440, 3150, 555);
    l.closeButton = QRect(3240, 7440, 2550, 555);
    l.templateUseButton = UseTemplateButton;
    return l;
}

ReminderComposerWindow::ReminderComposerWindow(AppContext& context, QWidget* parent)
    : ComposerWindow(context, Layout(), parent)
{
    setObjectName(QLatin1String(FormName));
    QFont small = WindowLook::FieldFont();
    small.setPointSizeF(8.25);

    auto* scheduleBox = Make<QGroupBox>(this, "GroupBox4", TwipsToPixelRect(60, 6000, 3615, 1395));
    scheduleBox->setTitle(QStringLiteral("Schedule"));
    const char* modeNames[3] = {"ROp1(0)", "ROp1(1)", "ROp1(2)"};
    const char* modeCaptions[3] = {"Send At Date", "Each Day Every Month", "Week Schedule"};
    for (int i = 0; i < 3; ++i) {
        m_modes[i] = Make<QRadioButton>(scheduleBox, modeNames[i], TwipsToPixelRect(120, 300 + 330 * i, 2640, 285));
        m_modes[i]->setText(QString::fromLatin1(modeCaptions[i]));
        m_modes[i]->setFont(small);
    }
    m_modes[0]->setChecked(true);
    auto* picture = Make<QLabel>(scheduleBox, "Image1", TwipsToPixelRect(2880, 420, 600, 600));
    picture->setPixmap(QIcon(QStringLiteral(":/resources/editor/schedule.svg")).pixmap(TwipsToPixelSize(600, 600)));
    picture->setAccessibleName(QStringLiteral("Schedule picture"));

    auto* periodBox = Make<QGroupBox>(this, "GroupBox5", TwipsToPixelRect(3720, 6000, 4455, 1395));
    periodBox->setTitle(QStringLiteral("Time Period"));
    m_start = Make<QDateEdit>(periodBox, "Dt1", TwipsToPixelRect(120, 540, 2040, 375));
    m_end = Make<QDateEdit>(periodBox, "Dt2", TwipsToPixelRect(2280, 540, 2040, 375));
    for (QDateEdit* date : {m_start, m_end})
        date->setCalendarPopup(true);
    m_time = Make<QTimeEdit>(periodBox, "Dt3", TwipsToPixelRect(120, 945, 2040, 375));
    m_time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    m_time->setTime(QTime(0, 0));
    m_time->setAccessibleName(QStringLiteral("Start time"));
    QLabel* startCaption = Caption(periodBox, QStringLiteral("Start Date"), TwipsToPixelRect(120, 270, 2040, 255),
                                   m_start);
    QLabel* endCaption = Caption(periodBox, QStringLiteral("End Date"), TwipsToPixelRect(2280, 270, 2040, 255), m_end);
    startCaption->setObjectName(QStringLiteral("Label1(4)"));
    endCaption->setObjectName(QStringLiteral("Label1(5)"));

    auto* weekBox = Make<QGroupBox>(this, "GroupBox6", TwipsToPixelRect(8280, 6000, 3015, 1395));
    weekBox->setTitle(QStringLiteral("Week Schedule"));
    const char* dayCaptions[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    for (int i = 0; i < 7; ++i) {
        const QString name = QStringLiteral("WeekCh1(%1)").arg(i + 1);
        auto* box = new QCheckBox(QString::fromLatin1(dayCaptions[i]), weekBox);
        box->setObjectName(name);
        box->setGeometry(TwipsToPixelRect(120 + 960 * (i % 3), 300 + 345 * (i / 3), 900, 285));
        box->setFont(small);
        m_weekDays[i] = box;
    }

    for (QWidget* w : std::initializer_list<QWidget*>{scheduleBox, periodBox, weekBox})
        w->setFont(small);
    finishLayout();
    // The two date captions are dark blue, unlike the window's other labels.
    for (QLabel* caption : {startCaption, endCaption}) {
        QPalette palette = caption->palette();
        palette.setColor(QPalette::WindowText, QColor(0, 0, 192));
        caption->setPalette(palette);
        caption->setFont(small);
    }
}

ReminderComposerWindow::~ReminderComposerWindow() = default;

QRadioButton* ReminderComposerWindow::modeOption(ReminderMode mode) const
{
    return m_modes[static_cast<int>(mode)];
}

QCheckBox* ReminderComposerWindow::weekDayBox(int sundayFirstDay) const
{
    return sundayFirstDay >= 1 && sundayFirstDay <= 7 ? m_weekDays[sundayFirstDay - 1] : nullptr;
}

void ReminderComposerWindow::loadOwnControls()
{
    const QDate today = m_context.clock->today();
    m_start->setDate(today);
    m_end->setDate(today);
}

ReminderInput ReminderComposerWindow::reminder() const
{
    ReminderInput input;
    for (int i = 0; i < 3; ++i) {
        if (m_modes[i]->isChecked())
            input.schedule.mode = static_cast<ReminderMode>(i);
    }
    input.schedule.start = m_start->date();
    input.schedule.end = m_end->date();
    for (int day = 1; day <= 7; ++day) {
        if (m_weekDays[day - 1]->isChecked())
            input.schedule.weekDays.tick(day);
    }
    input.startTime = m_time->time();
    return input;
}

OutboxPlan ReminderComposerWindow::plan(const ComposeInput& input)
{
    return PlanReminders(input, reminder());
}
