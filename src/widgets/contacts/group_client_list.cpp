#include "widgets/contacts/group_client_list.h"

#include "base/app/twips.h"
#include "widgets/app/window_host.h"
#include "widgets/app/window_open.h"

#include <QMdiSubWindow>
#include <QPushButton>

namespace {
const char* const WindowKey = "CListftm";
}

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
        readList(QStringLiteral("PGroup = ?"), {m_group});
        if (m_context.host)
            m_context.host->placeChildWindow(this);
    });
}

void CListftm::closeWindow()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

CListftm* OpenGroupClientList(AppContext& context)
{
    const QString key = QString::fromLatin1(WindowKey);
    if (auto* open = qobject_cast<CListftm*>(context.host->find(key))) {
        if (open->loadedGroup() != context.shared.SelectedGroupName)
            open->Load();
        context.host->activate(open);
        return open;
    }
    return OpenWindow<CListftm>(context, key, WindowFrame{true, true});
}
