#pragma once

#include "widgets/app/pellora_window.h"

#include <QString>

class EditState;
class GridBrowseView;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class RowSet;

// The groups window.
class GroupsWindow : public PelloraWindow {
    Q_OBJECT
public:
    // The window's form name: its objectName() and its key among the open
    // windows.
    static constexpr char FormName[] = "Data1";

    // The form names of its buttons (their objectName()), also for tests to
    // press them by.
    static constexpr char AddButton[] = "AddButton";
    static constexpr char EditButton[] = "EditButton";
    static constexpr char DeleteButton[] = "DeleteButton";
    static constexpr char PrintButton[] = "PrintButton";
    static constexpr char ClientsListButton[] = "ClientsListButton";
    static constexpr char CloseButton[] = "CloseButton";

    explicit GroupsWindow(AppContext& context, QWidget* parent = nullptr);
    ~GroupsWindow() override;

    // Reads the groups, locks the fields and places the window.
    void Load() override;

    RowSet& rows() const { return *m_rows; }
    GridBrowseView* list() const { return m_list; }
    EditState* editState() const { return m_edit; }

private:
    void deletePressed();
    void printPressed();
    void checkGroupClientsPressed();
    // The in-use guard on the group as stored: Edit, Delete and the write
    // of an edited row all ask it, so a group that clients use can be
    // neither renamed nor deleted, whatever the name field holds.
    bool storedGroupInUse() const;
    // Whether the name field renames the current group onto a name that
    // clients use (for another group).
    bool renamedOntoUsedName() const;

    RowSet* m_rows = nullptr;
    EditState* m_edit = nullptr;
    GridBrowseView* m_list = nullptr;
    QLineEdit* m_name = nullptr;        // Text1(1)
    QPlainTextEdit* m_remark = nullptr; // Text1(2)
    QPushButton* m_addButton = nullptr;
    QPushButton* m_editButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_printButton = nullptr;
    QPushButton* m_clientsButton = nullptr;
    QPushButton* m_closeButton = nullptr;
};
