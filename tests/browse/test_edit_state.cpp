#include "base/browse/rowset.h"
#include "support/fake_dialogs.h"
#include "support/test_database.h"
#include "widgets/browse/edit_state.h"
#include "widgets/browse/grid_browse_view.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// A small data-entry window over Person: name and phone fields, the list,
// Add/Edit/Delete/Cancel Add New, as the clients window sets them up.
struct EntryWindow {
    // Declaration order matters here, since members are destroyed in reverse. The controller goes
    // first, then the list, the row set and the window, with the database last, so nothing
    // outlives what it was built on.
    TestDatabase t;
    FakeDialogs dialogs;
    QWidget window;
    RowSet rows{t.db()};
    // The layout also makes the list a child of the window. Because this pointer is declared after
    // the window, the list is deleted first and leaves its parent, so it is not deleted twice.
    std::unique_ptr<GridBrowseView> list;
    std::unique_ptr<EditState> state;
    // Plain pointers: the layout gives these widgets to the window, which deletes them.
    QPushButton* add = nullptr;
    QPushButton* edit = nullptr;
    QPushButton* del = nullptr;
    QPushButton* cancel = nullptr;
    QLineEdit* name = nullptr;
    QLineEdit* phone = nullptr;

    explicit EntryWindow(int clients = 3, EditState::CloseEditMode mode = EditState::CloseEditMode::CheckAndWrite)
    {
        for (int i = 1; i <= clients; ++i)
            t.exec("INSERT INTO Person (Pname, Ptel, PGroup) VALUES (?, ?, 'G')",
                   {QStringLiteral("Client%1").arg(i), QStringLiteral("%1%1%1").arg(i)});
        rows.setTable("Person", "PID");
        rows.load();
        auto* layout = new QVBoxLayout(&window);
        name = new QLineEdit;
        phone = new QLineEdit;
        add = new QPushButton;
        edit = new QPushButton;
        del = new QPushButton("Delete");
        cancel = new QPushButton("Cancel Add New");
        GridBrowseConfig config;
        config.columns = {{"Name", "Pname"}, {"Phone", "Ptel"}};
        config.counter = true;
        list = std::make_unique<GridBrowseView>(dialogs, rows, config);
        for (QWidget* w : std::initializer_list<QWidget*>{name, phone, add, edit, del, cancel, list.get()})
            layout->addWidget(w);
        state = std::make_unique<EditState>(dialogs, rows);
        state->setButtons(add, edit, del);
        state->setCancelAddButton(cancel);
        state->setList(list.get());
        state->addField(name, "Pname");
        state->addField(phone, "Ptel");
        state->setCloseEditMode(mode);
        const EditCheck required = [this]() -> std::optional<Notice> {
            if (name->text().trimmed().isEmpty() || phone->text().trimmed().isEmpty())
                return Notice{"Data Not Complete", "Please Complete Data First", DialogIcon::Information};
            return std::nullopt;
        };
        state->setSaveChecks({required});
        state->setLeaveChecks({required});
        state->setFailedUpdateQuestion("Data Wrong Or Duplicated Value, Please Check And Try Again\r\n"
                                       "Do You Want To Cancel Last Update");
        window.show();
    }

