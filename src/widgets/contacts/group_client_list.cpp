#include "widgets/contacts/group_client_list.h"

#include "base/app/twips.h"
#include "widgets/app/window_host.h"

#include <QMdiSubWindow>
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
    // The design position, kept when the load fails before it is placed.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->move(TwipsToPixels(45), TwipsToPixels(435));
    runLoad([this] {
        m_group = m_context.shared.SelectedGroupName;
        setWindowTitle(QStringLiteral("ClientS List For Group : ") + m_group);
        readList(m_group);
        if (m_context.host)
            m_context.host->placeChildWindow(this);
    });
}

void CListftm::Reopened()
{
    if (m_group != m_context.shared.SelectedGroupName)
        Load();
}
