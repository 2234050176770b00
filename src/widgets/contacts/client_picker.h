#pragma once

#include "widgets/contacts/client_list_base.h"

#include <QLineEdit>
#include <QPointer>

#include <functional>

// The client picker: a modal list of every client; "Select" hands the
// chosen client's phone to its caller.
class ClientPickerWindow : public ClientListWindow {
    Q_OBJECT
public:
    // The window's form name: its objectName() and its key among the open
    // windows.
    static constexpr char FormName[] = "CListftm1";

    using PhoneReceiver = std::function<void(const QString& phone)>;

    explicit ClientPickerWindow(AppContext& context, QWidget* parent = nullptr);

    // Reads every client in name order and places the picker.
    void Load() override;

    // Where "Select" writes the phone: a phone box (its text is replaced),
    // a callback, or both.
    void setPhoneBox(QLineEdit* box);
    void setPhoneReceiver(PhoneReceiver receiver) { m_receiver = std::move(receiver); }

    // "Select": with a current row, its phone as stored goes to the caller
    // (an empty text for a client without one); the picker then closes.
    void selectPressed();

    // Shows the picker modally over the program and returns once it has
    // closed. The phone box (or the receiver) gets the phone on "Select".
    static void Pick(AppContext& context, QLineEdit* phoneBox, PhoneReceiver receiver = {});

private:
    QPointer<QLineEdit> m_phoneBox;
    PhoneReceiver m_receiver;
};
