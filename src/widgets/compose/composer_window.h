#pragma once

#include "base/compose/outbox_plan.h"
#include "widgets/app/pellora_window.h"
#include "widgets/compose/message_editor.h"

#include <QRect>
#include <QString>

class GridBrowseView;
class QCheckBox;
class QPushButton;
class QTabWidget;
class RowSet;
class TemplateListBox;

// Everything in which the three composers' shared part differs, positions
// and sizes in twips.
struct ComposerLayout {
    QString caption;
    double width = 0, height = 0;
    QRect tabs; // TabControl1
    // The grids in their tab pages; an empty rectangle fills the page.
    QRect groupGrid, clientGrid, sendListGrid;
    QRect sendListButtons[4]; // "Add Group", "Add Clients", "Delete Clients", "Delete All"
    QRect filterCheck;        // "Filter" over the Clients grid
    MessageEditorVariant editor;
    QPoint editorPlace; // GroupBox1's top left corner
    QRect sendButton;   // "Send To OutBox" (PushButton5)
    QRect closeButton;  // "Close" (PushButton6)
    // "Delete All" asks its question also when the Send List is empty
    // (and then deletes nothing).
    bool deleteAllAsksWhenEmpty = false;
    // The object name of the template list's "Use Template And Close"
    // (UseTemplateButton of the composer).
    const char* templateUseButton = nullptr;
};

// The base of the three composers: an MDI child with the tabs "Group",
// "Clients" and "Send List" over their lists (one RowSet and list widget
// each), the Send List buttons, the "Filter" box of the Clients grid, the
// message editor with its template list, "Send To OutBox" and "Close".
//
// A composer subclass:
//   - passes its ComposerLayout to the constructor and builds its own
//     controls in its own constructor, on the window (this), then calls
//     finishLayout();
//   - adds its own load steps in loadOwnControls() (the base's steps run
//     first: lists read, Send List emptied, editor reset);
//   - implements plan(): its checks in their order (ComposeChecks has the
//     shared ones) and the OutBoxSMS rows, or a refusal. The base then
//     writes the rows and takes the window's Send List rows off in one
//     transaction (QueueFromSendList), empties the Send List and the editor
//     text, and shows the failure box (nothing queued) when that fails.
class ComposerWindow : public PelloraWindow {
    Q_OBJECT
public:
    // The form names of its buttons (their objectName()), also for tests to
    // press them by.
    static constexpr char AddGroupButton[] = "PushButton1";
    static constexpr char AddClientsButton[] = "PushButton2";
    static constexpr char DeleteClientsButton[] = "PushButton3";
    static constexpr char DeleteAllButton[] = "PushButton4";
    static constexpr char SendToOutboxButton[] = "PushButton5";
    static constexpr char CloseButton[] = "PushButton6";
    static constexpr char UseTemplateButton[] = "PushButton9";

    ComposerWindow(AppContext& context, const ComposerLayout& layout, QWidget* parent = nullptr);
    ~ComposerWindow() override;

    // The opening steps; a failing one shows StandardErrorBox.
    void Load() override;

    // The preview for the current Send List row: "Test Message For :",
    // name, " Phone :", phone, CR LF and the personalised text.
    void MakeTest1();

    // The Send List buttons and "Send To OutBox", as their clicks run them.
    void addGroup();
    void addClients();
    void deleteClients();
    void deleteAll();
    void sendToOutBox();

    const ComposerLayout& layout() const { return m_layout; }
    MessageEditor* editor() const { return m_editor; }
    TemplateListBox* templateList() const { return m_templateList; }
    QTabWidget* tabs() const { return m_tabs; }
    RowSet& groups() const { return *m_groups; }
    RowSet& clients() const { return *m_clients; }
    RowSet& sendList() const { return *m_sendList; }
    GridBrowseView* groupList() const { return m_groupList; }
    GridBrowseView* clientList() const { return m_clientList; }
    GridBrowseView* sendListView() const { return m_sendListView; }
    QCheckBox* filterCheck() const { return m_filterCheck; }
    QPushButton* sendButton() const { return m_sendButton; }
    QPushButton* closeButton() const { return m_closeButton; }

protected:
    // What "Send To OutBox" hands plan(): the Send List rows the window
    // holds, the editor's plain text and toggles, and the clock's now.
    ComposeInput composeInput() const;
    // The window's own checks and rows for "Send To OutBox".
    virtual OutboxPlan plan(const ComposeInput& input) = 0;
    // The window's own opening steps, after the shared ones.
    virtual void loadOwnControls() {}
    // Applies the window look once every control exists; subclasses call
    // it at the end of their constructor.
    void finishLayout();

private:
    void rereadSendList();

    ComposerLayout m_layout;
    QTabWidget* m_tabs = nullptr;
    RowSet* m_groups = nullptr;
    RowSet* m_clients = nullptr;
    RowSet* m_sendList = nullptr;
    GridBrowseView* m_groupList = nullptr;
    GridBrowseView* m_clientList = nullptr;
    GridBrowseView* m_sendListView = nullptr;
    QCheckBox* m_filterCheck = nullptr;
    MessageEditor* m_editor = nullptr;
    TemplateListBox* m_templateList = nullptr;
    QPushButton* m_sendButton = nullptr;
    QPushButton* m_closeButton = nullptr;
};
