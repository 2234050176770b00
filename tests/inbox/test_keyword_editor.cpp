#include "base/browse/rowset.h"
#include "base/inbox/keyword_table.h"
#include "shell/commands.h"
#include "support/window_harness.h"
#include "widgets/app/choice_list.h"
#include "widgets/browse/edit_state.h"
#include "widgets/compose/message_editor.h"
#include "widgets/inbox/keyword_editor_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTextEdit>
#include <QToolButton>
#include <QtTest>

namespace {

// The stored rows as "KeyWord|KeyMsg|KeyGroup|flash long unicode".
QStringList Stored(WindowHarness& h)
{
    QStringList out;
    // Ordering by KeyID keeps the list steady, so a test can compare it whole or take the last
    // entry as the row just added.
    QSqlQuery q = h.t.db().exec(
        QStringLiteral("SELECT KeyWord, KeyMsg, KeyGroup, KeyFlash, KeyLong, KeyUnicode FROM ResKey ORDER BY KeyID"));
    // The flags run together as three digits, so a row reads "price list|Hi ~Name~|Leads|101".
    // Passing all the values in one arg() call means a percent sign inside a stored text is not
    // taken for a marker.
    while (q.next())
        out.append(QStringLiteral("%1|%2|%3|%4%5%6")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                            q.value(4).toString(), q.value(5).toString()));
    return out;
}

QString Status(KeywordEditorWindow* w)
{
    MessageEditor* e = w->editor();
    return e->encodingLabel()->text() + QLatin1Char('|') + e->counterLabel()->text() + QLatin1Char('|')
        + e->optionsLabel()->text();
}

QString Pressed(KeywordEditorWindow* w)
{
    QString out;
    for (int number : {EditorButton::Flash, EditorButton::Long, EditorButton::Unicode})
        out += w->editor()->isPressed(number) ? QLatin1Char('1') : QLatin1Char('0');
    return out;
}

void Fill(KeywordEditorWindow* w, const QString& keyword, const QString& reply, int group)
{
    TypeInto(Child<QLineEdit>(w, "Text1(1)"), keyword);
    w->editor()->setPlainText(reply);
    Child<ChoiceList>(w, "Cm1")->setCurrentIndex(group);
}

struct Editor : WindowHarness {
    Editor()
    {
        group("Leads");
        group("Friends");
    }
    KeywordEditorWindow* open() { return WindowHarness::open<KeywordEditorWindow>(CommandId::KeyWords); }
};

} // namespace

class TestKeywordEditor : public QObject {
    Q_OBJECT
private slots:
    // What Save stores, or refuses, from the fields as typed: only spaces
    // are trimmed, a reply of line breaks is kept, and the three toggles are
    // stored as 1 or 0.
    void saveTable_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("toggles"); // flash long unicode pressed
        QTest::addColumn<QString>("stored");  // empty: refused
        QTest::addColumn<QString>("counter"); // before Save, when given

