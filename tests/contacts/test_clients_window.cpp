#include "base/browse/rowset.h"
#include "shell/commands.h"
#include "support/window_harness.h"
#include "widgets/browse/edit_state.h"
#include "widgets/browse/grid_browse_view.h"
#include "widgets/contacts/clients_window.h"
#include "widgets/records/client_messages_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

ClientsWindow* OpenClients(WindowHarness& h)
{
    return h.open<ClientsWindow>(CommandId::Clients);
}

QLineEdit* Text(ClientsWindow* w, int index)
{
    return Child<QLineEdit>(w, QStringLiteral("Text1(%1)").arg(index));
}

QComboBox* GroupBox(ClientsWindow* w)
{
    return Child<QComboBox>(w, QStringLiteral("Cm1"));
}

// Two groups and three clients, listed by name: Amy, Bob, O'Brien.
void Fill(WindowHarness& h)
{
    // The order sets the places in the drop-down: Family is 0 and Work is 1, which the tests use
    // by index.
    h.group("Family");
    h.group("Work");
    // Inserted against the name order, so a list that starts with Amy must have been sorted.
    h.client("O'Brien", "+4411", "Family");
    h.client("Bob", "222", "Work");
    h.client("Amy", "111", "Family");
}

} // namespace

class TestClientsWindow : public QObject {
    Q_OBJECT
private slots:
    void opensInNameOrder()
    {
        WindowHarness h;
        Fill(h);
        ClientsWindow* w = OpenClients(h);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Clients Data"));
        QVERIFY(h.dialogs.calls.isEmpty());
        QCOMPARE(w->rows().value(0, "Pname").toString(), QStringLiteral("Amy"));
        QCOMPARE(w->rows().value(2, "Pname").toString(), QStringLiteral("O'Brien"));
        QCOMPARE(Text(w, 1)->text(), QStringLiteral("Amy"));
        QCOMPARE(GroupBox(w)->currentText(), QStringLiteral("Family"));
        QCOMPARE(GroupBox(w)->count(), 2);
        QCOMPARE(GroupBox(w)->itemText(1), QStringLiteral("Work"));
        QCOMPARE(w->list()->counterLabel()->text(), QStringLiteral("3 / 1"));
        QVERIFY(Text(w, 1)->isReadOnly());
        QVERIFY(!Child<QWidget>(w, ClientsWindow::CancelAddButton)->isVisible());
    }

    void withoutGroupsTheRowButtonsStayOff()
    {
        WindowHarness h;
        h.client("Imported", "555", "");
        ClientsWindow* w = OpenClients(h);
        QCOMPARE(h.dialogs.messageTexts(), QStringList{"No Groups Found Please Add At Least One Group"});
        QCOMPARE(h.dialogs.last()->title, QStringLiteral("No Groups Gound"));
        for (const char* name : {ClientsWindow::AddButton, ClientsWindow::DeleteButton, ClientsWindow::EditButton,
                                 ClientsWindow::PrintButton})
            QVERIFY2(!Child<QWidget>(w, name)->isEnabled(), name);
        QVERIFY(Child<QWidget>(w, ClientsWindow::CheckClientBoxButton)->isEnabled());
        QCOMPARE(w->rows().rowCount(), 1);
    }

