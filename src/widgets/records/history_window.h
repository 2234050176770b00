#pragma once

#include "widgets/app/pellora_window.h"

#include <QList>
#include <QVariant>

class DbConnection;
class GridBrowseView;
class QWidget;
class RowSet;

// The history window: the messages sent from the outbox and the replies sent
// by the interactive engine, each list printed or cleared as a whole.
class HistoryWindow : public PelloraWindow {
    Q_OBJECT
public:
    // The window's form name: its objectName() and its key among the open
    // windows.
    static constexpr char FormName[] = "ShowHistory";

    // The form names of its buttons (their objectName()), also for tests to
    // press them by.
    static constexpr char ClearReplyHistoryButton[] = "PushButton1";
    static constexpr char ClearOutboxHistoryButton[] = "PushButton2";
    static constexpr char CloseButton[] = "PushButton4";
    static constexpr char PrintOutboxHistoryButton[] = "PushButton5";
    static constexpr char PrintReplyHistoryButton[] = "PushButton6";

    explicit HistoryWindow(AppContext& context, QWidget* parent = nullptr);
    ~HistoryWindow() override;

    // Reads both histories and places the window.
    void Load() override;

    RowSet& outboxRows() const { return *m_outboxRows; }
    RowSet& replyRows() const { return *m_replyRows; }

private:
    // The delete of history rows by their keys, in one transaction.
    using HistoryDelete = void (*)(const DbConnection& db, const QList<QVariant>& keys);
    // Asks, then deletes the rows the list showed when asked (and only
    // those) from its table through the history's module.
    void clearHistory(RowSet& rows, const QString& question, HistoryDelete deleteRows);

    RowSet* m_outboxRows = nullptr;
    RowSet* m_replyRows = nullptr;
    GridBrowseView* m_outboxList = nullptr;
    GridBrowseView* m_replyList = nullptr;
};
