#include "base/browse/rowset.h"
#include "base/compose/rtf_codec.h"
#include "shell/commands.h"
#include "support/window_harness.h"
#include "widgets/browse/edit_state.h"
#include "widgets/browse/grid_browse_view.h"
#include "widgets/browse/grid_group_view.h"
#include "widgets/browse/rowset_model.h"
#include "widgets/compose/message_editor.h"
#include "widgets/compose/template_window.h"

#include <QCheckBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>

namespace {

struct Templates {
    WindowHarness h;
    TemplateWindow* w = nullptr;

    explicit Templates(bool rows = true)
    {
        if (rows) {
            add("Offer", "Offer for ~Name~");
            add("Birthday", "Happy birthday ~Name~");
            add("Offer", "Second offer");
        }
        w = h.open<TemplateWindow>(CommandId::MessageTemplate);
    }
    void add(const QString& name, const QString& body)
    {
        h.t.exec("INSERT INTO NoteTemplate (Tname, Tnote) VALUES (?, ?)",
                 {name, WriteRtf(RtfDocument::fromPlainText(body))});
    }
    QStringList names() const
    {
        QStringList out;
        for (int row = 0; row < w->rows().rowCount(); ++row)
            out << w->rows().value(row, "Tname").toString() + "#" + w->rows().key(row).toString();
        return out;
    }
    QString body(int ncode)
    {
        return RtfPlainText(h.scalar("SELECT Tnote FROM NoteTemplate WHERE Ncode = ?", {ncode}));
    }
    QPushButton* button(const char* name) const { return Child<QPushButton>(w, name); }
    void typeBody(const QString& text)
    {
        w->editor()->textBox()->setFocus();
        QTest::keyClicks(w->editor()->textBox(), text);
    }
};

} // namespace

// The template window: its list, its editing states, search, sort, the
// group view and the Enter key.
class TestTemplateWindow : public QObject {
    Q_OBJECT
private slots:
    void opensOrderedByName()
    {
        Templates t;
        QCOMPARE(t.w->windowTitle(), QStringLiteral("Note Template"));
        QCOMPARE(t.names(), (QStringList{"Birthday#2", "Offer#1", "Offer#3"}));
        QCOMPARE(t.w->list()->counterLabel()->text(), QStringLiteral("3 / 1"));
        QCOMPARE(t.w->list()->model()->sortMarkColumn(), 1);
        QCOMPARE(t.w->list()->model()->sortMark(), RowSetModel::SortMark::Ascending);
        QCOMPARE(t.w->idBox()->text(), QStringLiteral("2"));
        QCOMPARE(t.w->nameBox()->text(), QStringLiteral("Birthday"));
        QCOMPARE(t.w->editor()->plainText(), QStringLiteral("Happy birthday ~Name~"));
        QCOMPARE(t.w->editor()->counterBox()->text(), QString());
        // Moving to another template shows its body and counts it.
        QVERIFY(t.w->rows().moveNext());
        QCOMPARE(t.w->editor()->plainText(), QStringLiteral("Offer for ~Name~"));
        QCOMPARE(t.w->editor()->counterBox()->text(), QStringLiteral("Chr : 16"));

        Templates empty(false);
        QCOMPARE(empty.w->list()->counterLabel()->text(), QStringLiteral("0 / 0"));
        empty.w->numberBox()->setText("1");
        Press(empty.w, TemplateWindow::IdSearchButton);
        empty.h.dialogs.answers.enqueue(DialogAnswer::Yes);
        Press(empty.w, TemplateWindow::DeleteButton);
        QCOMPARE(empty.h.dialogs.calls.size(), 2);
        QCOMPARE(empty.h.dialogs.calls[0].title, QStringLiteral("Delete Confirme"));
        QCOMPARE(empty.h.dialogs.calls[1].icon, DialogIcon::Critical);
        QVERIFY(empty.h.dialogs.calls[1].text.startsWith("Data Wrong  or there is no data to preview"));
    }

