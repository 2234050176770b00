#include "widgets/contacts/group_client_list.h"

#include <QPushButton>

GroupClientListWindow::GroupClientListWindow(AppContext& context, QWidget* parent)
    : ClientListWindow(context, QStringLiteral("CListftm/SortedDescending"),
                       Layout{975, 3300, 4980, 1155, QStringLiteral("Close")}, parent)
{
    setObjectName(QLatin1String(FormName));
    connect(actionButton(), &QPushButton::clicked, this, [this] { closeWindow(); });
}

void GroupClientListWindow::Load()
{
    runLoad([this] {
        m_group = m_context.shared.SelectedGroupName;
        setWindowTitle(QStringLiteral("ClientS List For Group : ") + m_group);
        readList(m_group);
    });
}

bool GroupClientListWindow::Reopened()
{
    if (m_group == m_context.shared.SelectedGroupName)
        return false;
    Load();
    return true;
}
