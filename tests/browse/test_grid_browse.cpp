#include "base/browse/delete_questions.h"
#include "base/browse/rowset.h"
#include "support/fake_dialogs.h"
#include "support/test_database.h"
#include "widgets/browse/grid_browse_view.h"
#include "widgets/browse/grid_print.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// The client picker's list: ID, name, phone and group, sortable, filtered,
// alternating, with the counter.
struct PickerList {
    // The database comes first and the view after the window, so that in reverse order the view is
    // destroyed before its parent window, and the row set before the database it reads.
    TestDatabase t;
    FakeDialogs dialogs;
    QWidget window;
    RowSet rows{t.db()};
    std::unique_ptr<GridBrowseView> view;
    QCheckBox* filterBox = nullptr;
    QPushButton* clear = nullptr;

    // Phones are handed out from 100 in the order of the names: Smith 100, smithers 101, O'Brien
    // 102, Jones 103, Adams 104. The expected results of phone filters and phone sorts rest on
    // these numbers.
    explicit PickerList(const QStringList& names = {"Smith", "smithers", "O'Brien", "Jones", "Adams"})
    {
        int phone = 100;
        for (const QString& name : names)
            t.exec("INSERT INTO Person (Pname, Ptel, PGroup) VALUES (?, ?, 'G')", {name, QString::number(phone++)});
        rows.setTable("Person", "PID");
        rows.setSortColumns({"PID", "Pname", "Ptel", "PGroup"});
        // Must name the same field as initialSortField below, or the picture in the heading would
        // not match the order of the rows.
        rows.setOrder("Pname");
        rows.load();
        GridBrowseConfig config;
        // The position in this list is the column number used throughout the tests: 0 ID, 1 Name,
        // 2 Phone, 3 Group.
        config.columns = {{"ID", "PID"}, {"Name", "Pname"}, {"Phone", "Ptel"}, {"Group", "PGroup"}};
        config.look = GridBrowseConfig::Look::AlternatingWithSortHeadings;
        config.filter = true;
        config.sortable = true;
        config.counter = true;
        config.initialSortField = "Pname";
        config.accessibleName = "Clients list";
        view = std::make_unique<GridBrowseView>(dialogs, rows, config, &window);
        filterBox = new QCheckBox("Filter", &window);
        clear = new QPushButton("Clear Filter", &window);
        view->bindFilterCheckBox(filterBox);
        view->bindClearButton(clear);
        window.resize(800, 500);
        // No layout manages the view, so its size is set by hand and a test can shrink it later.
        view->resize(800, 400);
        // Without a shown window isVisible() would be false for the filter cells, whatever the
        // check box says.
        window.show();
    }

    // Reads the name column from the model in row order, so it reflects both the filter and the
    // sort.
    QStringList shownNames() const
    {
        QStringList names;
        for (int r = 0; r < view->model()->rowCount(); ++r)
            names << view->model()->index(r, 1).data().toString();
        return names;
    }
    QString counter() const { return view->counterLabel()->text(); }
};

