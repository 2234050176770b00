#pragma once

#include "widgets/contacts/client_list_base.h"

// The group's client list: the clients of the group chosen in the groups
// window (SelectedGroupName).
class CListftm : public ClientListWindow {
    Q_OBJECT
public:
    explicit CListftm(AppContext& context, QWidget* parent = nullptr);

    // Reads the clients of SelectedGroupName, as at a new opening.
    void Load();
    // The group the list was last loaded for.
    QString loadedGroup() const { return m_group; }

private:
    void closeWindow();

    QString m_group;
};

// Opens the group's client list for SelectedGroupName: a new window, the
// open one reloaded when it shows another group, or the open one brought to
// the front when it already shows this group.
CListftm* OpenGroupClientList(AppContext& context);
