#pragma once

#include "widgets/app/pellora_window.h"

#include <array>

class EditState;
class GridBrowseView;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class RowSet;

// The clients window.
class ClientsWindow : public PelloraWindow {
    Q_OBJECT
public:
    // The window's form name: its objectName() and its key among the open
    // windows.
    static constexpr char FormName[] = "ClientsData";

    // The form names of its buttons (their objectName()), also for tests to
    // press them by.
    static constexpr char ClearFilterButton[] = "ButtonClearf";
    static constexpr char AddButton[] = "AddButton";
    static constexpr char EditButton[] = "EditButton";
    static constexpr char DeleteButton[] = "DeleteButton";
    static constexpr char PrintButton[] = "PrintButton";
    static constexpr char CheckClientBoxButton[] = "CheckClientBoxButton";
    static constexpr char CloseButton[] = "CloseButton";
    static constexpr char PrintClientsListButton[] = "PrintClientsListButton";
    static constexpr char PrintGroupListButton[] = "PrintGroupListButton";
    static constexpr char PrintClientFormButton[] = "PrintClientFormButton";
    static constexpr char ExportButton[] = "ExportButton";
    static constexpr char CancelAddButton[] = "CancelAddButton";

    // What the window keeps from one opening to the next within a run.
    struct Kept {
        bool sortedDescending = false;
    };

    explicit ClientsWindow(AppContext& context, QWidget* parent = nullptr);
    ~ClientsWindow() override;

    // Reads the group names and the clients, locks the fields and places
    // the window.
    void Load() override;

    RowSet& rows() const { return *m_rows; }
    GridBrowseView* list() const { return m_list; }
    EditState* editState() const { return m_edit; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void deletePressed();
    void printPressed();
    void checkClientBoxPressed();
    // F5, F6 and F7 press the Add, Delete and Edit buttons when enabled.
    bool handleFunctionKey(int key);
    void watchKeys(QWidget* widget);

    RowSet* m_rows = nullptr;
    EditState* m_edit = nullptr;
    GridBrowseView* m_list = nullptr;
    QLineEdit* m_nameBox = nullptr;  // Text1(1)
    QLineEdit* m_phoneBox = nullptr; // Text1(2)
    // Field 1 to Field 5: Text1(0), then Text1(3) to Text1(6).
    std::array<QLineEdit*, 5> m_fieldBoxes{};
    QComboBox* m_group = nullptr; // Cm1
    QCheckBox* m_filterCheck = nullptr;
    QPushButton* m_clearFilter = nullptr;
    QPushButton* m_addButton = nullptr;
    QPushButton* m_editButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_printButton = nullptr;
    QPushButton* m_checkClientButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QPushButton* m_printClientsButton = nullptr;
    QPushButton* m_printGroupsButton = nullptr;
    QPushButton* m_printFormButton = nullptr;
    QPushButton* m_exportButton = nullptr;
    QPushButton* m_cancelAddButton = nullptr;
};
