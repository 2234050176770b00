#pragma once

#include "widgets/compose/composer_window.h"

class QDateEdit;
class QRadioButton;
class QTimeEdit;

// The SMS composer "Make SMS": one message for every Send List row, queued
// for the next send session or from a chosen date and time of day.
class SmsComposerWindow : public ComposerWindow {
    Q_OBJECT
public:
    // The window's form name: its objectName() and its key among the open
    // windows.
    static constexpr char FormName[] = "MakeSMS1";

    explicit SmsComposerWindow(AppContext& context, QWidget* parent = nullptr);
    ~SmsComposerWindow() override;

    // The layout of the window's shared part.
    static ComposerLayout Layout();

    QRadioButton* immediateOption() const { return m_immediate; }
    QRadioButton* scheduleOption() const { return m_scheduled; }
    QDateEdit* dateBox() const { return m_date; }
    QTimeEdit* timeBox() const { return m_time; }
    // The schedule as the options and pickers stand.
    SmsSchedule schedule() const;

protected:
    OutboxPlan plan(const ComposeInput& input) override;
    void loadOwnControls() override;

private:
    QRadioButton* m_immediate = nullptr; // ROp1(0)
    QRadioButton* m_scheduled = nullptr; // ROp1(1)
    QDateEdit* m_date = nullptr;         // Dt1
    QTimeEdit* m_time = nullptr;         // Dt3
};
