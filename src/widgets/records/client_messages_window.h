#pragma once

#include "widgets/app/pellora_window.h"

#include <QString>

class GridBrowseView;
class QCheckBox;
class RowSet;

// The per-client message window: the messages queued for one client, those
// received from the client's phone and those already sent to the client.
class ClientMessagesWindow : public PelloraWindow {
    Q_OBJECT
public:
    // The window's form name: its objectName() and its key among the open
    // windows.
    static constexpr char FormName[] = "OutBoxFrm";

    // The form names of its buttons (their objectName()), also for tests to
    // press them by.
    static constexpr char DeleteOutboxItemButton[] = "PushButton1";
    static constexpr char PrintInboxButton[] = "PushButton2";
    static constexpr char PrintHistoryButton[] = "PushButton3";
    static constexpr char PrintOutboxButton[] = "PushButton5";
    static constexpr char CloseButton[] = "PushButton9";
    static constexpr char ClearFilterButton[] = "ButtonClearf";

    // What the clients window opens it for: the current client's name and
    // phone (SelectedClientName, SelectedClientPhone), as text taken at the
    // click.
    struct Opening {
        QString name;
        QString phone;
    };
    // What the window keeps from one opening to the next within a run: the
    // outbox list's sort direction.
    struct Kept {
        bool sortedDescending = false;
    };

    explicit ClientMessagesWindow(AppContext& context, QWidget* parent = nullptr);
    ~ClientMessagesWindow() override;

    // Opens the window for a client: a window open for another client lists
    // the new one's messages, as a newly opened window; one open for the
    // same client is only brought to the front.
    static ClientMessagesWindow* OpenFor(AppContext& context, const Opening& client);

    // The client a new window lists once it loads.
    void prepare(const Opening& client);
    // Reads the three lists of its client.
    void Load() override;
    // Opened again: loads again for a client other than the one it lists
    // (and says so, so that the window is placed as a new one is).
    bool Reopened(const Opening& client);

    QString clientName() const { return m_name; }
    QString clientPhone() const { return m_phone; }
    RowSet& outboxRows() const { return *m_outboxRows; }
    RowSet& inboxRows() const { return *m_inboxRows; }
    RowSet& historyRows() const { return *m_historyRows; }
    GridBrowseView* outboxList() const { return m_outboxList; }

private:
    QString printHeader(const QString& title) const;
    void deletePressed();

    QString m_name;
    QString m_phone;
    bool m_loaded = false;
    RowSet* m_outboxRows = nullptr;
    RowSet* m_inboxRows = nullptr;
    RowSet* m_historyRows = nullptr;
    GridBrowseView* m_outboxList = nullptr;
    GridBrowseView* m_inboxList = nullptr;
    GridBrowseView* m_historyList = nullptr;
    QCheckBox* m_filterCheck = nullptr;
};
