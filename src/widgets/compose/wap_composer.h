#pragma once

#include "widgets/compose/composer_window.h"

class QLineEdit;
class QPushButton;

// The WAP push composer "Make WAP SMS": a URL with a personalised text for
// every Send List row, queued for the next send session; its "Check WAP
// Length" asks the device's WAP push part how many pushes would be too long.
class WapComposerWindow : public ComposerWindow {
    Q_OBJECT
public:
    // The window's form name: its objectName() and its key among the open
    // windows.
    static constexpr char FormName[] = "MakeWap";

    // The form names of its own buttons (their objectName()), also for tests
    // to press them by; the shared ones are ComposerWindow's.
    static constexpr char CheckLengthButton[] = "PushButton9";
    static constexpr char UseTemplateButton[] = "PushButton10";

    explicit WapComposerWindow(AppContext& context, QWidget* parent = nullptr);
    ~WapComposerWindow() override;

    // The layout of the window's shared part.
    static ComposerLayout Layout();

    QLineEdit* urlBox() const { return m_url; }                // txtURL
    QPushButton* checkLengthButton() const { return m_check; } // PushButton9

    // "Check WAP Length": the checks of "Send To OutBox", then every Send
    // List row's push measured; the Send List's current row stays where it
    // is. Writes and sends nothing.
    void checkWapLength();

protected:
    OutboxPlan plan(const ComposeInput& input) override;
    void loadOwnControls() override;

private:
    QLineEdit* m_url = nullptr;
    QPushButton* m_check = nullptr;
};