// Gives the text of a PDF page by page. It needs the pdftotext program on the path; the -layout
// option keeps columns side by side and "-" sends the text to standard output.
QStringList PdfPages(const QString& pdf)
{
    QProcess process;
    process.start("pdftotext", {"-layout", pdf, "-"});
    // Also false when the program could not be started. The empty list then fails the page count
    // in the calling test.
    if (!process.waitForFinished(20000))
        return {};
    // A form feed closes each page, so two pages split into three pieces and the blank last one is
    // dropped.
    QStringList pages = QString::fromUtf8(process.readAllStandardOutput()).split(QChar('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

} // namespace

class TestGridBrowse : public QObject {
    Q_OBJECT
private slots:
    void filterRowFollowsTheCheckBoxAndNarrowsTheList()
    {
        PickerList p;
        QVERIFY(!p.view->filterBarVisible());
        // Five rows with the first one current.
        QCOMPARE(p.counter(), QStringLiteral("5 / 1"));
        p.filterBox->setChecked(true);
        QVERIFY(p.view->filterBarVisible());
        QVERIFY(p.view->filterEditor(1)->isVisible());
        QHeaderView* header = p.view->grid()->horizontalHeader();
        const QRect cell = p.view->filterEditor(1)->geometry();
        // The filter cell must fit inside the header, and the rows must begin below it, so the
        // filter row covers no data.
        QVERIFY(cell.bottom() < header->height());
        QVERIFY(p.view->grid()->viewport()->geometry().top() >= header->height());
        // The cell has to start exactly where its column does.
        QCOMPARE(cell.left(), header->sectionViewportPosition(1));
        // Saves a picture of the window when the variable names a file; otherwise the step is
        // skipped and the test is the same.
        if (qEnvironmentVariableIsSet("PELLORA_SHOT"))
            p.window.grab().save(qEnvironmentVariable("PELLORA_SHOT"));
        QCOMPARE(p.view->filterEditor(1)->accessibleName(), QStringLiteral("Filter Name"));

        // Typed key by key into the name cell.
        auto* nameCell = qobject_cast<QLineEdit*>(p.view->filterEditor(1));
        // Upper and lower case are treated alike, so "sMi" finds both Smith and smithers.
        QTest::keyClicks(nameCell, "sMi");
        QCOMPARE(p.shownNames(), (QStringList{"Smith", "smithers"}));
        QCOMPARE(p.counter(), QStringLiteral("2 / 1"));
        // Filters on several columns apply together. Both remaining phones, 100 and 101, start
        // with "10", so nothing drops out until the text becomes "101".
        QVERIFY(p.view->setFilterText(2, "10"));
        QCOMPARE(p.shownNames(), (QStringList{"Smith", "smithers"}));
        QVERIFY(p.view->setFilterText(2, "101"));
        QCOMPARE(p.shownNames(), QStringList{"smithers"});

        // Hiding the row keeps the filter.
        p.filterBox->setChecked(false);
        QVERIFY(!p.view->filterBarVisible());
        QCOMPARE(p.shownNames(), QStringList{"smithers"});
        QCOMPARE(p.view->filterText(1), QStringLiteral("sMi"));

        // Clearing works while the filter row is hidden and empties the texts as well as the
        // filter.
        p.clear->click();
        QCOMPARE(p.shownNames().size(), 5);
        QCOMPARE(p.view->filterText(1), QString());
        QCOMPARE(p.view->filterText(2), QString());
        QVERIFY(p.dialogs.calls.isEmpty());
    }

    void apostropheIsJustACharacter()
    {
        PickerList p;
        p.filterBox->setChecked(true);
        QVERIFY(p.view->setFilterText(1, "o'"));
        QCOMPARE(p.shownNames(), QStringList{"O'Brien"});
        // A filter matches from the start of the value. O'Brien begins with "o'" but not with an
        // apostrophe, so no row is left.
        QVERIFY(p.view->setFilterText(1, "'"));
        QCOMPARE(p.shownNames(), QStringList{});
        // With no rows the current row is shown as 0, not 1.
        QCOMPARE(p.counter(), QStringLiteral("0 / 0"));
        QCOMPARE(p.t.count("Person"), 5);
    }

    // The ID column holds numbers and takes no filter text. The refusal also empties the accepted
    // "S" under Name, so the full list returns.
    void aTextUnderANumberColumnIsRefusedAndEveryTextEmptied()
    {
        PickerList p;
        p.filterBox->setChecked(true);
        // Set first so that there is a valid filter for the refusal to remove.
        QVERIFY(p.view->setFilterText(1, "S"));
        QVERIFY(!p.view->setFilterText(0, "1"));
        QCOMPARE(p.dialogs.calls.size(), 1);
        const auto& call = p.dialogs.calls.first();
        QCOMPARE(call.kind, FakeDialogs::Kind::Message);
        QCOMPARE(call.text, QStringLiteral("You Can Search In Text Data only"));
        QCOMPARE(call.title, QStringLiteral("Pellora"));
        QCOMPARE(call.icon, DialogIcon::None);
        QCOMPARE(p.view->filterText(0), QString());
        QCOMPARE(p.view->filterText(1), QString());
        QCOMPARE(p.shownNames().size(), 5);
    }

    // One direction flag serves the whole grid, not one per column, and each successful click
    // turns it over. The three clicks here therefore give name descending, phone ascending, name
    // descending.
    void headerClicksSortWithTheWindowFlag()
    {
        PickerList p;
        RowSetModel* model = p.view->model();
        // At load the name column carries the ascending picture.
        QCOMPARE(model->sortMarkColumn(), 1);
        QCOMPARE(model->sortMark(), RowSetModel::SortMark::Ascending);
        QCOMPARE(p.shownNames(), (QStringList{"Adams", "Jones", "O'Brien", "Smith", "smithers"}));
        QVERIFY(!model->headerData(1, Qt::Horizontal, Qt::DecorationRole).isNull());
        QVERIFY(model->headerData(2, Qt::Horizontal, Qt::DecorationRole).isNull());

        // Leaves the first row, so that "5 / 1" after the click shows that a sort makes the first
        // row current again.
        p.rows.moveLast();
        // The first click sorts descending, whatever the load order.
        p.view->grid()->horizontalHeader()->sectionClicked(1);
        QCOMPARE(p.shownNames(), (QStringList{"smithers", "Smith", "O'Brien", "Jones", "Adams"}));
        QCOMPARE(model->sortMark(), RowSetModel::SortMark::Descending);
        QCOMPARE(p.counter(), QStringLiteral("5 / 1"));
        QVERIFY(p.view->sortedDescending());
        // The next click, on another column, sorts that one ascending.
        QVERIFY(p.view->headerClickSort(2));
        QCOMPARE(model->sortMarkColumn(), 2);
        QCOMPARE(model->sortMark(), RowSetModel::SortMark::Ascending);
        // The order of phones 100 to 104, which is the order in which the names were inserted.
        QCOMPARE(p.shownNames(), (QStringList{"Smith", "smithers", "O'Brien", "Jones", "Adams"}));
        QVERIFY(model->headerData(1, Qt::Horizontal, Qt::DecorationRole).isNull());

        // After a sort the rows agree with the filter texts shown.
        p.filterBox->setChecked(true);
        QVERIFY(p.view->setFilterText(1, "smi"));
        QVERIFY(p.view->headerClickSort(1));
        QCOMPARE(p.view->filterText(1), QStringLiteral("smi"));
        QCOMPARE(p.shownNames(), (QStringList{"smithers", "Smith"}));

        // A row with pending changes: the click changes nothing at all.
        QVERIFY(p.rows.setValue("PField1", "x"));
        QVERIFY(!p.view->headerClickSort(2));
        QCOMPARE(model->sortMarkColumn(), 1);
        QVERIFY(p.view->sortedDescending());
        QCOMPARE(p.shownNames(), (QStringList{"smithers", "Smith"}));
    }

    void gridSelectionAndCurrentRowStayTogether()
    {
        PickerList p;
        QTableView* grid = p.view->grid();
        QCOMPARE(grid->accessibleName(), QStringLiteral("Clients list"));
        // Selects the way a click on a row does: the old selection goes and the whole row is
        // taken.
        grid->selectionModel()->setCurrentIndex(p.view->model()->index(3, 1),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QCOMPARE(p.rows.currentRow(), 3);
        QCOMPARE(p.counter(), QStringLiteral("5 / 4"));
        // The other direction: a move in the row set must carry the grid along.
        p.rows.moveFirst();
        QCOMPARE(grid->currentIndex().row(), 0);

        // A refused move leaves the selection on the row being changed.
        p.rows.setWriteGuard([] { return false; });
        QVERIFY(p.rows.setValue("Pname", "Changed"));
        grid->selectionModel()->setCurrentIndex(p.view->model()->index(2, 1),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QCOMPARE(p.rows.currentRow(), 0);
        QCOMPARE(grid->currentIndex().row(), 0);
        // The model shows the pending value, although it is not stored.
        QCOMPARE(p.view->model()->index(0, 1).data().toString(), QStringLiteral("Changed"));

        // The navigator moves the same current row.
        p.rows.setWriteGuard({});
        // The change is dropped after the guard is lifted, so the navigator has nothing to write
        // and can move freely.
        p.rows.cancelChanges();
        p.view->navigator()->lastButton()->click();
        QCOMPARE(p.counter(), QStringLiteral("5 / 5"));
        // On the last row there is nothing to move on to.
        QVERIFY(!p.view->navigator()->nextButton()->isEnabled());
    }

    // Moves, filter keystrokes and sorts keep the current column and the
    // horizontal scroll: the filter cell being typed in stays in view.
    void currentColumnAndScrollStay()
    {
        PickerList p;
        // Four columns of 200 make 800, far wider than 260, so the grid has to scroll sideways.
        p.view->resize(260, 400);
        QTableView* grid = p.view->grid();
        for (int column = 0; column < 4; ++column)
            grid->setColumnWidth(column, 200);
        p.filterBox->setChecked(true);
        // Lets the pending layout work finish, so that the scroll bar has its range before it is
        // read.
        QCoreApplication::processEvents();
        // Makes the Group column current without touching the selection.
        grid->selectionModel()->setCurrentIndex(p.view->model()->index(0, 3), QItemSelectionModel::NoUpdate);
        QScrollBar* across = grid->horizontalScrollBar();
        across->setValue(across->maximum());
        const int scrolled = across->value();
        // Guards the test itself: at zero the later comparisons would hold even if the scroll were
        // lost.
        QVERIFY(scrolled > 0);

        // A failure in here returns from the lambda and not from the test, so the later steps
        // still run. The step name tells which one failed.
        auto kept = [&](const char* step) {
            QVERIFY2(grid->currentIndex().column() == 3, step);
            QVERIFY2(across->value() == scrolled, step);
        };
        p.rows.moveNext();
        kept("move");
        // All clients are in group G, so this keystroke filters without removing a row.
        QTest::keyClicks(qobject_cast<QLineEdit*>(p.view->filterEditor(3)), "G");
        QCOMPARE(p.view->filterText(3), QStringLiteral("G"));
        kept("filter keystroke");
        QVERIFY(p.view->headerClickSort(1));
        kept("sort");
        QCOMPARE(grid->currentIndex().row(), 0);
    }

    void columnWidthsSurviveFilterAndSort()
    {
        PickerList p;
        p.view->grid()->setColumnWidth(1, 250);
        p.view->grid()->setColumnWidth(0, 40);
        QVERIFY(p.view->setFilterText(1, "s"));
        QVERIFY(p.view->headerClickSort(2));
        p.rows.load();
        QCOMPARE(p.view->grid()->columnWidth(1), 250);
        QCOMPARE(p.view->grid()->columnWidth(0), 40);
    }

    void largeListInTheGridStaysQuick()
    {
        // The explicit empty list keeps the five default names out, so the count at the end
        // depends on the inserted rows alone.
        PickerList p{QStringList{}};
        {
            // The inner block ends the query and the database handle before the row set loads.
            QSqlDatabase db = p.t.db().database();
            // A single transaction for all inserts; committing 100000 rows one at a time would be
            // very slow.
            db.transaction();
            QSqlQuery insert(db);
            insert.prepare("INSERT INTO Person (Pname, Ptel, PGroup) VALUES (?, ?, 'G')");
            for (int i = 0; i < 100000; ++i) {
                // 7919 shares no factor with 100000, so each number from 0 to 99999 comes up
                // exactly once, in mixed order: i = 1 gives 7919 and i = 13 gives 2947. The
                // largest product, about 792 million, still fits an int.
                insert.addBindValue(QStringLiteral("Client %1").arg(i * 7919 % 100000));
                insert.addBindValue(QStringLiteral("+44%1").arg(i));
                QVERIFY(insert.exec());
            }
            db.commit();
        }
        // Figures of this list belong to bench_clients; here only what the
        // grid must show once a long list is filtered and sorted.
        p.rows.load();
        QCoreApplication::processEvents();
        // Paints at once, so the grid really draws the long list instead of leaving it to a later
        // event.
        p.view->grid()->viewport()->repaint();
        QVERIFY(p.view->setFilterText(1, "client 9"));
        QVERIFY(p.view->headerClickSort(2));
        p.view->grid()->viewport()->repaint();
        // The numbers that start with 9: 1 of one digit, 10 of two, 100 of three, 1000 of four and
        // 10000 of five, together 11111.
        QCOMPARE(p.counter(), QStringLiteral("11111 / 1"));
    }

    // A filtered list sorted after another window wrote its table is read
    // in slices: the counter and the buttons follow the rows found, and the
    // first row found is selected.
    void filteredSortAfterAWriteCountsTheRowsFound()
    {
        QStringList names;
        for (int i = 0; i < 230; ++i)
            names << QStringLiteral("n%1").arg(i * 7 % 230, 3, 10, QChar('0'));
        PickerList p{names};
        p.rows.setReadSizes(40, 25);
        p.rows.load();
        QTRY_VERIFY(!p.rows.isReading());
        QVERIFY(p.view->setFilterText(1, "n0"));
        p.t.exec("UPDATE Person SET PGroup = 'H' WHERE Pname = 'n000'");
        // Descending by name the rows of "n0" come last, but they are read
        // first: the first of them show at once.
        QVERIFY(p.view->headerClickSort(1));
        QVERIFY(p.rows.isReading());
        QCOMPARE(p.counter(), QStringLiteral("40 / 1"));
        QCOMPARE(p.shownNames().first(), QStringLiteral("n099"));
        QVERIFY(p.view->navigator()->lastButton()->isEnabled());
        while (p.rows.isReading()) {
            QCoreApplication::processEvents();
            QCOMPARE(p.counter(), p.rows.counterText());
        }
        QCOMPARE(p.counter(), QStringLiteral("100 / 1"));
        QCOMPARE(p.view->model()->rowCount(), 100);
        QCOMPARE(p.view->grid()->currentIndex().row(), 0);
        QCOMPARE(p.shownNames().first(), QStringLiteral("n099"));
    }

    void alternatingRowColours()
    {
        PickerList p;
        // The colours come from the model as brushes, not from the table view's own alternating
        // setting. The tinted colour belongs to the first row.
        const QColor even = p.view->model()->index(0, 1).data(Qt::BackgroundRole).value<QBrush>().color();
        const QColor odd = p.view->model()->index(1, 1).data(Qt::BackgroundRole).value<QBrush>().color();
        QCOMPARE(even, QColor(228, 250, 254));
        QCOMPARE(odd, QColor(255, 255, 255));
    }

    void deleteRowQuestion()
    {
        PickerList p({"A", "B", "C"});
        DeleteRowQuestion question;
        question.emptyListTest = true;
        int guardCalls = 0;
        bool guardAnswer = false;
        question.guard = [&] {
            ++guardCalls;
            return guardAnswer;
        };

        QVERIFY(!ConfirmDeleteRow(p.dialogs, p.rows, question));
        QCOMPARE(guardCalls, 1);
        QVERIFY(p.dialogs.calls.isEmpty());

        guardAnswer = true;
        p.dialogs.answers.enqueue(DialogAnswer::No);
        QVERIFY(!ConfirmDeleteRow(p.dialogs, p.rows, question));
        QCOMPARE(p.dialogs.calls.size(), 1);
        QCOMPARE(p.dialogs.calls.first().title, QStringLiteral("Delete Confirme"));
        QCOMPARE(p.dialogs.calls.first().text, QStringLiteral("Do You Want To Delete This Data"));
        QCOMPARE(p.dialogs.calls.first().defaultAnswer, DialogAnswer::No);
        QCOMPARE(p.dialogs.calls.first().icon, DialogIcon::Question);
        QCOMPARE(p.t.count("Person"), 3);

        // Yes on the last row: the new last row becomes current.
        p.rows.moveLast();
        p.dialogs.answers.enqueue(DialogAnswer::Yes);
        QVERIFY(ConfirmDeleteRow(p.dialogs, p.rows, question));
        QCOMPARE(p.t.count("Person"), 2);
        QCOMPARE(p.counter(), QStringLiteral("2 / 2"));

        // A failed delete is silent, or reported by the templates window.
        p.t.exec("DELETE FROM Person");
        DeleteRowQuestion templates;
        templates.reportFailure = true;
        p.dialogs.clear();
        p.dialogs.answers.enqueue(DialogAnswer::Yes);
        QVERIFY(!ConfirmDeleteRow(p.dialogs, p.rows, templates));
        QCOMPARE(p.dialogs.calls.size(), 2);
        QVERIFY(p.dialogs.calls.last().text.startsWith(
            "Data Wrong  or there is no data to preview Check And Try Again\r\n"));
        QCOMPARE(p.dialogs.calls.last().icon, DialogIcon::Critical);

        // An empty list with the test asks nothing.
        p.rows.load();
        p.dialogs.clear();
        QVERIFY(!ConfirmDeleteRow(p.dialogs, p.rows, question));
        QVERIFY(p.dialogs.calls.isEmpty());
    }

    void deleteAllQuestion()
    {
        PickerList p({"A", "B", "C"});
        const DeleteAllQuestion composer{DeleteQuestionText::DeleteAllList, DeleteQuestionText::TitleDataDelete, true};
        const DeleteAllQuestion wap{DeleteQuestionText::DeleteAllList, DeleteQuestionText::TitleDataDelete, false};
        p.dialogs.answers.enqueue(DialogAnswer::No);
        QVERIFY(!ConfirmDeleteAll(p.dialogs, p.rows, composer));
        QCOMPARE(p.t.count("Person"), 3);
        p.dialogs.answers.enqueue(DialogAnswer::Yes);
        QVERIFY(ConfirmDeleteAll(p.dialogs, p.rows, composer));
        QCOMPARE(p.t.count("Person"), 0);
        QCOMPARE(p.counter(), QStringLiteral("0 / 0"));
        QCOMPARE(p.dialogs.calls.last().text, QStringLiteral("Do You Want To Delete All The List"));
        QCOMPARE(p.dialogs.calls.last().title, QStringLiteral("Data Delete"));

        // Empty: the early test asks nothing; without it the question comes
        // and Yes does nothing.
        p.dialogs.clear();
        QVERIFY(!ConfirmDeleteAll(p.dialogs, p.rows, composer));
        QVERIFY(p.dialogs.calls.isEmpty());
        p.dialogs.answers.enqueue(DialogAnswer::Yes);
        QVERIFY(ConfirmDeleteAll(p.dialogs, p.rows, wap));
        QCOMPARE(p.dialogs.calls.size(), 1);
    }

    // Prints a growing model until it fills three pages, then checks each page. No row count is
    // fixed, because how many rows fit depends on the font and page metrics.
    void printedListCarriesHeaderHeadingsAndPageNumbers()
    {
        QTemporaryDir dir;
        QStandardItemModel model;
        model.setHorizontalHeaderLabels({"Name", "Phone", "Group"});
        const QString pdf = QDir(dir.path()).filePath("list.pdf");
        const GridPrintSetup setup{"OutBox List For Client :Client1 Phone : 555", 1};
        // Enough rows for three pages.
        int pages = 0;
        int rows = 0;
        // The limit of 2000 rows ends the loop if the page count never reaches three; the
        // comparison after it then fails.
        while (pages < 3 && rows < 2000) {
            rows += 10;
            // Adds the ten missing rows and keeps the earlier ones. The row count read before
            // appending becomes the client number, so the last one is rows - 1.
            while (model.rowCount() < rows) {
                const int r = model.rowCount();
                model.appendRow({new QStandardItem(QStringLiteral("Client %1").arg(r)),
                                 new QStandardItem(QStringLiteral("+44%1").arg(r)), new QStandardItem("Friends")});
            }
            pages = GridPrintToPdf(pdf, model, setup);
        }
        QCOMPARE(pages, 3);
        const QStringList text = PdfPages(pdf);
        QCOMPARE(text.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QString& page = text[i];
            QVERIFY2(page.contains("OutBox List For Client :Client1 Phone : 555"), qPrintable(page.left(200)));
            // The gaps between headings vary in the extracted text, so any run of white space is
            // accepted.
            QVERIFY(page.contains(QRegularExpression("Name\\s+Phone\\s+Group")));
            QVERIFY2(page.contains(QStringLiteral("Page: %1").arg(i + 1)), qPrintable(page.right(200)));
        }
        QVERIFY(text[0].contains("Client 0 "));
        // The last row must be on the last page, so no rows were cut off at the end.
        QVERIFY2(text[2].contains(QStringLiteral("Client %1").arg(rows - 1)), qPrintable(text[2]));

        // Without a header text the pages still carry headings and footer.
        const int barePages = GridPrintToPdf(pdf, model, GridPrintSetup{QString(), 1});
        const QStringList bare = PdfPages(pdf);
        QVERIFY(barePages >= 2);
        QCOMPARE(bare.size(), barePages);
        for (int i = 0; i < barePages; ++i) {
            // The headings come first on the page, so no stray text is printed in place of the
            // header.
            QVERIFY(bare[i].trimmed().startsWith("Name"));
            QVERIFY(bare[i].contains(QStringLiteral("Page: %1").arg(i + 1)));
            QVERIFY(!bare[i].contains("OutBox List"));
        }

        // An empty list prints one page with the headings.
        QStandardItemModel empty;
        empty.setHorizontalHeaderLabels({"Name"});
        // Zero rows still give a page, not an empty document.
        QCOMPARE(GridPrintToPdf(pdf, empty, setup), 1);
    }

    // The dialog receives a function that paints the pages, and the test calls it later with a PDF
    // writer in place of a preview window. Rows deleted in between must still be printed.
    void printPreviewGoesThroughTheDialogs()
    {
        PickerList p;
        GridPrintPreview(*p.view, "Group List");
        QCOMPARE(p.dialogs.calls.size(), 1);
        QCOMPARE(p.dialogs.calls.last().kind, FakeDialogs::Kind::PrintPreview);
        // The preview holds the rows as the list showed them.
        p.t.exec("DELETE FROM Person");
        QTemporaryDir dir;
        const QString pdf = QDir(dir.path()).filePath("preview.pdf");
        {
            // The writer finishes the file when it is destroyed, so this block has to end before
            // the PDF is read.
            QPdfWriter writer(pdf);
            QCOMPARE(p.dialogs.previews.last()(writer), 1);
        }
        const QStringList pages = PdfPages(pdf);
        QCOMPARE(pages.size(), 1);
        QVERIFY(pages[0].contains("Group List"));
        // Name and phone stand next to each other on the page; O'Brien was the third name inserted
        // and so has 102.
        QVERIFY(pages[0].contains(QRegularExpression("O'Brien\\s+102")));
        QVERIFY(pages[0].contains("Page: 1"));
    }
};

QTEST_MAIN(TestGridBrowse)
#include "test_grid_browse.moc"