    void saveChecks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no name") << ""
                                 << "999"
                                 << "Please Complete Data First Before Save";
        QTest::newRow("blank phone") << "New"
                                     << "   "
                                     << "Please Complete Data First Before Save";
        QTest::newRow("name in other case") << "o'brien"
                                            << "999"
                                            << "Duplicate (Client Name) ,Please Try Again";
        QTest::newRow("name before phone") << "AMY"
                                           << "222"
                                           << "Duplicate (Client Name) ,Please Try Again";
        QTest::newRow("same phone") << "New"
                                    << "+4411"
                                    << "Duplicate (Phone No) ,Please Try Again";
    }
    void saveChecks()
    {
        QFETCH(QString, name);
        QFETCH(QString, phone);
        QFETCH(QString, expected);
        WindowHarness h;
        Fill(h);
        ClientsWindow* w = OpenClients(h);
        Press(w, ClientsWindow::AddButton);
        QCOMPARE(Caption(w, ClientsWindow::AddButton), QStringLiteral("Save"));
        QVERIFY(Child<QWidget>(w, ClientsWindow::CancelAddButton)->isVisible());
        TypeInto(Text(w, 1), name);
        TypeInto(Text(w, 2), phone);
        GroupBox(w)->setCurrentIndex(0);
        Press(w, ClientsWindow::AddButton);
        QCOMPARE(h.dialogs.messageTexts(), QStringList{expected});
        QCOMPARE(Caption(w, ClientsWindow::AddButton), QStringLiteral("Save"));
        QCOMPARE(Text(w, 1)->text(), name);
        QCOMPARE(h.t.count("Person"), 3);
        // Cancel Add New leaves no trace and shows the first row.
        Press(w, ClientsWindow::CancelAddButton);
        QCOMPARE(Caption(w, ClientsWindow::AddButton), QStringLiteral("Add New"));
        QCOMPARE(w->rows().rowCount(), 3);
        QCOMPARE(Text(w, 1)->text(), QStringLiteral("Amy"));
        QCOMPARE(h.t.count("Person"), 3);
    }

    void addsAClientWithAnApostrophe()
    {
        WindowHarness h;
        Fill(h);
        ClientsWindow* w = OpenClients(h);
        QTest::keyClick(Text(w, 1), Qt::Key_F5); // F5 presses Add New
        QCOMPARE(Caption(w, ClientsWindow::AddButton), QStringLiteral("Save"));
        // While adding, the list and its navigator are off, and F6 does nothing.
        QVERIFY(!w->list()->grid()->isEnabled());
        QVERIFY(!w->list()->navigator()->nextButton()->isEnabled());
        QVERIFY(!Child<QWidget>(w, ClientsWindow::DeleteButton)->isEnabled());
        QTest::keyClick(Text(w, 1), Qt::Key_F6);
        QVERIFY(h.dialogs.calls.isEmpty());

        TypeInto(Text(w, 1), "D'Arcy");
        TypeInto(Text(w, 2), "+44 (7700) a900-1.2");
        QCOMPARE(Text(w, 2)->text(), QStringLiteral("+447700900-1.2")); // the phone keys only
        GroupBox(w)->setCurrentIndex(1);
        TypeInto(Text(w, 0), "first");
        QTest::keyClick(Text(w, 0), Qt::Key_F5); // Save
        QVERIFY2(h.dialogs.calls.isEmpty(), qPrintable(h.dialogs.messageTexts().join('|')));
        QCOMPARE(Caption(w, ClientsWindow::AddButton), QStringLiteral("Add New"));
        QCOMPARE(h.scalar("SELECT PGroup || '/' || Ptel || '/' || PField1 FROM Person WHERE Pname = ?", {"D'Arcy"}),
                 QStringLiteral("Work/+447700900-1.2/first"));
        QVERIFY(w->list()->grid()->isEnabled());
        QVERIFY(!Child<QWidget>(w, ClientsWindow::CancelAddButton)->isVisible());
    }

    // Locked, the group drop-down is white and readable like the text
    // fields, and keeps its value; unlocked it is light yellow and chooses.
    void lockedGroupDropDownIsWhiteAndKeepsItsValue()
    {
        WindowHarness h;
        Fill(h);
        ClientsWindow* w = OpenClients(h);
        QComboBox* group = GroupBox(w);
        QVERIFY(group->isEnabled());
        QCOMPARE(group->palette().color(QPalette::Base), QColor(255, 255, 255));
        QCOMPARE(group->palette().color(QPalette::Base), Text(w, 1)->palette().color(QPalette::Base));
        group->setFocus();
        QTest::keyClick(group, Qt::Key_Down);
        QTest::mouseClick(group, Qt::LeftButton);
        QVERIFY(!group->view()->isVisible());
        QCOMPARE(group->currentText(), QStringLiteral("Family"));

        Press(w, ClientsWindow::EditButton);
        QCOMPARE(group->palette().color(QPalette::Base), QColor(255, 255, 192));
        group->setFocus();
        QTest::keyClick(group, Qt::Key_Down);
        QCOMPARE(group->currentText(), QStringLiteral("Work"));
    }

    // The Phone column shows a whole international number, uncut.
    void phoneColumnFitsAFullInternationalNumber()
    {
        WindowHarness h;
        h.group("Family");
        h.client("Ann", "+447700900123456", "Family");
        ClientsWindow* w = OpenClients(h);
        QTableView* grid = w->list()->grid();
        const QString phone = grid->model()->index(0, 1).data().toString();
        QCOMPARE(phone, QStringLiteral("+447700900123456"));
        QVERIFY(grid->columnWidth(1) > grid->fontMetrics().horizontalAdvance(phone) + 6);
    }

    void leavingAnEditedRowNeedsTheRequiredFields()
    {
        WindowHarness h;
        Fill(h);
        ClientsWindow* w = OpenClients(h);
        QTest::keyClick(Text(w, 1), Qt::Key_F7); // Edit
        QCOMPARE(Caption(w, ClientsWindow::EditButton), QStringLiteral("Close Edit"));
        QVERIFY(!Text(w, 2)->isReadOnly());
        TypeInto(Text(w, 2), "");
        w->list()->navigator()->nextButton()->click();
        QCOMPARE(h.dialogs.messageTexts(), QStringList{"Please Complete Data First Before Close Edit"});
        QCOMPARE(w->rows().currentRow(), 0);
        QCOMPARE(h.scalar("SELECT Ptel FROM Person WHERE Pname = 'Amy'"), QStringLiteral("111"));
        h.dialogs.clear();
        QTest::keyClick(Text(w, 2), Qt::Key_F7); // Close Edit checks too
        QCOMPARE(h.dialogs.messageTexts(), QStringList{"Please Complete Data First Before Close Edit"});
        QCOMPARE(h.dialogs.last()->title, QStringLiteral("Data Not Complete"));
        QCOMPARE(Caption(w, ClientsWindow::EditButton), QStringLiteral("Close Edit"));

        // Filled in, a move writes the row.
        h.dialogs.clear();
        TypeInto(Text(w, 2), "119");
        w->list()->navigator()->nextButton()->click();
        QVERIFY(h.dialogs.calls.isEmpty());
        QCOMPARE(w->rows().currentRow(), 1);
        QCOMPARE(h.scalar("SELECT Ptel FROM Person WHERE Pname = 'Amy'"), QStringLiteral("119"));
    }

    void closeEditWritesAndAsksOnARefusal()
    {
        WindowHarness h;
        Fill(h);
        ClientsWindow* w = OpenClients(h);
        Press(w, ClientsWindow::EditButton);
        TypeInto(Text(w, 3), "note");
        Press(w, ClientsWindow::EditButton);
        QVERIFY(h.dialogs.calls.isEmpty());
        QCOMPARE(Caption(w, ClientsWindow::EditButton), QStringLiteral("Edit"));
        QVERIFY(Text(w, 3)->isReadOnly());
        QCOMPARE(h.scalar("SELECT PField2 FROM Person WHERE Pname = 'Amy'"), QStringLiteral("note"));

        // Bob's phone on Amy: the database refuses; No keeps the values.
        Press(w, ClientsWindow::EditButton);
        TypeInto(Text(w, 2), "222");
        h.dialogs.answers.enqueue(DialogAnswer::No);
        Press(w, ClientsWindow::EditButton);
        QCOMPARE(h.dialogs.calls.size(), 1);
        QCOMPARE(h.dialogs.last()->kind, FakeDialogs::Kind::Question);
        QCOMPARE(h.dialogs.last()->text,
                 QStringLiteral("Data Wrong Or Duplicated Value, Please Check And Try Again\r\n"
                                "Do You Want To Cancel Last Update"));
        QCOMPARE(h.dialogs.last()->title, QStringLiteral("Pellora"));
        QCOMPARE(h.dialogs.last()->defaultAnswer, DialogAnswer::No);
        QVERIFY(w->editState()->failedUpdateKept());
        QCOMPARE(Text(w, 2)->text(), QStringLiteral("222"));
        QCOMPARE(h.scalar("SELECT Ptel FROM Person WHERE Pname = 'Amy'"), QStringLiteral("111"));
        // The window went back to Browse before the write; Edit again, then
        // the next Close Edit only clears the flag and the one after writes.
        QCOMPARE(Caption(w, ClientsWindow::EditButton), QStringLiteral("Edit"));
        h.dialogs.clear();
        Press(w, ClientsWindow::EditButton);
        QVERIFY(w->editState()->failedUpdateKept());
        Press(w, ClientsWindow::EditButton);
        QVERIFY(!w->editState()->failedUpdateKept());
        QCOMPARE(Caption(w, ClientsWindow::EditButton), QStringLiteral("Close Edit"));
        TypeInto(Text(w, 2), "333");
        Press(w, ClientsWindow::EditButton);
        QVERIFY(h.dialogs.calls.isEmpty());
        QCOMPARE(Caption(w, ClientsWindow::EditButton), QStringLiteral("Edit"));
        QCOMPARE(h.scalar("SELECT Ptel FROM Person WHERE Pname = 'Amy'"), QStringLiteral("333"));
    }

    void failedUpdateOnAMoveYesDropsTheChange()
    {
        WindowHarness h;
        Fill(h);
        ClientsWindow* w = OpenClients(h);
        Press(w, ClientsWindow::EditButton);
        TypeInto(Text(w, 1), "BOB"); // Bob's name in other case
        h.dialogs.answers.enqueue(DialogAnswer::Yes);
        w->list()->navigator()->nextButton()->click();
        QCOMPARE(h.dialogs.calls.size(), 1);
        QCOMPARE(h.dialogs.last()->kind, FakeDialogs::Kind::Question);
        QVERIFY(!w->editState()->failedUpdateKept());
        QCOMPARE(w->rows().currentRow(), 1);
        QCOMPARE(w->rows().value(0, "Pname").toString(), QStringLiteral("Amy"));
        QCOMPARE(w->list()->counterLabel()->text(), QStringLiteral("3 / 2"));
    }

    void deleteGuardUsesTheStoredName()
    {
        WindowHarness h;
        Fill(h);
        h.t.exec("INSERT INTO OutBoxSMS (OutName, OutTel, OutMsg) VALUES (?, '1', 'hi')", {"o'brien"});
        ClientsWindow* w = OpenClients(h);
        w->rows().moveTo(2);
        Press(w, ClientsWindow::EditButton);
        TypeInto(Text(w, 1), "Someone Else");
        QTest::keyClick(Text(w, 1), Qt::Key_F6);
        QCOMPARE(h.dialogs.messageTexts(), QStringList{"Cant't Delete This Client ,Client Have OutBox Message"});
        QCOMPARE(h.t.count("Person"), 3);

        // Once the queued message is gone, the question comes and Yes deletes.
        h.t.exec("DELETE FROM OutBoxSMS");
        h.dialogs.clear();
        h.dialogs.answers.enqueue(DialogAnswer::Yes);
        Press(w, ClientsWindow::DeleteButton);
        QCOMPARE(h.dialogs.last()->text, QStringLiteral("Do You Want To Delete This Data"));
        QCOMPARE(h.t.count("Person"), 2);
        QCOMPARE(w->rows().currentRow(), 1); // the new last row
    }

    void filterBoxAndClearButtonAreWired()
    {
        WindowHarness h;
        Fill(h);
        ClientsWindow* w = OpenClients(h);
        auto* check = Child<QCheckBox>(w, "Check1");
        QVERIFY(!check->isChecked());
        QVERIFY(!w->list()->filterBarVisible());
        check->click();
        QVERIFY(w->list()->filterBarVisible());
        w->list()->setFilterText(0, "o'");
        QCOMPARE(w->rows().rowCount(), 1);
        QCOMPARE(Text(w, 1)->text(), QStringLiteral("O'Brien"));
        QCOMPARE(w->list()->counterLabel()->text(), QStringLiteral("1 / 1"));
        Press(w, ClientsWindow::ClearFilterButton);
        QCOMPARE(w->rows().rowCount(), 3);
        QCOMPARE(w->list()->filterText(0), QString());
        QVERIFY(h.dialogs.calls.isEmpty());
    }

    void checkClientBoxTakesTheCurrentClient()
    {
        WindowHarness h;
        Fill(h);
        ClientsWindow* w = OpenClients(h);
        w->rows().moveTo(2);
        Press(w, ClientsWindow::CheckClientBoxButton);
        auto* messages = h.find<ClientMessagesWindow>();
        QVERIFY(messages);
        QCOMPARE(messages->clientName(), QStringLiteral("O'Brien"));
        QCOMPARE(messages->clientPhone(), QStringLiteral("+4411"));
    }

    void sortDirectionIsKeptBetweenOpenings()
    {
        WindowHarness h;
        Fill(h);
        ClientsWindow* w = OpenClients(h);
        QVERIFY(w->list()->headerClickSort(1)); // first click: descending
        QCOMPARE(w->rows().value(0, "Ptel").toString(), QStringLiteral("222"));
        QVERIFY(w->list()->sortedDescending());
        Press(w, ClientsWindow::CloseButton);
        QTRY_VERIFY(!h.find<ClientsWindow>());
        ClientsWindow* again = OpenClients(h);
        QVERIFY(again);
        QCOMPARE(again->rows().value(0, "Pname").toString(), QStringLiteral("Amy"));
        QVERIFY(!again->editState()->failedUpdateKept());
        QVERIFY(again->list()->headerClickSort(0)); // ascending this time
        QVERIFY(!again->list()->sortedDescending());
    }
};

QTEST_MAIN(TestClientsWindow)
#include "test_clients_window.moc"
