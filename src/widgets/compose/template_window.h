#pragma once

#include "widgets/app/pellora_window.h"

class EditState;
class GridBrowseView;
class GridGroupView;
class MessageEditor;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class RowSet;

// The message template window "Note Template": templates added, edited and
// deleted under the editing states, found by number, sorted, filtered,
// grouped by column and printed. The body is edited in the message editor
// (template form) and stored as an RTF document.
class TemplateWindow : public PelloraWindow {
    Q_OBJECT
public:
    // The window's form name: its objectName() and its key among the open
    // windows.
    static constexpr char FormName[] = "NoteTemplate";

    // The form names of its buttons (their objectName()), also for tests to
    // press them by.
    static constexpr char CancelButton[] = "PushButton6";
    static constexpr char AddButton[] = "SSCommand1";
    static constexpr char EditButton[] = "SSCommand3";
    static constexpr char DeleteButton[] = "SSCommand2";
    static constexpr char PrintButton[] = "PushButton5";
    static constexpr char CloseButton[] = "SSCommand4";
    static constexpr char ClearSearchButton[] = "SSCommand5";
    static constexpr char IdSearchButton[] = "PushButton7";
    static constexpr char RefreshButton[] = "PushButton15";

    explicit TemplateWindow(AppContext& context, QWidget* parent = nullptr);
    ~TemplateWindow() override;

    // Reads the templates by name, locks the fields and places the window.
    void Load() override;

    // Makes the name box and the text box editable (light yellow), or
    // read-only (white, locked, disabled), with the editor's toolbar.
    void DoEdit();
    void DoDisable();

    // "ID Search" for the number in the number box; "Refresh".
    void idSearch();
    void refresh();

    RowSet& rows() const { return *m_rows; }
    GridBrowseView* list() const { return m_list; }
    GridGroupView* groupView() const { return m_groupView; }
    EditState* editState() const { return m_edit; }
    MessageEditor* editor() const { return m_editor; }
    QLineEdit* nameBox() const { return m_name; }
    QLineEdit* idBox() const { return m_id; }
    QLineEdit* numberBox() const { return m_number; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCurrentBody(bool always);
    void bodyEdited();

    RowSet* m_rows = nullptr;
    EditState* m_edit = nullptr;
    GridBrowseView* m_list = nullptr;
    GridGroupView* m_groupView = nullptr;
    MessageEditor* m_editor = nullptr;
    QTabWidget* m_tabs = nullptr;
    QLineEdit* m_id = nullptr;     // Text1(0)
    QLineEdit* m_name = nullptr;   // Text1(2)
    QLineEdit* m_number = nullptr; // Text2
    QCheckBox* m_filterCheck = nullptr;
    QCheckBox* m_groupCheck = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_addButton = nullptr;
    QPushButton* m_editButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_printButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    // The body shown in the editor, as stored or as last written there.
    QString m_bodyShown;
    bool m_showingBody = false;
    bool m_writingBody = false;
};
