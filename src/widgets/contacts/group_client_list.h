#pragma once

#include "widgets/contacts/client_list_base.h"

// The group's client list: the clients of the group chosen in the groups
// window (SelectedGroupName).
class GroupClientListWindow : public ClientListWindow {
    Q_OBJECT
public:
    // The window's form name: its objectName() and its key among the open
    // windows.
    static constexpr char FormName[] = "CListftm";

    explicit GroupClientListWindow(AppContext& context, QWidget* parent = nullptr);

    // Reads the clients of SelectedGroupName, as at a new opening.
    void Load() override;
    // Opened again from the groups window: reads the list anew when it
    // shows another group than SelectedGroupName (and says so).
    bool Reopened() override;
    // The group the list was last loaded for.
    QString loadedGroup() const { return m_group; }

private:
    QString m_group;
};
