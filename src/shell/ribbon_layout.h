#pragma once

#include <QList>
#include <QString>

// What the ribbon holds: tabs with one group of buttons each, the
// quick-access bar and the application-button menu. Built once at start and
// never changed during the run.
struct RibbonCommand {
    int id;
    QString caption;
};

struct RibbonTab {
    QString caption; // "&" marks the access letter
    int tabId;
    QString groupCaption;
    int groupId;
    QList<int> commands;
};

struct RibbonLayout {
    QList<RibbonCommand> commands; // every command id with its caption
    QList<RibbonTab> tabs;
    QList<int> quickAccess;
    QList<int> applicationMenu;

    QString caption(int id) const;
};

// The ribbon of the main window.
const RibbonLayout& MainRibbonLayout();
