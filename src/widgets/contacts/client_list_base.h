#pragma once

#include "widgets/app/pellora_window.h"

#include <QString>

#include <optional>

class GridBrowseView;
class QCheckBox;
class QPushButton;
class RowSet;

// What the group's client list and the client picker share: a read-only
// list of clients ("Name", "Phone") with the record counter, the filter row,
// "Clear Filter" and the header sort, 6195 x 4440 twips.
class ClientListWindow : public PelloraWindow {
    Q_OBJECT
public:
    // The form names of its buttons (their objectName()), also for tests to
    // press them by.
    static constexpr char ActionButton[] = "PushButton9";
    static constexpr char ClearFilterButton[] = "ButtonClearf";

    // What each of the two windows keeps from one opening to the next
    // within a run, apart from the other's.
    struct Kept {
        bool sortedDescending = false;
    };

    RowSet* rows() const { return m_rows; }
    GridBrowseView* list() const { return m_list; }
    QCheckBox* filterCheck() const { return m_filterCheck; }
    QPushButton* clearButton() const { return m_clearButton; }
    QPushButton* actionButton() const { return m_action; }

protected:
    struct Layout {
        double filterWidth;
        double clearLeft;
        double actionLeft;
        double actionWidth;
        QString actionCaption;
    };
    ClientListWindow(AppContext& context, Kept& kept, const Layout& layout, QWidget* parent);

    // Reads the clients anew (those of one group, or every client) in name
    // order, with an empty filter, the "Filter" box unticked and the
    // heading marks of a load. The sort direction flag is kept. The rows
    // come from another list of every client when one holds them current.
    void readList(const std::optional<QString>& group);

private:
    RowSet* m_rows = nullptr;
    GridBrowseView* m_list = nullptr;
    QCheckBox* m_filterCheck = nullptr;
    QPushButton* m_clearButton = nullptr;
    QPushButton* m_action = nullptr;
};