    void states_data()
    {
        QTest::addColumn<int>("state");
        // add caption/enabled, edit caption/enabled, delete, cancel shown,
        // list, fields editable, the editor's Delete button
        QTest::addColumn<QString>("expected");
        // Each row holds the full expected description; "+" after a part means enabled, shown or
        // editable, "-" the opposite. The state number also tells states() which button to press.
        QTest::newRow("browse") << 0 << "Add New+ Edit+ del+ cancel- list+ fields- tools-";
        QTest::newRow("adding") << 1 << "Save+ Edit- del- cancel+ list- fields+ tools+";
        QTest::newRow("editing") << 2 << "Add New- Close Edit+ del- cancel- list- fields+ tools+";
    }

    void states()
    {
        QFETCH(int, state);
        QFETCH(QString, expected);
        Templates t;
        if (state == 1)
            Press(t.w, TemplateWindow::AddButton);
        if (state == 2)
            Press(t.w, TemplateWindow::EditButton);
        auto mark = [](bool on) { return on ? QStringLiteral("+") : QStringLiteral("-"); };
        QPushButton* add = t.button(TemplateWindow::AddButton);
        QPushButton* edit = t.button(TemplateWindow::EditButton);
        const QString actual = add->text() + mark(add->isEnabled()) + " " + edit->text() + mark(edit->isEnabled())
            + " del" + mark(t.button(TemplateWindow::DeleteButton)->isEnabled()) + " cancel"
            + mark(t.button(TemplateWindow::CancelButton)->isVisibleTo(t.w)) + " list"
            + mark(t.w->list()->grid()->isEnabled() && t.w->list()->navigator()->isEnabled()) + " fields"
            + mark(!t.w->nameBox()->isReadOnly() && t.w->nameBox()->isEnabled()
                   && !t.w->editor()->textBox()->isReadOnly())
            + " tools" + mark(t.w->editor()->button(EditorButton::Delete)->isEnabled());
        QCOMPARE(actual, expected);
        // Whatever the state, the ID box is read-only and these stay usable.
        QVERIFY(t.w->idBox()->isReadOnly());
        // Locked or not, the fields are never greyed out: a locked field
        // reads dark on white like those of the list windows.
        for (QWidget* field : {static_cast<QWidget*>(t.w->idBox()), static_cast<QWidget*>(t.w->nameBox()),
                               static_cast<QWidget*>(t.w->editor()->textBox())})
            QVERIFY2(field->isEnabled(), qPrintable(field->objectName()));
        QCOMPARE(t.w->idBox()->palette().color(QPalette::Base), QColor(255, 255, 255));
        QVERIFY(t.button(TemplateWindow::PrintButton)->isEnabled());
        QVERIFY(t.button(TemplateWindow::CloseButton)->isEnabled());
        QVERIFY(t.button(TemplateWindow::RefreshButton)->isEnabled());
        QCOMPARE(t.w->nameBox()->palette().color(QPalette::Base),
                 state == 0 ? QColor(255, 255, 255) : QColor(255, 255, 192));
    }

    void addSaveAndCancel()
    {
        Templates t;
        Press(t.w, TemplateWindow::AddButton);
        QCOMPARE(t.w->rows().rowCount(), 4);
        QCOMPARE(t.w->editor()->plainText(), QString());
        t.typeBody("Welcome ~Name~");
        Press(t.w, TemplateWindow::AddButton);
        QCOMPARE(t.h.dialogs.messageTexts(), QStringList{"Please Complete Data First"});
        QVERIFY(t.w->editState()->isAdding());
        TypeInto(t.w->nameBox(), "  ");
        Press(t.w, TemplateWindow::AddButton);
        QVERIFY(!t.w->editState()->isAdding());
        QCOMPARE(t.h.t.count("NoteTemplate"), 4);
        const int ncode = t.h.scalar("SELECT max(Ncode) FROM NoteTemplate").toInt();
        QCOMPARE(t.h.scalar("SELECT Tname FROM NoteTemplate WHERE Ncode = ?", {ncode}), QStringLiteral("  "));
        QVERIFY(IsRtf(t.h.scalar("SELECT Tnote FROM NoteTemplate WHERE Ncode = ?", {ncode})));
        QCOMPARE(t.body(ncode), QStringLiteral("Welcome ~Name~"));
        QCOMPARE(t.w->idBox()->text(), QString::number(ncode));

        // Cancel leaves the table as it was, the first row current.
        QVERIFY(t.w->rows().moveLast());
        Press(t.w, TemplateWindow::AddButton);
        TypeInto(t.w->nameBox(), "Dropped");
        t.typeBody("never kept");
        Press(t.w, TemplateWindow::CancelButton);
        QCOMPARE(t.h.t.count("NoteTemplate"), 4);
        QCOMPARE(t.w->rows().rowCount(), 4);
        QCOMPARE(t.w->rows().currentRow(), 0);
        QVERIFY(!t.w->editState()->isAdding());
        QCOMPARE(t.w->editor()->plainText(), t.body(t.w->rows().currentKey().toInt()));
    }

