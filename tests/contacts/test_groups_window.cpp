#include "base/browse/rowset.h"
#include "shell/commands.h"
#include "support/window_harness.h"
#include "widgets/app/window_open.h"
#include "widgets/browse/grid_browse_view.h"
#include "widgets/contacts/group_client_list.h"
#include "widgets/contacts/groups_window.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QtTest>

namespace {

GroupsWindow* OpenGroups(WindowHarness& h)
{
    return h.open<GroupsWindow>(CommandId::Groups);
}

QLineEdit* NameField(GroupsWindow* w)
{
    return Child<QLineEdit>(w, QStringLiteral("Text1(1)"));
}

int RowOf(GroupsWindow* w, const QString& name)
{
    for (int row = 0; row < w->rows().rowCount(); ++row) {
        if (w->rows().value(row, QStringLiteral("gname")).toString() == name)
            return row;
    }
    return -1;
}

} // namespace

class TestGroupsWindow : public QObject {
    Q_OBJECT
private slots:
    void opensWithTheGroupsInTableOrder()
    {
        WindowHarness h;
        h.group("Work");
        h.group("Family");
        GroupsWindow* w = OpenGroups(h);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Group"));
        QCOMPARE(w->rows().rowCount(), 2);
        QCOMPARE(w->rows().value(0, "gname").toString(), QStringLiteral("Work"));
        QCOMPARE(NameField(w)->text(), QStringLiteral("Work"));
        QVERIFY(NameField(w)->isReadOnly());
        QVERIFY(h.dialogs.calls.isEmpty());
        // A second command brings the same window forward.
        h.runCommand(CommandId::Groups);
        QCOMPARE(h.area->subWindowList().size(), 1);
    }

    void saveChecksInOrder()
    {
        WindowHarness h;
        h.group("Family");
        GroupsWindow* w = OpenGroups(h);
        Press(w, GroupsWindow::AddButton);
        QCOMPARE(Caption(w, GroupsWindow::AddButton), QStringLiteral("Save"));
        QVERIFY(!NameField(w)->isReadOnly());
        QVERIFY(!w->list()->isEnabled() || !w->list()->grid()->isEnabled());

        Press(w, GroupsWindow::AddButton); // empty name
        QCOMPARE(h.dialogs.messageTexts(), QStringList{"Please Complete Data First"});
        TypeInto(NameField(w), "   ");
        Press(w, GroupsWindow::AddButton);
        QCOMPARE(h.dialogs.messageTexts(), QStringList(2, "Please Complete Data First"));
        QCOMPARE(h.t.count("GroupF"), 1);
        TypeInto(NameField(w), "fAMILY");
        Press(w, GroupsWindow::AddButton);
        QCOMPARE(h.dialogs.messageTexts().last(), QStringLiteral("Duplicate (Group Name) ,Please Try Again"));
        QCOMPARE(h.dialogs.last()->title, QStringLiteral("Pellora"));
        QCOMPARE(Caption(w, GroupsWindow::AddButton), QStringLiteral("Save"));
        QCOMPARE(NameField(w)->text(), QStringLiteral("fAMILY"));
        QCOMPARE(h.t.count("GroupF"), 1);

        h.dialogs.clear();
        TypeInto(NameField(w), "O'Neill's");
        Press(w, GroupsWindow::AddButton);
        QVERIFY(h.dialogs.calls.isEmpty());
        QCOMPARE(Caption(w, GroupsWindow::AddButton), QStringLiteral("Add New"));
        QVERIFY(NameField(w)->isReadOnly());
        QCOMPARE(h.scalar("SELECT count(*) FROM GroupF WHERE gname = ?", {"O'Neill's"}), QStringLiteral("1"));
        QCOMPARE(w->rows().rowCount(), 2);
    }