    // Replaces the whole text by selecting it and sending key events, so the field reports an edit
    // as it would for a user; setText would not emit textEdited. A read-only field ignores the
    // keys.
    void type(QLineEdit* field, const QString& text)
    {
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    // Asks the database and not the row set, so a change that is still pending does not show here.
    QString stored(const QString& sql, const QVariantList& params = {})
    {
        return t.db().scalar(sql, params).toString();
    }

    // "caption,enabled" of a button, "1"/"0" for the rest.
    QString controls() const
    {
        // The parts are joined in the order add, edit, delete, grid with navigator, fields,
        // cancel. A window just opened gives "Add New,1|Edit,1|1|11|white|0".
        auto flag = [](bool b) { return b ? QStringLiteral("1") : QStringLiteral("0"); };
        const bool fieldsEditable = !name->isReadOnly() && !phone->isReadOnly();
        // The colour is read from the name field alone, while the read-only test above covers both
        // fields. Colour and editability must agree, or the result is "mixed", which no expected
        // row contains.
        const QColor base = name->palette().color(QPalette::Base);
        const bool yellow = base == QColor(255, 255, 192);
        const bool white = base == QColor(255, 255, 255);
        return add->text() + "," + flag(add->isEnabled()) + "|" + edit->text() + "," + flag(edit->isEnabled()) + "|"
            + flag(del->isEnabled()) + "|" + flag(list->grid()->isEnabled()) + flag(list->navigator()->isEnabled())
            + "|" + (fieldsEditable && yellow ? "yellow" : (!fieldsEditable && white ? "white" : "mixed")) + "|"
            + flag(!cancel->isHidden());
    }
};

// Gives the enum a readable text for the table and its failure messages. A value without a case
// gives an empty string, which matches no row of the table.
QString StateName(EditState::State s)
{
    switch (s) {
    case EditState::State::Browse: return "Browse";
    case EditState::State::Adding: return "Adding";
    case EditState::State::Editing: return "Editing";
    }
    return {};
}

} // namespace

class TestEditState : public QObject {
    Q_OBJECT
private slots:
    void stateTable_data()
    {
        // The values streamed into each row below must follow the order and types of these four
        // columns.
        QTest::addColumn<QStringList>("presses");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("controls");
        QTest::addColumn<int>("clients");

        const QString browse = "Add New,1|Edit,1|1|11|white|0";
        // While adding, the list, its navigator and Delete are off, so Save and Cancel Add New are
        // the ways out.
        const QString adding = "Save,1|Edit,0|0|00|yellow|1";
        const QString editing = "Add New,1|Close Edit,1|1|11|yellow|0";
        QTest::newRow("opened") << QStringList{} << "Browse" << browse << 3;
        QTest::newRow("add new") << QStringList{"add"} << "Adding" << adding << 3;
        // The second press finds both fields empty, so the check refuses and nothing changes.
        QTest::newRow("save with a check failing") << QStringList{"add", "add"} << "Adding" << adding << 3;
        QTest::newRow("save") << QStringList{"add", "fill", "add"} << "Browse" << browse << 3;
        QTest::newRow("cancel add new") << QStringList{"add", "fill", "cancel"} << "Browse" << browse << 3;
        QTest::newRow("edit") << QStringList{"edit"} << "Editing" << editing << 3;
        QTest::newRow("close edit") << QStringList{"edit", "edit"} << "Browse" << browse << 3;
        // Adding from editing keeps the "Close Edit" caption but disables the button, so the plain
        // adding text does not fit.
        QTest::newRow("add while editing") << QStringList{"edit", "add"} << "Adding"
                                           << "Save,1|Close Edit,0|0|00|yellow|1" << 3;
        // The state goes back to Editing after the save and the caption stays "Close Edit", yet
        // the fields are read-only and white. One more press, in the next row, reaches Browse.
        QTest::newRow("save after adding from editing") << QStringList{"edit", "add", "fill", "add"} << "Editing"
                                                        << "Add New,1|Close Edit,1|1|11|white|0" << 3;
        QTest::newRow("close edit after that")
            << QStringList{"edit", "add", "fill", "add", "edit"} << "Browse" << browse << 3;
        // With no row to edit the press has no effect, while adding needs no existing row.
        QTest::newRow("edit on an empty list") << QStringList{"edit"} << "Browse" << browse << 0;
        QTest::newRow("add on an empty list") << QStringList{"add"} << "Adding" << adding << 0;
    }