    void editWritesAtCloseEdit()
    {
        Templates t;
        QVERIFY(t.w->rows().moveTo(1)); // Offer#1
        Press(t.w, TemplateWindow::EditButton);
        TypeInto(t.w->nameBox(), "Offer A");
        t.w->editor()->chooseMenuItem("B5");
        t.w->editor()->clickButton(EditorButton::Right);
        Press(t.w, TemplateWindow::EditButton);
        QCOMPARE(t.h.scalar("SELECT Tname FROM NoteTemplate WHERE Ncode = 1"), QStringLiteral("Offer A"));
        QCOMPARE(t.body(1), QStringLiteral("Offer for ~Name~€"));
        QVERIFY(t.h.scalar("SELECT Tnote FROM NoteTemplate WHERE Ncode = 1").contains("\\qr"));
        QVERIFY(t.h.dialogs.calls.isEmpty());

        // While browsing the toolbar cannot change the body, so nothing is
        // written behind the operator's back on the next move.
        t.w->editor()->chooseMenuItem("A1");
        t.w->editor()->clickButton(EditorButton::Delete);
        QCOMPARE(t.w->editor()->plainText(), QStringLiteral("Offer for ~Name~€"));
        QVERIFY(!t.w->rows().isDirty());
        QVERIFY(t.w->rows().moveNext());
        QVERIFY(t.w->rows().movePrevious());
        QCOMPARE(t.body(1), QStringLiteral("Offer for ~Name~€"));
        // A body from another program is shown and kept as it was.
        t.h.t.exec("UPDATE NoteTemplate SET Tnote = ? WHERE Ncode = 2",
                   {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Other\\par}"});
        Press(t.w, TemplateWindow::RefreshButton);
        QVERIFY(t.w->rows().moveTo(t.w->rows().rowOfKey(2)));
        QCOMPARE(t.w->editor()->plainText(), QStringLiteral("Other"));
        QVERIFY(t.w->rows().moveFirst());
        QVERIFY(t.h.scalar("SELECT Tnote FROM NoteTemplate WHERE Ncode = 2").contains("Arial"));
    }

    void deleteAsks()
    {
        Templates t;
        QVERIFY(t.w->rows().moveLast());
        t.h.dialogs.answers.enqueue(DialogAnswer::No);
        Press(t.w, TemplateWindow::DeleteButton);
        QCOMPARE(t.h.t.count("NoteTemplate"), 3);
        t.h.dialogs.answers.enqueue(DialogAnswer::Yes);
        Press(t.w, TemplateWindow::DeleteButton);
        QCOMPARE(t.h.dialogs.calls[1].text, QStringLiteral("Do You Want To Delete This Data"));
        QCOMPARE(t.names(), (QStringList{"Birthday#2", "Offer#1"}));
        QCOMPARE(t.w->rows().currentRow(), 1);
    }

    void idSearch()
    {
        Templates t;
        auto search = [&](const QString& text) {
            t.w->numberBox()->setText(text);
            Press(t.w, TemplateWindow::IdSearchButton);
            return t.w->rows().currentKey().toInt();
        };
        QCOMPARE(search("3"), 3);
        QCOMPARE(search(" 1 "), 1);
        QCOMPARE(search("99"), 3); // not found: the last row
        QCOMPARE(t.w->rows().currentRow(), 2);
        QVERIFY(t.w->rows().moveFirst());
        QCOMPARE(search("x1"), 2); // no whole number: no search
        QCOMPARE(search(""), 2);
        QCOMPARE(search("-1"), 2);
        // A row the filter hides is not found.
        QVERIFY(t.w->list()->setFilterText(1, "Off"));
        QCOMPARE(search("2"), 3);
        QVERIFY(t.h.dialogs.calls.isEmpty());
    }

    void sortAndRefresh()
    {
        Templates t;
        QVERIFY(t.w->list()->headerClickSort(1));
        QCOMPARE(t.names(), (QStringList{"Offer#1", "Offer#3", "Birthday#2"}));
        QVERIFY(t.w->list()->headerClickSort(0));
        QCOMPARE(t.names(), (QStringList{"Offer#1", "Birthday#2", "Offer#3"}));
        QVERIFY(t.w->list()->headerClickSort(1));
        QCOMPARE(t.w->list()->model()->sortMark(), RowSetModel::SortMark::Descending);
        QVERIFY(t.w->list()->setFilterText(1, "Off"));
        Press(t.w, TemplateWindow::RefreshButton);
        QCOMPARE(t.names(), (QStringList{"Offer#1", "Birthday#2", "Offer#3"}));
        QCOMPARE(t.w->list()->filterText(1), QString());
        QCOMPARE(t.w->list()->model()->sortMark(), RowSetModel::SortMark::Descending);
        // The filter refuses a text under the number column.
        QVERIFY(!t.w->list()->setFilterText(0, "1"));
        QCOMPARE(t.h.dialogs.messageTexts(), QStringList{"You Can Search In Text Data only"});
    }

    void enterMovesTheFocus()
    {
        Templates t;
        Press(t.w, TemplateWindow::EditButton);
        t.w->nameBox()->setFocus();
        QTest::keyClick(t.w->nameBox(), Qt::Key_Return);
        QVERIFY(!t.w->nameBox()->hasFocus());
        t.typeBody("a");
        QTest::keyClick(t.w->editor()->textBox(), Qt::Key_Return);
        QTest::keyClick(t.w->editor()->textBox(), Qt::Key_Enter);
        QVERIFY(!t.w->editor()->plainText().contains(u'\n'));
    }

    void groupView()
    {
        Templates t;
        auto* group = Child<QCheckBox>(t.w, "Ch2");
        group->click();
        GridGroupView* view = t.w->groupView();
        QVERIFY(view->groupViewOn());
        QVERIFY(view->isVisibleTo(t.w));
        QVERIFY(!t.w->list()->isVisibleTo(t.w));
        QVERIFY(view->groupingArea()->isVisibleTo(t.w));
        QCOMPARE(view->groupingArea()->findChild<QLabel*>("GroupByCaption")->text(), QString());
        QCOMPARE(view->tree()->model()->rowCount(), 3);

        // A heading dropped on the grouping area groups the rows by it.
        auto* mime = new QMimeData;
        mime->setData("application/x-pellora-grid-column", "1");
        QDropEvent drop(QPointF(10, 10), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QDragEnterEvent enter(QPoint(10, 10), Qt::MoveAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->groupingArea(), &enter);
        QCoreApplication::sendEvent(view->groupingArea(), &drop);
        QCOMPARE(view->groupedColumns(), QList<int>{1});
        QAbstractItemModel* tree = view->tree()->model();
        QCOMPARE(tree->rowCount(), 2);
        QCOMPARE(tree->index(0, 0).data().toString(), QStringLiteral("Template Name: Birthday (1)"));
        QCOMPARE(tree->index(1, 0).data().toString(), QStringLiteral("Template Name: Offer (2)"));
        const QModelIndex second = tree->index(1, 0, tree->index(1, 0));
        QCOMPARE(second.data().toString(), QStringLiteral("3"));
        // Choosing a row in the tree makes it current.
        view->tree()->setCurrentIndex(second);
        QCOMPARE(t.w->rows().currentKey().toInt(), 3);
        QCOMPARE(t.w->nameBox()->text(), QStringLiteral("Offer"));
        // Adding disables the tree with the list.
        Press(t.w, TemplateWindow::AddButton);
        QVERIFY(!view->tree()->isEnabled());
        Press(t.w, TemplateWindow::CancelButton);
        QVERIFY(view->tree()->isEnabled());
        // The grouped column's button takes it out again.
        view->groupingArea()->findChild<QToolButton*>("Grouped1")->click();
        QCOMPARE(view->tree()->model()->rowCount(), 3);
        group->click();
        QVERIFY(!view->isVisibleTo(t.w));
        QVERIFY(t.w->list()->isVisibleTo(t.w));
    }
};

QTEST_MAIN(TestTemplateWindow)
#include "test_template_window.moc"