    void inUseGuardLooksAtTheStoredName()
    {
        WindowHarness h;
        h.group("Free");
        h.group("Used");
        h.client("Ann", "1", "used"); // another letter case is the same group
        GroupsWindow* w = OpenGroups(h);

        // Edit on a group that clients use is refused.
        w->rows().moveTo(RowOf(w, "Used"));
        Press(w, GroupsWindow::EditButton);
        QCOMPARE(h.dialogs.messageTexts(), QStringList{"Group Name Already Used ,Can't Edit"});
        QCOMPARE(Caption(w, GroupsWindow::EditButton), QStringLiteral("Edit"));

        // Enter Editing on a free group, then move to the used one and type
        // a name nobody uses: the guards still see the stored "Used".
        h.dialogs.clear();
        w->rows().moveTo(RowOf(w, "Free"));
        Press(w, GroupsWindow::EditButton);
        QCOMPARE(Caption(w, GroupsWindow::EditButton), QStringLiteral("Close Edit"));
        QVERIFY(w->rows().moveTo(RowOf(w, "Used")));
        TypeInto(NameField(w), "Renamed");
        Press(w, GroupsWindow::DeleteButton);
        QCOMPARE(h.dialogs.messageTexts(), QStringList{"Group Name Already Used ,Can't Delete"});
        h.dialogs.clear();
        Press(w, GroupsWindow::EditButton); // Close Edit
        QCOMPARE(h.dialogs.messageTexts(), QStringList{"Group Name Already Used ,Can't Edit"});
        QCOMPARE(Caption(w, GroupsWindow::EditButton), QStringLiteral("Close Edit"));
        // Moving off the row does not write it either.
        h.dialogs.clear();
        w->rows().moveTo(RowOf(w, "Free") >= 0 ? RowOf(w, "Free") : 0);
        QCOMPARE(h.scalar("SELECT gname FROM GroupF WHERE gid = 2"), QStringLiteral("Used"));
        QCOMPARE(h.t.count("GroupF"), 2);
    }

    void guardRunsAgainWhenTheRowIsWritten()
    {
        WindowHarness h;
        h.group("Free");
        GroupsWindow* w = OpenGroups(h);
        Press(w, GroupsWindow::EditButton);
        TypeInto(NameField(w), "Renamed");
        // A client takes the group while it is being edited.
        h.client("Ann", "1", "Free");
        Press(w, GroupsWindow::EditButton);
        QCOMPARE(h.dialogs.messageTexts(), QStringList{"Group Name Already Used ,Can't Edit"});
        QCOMPARE(h.scalar("SELECT gname FROM GroupF"), QStringLiteral("Free"));
    }

    void closeEditWritesTheRow()
    {
        WindowHarness h;
        h.group("Free");
        h.group("Other");
        GroupsWindow* w = OpenGroups(h);
        Press(w, GroupsWindow::EditButton);
        // A name of blanks is no name: not written, still editing.
        TypeInto(NameField(w), "  ");
        Press(w, GroupsWindow::EditButton);
        QCOMPARE(h.dialogs.messageTexts(), QStringList{"Please Complete Data First"});
        QCOMPARE(Caption(w, GroupsWindow::EditButton), QStringLiteral("Close Edit"));
        QCOMPARE(h.scalar("SELECT gname FROM GroupF WHERE gid = 1"), QStringLiteral("Free"));
        h.dialogs.clear();
        TypeInto(NameField(w), "Friends");
        Press(w, GroupsWindow::EditButton);
        QVERIFY(h.dialogs.calls.isEmpty());
        QCOMPARE(Caption(w, GroupsWindow::EditButton), QStringLiteral("Edit"));
        QCOMPARE(h.scalar("SELECT gname FROM GroupF WHERE gid = 1"), QStringLiteral("Friends"));
    }