    void stateTable()
    {
        QFETCH(QStringList, presses);
        QFETCH(QString, state);
        QFETCH(QString, controls);
        QFETCH(int, clients);
        EntryWindow w(clients);
        // Replays the words in order. "fill" is the one that is not a button: it types a complete
        // new client, which the checks accept.
        for (const QString& press : presses) {
            if (press == "add")
                w.add->click();
            else if (press == "edit")
                w.edit->click();
            else if (press == "cancel")
                w.cancel->click();
            else if (press == "fill") {
                w.type(w.name, "Newcomer");
                w.type(w.phone, "999");
            }
        }
        QCOMPARE(StateName(w.state->state()), state);
        QCOMPARE(w.controls(), controls);
    }

    void saveRunsTheChecksAndWritesTheNewRow()
    {
        EntryWindow w;
        w.add->click();
        // The counter already includes the new row, although the table still has three.
        QCOMPARE(w.rows.counterText(), QStringLiteral("4 / 4"));
        QCOMPARE(w.window.focusWidget(), w.name);
        w.type(w.name, "Newcomer");
        w.add->click();
        // The list is compared whole, so a second message would fail the test too.
        QCOMPARE(w.dialogs.messageTexts(), QStringList{"Please Complete Data First"});
        QCOMPARE(w.name->text(), QStringLiteral("Newcomer"));
        w.type(w.phone, "111"); // another client's phone: the database refuses
        w.add->click();
        QCOMPARE(w.dialogs.calls.last().text, QStringLiteral("Data Wrong Check And Try Again"));
        QCOMPARE(w.dialogs.calls.last().icon, DialogIcon::Critical);
        QCOMPARE(w.dialogs.calls.last().title, QStringLiteral("Pellora"));
        // A refusal by the database keeps the state and the new row, so correcting the phone is
        // enough to save next time.
        QVERIFY(w.state->isAdding());
        QCOMPARE(w.t.count("Person"), 3);
        w.type(w.phone, "444");
        w.add->click();
        QVERIFY(!w.state->isAdding());
        QCOMPARE(w.t.count("Person"), 4);
        QCOMPARE(w.stored("SELECT Ptel FROM Person WHERE Pname = 'Newcomer'"), QStringLiteral("444"));
        // The saved row stays current after the write.
        QCOMPARE(w.rows.currentValue("Pname").toString(), QStringLiteral("Newcomer"));
    }

    // A move can write the new row while the controller is still Adding. Cancel then has to delete
    // a stored row, not just drop a pending one.
    void cancelAddNewRemovesARowAMoveAlreadyWrote()
    {
        EntryWindow w;
        w.add->click();
        w.type(w.name, "Written");
        w.type(w.phone, "777");
        // The list is disabled while adding, but any move off the new row
        // writes it (after the save checks).
        QVERIFY(w.rows.moveFirst());
        QCOMPARE(w.t.count("Person"), 4);
        QVERIFY(w.state->isAdding());
        w.cancel->click();
        QCOMPARE(w.t.count("Person"), 3);
        QCOMPARE(w.rows.rowCount(), 3);
        QCOMPARE(w.rows.currentRow(), 0);
        QVERIFY(!w.state->isAdding());
        // Three names starting with "Client" remain, so the row removed was the new one and not a
        // neighbour.
        QCOMPARE(w.stored("SELECT count(*) FROM Person WHERE Pname LIKE 'Client%'"), QStringLiteral("3"));
    }

    // Both fields are empty, so the move is refused, the table keeps its three rows and the new
    // row stays pending.
    void aMoveOffTheNewRowRunsTheSaveChecks()
    {
        EntryWindow w;
        w.add->click();
        QVERIFY(!w.rows.moveFirst());
        QCOMPARE(w.dialogs.messageTexts(), QStringList{"Please Complete Data First"});
        QCOMPARE(w.t.count("Person"), 3);
        QVERIFY(w.rows.isAddingRow());
    }

