#pragma once

#include "base/inbox/listing_outcome.h"
#include "widgets/app/pellora_window.h"

class ChoiceList;
class GridBrowseView;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class RowSet;

// The inbox window: reads the device's messages into InBoxSMS, lists them,
// deletes them, and replies to or forwards one through the quick send.
class InboxWindow : public PelloraWindow {
    Q_OBJECT
public:
    // The window's form name: its objectName() and its key among the open
    // windows.
    static constexpr char FormName[] = "InBox1";

    // The form names of its buttons (their objectName()), also for tests to
    // press them by.
    static constexpr char ReadButton[] = "PushButton1";
    static constexpr char DeleteButton[] = "PushButton2";
    static constexpr char DeleteAllButton[] = "PushButton6";
    static constexpr char ForwardButton[] = "PushButton3";
    static constexpr char ReplyButton[] = "PushButton4";
    static constexpr char CloseButton[] = "PushButton5";

    explicit InboxWindow(AppContext& context, QWidget* parent = nullptr);
    ~InboxWindow() override;

    // Fills the memory list, reads the table and places the window.
    void Load() override;

    // "Read Inbox": the port step, then the device's list into the table.
    // Does nothing while a reading of this window runs.
    void ReadInboxNow();

    RowSet& rows() const { return *m_rows; }
    // The status line.
    QString statusText() const;

private:
    void deletePressed();
    void deleteAllPressed();
    void forwardPressed();
    void replyPressed();
    void showDetails();
    void showStatus(const QString& text);

    RowSet* m_rows = nullptr;
    GridBrowseView* m_list = nullptr;
    QTabWidget* m_tabs = nullptr;
    QLabel* m_phoneValue = nullptr;         // Label1(2)
    QLabel* m_dateValue = nullptr;          // Label1(3)
    QPlainTextEdit* m_message = nullptr;    // RichTextBox1
    ChoiceList* m_memory = nullptr;         // cboMsgMemory
    QCheckBox* m_concatenate = nullptr;     // chkInConcatenate
    QCheckBox* m_deleteAfterRead = nullptr; // Ch2
    QCheckBox* m_onlyNew = nullptr;         // Ch1
    QLabel* m_status = nullptr;             // Label2
    QPushButton* m_readButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_deleteAllButton = nullptr;
    QPushButton* m_forwardButton = nullptr;
    QPushButton* m_replyButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    // The messages waiting for their other parts, as this window has seen them.
    MissingPartsWait m_partsWait;
};
