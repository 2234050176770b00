#include "widgets/contacts/group_client_list.h"

#include <QPushButton>

CListftm::CListftm(AppContext& context, QWidget* parent)
    : ClientListWindow(context, QStringLiteral("CListftm/SortedDescending"),
                       Layout{975, 3300, 4980, 1155, QStringLiteral("Close")}, parent)
{
    setObjectName(QStringLiteral("CListftm"));
    connect(actionButton(), &QPushButton::clicked, this, [this] { closeWindow(); });
}

void CListftm::Load()
{
    runLoad([this] {
        m_group = m_context.shared.SelectedGroupName;
        setWindowTitle(QStringLiteral("ClientS List For Group : ") + m_group);
        readList(m_group);
    });
}

void CListftm::Reopened()
{
    if (m_group != m_context.shared.SelectedGroupName)
        Load();
}
