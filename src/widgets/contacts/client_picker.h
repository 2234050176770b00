#pragma once

#include "widgets/contacts/client_list_base.h"

#include <QString>

#include <functional>
#include <optional>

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

    // Where "Select" hands the phone.
    void setPhoneReceiver(PhoneReceiver receiver) { m_receiver = std::move(receiver); }

    // "Select": with a current row, its phone as stored goes to the caller
    // (an empty text for a client without one); the picker then closes.
    void selectPressed();

    // Shows the picker modally over the program and returns once it has
    // closed: the phone chosen with "Select", or nothing when none was (the
    // picker closed without it, or no row was current). An open picker is
    // brought to the front instead, and this returns nothing at once.
    static std::optional<QString> Pick(AppContext& context);

private:
    PhoneReceiver m_receiver;
};
