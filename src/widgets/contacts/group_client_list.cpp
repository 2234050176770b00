#include "widgets/contacts/group_client_list.h"

#include <QPushButton>

GroupClientListWindow::GroupClientListWindow(AppContext& context, QWidget* parent)
    : ClientListWindow(context, context.kept.of<GroupClientListWindow>(),
                       Layout{975, 3300, 4980, 1155, QStringLiteral("Close")}, parent)
{
    setObjectName(QLatin1String(FormName));
    connect(actionButton(), &QPushButton::clicked, this, [this] { closeWindow(); });
}

void GroupClientListWindow::Load()
{
    runLoad([this] {
        setWindowTitle(QStringLiteral("ClientS List For Group : ") + m_group);
        readList(m_group);
    });
}

bool GroupClientListWindow::Reopened(const Opening& group)
{
    if (m_group == group)
        return false;
    m_group = group;
    Load();
    return true;
}
