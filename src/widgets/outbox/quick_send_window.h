#pragma once

#include "widgets/app/pellora_window.h"

#include <QString>

#include <optional>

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

    // What the inbox's Reply (a phone, no text) and Forward (no phone, a
    // text) fill the window with: they replace its phone box and its text.
    struct Opening {
        QString phone;
        QString text;
    };

    explicit QuickSendWindow(AppContext& context, QWidget* parent = nullptr);

    // What a new window shows once it has loaded.
    void prepare(const Opening& filling) { m_filling = filling; }
    // Obtains the device and shows the editor's opening values ("GSM 7
    // Bit", "0 (160 Left)"), then what it was prepared with.
    void Load() override;
    // The open window takes the phone and the text; it does not load again
    // (returns false).
    bool Reopened(const Opening& filling);

    // The ribbon's "Send SMS Now": shows the window modally and returns when
    // it has closed; an open window is brought to the front instead.
    static void OpenModal(AppContext& context);
    // The inbox's Reply and Forward: opens the window as an ordinary window
    // filled with these, or brings the open one to the front and fills it.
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
    void fill(const Opening& filling);

    std::optional<Opening> m_filling;
    QLineEdit* m_phone = nullptr;
    QPushButton* m_selectButton = nullptr;
    MessageEditor* m_editor = nullptr;
    QPushButton* m_sendButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QLabel* m_status = nullptr;
};
