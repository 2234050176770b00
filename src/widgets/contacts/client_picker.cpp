#include "widgets/contacts/client_picker.h"

#include "base/browse/rowset.h"
#include "base/contacts/clients_table.h"
#include "widgets/app/window_open.h"

#include <QLineEdit>
#include <QPushButton>

ClientPickerWindow::ClientPickerWindow(AppContext& context, QWidget* parent)
    : ClientListWindow(context, QStringLiteral("CListftm1/SortedDescending"),
                       Layout{795, 3180, 4680, 1455, QStringLiteral("Select")}, parent)
{
    setObjectName(QLatin1String(FormName));
    connect(actionButton(), &QPushButton::clicked, this, [this] { selectPressed(); });
}

void ClientPickerWindow::Load()
{
    runLoad([this] {
        setWindowTitle(QStringLiteral("Select Client"));
        readList(std::nullopt);
    });
}

void ClientPickerWindow::setPhoneBox(QLineEdit* box)
{
    m_phoneBox = box;
}

void ClientPickerWindow::selectPressed()
{
    if (rows() && rows()->hasCurrentRow()) {
        const QString phone = rows()->currentValue(ClientsTable::Phone).toString();
        if (m_phoneBox)
            m_phoneBox->setText(phone);
        if (m_receiver)
            m_receiver(phone);
    }
    closeWindow();
}

void ClientPickerWindow::Pick(AppContext& context, QLineEdit* phoneBox, PhoneReceiver receiver)
{
    OpenModalWindow<ClientPickerWindow>(context, [&](ClientPickerWindow& picker) {
        picker.setPhoneBox(phoneBox);
        picker.setPhoneReceiver(std::move(receiver));
    });
}
