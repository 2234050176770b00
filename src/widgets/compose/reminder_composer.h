#pragma once

#include "base/compose/reminder_plan.h"
#include "widgets/compose/composer_window.h"

class QCheckBox;
class QDateEdit;
class QRadioButton;
class QTimeEdit;

// The recurring-reminder composer "Recurring reminders ": one message for
// every Send List row and every date of a schedule (one date, the same day
// every month, or chosen week days between two dates), always at one time
// of day.
class ReminderComposerWindow : public ComposerWindow {
    Q_OBJECT
public:
    // The window's form name: its objectName() and its key among the open
    // windows.
    static constexpr char FormName[] = "MakeSMS2";

    explicit ReminderComposerWindow(AppContext& context, QWidget* parent = nullptr);
    ~ReminderComposerWindow() override;

    // The layout of the window's shared part.
    static ComposerLayout Layout();

    // ROp1(0) "Send At Date", ROp1(1) "Each Day Every Month", ROp1(2) "Week Schedule".
    QRadioButton* modeOption(ReminderMode mode) const;
    QDateEdit* startDateBox() const { return m_start; }
    QDateEdit* endDateBox() const { return m_end; }
    QTimeEdit* startTimeBox() const { return m_time; }
    // WeekCh1(1) "Sun" to WeekCh1(7) "Sat".
    QCheckBox* weekDayBox(int sundayFirstDay) const;

    // The schedule as the options, pickers and week-day boxes stand.
    ReminderInput reminder() const;

protected:
    OutboxPlan plan(const ComposeInput& input) override;
    void loadOwnControls() override;

private:
    QRadioButton* m_modes[3] = {};
    QDateEdit* m_start = nullptr; // Dt1
    QDateEdit* m_end = nullptr;   // Dt2
    QTimeEdit* m_time = nullptr;  // Dt3
    QCheckBox* m_weekDays[7] = {};
};