    // Uses the default CheckAndWrite mode, in which leaving edit mode stores the row without
    // waiting for a move.
    void closeEditWritesTheRowAtOnce()
    {
        EntryWindow w;
        w.edit->click();
        w.type(w.name, "Renamed");
        w.edit->click();
        QVERIFY(w.state->state() == EditState::State::Browse);
        // The row is found by its phone because the name is what changed.
        QCOMPARE(w.stored("SELECT Pname FROM Person WHERE Ptel = '111'"), QStringLiteral("Renamed"));
        QVERIFY(!w.rows.isDirty());
        QCOMPARE(w.rows.currentRow(), 0);

        // Incomplete: the check's message, and the window stays editing.
        w.edit->click();
        w.type(w.phone, "   ");
        w.edit->click();
        QCOMPARE(w.dialogs.messageTexts().last(), QStringLiteral("Please Complete Data First"));
        QVERIFY(w.state->isEditing());
    }

    void aChangedRowIsCheckedWhenLeft()
    {
        EntryWindow w;
        w.edit->click();
        w.type(w.name, " ");
        QVERIFY(!w.rows.moveNext());
        QCOMPARE(w.dialogs.messageTexts(), QStringList{"Please Complete Data First"});
        QCOMPARE(w.rows.currentRow(), 0);
        QCOMPARE(w.stored("SELECT Pname FROM Person WHERE Ptel = '111'"), QStringLiteral("Client1"));
        // No failed-update question for a check that failed.
        QCOMPARE(w.dialogs.calls.size(), 1);
    }

