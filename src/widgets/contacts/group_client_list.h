#pragma once

#include "widgets/contacts/client_list_base.h"

// The group's client list: the clients of the group chosen in the groups
// window, which opens it for that group.
class GroupClientListWindow : public ClientListWindow {
    Q_OBJECT
public:
    // The window's form name: its objectName() and its key among the open
    // windows.
    static constexpr char FormName[] = "CListftm";

    // What the groups window opens it for: the chosen group's name
    // (SelectedGroupName), as text taken at the click.
    using Opening = QString;

    explicit GroupClientListWindow(AppContext& context, QWidget* parent = nullptr);

    // The group a new window lists once it loads.
    void prepare(const Opening& group) { m_group = group; }
    // Reads the clients of its group, as at a new opening.
    void Load() override;
    // Opened again from the groups window: reads the list anew when it
    // shows another group than this one (and says so).
    bool Reopened(const Opening& group);
    // The group the list was last loaded for.
    QString loadedGroup() const { return m_group; }

private:
    QString m_group;
};