        QTest::newRow("trimmed, inner spaces kept") << "  price list  "
                                                    << " Hi ~Name~ " << 0 << "101"
                                                    << "price list|Hi ~Name~|Leads|101"
                                                    << "";
        QTest::newRow("keyword of spaces") << "   "
                                           << "reply" << 0 << "000"
                                           << ""
                                           << "";
        QTest::newRow("reply of spaces") << "key"
                                         << "   " << 1 << "000"
                                         << ""
                                         << "0(160) Left";
        QTest::newRow("reply of line breaks") << "key"
                                              << "\n\n"
                                              << 1 << "010"
                                              << "key|\n\n|Friends|010"
                                              << "";
        QTest::newRow("only the spaces at the ends") << "key"
                                                     << " a \n " << 1 << "000"
                                                     << "key|a \n|Friends|000"
                                                     << "";
        QTest::newRow("no group picked") << "key"
                                         << "reply" << -1 << "000"
                                         << ""
                                         << "";
        // The counter counts what is saved: a reply that fills one message
        // between blanks fits.
        const QString full(160, QLatin1Char('x'));
        QTest::newRow("a full reply between blanks") << "key"
                                                     << "  " + full + " " << 0 << "000"
                                                     << "key|" + full + "|Leads|000"
                                                     << "160(0) Left";
    }
    void saveTable()
    {
        QFETCH(QString, keyword);
        QFETCH(QString, reply);
        QFETCH(int, group);
        QFETCH(QString, toggles);
        QFETCH(QString, stored);
        QFETCH(QString, counter);

        Editor h;
        KeywordEditorWindow* w = h.open();
        Press(w, KeywordEditorWindow::AddButton);
        QCOMPARE(Caption(w, KeywordEditorWindow::AddButton), QStringLiteral("Save"));
        Fill(w, keyword, reply, group);
        const int numbers[] = {EditorButton::Flash, EditorButton::Long, EditorButton::Unicode};
        for (int i = 0; i < 3; ++i)
            if (toggles.at(i) == QLatin1Char('1'))
                w->editor()->clickButton(numbers[i]);
        if (!counter.isEmpty())
            QCOMPARE(w->editor()->counterLabel()->text(), counter);
        Press(w, KeywordEditorWindow::AddButton);

        if (stored.isEmpty()) {
            QCOMPARE(h.dialogs.messageTexts(), QStringList{"Please Complete Data First Before Save"});
            QCOMPARE(h.dialogs.last()->title, QStringLiteral("Data Not Complete"));
            QVERIFY(w->editState()->isAdding());
            QVERIFY(Stored(h).isEmpty());
            return;
        }
        QCOMPARE(Stored(h), QStringList{stored});
        QVERIFY(h.dialogs.calls.isEmpty());
        // Back to Browse: the new row current, the fields empty and locked,
        // the toggles released and the editor's values reset.
        QCOMPARE(Caption(w, KeywordEditorWindow::AddButton), QStringLiteral("Add New"));
        QCOMPARE(w->rows().currentValue("KeyWord").toString(), stored.section('|', 0, 0));
        QVERIFY(Child<QLineEdit>(w, "Text1(1)")->text().isEmpty());
        QVERIFY(Child<QLineEdit>(w, "Text1(1)")->isReadOnly());
        QVERIFY(w->editor()->plainText().isEmpty());
        QVERIFY(w->editor()->textBox()->isReadOnly());
        QCOMPARE(Pressed(w), QStringLiteral("000"));
        QCOMPARE(Status(w), QStringLiteral("GSM 7 Bit|0 (160 Left)|"));
    }

    // Toggles pressed while browsing go with the next new row; Edit loads a
    // row, also one whose group was deleted since, and Save Edit writes that
    // row's six columns.
    void editAndSaveEdit()
    {
        Editor h;
        h.t.exec("INSERT INTO ResKey (KeyWord, KeyMsg, KeyGroup, KeyFlash, KeyLong, KeyUnicode) "
                 "VALUES ('old', 'old reply', 'Gone', 0, 0, 1)");
        KeywordEditorWindow* w = h.open();
        w->editor()->clickButton(EditorButton::Flash);
        Press(w, KeywordEditorWindow::AddButton);
        QCOMPARE(Pressed(w), QStringLiteral("100"));
        Fill(w, "new", "new reply", 0);
        Press(w, KeywordEditorWindow::AddButton);
        QCOMPARE(Stored(h).last(), QStringLiteral("new|new reply|Leads|100"));

        QVERIFY(w->rows().moveFirst());
        Press(w, KeywordEditorWindow::EditButton);
        QCOMPARE(Caption(w, KeywordEditorWindow::EditButton), QStringLiteral("Save Edit"));
        QVERIFY(!Child<QPushButton>(w, KeywordEditorWindow::AddButton)->isEnabled());
        QVERIFY(!Child<QPushButton>(w, KeywordEditorWindow::DeleteButton)->isEnabled());
        QVERIFY(Child<QPushButton>(w, KeywordEditorWindow::PrintButton)->isEnabled());
        QCOMPARE(Child<QLineEdit>(w, "Text1(1)")->text(), QStringLiteral("old"));
        QCOMPARE(Child<ChoiceList>(w, "Cm1")->text(), QStringLiteral("Gone"));
        QCOMPARE(w->editor()->plainText(), QStringLiteral("old reply"));
        QCOMPARE(Pressed(w), QStringLiteral("001"));
        QCOMPARE(Status(w).section('|', 0, 0), QStringLiteral("Unicode 16 Bit"));
        QCOMPARE(Status(w).section('|', 2, 2), QString());

        // A refused Save Edit keeps the window in Editing with what was typed.
        w->editor()->setPlainText(QStringLiteral("  "));
        Press(w, KeywordEditorWindow::EditButton);
        QCOMPARE(h.dialogs.messageTexts(), QStringList{"Cant Save Changes ,Complete Data First"});
        QCOMPARE(Caption(w, KeywordEditorWindow::EditButton), QStringLiteral("Save Edit"));

        w->editor()->setPlainText(QStringLiteral("changed reply"));
        TypeInto(Child<QLineEdit>(w, "Text1(1)"), QStringLiteral(" Old "));
        Press(w, KeywordEditorWindow::EditButton);
        QCOMPARE(Caption(w, KeywordEditorWindow::EditButton), QStringLiteral("Edit"));
        QCOMPARE(Stored(h), (QStringList{"Old|changed reply|Gone|001", "new|new reply|Leads|100"}));
        QCOMPARE(Pressed(w), QStringLiteral("000"));
        QVERIFY(Child<QLineEdit>(w, "Text1(1)")->text().isEmpty());
    }

    // A refused write keeps the typed data and says so; nothing half-written.
    void refusedWrite()
    {
        Editor h;
        h.t.exec("CREATE TRIGGER refuse BEFORE INSERT ON ResKey BEGIN SELECT RAISE(ABORT, 'full'); END");
        KeywordEditorWindow* w = h.open();
        Press(w, KeywordEditorWindow::AddButton);
        Fill(w, "key", "reply", 0);
        Press(w, KeywordEditorWindow::AddButton);
        QCOMPARE(h.dialogs.calls.size(), 1);
        QCOMPARE(h.dialogs.last()->icon, DialogIcon::Critical);
        QVERIFY(w->editState()->isAdding());
        QCOMPARE(Child<QLineEdit>(w, "Text1(1)")->text(), QStringLiteral("key"));
        QVERIFY(Stored(h).isEmpty());
    }

    // Edit on an empty list does nothing; Delete asks all the same, and on
    // a row Yes deletes it.
    void emptyListAndDelete()
    {
        Editor h;
        KeywordEditorWindow* w = h.open();
        Press(w, KeywordEditorWindow::EditButton);
        QCOMPARE(Caption(w, KeywordEditorWindow::EditButton), QStringLiteral("Edit"));
        Press(w, KeywordEditorWindow::DeleteButton);
        QCOMPARE(h.dialogs.calls.size(), 1);
        QCOMPARE(h.dialogs.last()->text, QStringLiteral("Do You Want To Delete This Data"));
        QCOMPARE(h.dialogs.last()->title, QStringLiteral("Delete Confirme"));

        h.t.exec("INSERT INTO ResKey (KeyWord, KeyMsg, KeyGroup) VALUES ('a', 'x', 'Leads')");
        w->closeWindow();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w = h.open();
        h.dialogs.answers.enqueue(DialogAnswer::Yes);
        Press(w, KeywordEditorWindow::DeleteButton);
        QCOMPARE(h.t.count("ResKey"), 0);
    }

    // Without groups: the message, the rows still listed, only the list and
    // Close usable.
    void noGroups()
    {
        WindowHarness h;
        h.t.exec("INSERT INTO ResKey (KeyWord, KeyMsg, KeyGroup) VALUES ('a', 'x', 'Old')");
        KeywordEditorWindow* w = h.open<KeywordEditorWindow>(CommandId::KeyWords);
        QCOMPARE(h.dialogs.messageTexts(), QStringList{"No Groups Found Please Add At Least One Group"});
        QCOMPARE(h.dialogs.last()->title, QStringLiteral("No Groups Gound"));
        QCOMPARE(w->rows().rowCount(), 1);
        for (const char* name : {KeywordEditorWindow::AddButton, KeywordEditorWindow::EditButton,
                                 KeywordEditorWindow::DeleteButton, KeywordEditorWindow::PrintButton})
            QVERIFY2(!Child<QPushButton>(w, name)->isEnabled(), name);
        QVERIFY(Child<QPushButton>(w, KeywordEditorWindow::CloseButton)->isEnabled());
        QCOMPARE(Child<ChoiceList>(w, "Cm1")->count(), 0);
    }
};

QTEST_MAIN(TestKeywordEditor)
#include "test_keyword_editor.moc"