    // A rename onto another group's name (other letter case) is refused by
    // the database. The failed-update question lets the operator out: No
    // keeps the refused name pending (and the next write asks again), Yes
    // drops it. Nothing is written either way.
    void refusedCloseEditAsksTheFailedUpdateQuestion()
    {
        WindowHarness h;
        h.group("Friends");
        h.group("Other");
        GroupsWindow* w = OpenGroups(h);
        Press(w, GroupsWindow::EditButton);
        TypeInto(NameField(w), "OTHER");
        h.dialogs.answers.enqueue(DialogAnswer::No);
        Press(w, GroupsWindow::EditButton);
        const QString question = QStringLiteral("Data Wrong Or Duplicated Value, Please Check And Try Again\r\n"
                                                "Do You Want To Cancel Last Update");
        QCOMPARE(h.dialogs.calls.size(), 1);
        QCOMPARE(h.dialogs.last()->kind, FakeDialogs::Kind::Question);
        QCOMPARE(h.dialogs.last()->text, question);
        QCOMPARE(h.dialogs.last()->title, QStringLiteral("Pellora"));
        QCOMPARE(h.dialogs.last()->defaultAnswer, DialogAnswer::No);
        QCOMPARE(h.dialogs.last()->window, w); // asked over the window, for its editing
        QCOMPARE(Caption(w, GroupsWindow::EditButton), QStringLiteral("Edit"));
        QCOMPARE(NameField(w)->text(), QStringLiteral("OTHER"));

        // A click on another row writes the refused name again: the
        // question again; Yes drops it and the move goes through.
        h.dialogs.answers.enqueue(DialogAnswer::Yes);
        w->rows().moveTo(1);
        QCOMPARE(w->rows().currentRow(), 1);
        QCOMPARE(h.dialogs.calls.size(), 2);
        QCOMPARE(h.dialogs.last()->text, question);
        QCOMPARE(NameField(w)->text(), QStringLiteral("Other"));
        QVERIFY(!w->rows().isDirty());
        QCOMPARE(h.scalar("SELECT gname FROM GroupF WHERE gid = 1"), QStringLiteral("Friends"));
        // Nothing is pending any more: moving back and forth asks nothing.
        QVERIFY(w->rows().moveTo(RowOf(w, "Friends")));
        QVERIFY(w->rows().moveTo(RowOf(w, "Other")));
        QCOMPARE(h.dialogs.calls.size(), 2);
        QCOMPARE(h.t.count("GroupF"), 2);
    }

    // The move off an edited row is guarded like Close Edit: a rename onto
    // a name that clients use is refused there too, and not written.
    void moveOffARenamedRowIsGuardedLikeCloseEdit()
    {
        WindowHarness h;
        h.group("Free");
        h.group("Work");
        h.client("Ann", "1", "Taken");
        GroupsWindow* w = OpenGroups(h);
        Press(w, GroupsWindow::EditButton);
        TypeInto(NameField(w), "taken");
        QVERIFY(!w->rows().moveTo(RowOf(w, "Work")));
        QCOMPARE(h.dialogs.messageTexts(), QStringList{"Group Name Already Used ,Can't Edit"});
        QCOMPARE(w->rows().currentRow(), 0);
        QCOMPARE(h.scalar("SELECT gname FROM GroupF WHERE gid = 1"), QStringLiteral("Free"));
        // A name nobody uses goes through on the move.
        h.dialogs.clear();
        TypeInto(NameField(w), "Friends");
        QVERIFY(w->rows().moveTo(RowOf(w, "Work")));
        QVERIFY(h.dialogs.calls.isEmpty());
        QCOMPARE(h.scalar("SELECT gname FROM GroupF WHERE gid = 1"), QStringLiteral("Friends"));
    }

    // A name given through the accessibility interface (voice input, an
    // on-screen keyboard: the text is set, not typed) is what is saved.
    void nameSetThroughAccessibilityIsSaved()
    {
        WindowHarness h;
        h.group("Family");
        GroupsWindow* w = OpenGroups(h);
        Press(w, GroupsWindow::AddButton);
        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(NameField(w));
        QVERIFY(field);
        field->setText(QAccessible::Value, QStringLiteral("Dictated"));
        QCOMPARE(NameField(w)->text(), QStringLiteral("Dictated"));
        Press(w, GroupsWindow::AddButton);
        QVERIFY2(h.dialogs.calls.isEmpty(), qPrintable(h.dialogs.messageTexts().join(QLatin1Char('|'))));
        QCOMPARE(Caption(w, GroupsWindow::AddButton), QStringLiteral("Add New"));
        QCOMPARE(h.scalar("SELECT gname FROM GroupF WHERE gid = 2"), QStringLiteral("Dictated"));

        // The same for an edit written by a move off the row.
        Press(w, GroupsWindow::EditButton);
        field->setText(QAccessible::Value, QStringLiteral("Dictated Too"));
        QVERIFY(w->rows().moveTo(RowOf(w, "Family")));
        QCOMPARE(h.scalar("SELECT gname FROM GroupF WHERE gid = 2"), QStringLiteral("Dictated Too"));
    }