    void failedUpdateQuestion_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes drops the change") << true;
        QTest::newRow("no keeps it") << false;
    }

    void failedUpdateQuestion()
    {
        QFETCH(bool, yes);
        EntryWindow w;
        QVERIFY(!w.state->failedUpdateKept());
        w.edit->click();
        w.type(w.phone, "222");
        w.dialogs.answers.enqueue(yes ? DialogAnswer::Yes : DialogAnswer::No);
        w.rows.moveTo(2);
        QCOMPARE(w.dialogs.calls.size(), 1);
        const auto& question = w.dialogs.calls.first();
        QCOMPARE(question.kind, FakeDialogs::Kind::Question);
        QCOMPARE(question.title, QStringLiteral("Pellora"));
        QCOMPARE(question.text,
                 QStringLiteral("Data Wrong Or Duplicated Value, Please Check And Try Again\r\n"
                                "Do You Want To Cancel Last Update"));
        QCOMPARE(question.defaultAnswer, DialogAnswer::No);
        QCOMPARE(question.icon, DialogIcon::Question);
        if (yes) {
            QVERIFY(!w.state->failedUpdateKept());
            QCOMPARE(w.rows.currentRow(), 2);
            QCOMPARE(w.rows.value(0, "Ptel").toString(), QStringLiteral("111"));
            QCOMPARE(w.phone->text(), QStringLiteral("333"));
            QCOMPARE(w.list->counterLabel()->text(), QStringLiteral("3 / 3"));
            return;
        }
        QVERIFY(w.state->failedUpdateKept());
        QCOMPARE(w.rows.currentRow(), 0);
        QCOMPARE(w.phone->text(), QStringLiteral("222"));
        // The next Close Edit only clears the flag.
        w.edit->click();
        QVERIFY(w.state->isEditing());
        QVERIFY(!w.state->failedUpdateKept());
        // Corrected, the one after writes and leaves editing.
        w.type(w.phone, "555");
        w.edit->click();
        QVERIFY(w.state->state() == EditState::State::Browse);
        QCOMPARE(w.stored("SELECT Ptel FROM Person WHERE Pname = 'Client1'"), QStringLiteral("555"));

        // A new controller (the next opening) starts with the flag false.
        EditState again(w.dialogs, w.rows);
        QVERIFY(!again.failedUpdateKept());
    }

    // In this mode closing the edit locks the fields and leaves the change pending. The two reads
    // of the same row, before and after the move, show when it is written.
    void lockOnlyCloseEditWritesOnTheNextMove()
    {
        EntryWindow w(3, EditState::CloseEditMode::LockOnly);
        w.edit->click();
        w.type(w.name, "Later");
        w.edit->click();
        QVERIFY(w.state->state() == EditState::State::Browse);
        QCOMPARE(w.stored("SELECT Pname FROM Person WHERE Ptel = '111'"), QStringLiteral("Client1"));
        QVERIFY(w.rows.moveNext());
        QCOMPARE(w.stored("SELECT Pname FROM Person WHERE Ptel = '111'"), QStringLiteral("Later"));
    }

    void keywordEditorAndTemplateForms()
    {
        EntryWindow w;
        // The keyword editor: its own caption, fields not bound, its own
        // writes, the list and the row buttons disabled while editing.
        EditState::Captions captions;
        captions.closeEdit = "Save Edit";
        w.state->setCaptions(captions);
        // These widgets come on top of the default behaviour, in which editing leaves Add, Delete
        // and the list enabled.
        w.state->addDisabledWhileEditing(w.add);
        w.state->addDisabledWhileEditing(w.del);
        w.state->addDisabledWhileEditing(w.list.get());
        // Adding now changes the state without a new row in the row set, hence the row count of 3
        // below.
        w.state->setAddAppendsRow(false);
        int saves = 0;
        int closes = 0;
        // Replaces the write of the row: the save succeeds here while Person keeps its three rows.
        w.state->setSaveAction([&](ErrorRecord*) {
            ++saves;
            return true;
        });
        // Fails on the first call and succeeds afterwards, filling the record it is handed as a
        // failing write would.
        w.state->setCloseEditAction([&](ErrorRecord* failure) {
            ++closes;
            if (closes == 1) {
                failure->description = "disk full";
                return false;
            }
            return true;
        });
        int addStarted = 0;
        w.state->setOnAddStarted([&] { ++addStarted; });

        w.edit->click();
        QCOMPARE(w.edit->text(), QStringLiteral("Save Edit"));
        QVERIFY(!w.add->isEnabled());
        QVERIFY(!w.del->isEnabled());
        QVERIFY(!w.list->grid()->isEnabled());
        w.edit->click();
        QCOMPARE(closes, 1);
        // The user sees the general text; "disk full" is not part of it.
        QCOMPARE(w.dialogs.calls.last().text, QStringLiteral("Data Wrong Check And Try Again"));
        // A failed close action still leaves edit mode, unlike a failed check, which keeps the
        // window editing.
        QCOMPARE(w.edit->text(), QStringLiteral("Edit"));
        QVERIFY(w.add->isEnabled());
        QVERIFY(w.list->grid()->isEnabled());

        w.add->click();
        QCOMPARE(addStarted, 1);
        QCOMPARE(w.rows.rowCount(), 3);
        QVERIFY(w.state->isAdding());
        // The save checks from the constructor are still set, so both fields need a text before
        // Save can reach the action.
        w.type(w.name, "Key");
        w.type(w.phone, "1");
        w.add->click();
        QCOMPARE(saves, 1);
        QVERIFY(!w.state->isAdding());
        QCOMPARE(w.t.count("Person"), 3);
    }

    // The guard is asked on entering and on leaving edit mode, and a notice from it leaves the
    // state as it was. It reads inUse by reference, so changing the variable changes the next
    // answer.
    void editGuardRefusesBothWays()
    {
        EntryWindow w;
        bool inUse = false;
        w.state->setEditGuard([&]() -> std::optional<Notice> {
            if (inUse)
                return Notice{"Pellora", "In use", DialogIcon::Information};
            return std::nullopt;
        });
        inUse = true;
        w.edit->click();
        QVERIFY(!w.state->isEditing());
        inUse = false;
        w.edit->click();
        QVERIFY(w.state->isEditing());
        inUse = true;
        w.edit->click();
        QVERIFY(w.state->isEditing());
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(w.dialogs.messageTexts(), (QStringList{"In use", "In use"}));
    }
};

// Supplies main() with an application object. The moc file is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(TestEditState)
#include "test_edit_state.moc"
