/*
 * Turns a RibbonLayout into widgets and reports triggered commands by id, without knowing what
 * they do. The constructor makes the empty frame: the application button and quick-access bar in a
 * top row, the tabs below. build() then fills these, taking every action from actionFor(), which
 * creates it on first use and keeps it in m_actions. A button or menu entry triggers its action,
 * and the action's connection emits commandExecuted.
 */
#include "shell/ribbon.h"

#include <QAction>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

Ribbon::Ribbon(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Pellora"));
    setAccessibleName(QStringLiteral("Ribbon"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    auto* top = new QHBoxLayout;
    top->setSpacing(4);
    m_appButton = new QToolButton(this);
    m_appButton->setObjectName(QStringLiteral("ApplicationButton"));
    m_appButton->setAccessibleName(QStringLiteral("Application menu"));
    m_appButton->setIcon(QIcon(QStringLiteral(":/resources/icons/app.svg")));
    m_appButton->setIconSize(QSize(24, 24));
    m_appButton->setPopupMode(QToolButton::InstantPopup);
    m_appButton->setAutoRaise(true);
    m_appMenu = new QMenu(m_appButton);
    m_appMenu->setObjectName(QStringLiteral("ApplicationMenu"));
    m_appButton->setMenu(m_appMenu);
    top->addWidget(m_appButton);

    m_quickAccess = new QToolBar(this);
    m_quickAccess->setObjectName(QStringLiteral("QuickAccess"));
    m_quickAccess->setAccessibleName(QStringLiteral("Quick access bar"));
    // The command bars show every icon at 32 x 32, the quick-access bar's too.
    m_quickAccess->setIconSize(QSize(32, 32));
    m_quickAccess->setToolButtonStyle(Qt::ToolButtonIconOnly);
    top->addWidget(m_quickAccess);
    top->addStretch(1);
    layout->addLayout(top);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("RibbonTabs"));
    m_tabs->setDocumentMode(true);
    layout->addWidget(m_tabs);
    // The ribbon stretches with the window's width but keeps the height of its size hint, leaving
    // the rest to the content below.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The id is the file name: command 100 loads :/resources/icons/100.svg. A missing file gives a
// null icon, so the command appears with its caption alone.
QIcon Ribbon::commandIcon(int commandId)
{
    const QString path = QStringLiteral(":/resources/icons/%1.svg").arg(commandId);
    if (!QFile::exists(path))
        return QIcon();
    return QIcon(path);
}

// Gives the one action of an id, so changing or disabling it shows in every place that holds it.
// The layout is read only when the action is created; later calls for that id ignore it. An id
// without a caption still gets an action, with empty text.
QAction* Ribbon::actionFor(const RibbonLayout& layout, int id)
{
    // value() gives a null pointer for an id not yet in the hash.
    if (QAction* existing = m_actions.value(id))
        return existing;
    auto* action = new QAction(commandIcon(id), layout.caption(id), this);
    action->setObjectName(QStringLiteral("Command%1").arg(id));
    action->setData(id);
    // No tool tip, description or shortcut of its own.
    action->setToolTip(QString());
    // A tool button takes its text from the icon text of its default action.
    action->setIconText(layout.caption(id));
    connect(action, &QAction::triggered, this, [this, id] { emit commandExecuted(id); });
    m_actions.insert(id, action);
    return action;
}

// Call it once: nothing is cleared first, so a second call would append the tabs again. The order
// of the lists is the order on screen. Object names come from the layout's ids: the first tab of
// MainRibbonLayout() gives Tab1 and Group2, with Button100 for its first command, whose action is
// Command100.
void Ribbon::build(const RibbonLayout& layout)
{
    for (const RibbonTab& tab : layout.tabs) {
        auto* page = new QWidget(m_tabs);
        page->setObjectName(QStringLiteral("Tab%1").arg(tab.tabId));
        auto* pageLayout = new QHBoxLayout(page);
        pageLayout->setContentsMargins(4, 2, 4, 2);

        auto* group = new QFrame(page);
        group->setObjectName(QStringLiteral("Group%1").arg(tab.groupId));
        group->setFrameShape(QFrame::StyledPanel);
        auto* groupLayout = new QVBoxLayout(group);
        groupLayout->setContentsMargins(2, 2, 2, 0);
        groupLayout->setSpacing(0);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(1);
        for (int id : tab.commands) {
            auto* button = new QToolButton(group);
            button->setObjectName(QStringLiteral("Button%1").arg(id));
            button->setDefaultAction(actionFor(layout, id));
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            button->setIconSize(QSize(32, 32));
            button->setAutoRaise(true);
            button->setMinimumWidth(64);
            buttons->addWidget(button);
        }
        groupLayout->addLayout(buttons);
        auto* groupCaption = new QLabel(tab.groupCaption, group);
        groupCaption->setAlignment(Qt::AlignCenter);
        groupCaption->setTextFormat(Qt::PlainText);
        groupLayout->addWidget(groupCaption);
        pageLayout->addWidget(group);
        // The stretch takes the spare width, which keeps the group at the left at its natural
        // size.
        pageLayout->addStretch(1);
        m_tabs->addTab(page, tab.caption);
    }
    for (int id : layout.quickAccess)
        m_quickAccess->addAction(actionFor(layout, id));
    for (int id : layout.applicationMenu)
        m_appMenu->addAction(actionFor(layout, id));
}
