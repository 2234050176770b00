#include "widgets/contacts/client_picker.h"

#include "base/browse/rowset.h"
#include "base/contacts/clients_table.h"
#include "widgets/app/window_open.h"

#include <QPushButton>

#include <memory>

ClientPickerWindow::ClientPickerWindow(AppContext& context, QWidget* parent)
    : ClientListWindow(context, context.kept.of<ClientPickerWindow>(),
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

void ClientPickerWindow::selectPressed()
{
    if (rows() && rows()->hasCurrentRow() && m_receiver)
        m_receiver(rows()->currentValue(ClientsTable::Phone).toString());
    closeWindow();
}

std::optional<QString> ClientPickerWindow::Pick(AppContext& context)
{
    // Shared with the picker, which may outlive this call when the program
    // ends its event loops.
    auto chosen = std::make_shared<std::optional<QString>>();
    OpenModalWindow<ClientPickerWindow>(context, WindowFrame::Own, [chosen](ClientPickerWindow& picker) {
        picker.setPhoneReceiver([chosen](const QString& phone) { *chosen = phone; });
    });
    return *chosen;
}
