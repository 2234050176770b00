#include "base/browse/rowset.h"
#include "shell/commands.h"
#include "support/window_harness.h"
#include "widgets/app/window_open.h"
#include "widgets/browse/grid_browse_view.h"
#include "widgets/contacts/client_picker.h"
#include "widgets/contacts/clients_window.h"
#include "widgets/contacts/group_client_list.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <optional>

namespace {

// The order of insertion matters: in a fresh database Ann gets key 2, which a test below looks up.
// By name the list runs Ann, Max, Zoe. Max has no phone, and lives in another group.
void Fill(WindowHarness& h)
{
    h.client("Zoe", "07700 900456", "A");
    h.client("Ann", "+44 7700 900123", "A");
    h.client("Max", "", "B");
}

// The group's client list as the groups window opens it.
GroupClientListWindow* OpenGroupList(WindowHarness& h, const QString& group)
{
    return OpenWindow<GroupClientListWindow>(h.context, WindowFrame::Child, group);
}

} // namespace

class TestClientLists : public QObject {
    Q_OBJECT
private slots:
    void pickerWritesThePhoneAsStored()
    {
        WindowHarness h;
        Fill(h);
        QString received;
        auto* picker = new ClientPickerWindow(h.context);
        picker->setAttribute(Qt::WA_DeleteOnClose);
        picker->setPhoneReceiver([&](const QString& phone) { received = phone; });
        picker->Load();
        QCOMPARE(picker->windowTitle(), QStringLiteral("Select Client"));
        QCOMPARE(picker->rows()->value(0, "Pname").toString(), QStringLiteral("Ann"));
        QCOMPARE(picker->list()->counterLabel()->text(), QStringLiteral("3 / 1"));
        QPointer<ClientPickerWindow> alive(picker);
        picker->actionButton()->click(); // "Select"
        QCOMPARE(received, QStringLiteral("+44 7700 900123"));
        QTRY_VERIFY(!alive);
    }

    void pickerWithoutACurrentRowWritesNothing_data()
    {
        QTest::addColumn<bool>("emptyTable");
        QTest::newRow("empty client table") << true;
        QTest::newRow("filtered to no row") << false;
    }
    void pickerWithoutACurrentRowWritesNothing()
    {
        QFETCH(bool, emptyTable);
        WindowHarness h;
        if (!emptyTable)
            Fill(h);
        bool received = false;
        auto* picker = new ClientPickerWindow(h.context);
        picker->setAttribute(Qt::WA_DeleteOnClose);
        picker->setPhoneReceiver([&](const QString&) { received = true; });
        picker->Load();
        if (!emptyTable) {
            picker->filterCheck()->setChecked(true);
            picker->list()->setFilterText(0, "Nobody");
        }
        QCOMPARE(picker->rows()->rowCount(), 0);
        QCOMPARE(picker->list()->counterLabel()->text(), QStringLiteral("0 / 0"));
        QPointer<ClientPickerWindow> alive(picker);
        picker->actionButton()->click();
        QVERIFY(!received);
        QVERIFY(h.dialogs.calls.isEmpty());
        QTRY_VERIFY(!alive);
    }

    void pickIsModalAndReturnsAfterSelect()
    {
        WindowHarness h;
        Fill(h);
        std::optional<QString> phone;
        h.runModal([&] { phone = ClientPickerWindow::Pick(h.context); },
                   [](QWidget* modal) {
                       auto* picker = qobject_cast<ClientPickerWindow*>(modal);
                       QVERIFY(picker);
                       picker->rows()->moveTo(1);                           // Max, who has no phone
                       picker->rows()->moveTo(picker->rows()->rowOfKey(2)); // Ann
                       picker->actionButton()->click();
                   });
        QCOMPARE(phone, std::optional<QString>(QStringLiteral("+44 7700 900123")));
        QVERIFY(!h.find<ClientPickerWindow>());
    }

    void pickerKeepsItsSortDirectionBetweenOpenings()
    {
        WindowHarness h;
        Fill(h);
        {
            auto* picker = new ClientPickerWindow(h.context);
            picker->Load();
            QVERIFY(picker->list()->headerClickSort(0)); // descending
            QCOMPARE(picker->rows()->value(0, "Pname").toString(), QStringLiteral("Zoe"));
            delete picker;
        }
        auto* picker = new ClientPickerWindow(h.context);
        picker->Load();
        QCOMPARE(picker->rows()->value(0, "Pname").toString(), QStringLiteral("Ann")); // name order again
        QVERIFY(picker->list()->headerClickSort(0));                                   // ascending
        QVERIFY(!picker->list()->sortedDescending());
        QVERIFY(picker->list()->headerClickSort(0)); // descending again
        delete picker;

        // The group's client list keeps a direction of its own.
        GroupClientListWindow* list = OpenGroupList(h, "A");
        QVERIFY(list->list()->headerClickSort(0));
        QVERIFY(list->list()->sortedDescending());
    }

    void groupListSortStaysWithinTheGroup()
    {
        WindowHarness h;
        Fill(h);
        h.client("Bea", "5", "a");
        GroupClientListWindow* list = OpenGroupList(h, "A");
        QVERIFY(list);
        QCOMPARE(list->rows()->rowCount(), 3);
        QVERIFY(list->list()->headerClickSort(1));
        QCOMPARE(list->rows()->rowCount(), 3);
        QCOMPARE(list->rows()->value(0, "Ptel").toString(), QStringLiteral("5"));
        QCOMPARE(list->list()->counterLabel()->text(), QStringLiteral("3 / 1"));
    }

    void theListsOfTheClientsShareOneRead()
    {
        WindowHarness h;
        Fill(h);
        ClientsWindow* clients = h.open<ClientsWindow>(CommandId::Clients);
        QVERIFY(clients);
        GroupClientListWindow* group = OpenGroupList(h, "A");
        QVERIFY(group);
        // The group's list takes the clients window's rows instead of its own
        // read, so a client written there is in the group's list at once.
        QVERIFY(group->rows()->sharesRows());
        QVERIFY(clients->rows().addNew());
        QVERIFY(clients->rows().setValue("Pname", "Bea"));
        QVERIFY(clients->rows().setValue("PGroup", "A"));
        QVERIFY(clients->rows().writeCurrent());
        QCOMPARE(group->rows()->rowCount(), 3);
    }

    void emptyGroupShowsNoRows()
    {
        WindowHarness h;
        Fill(h);
        GroupClientListWindow* list = OpenGroupList(h, "Nobody's");
        QCOMPARE(list->windowTitle(), QStringLiteral("ClientS List For Group : Nobody's"));
        QCOMPARE(list->list()->counterLabel()->text(), QStringLiteral("0 / 0"));
        QVERIFY(h.dialogs.calls.isEmpty());
    }
};

QTEST_MAIN(TestClientLists)
#include "test_client_lists.moc"
