#pragma once

#include "base/inbox/interactive_poll.h"
#include "base/inbox/reply_engine.h"
#include "base/inbox/reply_send_queue.h"
#include "base/outbox/send_session.h"
#include "widgets/app/pellora_window.h"

#include <memory>

class ChoiceList;
class GridBrowseView;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class RowSet;

// The interactive window: polls the device every "Check Every" minutes while
// started, answers received messages by keyword and sends the queued replies.
class InteractiveWindow : public PelloraWindow, private PollView, private SendSessionView {
    Q_OBJECT
public:
    // The window's form name: its objectName() and its key among the open
    // windows.
    static constexpr char FormName[] = "ResponceSMS";

    // The form names of its buttons (their objectName()), also for tests to
    // press them by.
    static constexpr char StartButton[] = "PushButton1";
    static constexpr char StopButton[] = "PushButton2";
    static constexpr char DeleteButton[] = "PushButton6";
    static constexpr char CloseButton[] = "PushButton5";

    explicit InteractiveWindow(AppContext& context, QWidget* parent = nullptr);
    ~InteractiveWindow() override;

    // Fills the memory list, reads the queue, places the window, leaves the
    // timer off and restores the options (GetSetNow, last).
    void Load() override;

    // One poll: read the device, answer by keyword, send the queued replies.
    // Does nothing while a poll runs.
    void ReadSMSNow();
    // The keyword engine for one message with the window's options; true
    // when a reply was queued (it shows in the queue list).
    bool ModifyDataBase(const ReceivedMessage& message);
    // The reply run over the queue list. Returns false when it ended the
    // poll (an error, or the window closing).
    bool SendSMSNow();

    // The options from and to the settings store (SMSCore).
    void GetSetNow();
    void SaveSetNow();

    // The timer's tick: a poll when "Check Every" minute boundaries have
    // passed since the last poll ended and nothing runs.
    void timerTick();

    const PollState& pollState() const { return m_poll; }
    bool StopRequested() const { return m_stopRequested; }
    bool ReplySendRunning() const { return m_session.running(); }
    bool timerActive() const;
    RowSet& queue() const { return *m_queue; }
    QString statusText() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // PollView
    void showStatus(const QString& text) override;
    int memoryIndex() const override;
    bool deleteAnsweredMessages() const override;
    bool modifyDataBase(const ReceivedMessage& message) override { return ModifyDataBase(message); }
    bool sendReplies() override { return SendSMSNow(); }
    QList<QVariant> queuedReplies() const override { return listedKeys(); }
    // SendSessionView
    QList<QVariant> listedKeys() const override;
    void showDetails(const QString& text) override;
    void showWarning(const QString& text) override;
    void loopStarted() override {}
    void loopEnded() override {}
    void rowLeft(const QVariant& key) override;

    void startPressed();
    void stopPressed();
    void deletePressed();
    ReplyEngineOptions engineOptions() const;
    // Reads the queue again, keeping the current row where it can.
    void refreshQueue();

    PollState m_poll;
    SendSession m_session;
    std::unique_ptr<ReplySendQueue> m_replies;
    bool m_stopRequested = false;
    bool m_optionsSaved = false;
    bool m_warned = false;

    RowSet* m_queue = nullptr;
    GridBrowseView* m_list = nullptr;
    QTabWidget* m_tabs = nullptr;
    QCheckBox* m_anywhere = nullptr;       // Ch1
    QCheckBox* m_fromContacts = nullptr;   // Ch2
    QCheckBox* m_blackList = nullptr;      // Ch3
    QCheckBox* m_addNonContacts = nullptr; // Ch4
    QCheckBox* m_caseSensitive = nullptr;  // Ch5
    QCheckBox* m_deleteMessage = nullptr;  // Ch6
    QLineEdit* m_checkEvery = nullptr;     // Text1
    ChoiceList* m_memory = nullptr;        // cboMsgMemory
    QPlainTextEdit* m_details = nullptr;   // Rb1
    QLabel* m_status = nullptr;            // Label2
    QTimer* m_timer = nullptr;             // Timer1
    QPushButton* m_startButton = nullptr;
    QPushButton* m_stopButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_closeButton = nullptr;
};
