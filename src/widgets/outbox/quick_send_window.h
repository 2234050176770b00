#pragma once

#include "widgets/app/pellora_window.h"

#include <QString>

class MessageEditor;
class QLabel;
class QLineEdit;
class QPushButton;

// The quick-send window: one SMS to one phone at once, without the outbox.
// A window of its own: modal from the ribbon's "Send SMS Now", ordinary when
// the inbox's Reply or Forward fills it.
class QuickSendWindow : public PelloraWindow {
    Q_OBJECT
public:
    // The window's form name: its objectName() and its key among the open
    // windows.
    static constexpr char FormName[] = "SendSMSonly";

    // The form names of its buttons (their objectName()), also for tests to
    // press them by.
    static constexpr char SendButton[] = "PushButton1";
    static constexpr char SelectClientButton[] = "PushButton2";
    static constexpr char CloseButton[] = "PushButton4";

    explicit QuickSendWindow(AppContext& context, QWidget* parent = nullptr);

    // Obtains the device, places the window and shows the editor's opening
    // values ("GSM 7 Bit", "0 (160 Left)").
    void Load() override;

    // The ribbon's "Send SMS Now": shows the window modally and returns when
    // it has closed; an open window is brought to the front instead.
    static void OpenModal(AppContext& context);
    // The inbox's Reply (a phone, no text) and Forward (no phone, a text):
    // opens the window as an ordinary window, or brings the open one to the
    // front, and replaces its phone box and its text with these.
    static QuickSendWindow* ShowFilled(AppContext& context, const QString& phone, const QString& text);

    void setPhone(const QString& phone);
    void setMessageText(const QString& text);

    // "Send SMS": the phone, the text and the toggles are taken now. While a
    // send runs, another click does nothing and "Close" waits for it.
    void sendPressed();
    // "Select Client": the client picker writes the chosen phone.
    void selectClientPressed();

    bool sending() const;
    MessageEditor* editor() const { return m_editor; }

private:
    QLineEdit* m_phone = nullptr;
    QPushButton* m_selectButton = nullptr;
    MessageEditor* m_editor = nullptr;
    QPushButton* m_sendButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QLabel* m_status = nullptr;
};