    void deleteAsksAndDeletes()
    {
        WindowHarness h;
        h.group("A");
        h.group("B");
        GroupsWindow* w = OpenGroups(h);
        w->rows().moveTo(1);
        h.dialogs.answers.enqueue(DialogAnswer::No);
        Press(w, GroupsWindow::DeleteButton);
        QCOMPARE(h.t.count("GroupF"), 2);
        QCOMPARE(h.dialogs.last()->text, QStringLiteral("Do You Want To Delete This Data"));
        QCOMPARE(h.dialogs.last()->title, QStringLiteral("Delete Confirme"));
        QCOMPARE(h.dialogs.last()->defaultAnswer, DialogAnswer::No);
        h.dialogs.answers.enqueue(DialogAnswer::Yes);
        Press(w, GroupsWindow::DeleteButton);
        QCOMPARE(h.t.count("GroupF"), 1);
        QCOMPARE(w->rows().currentRow(), 0); // the new last row
        QCOMPARE(NameField(w)->text(), QStringLiteral("A"));
    }

    void checkGroupClientsOpensAndReloads()
    {
        WindowHarness h;
        h.group("O'Neill's");
        h.group("Work");
        h.client("Zed", "3", "o'neill's");
        h.client("Amy", "1", "O'Neill's");
        h.client("Bob", "2", "Work");
        GroupsWindow* w = OpenGroups(h);
        Press(w, GroupsWindow::ClientsListButton);
        auto* list = h.find<GroupClientListWindow>();
        QVERIFY(list);
        QCOMPARE(list->loadedGroup(), QStringLiteral("O'Neill's"));
        QCOMPARE(list->windowTitle(), QStringLiteral("ClientS List For Group : O'Neill's"));
        QCOMPARE(list->rows()->rowCount(), 2);
        QCOMPARE(list->rows()->value(0, "Pname").toString(), QStringLiteral("Amy"));
        QCOMPARE(list->list()->counterLabel()->text(), QStringLiteral("2 / 1"));
        list->filterCheck()->setChecked(true);
        list->list()->setFilterText(0, "Z");
        QCOMPARE(list->rows()->rowCount(), 1);
        QVERIFY(list->list()->headerClickSort(1));
        GridBrowseView* grid = list->list();
        // The operator moves it aside.
        QWidget* frame = list->parentWidget();
        const QPoint placed = frame->pos();
        frame->move(placed + QPoint(60, 40));

        // The same window, read again for the other group, as at a new
        // opening: placed again too.
        w->rows().moveTo(1);
        Press(w, GroupsWindow::ClientsListButton);
        auto* again = h.find<GroupClientListWindow>();
        QCOMPARE(again, list);
        QCOMPARE(frame->pos(), placed);
        QCOMPARE(list->windowTitle(), QStringLiteral("ClientS List For Group : Work"));
        QCOMPARE(list->rows()->rowCount(), 1);
        QCOMPARE(list->rows()->value(0, "Ptel").toString(), QStringLiteral("2"));
        QVERIFY(!list->filterCheck()->isChecked());
        QCOMPARE(list->list()->filterText(0), QString());
        // Read again in place: the same grid, its heading marks as at a load.
        QCOMPARE(list->list(), grid);
        QCOMPARE(grid->model()->sortMarkColumn(), 0);
        QCOMPARE(grid->model()->sortMark(), RowSetModel::SortMark::Ascending);

        // The same group again only brings the window forward, where it
        // stands.
        h.client("Cat", "4", "Work");
        frame->move(placed + QPoint(60, 40));
        Press(w, GroupsWindow::ClientsListButton);
        QCOMPARE(list->rows()->rowCount(), 1);
        QCOMPARE(frame->pos(), placed + QPoint(60, 40));
        QCOMPARE(h.area->subWindowList().size(), 2);
    }
};

QTEST_MAIN(TestGroupsWindow)
#include "test_groups_window.moc"
