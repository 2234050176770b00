#pragma once

#include "widgets/app/pellora_window.h"

#include <QVariant>

#include <optional>

class ChoiceList;
class EditState;
class GridBrowseView;
class MessageEditor;
class QLineEdit;
class QPushButton;
class RowSet;
struct KeywordEntry;
struct Notice;

// The keyword reply editor: keeps ResKey, the keywords the interactive
// window answers to, with their replies, groups and send options.
class KeywordEditorWindow : public PelloraWindow {
    Q_OBJECT
public:
    // The window's form name: its objectName() and its key among the open
    // windows.
    static constexpr char FormName[] = "ResponceData";

    // The form names of its buttons (their objectName()), also for tests to
    // press them by.
    static constexpr char AddButton[] = "PushButton1";
    static constexpr char EditButton[] = "PushButton3";
    static constexpr char DeleteButton[] = "PushButton2";
    static constexpr char PrintButton[] = "PushButton5";
    static constexpr char CloseButton[] = "PushButton4";

    explicit KeywordEditorWindow(AppContext& context, QWidget* parent = nullptr);
    ~KeywordEditorWindow() override;

    // Reads the groups into the group list, the keywords into the list,
    // locks the fields and places the window.
    void Load() override;

    // The editor's status values back to their opening state, and the three
    // toggles released.
    void ResetTool();
    // Loads the current row into the fields (keyword, group, reply, toggles).
    void MakeEdit();

    RowSet& rows() const { return *m_rows; }
    EditState* editState() const { return m_edit; }
    MessageEditor* editor() const { return m_editor; }

private:
    KeywordEntry entryOfFields() const;
    std::optional<Notice> completeCheck(const QString& text) const;
    bool saveNewRow(ErrorRecord* failure);
    void writeEditedRow();
    void emptyFields();
    void setEditorEditable(bool editable);
    void reloadList(const QVariant& currentKey);
    void printPressed();

    QVariant m_editKey; // the row loaded by Edit, written by Save Edit
    RowSet* m_rows = nullptr;
    EditState* m_edit = nullptr;
    GridBrowseView* m_list = nullptr;
    QLineEdit* m_keyword = nullptr; // Text1(1)
    ChoiceList* m_group = nullptr;  // Cm1
    MessageEditor* m_editor = nullptr;
    QPushButton* m_addButton = nullptr;
    QPushButton* m_editButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_printButton = nullptr;
    QPushButton* m_closeButton = nullptr;
};
