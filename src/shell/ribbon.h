#pragma once

#include "shell/ribbon_layout.h"

#include <QHash>
#include <QWidget>

class QAction;
class QMenu;
class QTabWidget;
class QToolBar;
class QToolButton;

// Our ribbon: an application button with its menu, a quick-access bar, and
// tabs each holding one captioned group of large buttons. One action per
// command id is shared by the three places; triggering any of them emits
// commandExecuted with the id.
class Ribbon : public QWidget {
    Q_OBJECT
public:
    explicit Ribbon(QWidget* parent = nullptr);

    // Builds everything of the layout (CreateRbar's work).
    void build(const RibbonLayout& layout);

    QAction* action(int commandId) const { return m_actions.value(commandId); }
    QTabWidget* tabs() const { return m_tabs; }
    QToolBar* quickAccessBar() const { return m_quickAccess; }
    QMenu* applicationMenu() const { return m_appMenu; }

    // The 32 x 32 icon of a command id.
    static QIcon commandIcon(int commandId);

signals:
    void commandExecuted(int commandId);

private:
    QAction* actionFor(const RibbonLayout& layout, int id);

    QHash<int, QAction*> m_actions;
    QTabWidget* m_tabs = nullptr;
    QToolBar* m_quickAccess = nullptr;
    QToolButton* m_appButton = nullptr;
    QMenu* m_appMenu = nullptr;
};
