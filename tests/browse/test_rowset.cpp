#include "base/browse/rowset.h"
#include "base/data/db_connection.h"
#include "support/test_database.h"

#include <QCoreApplication>
#include <QLocale>
#include <QSet>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {

// The phone column is unique, so callers must pass a different phone for each client of one
// database. The default group "G" matters where a list is limited to one group. PField1 is not
// filled here.
void AddClient(TestDatabase& t, const QString& name, const QString& phone, const QString& group = "G")
{
    t.exec("INSERT INTO Person (Pname, Ptel, PGroup) VALUES (?, ?, ?)", {name, phone, group});
}

// Call this before load() or requery(). PField1 is left out on purpose: one test expects a sort by
// it to be refused, and tests that do sort by it call setSortColumns() again with a longer list.
void ConfigurePersons(RowSet& rows)
{
    rows.setTable("Person", "PID");
    rows.setSortColumns({"Pname", "Ptel", "PGroup"});
}

// 230 clients named "n000" to "n229" out of key order, a few without a
// name, phones "+440" to "+44229"; the first field (no index) "late" for
// the names from "n150" on, "early" for the others.
void AddLongList(TestDatabase& t)
{
    QSqlDatabase db = t.db().database();
    db.transaction();
    QSqlQuery insert(db);
    insert.prepare("INSERT INTO Person (Pname, Ptel, PGroup, PField1) VALUES (?, ?, ?, ?)");
    for (int i = 0; i < 230; ++i) {
        insert.addBindValue(i % 37 == 0 ? QString() : QStringLiteral("n%1").arg(i * 7 % 230, 3, 10, QChar('0')));
        insert.addBindValue(QStringLiteral("+44%1").arg(i));
        insert.addBindValue(QStringLiteral("G%1").arg(i % 3));
        insert.addBindValue(i % 37 != 0 && i * 7 % 230 >= 150 ? QStringLiteral("late") : QStringLiteral("early"));
        QVERIFY(insert.exec());
    }
    db.commit();
}

// What happens while a list is read in slices.
enum Meanwhile { Nothing, EveryRowWanted, TableWrittenAgain };

// Gives the names in list order, so a comparison checks filter and sort order together. It walks
// rowCount(); the slice test, which looks at lists still being read, walks readRowCount() instead.
QStringList Names(const RowSet& rows)
{
    QStringList names;
    for (int r = 0; r < rows.rowCount(); ++r)
        names << rows.value(r, "Pname").toString();
    return names;
}

} // namespace

class TestRowSet : public QObject {
    Q_OBJECT
private slots:
    // The counter text is "rows / position", with the position counted from 1, while currentRow()
    // and moveTo() count from 0.
    void counterFollowsMovesAndDeletes()
    {
        TestDatabase t;
        RowSet rows(t.db());
        ConfigurePersons(rows);
        rows.load();
        // With no rows the position is 0 and the current row is -1. Moving and deleting then
        // answer false.
        QCOMPARE(rows.counterText(), QStringLiteral("0 / 0"));
        QCOMPARE(rows.currentRow(), -1);
        QVERIFY(!rows.moveFirst());
        QVERIFY(!rows.deleteCurrent());

        // Zero padding gives C01 to C12, so name order equals key order and row r holds the name
        // numbered r + 1.
        for (int i = 1; i <= 12; ++i)
            AddClient(t, QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0')), QString::number(1000 + i));
        rows.load();
        // The spy is made after load(), so it counts just the two moves that follow.
        QSignalSpy moved(&rows, &RowSet::currentRowChanged);
        QCOMPARE(rows.counterText(), QStringLiteral("12 / 1"));
        QVERIFY(rows.moveNext());
        QVERIFY(rows.moveNext());
        QCOMPARE(rows.counterText(), QStringLiteral("12 / 3"));
        QCOMPARE(moved.count(), 2);
        QVERIFY(rows.moveLast());
        // A move past the end is refused and leaves the last row current; the position does not
        // wrap.
        QVERIFY(!rows.moveNext());
        QCOMPARE(rows.counterText(), QStringLiteral("12 / 12"));
        // Deleting the last row makes the new last row current.
        QVERIFY(rows.deleteCurrent());
        QCOMPARE(rows.counterText(), QStringLiteral("11 / 11"));
        QCOMPARE(rows.currentValue("Pname").toString(), QStringLiteral("C11"));
        // Deleting in the middle makes the next row current.
        QVERIFY(rows.moveTo(4));
        QVERIFY(rows.deleteCurrent());
        // Row 4 counted from zero is C05. Once it is gone C06 slides into row 4, so the position
        // stays 5 while the total falls from 11 to 10.
        QCOMPARE(rows.currentValue("Pname").toString(), QStringLiteral("C06"));
        QCOMPARE(rows.counterText(), QStringLiteral("10 / 5"));
        QCOMPARE(t.count("Person"), 10);
    }

    // With no neighbour to take over, the list must fall back to the same state as an empty load.
    void deletingTheOnlyRowLeavesAnEmptyList()
    {
        TestDatabase t;
        AddClient(t, "Only", "1");
        RowSet rows(t.db());
        ConfigurePersons(rows);
        rows.load();
        QVERIFY(rows.deleteCurrent());
        QCOMPARE(rows.counterText(), QStringLiteral("0 / 0"));
        QCOMPARE(t.count("Person"), 0);
    }

    // Each case gives a column, the typed text and the names expected in key order. Several texts
    // hold characters that are wildcards in SQL patterns, and these must match only themselves.
    void filter_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // Must stay equal, order included, to the names that filter() inserts, because the blank
        // text case expects the whole list back.
        const QStringList all{"Smith", "smithers", "O'Brien", "100%", "100 x", "a_b", "axb", "  ab", "ab", "*star"};
        QTest::newRow("prefix ignores case") << "Pname"
                                             << "SMI" << QStringList{"Smith", "smithers"};
        QTest::newRow("apostrophe is a character") << "Pname"
                                                   << "O'" << QStringList{"O'Brien"};
        // Taken as a pattern, "100%" would also find "100 x".
        QTest::newRow("percent is a character") << "Pname"
                                                << "100%" << QStringList{"100%"};
        // No name begins with a percent sign. As a wildcard it would match all ten names.
        QTest::newRow("lone percent matches nothing") << "Pname"
                                                      << "%" << QStringList{};
        // As a wildcard the underscore would let "axb" and "ab" through as well.
        QTest::newRow("underscore is a character") << "Pname"
                                                   << "a_" << QStringList{"a_b"};
        QTest::newRow("star is a character") << "Pname"
                                             << "*" << QStringList{"*star"};
        // Trimming the text would find "ab" instead of the name that really begins with two
        // blanks.
        QTest::newRow("leading blanks are kept") << "Pname"
                                                 << "  ab" << QStringList{"  ab"};
        // Text made of blanks alone counts as no filter, although blanks in front of other
        // characters do count.
        QTest::newRow("blanks only are ignored") << "Pname"
                                                 << "   " << all;
        QTest::newRow("prefix only, not inside") << "Pname"
                                                 << "mith" << QStringList{};
        QTest::newRow("phone column") << "Ptel"
                                      << "07" << QStringList{"Smith", "O'Brien"};
    }

    // Runs once for each row of filter_data(), each time with a new database and list, so no
    // filter carries over from one case to the next.
    void filter()
    {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        TestDatabase t;
        const QStringList names{"Smith", "smithers", "O'Brien", "100%", "100 x", "a_b", "axb", "  ab", "ab", "*star"};
        // Rows 0 and 2 get the phones 070 and 072, the others 081, 083 and so on. The "07" case
        // therefore finds Smith and O'Brien, and the index at the end keeps the phones distinct.
        for (int i = 0; i < names.size(); ++i)
            AddClient(t, names[i], (i == 0 || i == 2 ? "07" : "08") + QString::number(i));
        RowSet rows(t.db());
        ConfigurePersons(rows);
        rows.load();
        QVERIFY(rows.setFilterText(column, text));
        QCOMPARE(Names(rows), expected);
        // A filter that leaves rows makes the first of them current, and one that leaves none
        // gives "0 / 0".
        QCOMPARE(rows.counterText(), QStringLiteral("%1 / %2").arg(expected.size()).arg(expected.isEmpty() ? 0 : 1));
        // rowCount() follows the filter, while totalRowCount() keeps counting the rows behind it.
        // Clearing the filter brings those back without another load().
        QCOMPARE(rows.totalRowCount(), names.size());
        rows.clearFilter();
        QCOMPARE(rows.rowCount(), names.size());
    }

    void filterTextsAreJoinedAndNumberColumnsRefuse()
    {
        TestDatabase t;
        AddClient(t, "Smith", "0123");
        AddClient(t, "Smithers", "9123");
        AddClient(t, "Jones", "0999");
        RowSet rows(t.db());
        ConfigurePersons(rows);
        rows.load();
        // Both texts must match. "Smi" alone finds Smith and Smithers, "0" alone finds Smith and
        // Jones, and only Smith satisfies both.
        QVERIFY(rows.setFilter({{"Pname", "Smi"}, {"Ptel", "0"}}));
        QCOMPARE(Names(rows), QStringList{"Smith"});
        // A text under the number key is refused and changes nothing.
        QVERIFY(!rows.setFilterText("PID", "1"));
        QCOMPARE(Names(rows), QStringList{"Smith"});
        // A blank text under it is ignored.
        QVERIFY(rows.setFilter({{"PID", "  "}, {"Pname", "J"}}));
        // setFilter() replaces the earlier texts instead of adding to them: with "Smi" still in
        // force, no name could also begin with "J".
        QCOMPARE(Names(rows), QStringList{"Jones"});
        // A date column kept as text is marked by its window.
        rows.setColumnFilterable("PField1", false);
        QVERIFY(!rows.setFilterText("PField1", "2024"));
    }

    // Covers which sort requests are accepted, and what a sort does to the current row, the filter
    // and pending edits.
    void sortIsARequeryFromTheOwnColumnList()
    {
        TestDatabase t;
        AddClient(t, "Bob", "2");
        AddClient(t, "alice", "3");
        AddClient(t, "Carl", "1");
        AddClient(t, "Bea", "4");
        RowSet rows(t.db());
        ConfigurePersons(rows);
        rows.load();
        // No order named: key order, with an explicit ORDER BY.
        QCOMPARE(Names(rows), (QStringList{"Bob", "alice", "Carl", "Bea"}));
        QVERIFY(rows.selectText().contains("ORDER BY \"PID\""));

        QVERIFY(rows.moveLast());
        QVERIFY(rows.requery("Pname", true));
        // Letter case is ignored: by character code the lower case "alice" would come first in
        // descending order, not last.
        QCOMPARE(Names(rows), (QStringList{"Carl", "Bob", "Bea", "alice"}));
        // The last row was current before the sort. Afterwards the first row is, whatever client
        // it now holds.
        QCOMPARE(rows.counterText(), QStringLiteral("4 / 1"));
        QVERIFY(rows.requery("Ptel", false));
        QCOMPARE(Names(rows), (QStringList{"Carl", "Bob", "alice", "Bea"}));

        // A column outside the window's list, or text that is not a column,
        // is refused and the rows stay.
        QVERIFY(!rows.requery("PField1", false));
        // A column name cannot be bound as a value in SQL, so the text is checked against known
        // columns before use. The count of 4 below shows that none of it was run.
        QVERIFY(!rows.requery("Pname; DROP TABLE Person", false));
        QCOMPARE(Names(rows), (QStringList{"Carl", "Bob", "alice", "Bea"}));
        QCOMPARE(t.count("Person"), 4);

        // The filter texts stay and apply to the rows read again.
        QVERIFY(rows.setFilterText("Pname", "b"));
        QVERIFY(rows.requery("Pname", false));
        QCOMPARE(Names(rows), (QStringList{"Bea", "Bob"}));

        // Pending changes refuse a sort.
        QVERIFY(rows.setValue("PField1", "x"));
        QVERIFY(!rows.requery("Pname", true));
        QCOMPARE(Names(rows), (QStringList{"Bea", "Bob"}));
    }

    void sortHeldRowsAsTheDatabaseWould_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("descending");
        // Five columns in two directions make ten cases. PID is sortable although it is not in the
        // list given to setSortColumns(), since it is the key.
        for (const char* column : {"Pname", "Ptel", "PGroup", "PField1", "PID"}) {
            QTest::addRow("%s ascending", column) << QString::fromLatin1(column) << false;
            QTest::addRow("%s descending", column) << QString::fromLatin1(column) << true;
        }
    }

    void sortHeldRowsAsTheDatabaseWould()
    {
        QFETCH(QString, column);
        QFETCH(bool, descending);
        TestDatabase t;
        // Long shared beginnings (phones, numbered names), a text that begins
        // another, letters past the basic plane against the top of it.
        const QVariantList names{"bob",
                                 "Bob2",
                                 "ALICE",
                                 "alice2",
                                 QVariant(),
                                 "",
                                 "Émile",
                                 "zoë",
                                 "Zed",
                                 "_under",
                                 "O'Brien",
                                 "o'brien2",
                                 "10",
                                 "9",
                                 "a b",
                                 "ab",
                                 "+447700900123456789",
                                 "+447700900123456788",
                                 "+4477009001234567890",
                                 "Customer number 0000001",
                                 "customer number 0000002",
                                 "Customer number 000000",
                                 QString::fromUtf8("\xF0\x9F\x98\x80 smile"),
                                 QString::fromUtf8("\xEF\xBF\xBD mark"),
                                 QString::fromUtf8("\xEE\x80\x80 private")};
        int i = 0;
        for (const QVariant& name : names) {
            QVariant field = (i % 3 == 0) ? QVariant() : QVariant(QStringLiteral("F%1").arg(i % 4));
            // A few blobs (after every text, by their bytes), odd and even in length.
            if (i % 5 == 4)
                field = i % 2 ? QByteArray("\x00\x7f\x80", 3) : QByteArray("\xff\x01\x00\x02", i % 4);
            t.exec("INSERT INTO Person (Pname, Ptel, PGroup, PField1) VALUES (?, ?, ?, ?)",
                   {name, QStringLiteral("0%1").arg(i * 37 % 101), i % 2 ? "grp" : "GRP", field});
            ++i;
        }
        RowSet held(t.db());
        ConfigurePersons(held);
        held.setSortColumns({"Pname", "Ptel", "PGroup", "PField1"});
        held.load();
        QVERIFY(held.requery(column, descending));

        RowSet read(t.db());
        ConfigurePersons(read);
        read.setSortColumns({"Pname", "Ptel", "PGroup", "PField1"});
        QVERIFY(read.setOrder(column, descending));
        read.load();
        QCOMPARE(held.rowCount(), read.rowCount());
        for (int r = 0; r < read.rowCount(); ++r)
            QCOMPARE(held.key(r).toLongLong(), read.key(r).toLongLong());
    }

    // After a write the list must hold the value in the form the database gives it, not in the
    // form passed to setValue(). Otherwise a later sort of the held rows could differ from a fresh
    // read.
    void heldRowsAreWhatTheDatabaseStored()
    {
        TestDatabase t;
        t.exec("INSERT INTO Person (Pname, PField1) VALUES ('A', '10'), ('B', '9')");
        RowSet rows(t.db());
        ConfigurePersons(rows);
        rows.setSortColumns({"Pname", "PField1"});
        rows.load();
        // A number written into a text column is stored as text: it sorts
        // among the texts, as the database sorts it.
        QVERIFY(rows.addNew());
        QVERIFY(rows.setValue("Pname", "C"));
        QVERIFY(rows.setValue("PField1", 5));
        QVERIFY(rows.writeCurrent());
        // Back to A, whose "10" is replaced, so that an update is covered as well as the new row.
        QVERIFY(rows.moveTo(0));
        QVERIFY(rows.setValue("PField1", 7));
        QVERIFY(rows.writeCurrent());
        QCOMPARE(rows.value(0, "PField1"), QVariant(QString("7")));
        // The list's own writes do not make its rows stale, so the sort below can work on the held
        // values.
        QVERIFY(rows.holdsCurrentRows());
        QVERIFY(rows.requery("PField1", false));
        QCOMPARE(Names(rows), (QStringList{"C", "A", "B"})); // "5", "7", "9"
        // Row 0 is now C, the added row. The number 5 given to it has become a text, as the 7 in
        // the updated row did.
        QCOMPARE(rows.value(0, "PField1").metaType().id(), QMetaType::QString);
    }

    // holdsCurrentRows() tells whether the rows in memory can still stand for the table. If not,
    // the next requery() has to read the table again.
    void writesElsewhereKeepTheHeldRows()
    {
        TestDatabase t;
        AddClient(t, "B", "1");
        AddClient(t, "A", "2");
        RowSet rows(t.db());
        ConfigurePersons(rows);
        rows.load();
        // Writes to other tables leave the list's rows valid, so a sort after them needs no new
        // read.
        t.exec("INSERT INTO OutBoxSMS (OutName) VALUES ('B')");
        t.exec("DELETE FROM SendTemp");
        QVERIFY(rows.holdsCurrentRows());
        QVERIFY(rows.requery("Pname", false));
        QCOMPARE(Names(rows), (QStringList{"A", "B"}));

        // Any write to the list's own table, an emptying DELETE included.
        t.exec("UPDATE Person SET PField1 = 'x' WHERE Pname = 'Nobody'");
        QVERIFY(rows.holdsCurrentRows()); // touched no row
        t.exec("DELETE FROM SendTemp");
        t.exec("INSERT INTO SendTemp (Pname) VALUES ('x')");
        t.exec("DELETE FROM SendTemp"); // emptied in one step
        // SendTemp is not this list's table, yet once it has been filled and then emptied in one
        // step the rows no longer count as current. The cost is one more read, not a wrong list.
        QVERIFY(!rows.holdsCurrentRows());
        rows.load();
        QVERIFY(rows.holdsCurrentRows());
        t.exec("UPDATE Person SET Pname = 'C' WHERE Pname = 'A'");
        QVERIFY(!rows.holdsCurrentRows());
        // The sort finds its rows stale and reads again, which is why "C" appears without a call
        // to load().
        QVERIFY(rows.requery("Pname", false));
        QCOMPARE(Names(rows), (QStringList{"B", "C"}));

        // Another program writes to the file.
        QVERIFY(rows.holdsCurrentRows());
        {
            // A second connection to the same file stands in for the other program. The braces end
            // its life before the list is asked.
            DbConnection other;
            other.open(t.path());
            other.exec("INSERT INTO Person (Pname, Ptel) VALUES ('D', '3')");
        }
        QVERIFY(!rows.holdsCurrentRows());
        QVERIFY(rows.requery("Pname", true));
        QCOMPARE(Names(rows), (QStringList{"D", "C", "B"}));
    }

    // dropRow() takes a row out of the list alone; the delete in the table is the caller's work
    // and comes first.
    void droppedRowLeavesTheList()
    {
        TestDatabase t;
        for (const char* name : {"A", "B", "C"})
            AddClient(t, name, name);
        RowSet rows(t.db());
        ConfigurePersons(rows);
        rows.load();
        QVERIFY(rows.moveTo(1));
        // The key is read while the row is still held, since both the DELETE and dropRow() need
        // it.
        const QVariant b = rows.key(1);
        // The caller deletes the row in its own transaction, then tells the list.
        t.exec("DELETE FROM Person WHERE PID = ?", {b});
        QVERIFY(rows.dropRow(b));
        QCOMPARE(Names(rows), (QStringList{"A", "C"}));
        // B was current at row 1. C moves up into that row and becomes current, as after a delete
        // by the list itself.
        QCOMPARE(rows.counterText(), QString("2 / 2"));
        // The list matches the table again once it is told of the one row that went, so no new
        // read is due. Dropping the same key a second time answers false.
        QVERIFY(rows.holdsCurrentRows());
        QVERIFY(!rows.dropRow(b));
        // A row dropped while the table changed otherwise too: read again at the next sort.
        t.exec("INSERT INTO Person (Pname, Ptel) VALUES ('D', 'D')");
        const QVariant a = rows.key(0);
        t.exec("DELETE FROM Person WHERE PID = ?", {a});
        QVERIFY(rows.dropRow(a));
        // Only C is left in the list. D is in the table but unknown here, which is why the rows
        // count as stale until the next requery().
        QCOMPARE(rows.counterText(), QString("1 / 1"));
        QVERIFY(!rows.holdsCurrentRows());
        QVERIFY(rows.requery("Pname", false));
        QCOMPARE(Names(rows), (QStringList{"C", "D"}));
    }

    // Rows the caller deleted together leave with one reset of the views,
    // and the rows held stay the table's.
    void droppedRowsLeaveTogether()
    {
        TestDatabase t;
        for (const char* name : {"A", "B", "C", "D", "E", "Bx"})
            AddClient(t, name, name);
        RowSet rows(t.db());
        ConfigurePersons(rows);
        rows.load();
        QVERIFY(rows.setFilterText("Pname", "b")); // B, Bx shown
        rows.clearFilter();
        QVERIFY(rows.moveTo(2)); // C
        QList<QVariant> gone{rows.key(1), rows.key(2), rows.key(4), QVariant(999)};
        QVERIFY(rows.setFilterText("Pname", "c")); // only C shown; B and E hidden
        t.exec("DELETE FROM Person WHERE Pname IN ('B', 'C', 'E')");
        QSignalSpy resets(&rows, &RowSet::reset);
        QSignalSpy removed(&rows, &RowSet::rowRemoved);
        QCOMPARE(rows.dropRows(gone), 3);
        QCOMPARE(resets.count(), 1);
        QCOMPARE(removed.count(), 0);
        QCOMPARE(rows.counterText(), QString("0 / 0"));
        QVERIFY(rows.holdsCurrentRows());
        // The hidden rows left too: clearing the filter does not bring them back.
        rows.clearFilter();
        QCOMPARE(Names(rows), (QStringList{"A", "D", "Bx"}));

        // The current row stays when it stays, else the next one that does.
        QVERIFY(rows.moveTo(1)); // D
        t.exec("DELETE FROM Person WHERE Pname = 'A'");
        QCOMPARE(rows.dropRows({rows.key(0)}), 1);
        QCOMPARE(rows.currentValue("Pname").toString(), QString("D"));
        const QList<QVariant> rest = rows.keys();
        QCOMPARE(rest.size(), 2);
        t.exec("DELETE FROM Person");
        QCOMPARE(rows.dropRows({rest.at(0)}), 1);
        QCOMPARE(rows.currentValue("Pname").toString(), QString("Bx"));
        QCOMPARE(rows.dropRows({}), 0);
    }

    // Lists of the whole table share one read: each orders and filters it
    // its own way, and sees what another writes, adds and deletes.
    void listsOfTheWholeTableShareOneRead()
    {
        TestDatabase t;
        for (const char* name : {"C", "a", "B"})
            AddClient(t, name, name);
        RowSet first(t.db());
        ConfigurePersons(first);
        first.setSharedRead(true);
        first.load();
        RowSet second(t.db());
        ConfigurePersons(second);
        second.setSharedRead(true);
        second.setOrder("Pname", true);
        second.load();
        QVERIFY(first.sharesRows());
        QVERIFY(second.sharesRows());
        QCOMPARE(Names(first), (QStringList{"C", "a", "B"}));
        QCOMPARE(Names(second), (QStringList{"C", "B", "a"}));

        QSignalSpy changed(&second, &RowSet::rowValuesChanged);
        QVERIFY(first.setValue("Pname", "Cc"));
        QVERIFY(first.writeCurrent());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(second.value(0, "Pname").toString(), QString("Cc"));
        // A new row is the other's only once written.
        QVERIFY(first.addNew());
        QVERIFY(first.setValue("Pname", "D"));
        QVERIFY(first.setValue("Ptel", "D"));
        QCOMPARE(second.rowCount(), 3);
        QVERIFY(first.writeCurrent());
        QCOMPARE(Names(second), (QStringList{"Cc", "B", "a", "D"}));
        QVERIFY(second.moveTo(1));
        QVERIFY(first.moveTo(2)); // B
        QVERIFY(first.deleteCurrent());
        QCOMPARE(Names(second), (QStringList{"Cc", "a", "D"}));
        QCOMPARE(second.currentValue("Pname").toString(), QString("a"));
        QVERIFY(first.holdsCurrentRows());
        QVERIFY(second.holdsCurrentRows());
        QVERIFY(second.requery("Pname", false));
        QCOMPARE(Names(second), (QStringList{"a", "Cc", "D"}));
        QCOMPARE(t.count("Person"), 3);

        // A list of one column's value takes its rows from the shared ones,
        // compared as the table compares them (without ASCII letter case).
        RowSet members(t.db());
        ConfigurePersons(members);
        members.setSharedRead(true);
        members.setColumnCondition("PGroup", "g");
        members.load();
        QVERIFY(members.sharesRows());
        QCOMPARE(Names(members), (QStringList{"Cc", "a"}));
        QCOMPARE(members.selectText(), QString("SELECT * FROM \"Person\" WHERE \"PGroup\" = ? ORDER BY \"PID\" ASC"));
        for (const char* group : {"H", "G"}) {
            QVERIFY(first.addNew());
            QVERIFY(first.setValue("Pname", QString("In ") + group));
            QVERIFY(first.setValue("Ptel", group));
            QVERIFY(first.setValue("PGroup", group));
            QVERIFY(first.writeCurrent());
        }
        QCOMPARE(Names(members), (QStringList{"Cc", "a", "In G"}));
        QVERIFY(first.moveTo(first.rowCount() - 2));
        QVERIFY(first.deleteCurrent()); // In H
        QVERIFY(first.deleteCurrent()); // In G
        QCOMPARE(Names(members), (QStringList{"Cc", "a"}));

        // A list with any other condition reads its own rows, and so does a
        // list loaded after another window wrote.
        RowSet group(t.db());
        ConfigurePersons(group);
        group.setSharedRead(true);
        group.setCondition("PGroup = ?", {"G"});
        group.load();
        QVERIFY(!group.sharesRows());
        AddClient(t, "E", "E");
        RowSet third(t.db());
        ConfigurePersons(third);
        third.setSharedRead(true);
        third.load();
        QVERIFY(!third.sharesRows());
        QCOMPARE(third.rowCount(), 4);
        // The first list, sorted again, reads the new rows or takes them.
        QVERIFY(first.requery("Pname", false));
        QCOMPARE(Names(first), (QStringList{"a", "Cc", "D", "E"}));
        QVERIFY(first.sharesRows());
    }

    // A condition's values are bound as Qt SQL binds them: a null text is
    // NULL (which equals nothing), not an empty text.
    void conditionValuesAreBoundAsQtSqlBindsThem()
    {
        TestDatabase t;
        t.exec("INSERT INTO Person (Pname, Ptel) VALUES (?, ?)", {QString(""), "1"});
        t.exec("INSERT INTO Person (Pname, Ptel) VALUES (NULL, ?)", {"2"});
        struct Case {
            QString condition;
            QVariantList params;
            QStringList phones;
        };
        const Case cases[] = {
            {"Pname = ?", {QString()}, {}},
            {"Pname IS ?", {QString()}, {"2"}},
            {"Pname = ?", {QString("")}, {"1"}},
            {"Pname IS ?", {QByteArray()}, {"2"}},
        };
        for (const Case& c : cases) {
            RowSet rows(t.db());
            ConfigurePersons(rows);
            rows.setCondition(c.condition, c.params);
            rows.load();
            QStringList phones;
            for (int r = 0; r < rows.rowCount(); ++r)
                phones << rows.value(r, "Ptel").toString();
            QCOMPARE(phones, c.phones);
        }
    }

    // The shared rows are their connection's: a list over another
    // connection to the same file reads its own.
    void sharedRowsBelongToTheirConnection()
    {
        TestDatabase t;
        AddClient(t, "A", "1");
        auto sharedList = [](DbConnection& db) {
            auto rows = std::make_unique<RowSet>(db);
            ConfigurePersons(*rows);
            rows->setSharedRead(true);
            rows->load();
            return rows;
        };
        const auto first = sharedList(t.db());
        DbConnection other;
        other.open(t.path());
        const auto elsewhere = sharedList(other);
        QVERIFY(!first->sharesRows());
        QVERIFY(!elsewhere->sharesRows());
        QVERIFY(sharedList(t.db())->sharesRows());
    }

    // holdRows() supplies columns and rows directly, with no setTable(). Such a list can be
    // filtered, sorted and loaded, but not written.
    void rowsHeldInMemory()
    {
        TestDatabase t;
        RowSet rows(t.db());
        QSignalSpy loaded(&rows, &RowSet::loaded);
        rows.holdRows(
            {{"Name", RowSet::ColumnKind::Text},
             {"Phone", RowSet::ColumnKind::Text},
             {"Joined", RowSet::ColumnKind::DateTime},
             {"Visits", RowSet::ColumnKind::Number}},
            {{"bob", "2", "2024-03-01T09:30:00", 3}, {"Ann", "1", "2023-12-24", 10}, {"ann", "3", QVariant(), 2}});
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(rows.rowCount(), 3);
        QCOMPARE(rows.counterText(), QString("3 / 1"));
        QVERIFY(rows.setFilterText("Name", "an"));
        // "an" finds both Ann and ann: the filter ignores letter case here, although the sort
        // below does not.
        QCOMPARE(rows.rowCount(), 2);
        QVERIFY(!rows.canFilter({{"Joined", "2024"}}));
        QVERIFY(!rows.canFilter({{"Visits", "1"}}));
        // Letter case counts in memory; equal values keep the order given.
        QVERIFY(rows.requery("Name", false));
        // The filter is still on, so Ann and ann are compared. Upper case ranks before lower case
        // by character code, which puts Ann with phone 1 first.
        QCOMPARE(rows.value(0, "Phone").toString(), QString("1"));
        QVERIFY(rows.requery("Visits", true));
        // Visits is compared as a number, so 10 ranks above 2. Compared as text, "2" would come
        // first.
        QCOMPARE(rows.value(0, "Phone").toString(), QString("1"));
        rows.load();
        // load() drops both the filter and the sort and shows the rows in the order they were
        // handed over.
        QCOMPARE(rows.rowCount(), 3);
        QCOMPARE(rows.value(0, "Name").toString(), QString("bob"));
        // One signal came from holdRows() and one from load(). The filter and the two sorts sent
        // none.
        QCOMPARE(loaded.count(), 2);
        // Never written.
        QVERIFY(!rows.setValue("Name", "x"));
        QVERIFY(!rows.addNew());
        QVERIFY(!rows.deleteCurrent());
        QCOMPARE(rows.rowCount(), 3);
    }

    // A column's kind decides how its values are shown and whether a filter text may be set on it.
    void columnKindsSetFilterAndDisplay()
    {
        TestDatabase t;
        // The first row holds a date with time, a date alone and a time alone. The second holds a
        // text that is no date, and missing values.
        t.exec("INSERT INTO OutBoxSMS (OutName, OutDate, StartDate, StartTime, OutFlash) "
               "VALUES ('A', '2024-03-01T09:30:00', '2024-03-02', '08:15:00', 1), ('B', 'soon', NULL, NULL, 0)");
        RowSet rows(t.db());
        rows.setTable("OutBoxSMS", "OutID");
        for (const char* column : {"OutDate", "StartDate", "StartTime"})
            rows.setColumnKind(column, RowSet::ColumnKind::DateTime);
        rows.load();
        const QLocale locale;
        const int date = rows.columnIndex("OutDate");
        // The form follows the value: a date with time, a date or a time is shown as such in the
        // locale's short format, though all three columns have the same kind.
        QCOMPARE(rows.displayText(date, rows.value(0, date)),
                 locale.toString(QDateTime(QDate(2024, 3, 1), QTime(9, 30)), QLocale::ShortFormat));
        // Text that cannot be read as a date is shown unchanged, so nothing stored is hidden. A
        // missing value is shown as empty text.
        QCOMPARE(rows.displayText(date, rows.value(1, date)), QString("soon"));
        const int start = rows.columnIndex("StartDate");
        QCOMPARE(rows.displayText(start, rows.value(0, start)),
                 locale.toString(QDate(2024, 3, 2), QLocale::ShortFormat));
        QCOMPARE(rows.displayText(start, rows.value(1, start)), QString());
        const int time = rows.columnIndex("StartTime");
        QCOMPARE(rows.displayText(time, rows.value(0, time)), locale.toString(QTime(8, 15), QLocale::ShortFormat));
        // No kind was set for OutFlash or OutName; the list works out Number and Text by itself.
        QCOMPARE(rows.columnKind(rows.columnIndex("OutFlash")), RowSet::ColumnKind::Number);
        QCOMPARE(rows.columnKind(rows.columnIndex("OutName")), RowSet::ColumnKind::Text);
        QVERIFY(rows.canFilter({{"OutName", "A"}}));
        QVERIFY(!rows.canFilter({{"OutDate", "2024"}}));
        QVERIFY(!rows.canFilter({{"OutFlash", "1"}}));
    }

    // Own writes are followed by the list, writes from elsewhere are noticed at the next sort, and
    // in both cases requery() shows what the table holds.
    void aSortAfterAnotherWriteReadsTheRowsAgain()
    {
        TestDatabase t;
        AddClient(t, "B", "1");
        RowSet rows(t.db());
        ConfigurePersons(rows);
        rows.load();
        // The list's own writes keep its rows in step.
        QVERIFY(rows.setValue("Pname", "C"));
        QVERIFY(rows.writeCurrent());
        QVERIFY(rows.requery("Pname", false));
        QCOMPARE(Names(rows), QStringList{"C"});
        // Another window writes: the sort shows its row.
        AddClient(t, "A", "2");
        QVERIFY(rows.requery("Pname", false));
        QCOMPARE(Names(rows), (QStringList{"A", "C"}));
        t.exec("UPDATE Person SET Pname = 'Z' WHERE Pname = 'A'");
        QVERIFY(rows.requery("Pname", true));
        QCOMPARE(Names(rows), (QStringList{"Z", "C"}));
    }

    void deleteAllRemovesEveryRow()
    {
        TestDatabase t;
        AddClient(t, "A", "1");
        AddClient(t, "B", "2");
        AddClient(t, "C", "3");
        AddClient(t, "Other", "4", "H");
        RowSet rows(t.db());
        ConfigurePersons(rows);
        // The value is bound to the placeholder. deleteAll() must stay within this condition:
        // "Other" in group H survives.
        rows.setCondition("PGroup = ?", {"G"});
        rows.load();
        QCOMPARE(rows.rowCount(), 3);
        // deleteAll() returns the number of rows it could not delete, so 0 means complete success.
        QCOMPARE(rows.deleteAll(), 0);
        QCOMPARE(rows.counterText(), QStringLiteral("0 / 0"));
        QCOMPARE(t.count("Person"), 1);
        QCOMPARE(t.db().scalar("SELECT Pname FROM Person").toString(), QStringLiteral("Other"));
    }

    void deleteAllKeepsRowsThatFailed()
    {
        TestDatabase t;
        AddClient(t, "A", "1");
        AddClient(t, "B", "2");
        AddClient(t, "C", "3");
        RowSet rows(t.db());
        ConfigurePersons(rows);
        rows.load();
        // B is gone behind the list's back: its delete touches no row.
        t.exec("DELETE FROM Person WHERE Pname = 'B'");
        // A and C are deleted and B counts as the one failure. B stays in the list although the
        // table is now empty.
        QCOMPARE(rows.deleteAll(), 1);
        QCOMPARE(Names(rows), QStringList{"B"});
        QCOMPARE(t.count("Person"), 0);

        RowSet again(t.db());
        ConfigurePersons(again);
        AddClient(t, "D", "4");
        AddClient(t, "E", "5");
        again.load();
        t.exec("DELETE FROM Person WHERE Pname = 'D'");
        // With true the deletion is all or nothing: the failure on D also undoes the delete of E,
        // so both stay in the list and E stays in the table.
        QCOMPARE(again.deleteAll(true), 1);
        QCOMPARE(Names(again), (QStringList{"D", "E"}));
        QCOMPARE(t.count("Person"), 1);
    }

    // Moving away from a changed row writes it first. If that write is refused, the move does not
    // happen and the edit is kept for correction.
    void refusedWriteKeepsTheRowCurrent()
    {
        TestDatabase t;
        AddClient(t, "A", "111");
        AddClient(t, "B", "222");
        AddClient(t, "C", "333");
        RowSet rows(t.db());
        ConfigurePersons(rows);
        rows.load();
        QSignalSpy refused(&rows, &RowSet::moveRefused);
        // A phone that another client has: the unique column refuses it.
        QVERIFY(rows.setValue("Ptel", "222"));
        QVERIFY(rows.isDirty());
        QVERIFY(!rows.moveTo(2));
        QCOMPARE(rows.currentRow(), 0);
        QCOMPARE(refused.count(), 1);
        // The second argument of moveRefused is the row that was asked for.
        QCOMPARE(refused.first().at(1).toInt(), 2);
        QVERIFY(!rows.lastError().description.isEmpty());
        // The refused value remains in the list for the user to correct, while the table keeps
        // 111.
        QCOMPARE(rows.currentValue("Ptel").toString(), QStringLiteral("222"));
        QCOMPARE(t.db().scalar("SELECT Ptel FROM Person WHERE Pname = 'A'").toString(), QStringLiteral("111"));

        // A guard can refuse as well, before the database is asked.
        bool guardAnswer = false;
        int guardCalls = 0;
        // The lambda captures by reference, so setting guardAnswer later changes the answer
        // without installing a new guard.
        rows.setWriteGuard([&] {
            ++guardCalls;
            return guardAnswer;
        });
        QVERIFY(!rows.moveNext());
        QCOMPARE(guardCalls, 1);
        // The count is still 1: a refusal by the guard sends no moveRefused, unlike a refusal by
        // the database.
        QCOMPARE(refused.count(), 1);

        // Corrected, the move writes the row and happens.
        guardAnswer = true;
        QVERIFY(rows.setValue("Ptel", "444"));
        QVERIFY(rows.moveNext());
        QCOMPARE(rows.currentRow(), 1);
        QCOMPARE(t.db().scalar("SELECT Ptel FROM Person WHERE Pname = 'A'").toString(), QStringLiteral("444"));

        // Dropping a change brings the stored values back.
        QVERIFY(rows.setValue("Pname", "Changed"));
        // The current row is now B, because the move succeeded. Only its pending edit is dropped.
        rows.cancelChanges();
        QCOMPARE(rows.currentValue("Pname").toString(), QStringLiteral("B"));
        QVERIFY(!rows.isDirty());
    }

    // An UPDATE or DELETE that matches no row is no error in SQL. The list must go by the number
    // of rows touched, or an edit to a vanished row would seem saved.
    void updateTouchingNoRowIsAFailure()
    {
        TestDatabase t;
        AddClient(t, "A", "1");
        AddClient(t, "B", "2");
        RowSet rows(t.db());
        ConfigurePersons(rows);
        rows.load();
        t.exec("DELETE FROM Person WHERE Pname = 'A'");
        QVERIFY(rows.setValue("Pname", "A2"));
        QVERIFY(!rows.writeCurrent());
        QVERIFY(rows.isDirty());
        // The row is still dirty, so the move tries to write it again, fails again and leaves row
        // 0 current.
        QVERIFY(!rows.moveNext());
        QCOMPARE(rows.currentRow(), 0);
        QCOMPARE(t.count("Person"), 1);
        // A delete that touches no row fails too, and the row stays.
        rows.cancelChanges();
        QVERIFY(!rows.deleteCurrent());
        // The list keeps showing A until it is read again, although the table no longer has it.
        QCOMPARE(rows.rowCount(), 2);
    }

    // Follows a new row through three endings: written, dropped and refused.
    void addNewWritesWithBoundValuesAndGetsItsKey()
    {
        TestDatabase t;
        AddClient(t, "A", "1");
        RowSet rows(t.db());
        ConfigurePersons(rows);
        rows.load();
        QSignalSpy written(&rows, &RowSet::rowWritten);
        QVERIFY(rows.addNew());
        QVERIFY(rows.isAddingRow());
        // The pending row already counts in the total and is current, before the table knows of
        // it.
        QCOMPARE(rows.counterText(), QStringLiteral("2 / 2"));
        // The key comes from the database at the write, so until then it is invalid or null.
        QVERIFY(!rows.currentKey().isValid() || rows.currentKey().isNull());
        // If the text were pasted into the statement, its quote would end the string and the rest
        // would run as SQL. Bound as a value, it is stored letter for letter.
        QVERIFY(rows.setValue("Pname", "O'Hara'); DELETE FROM Person; --"));
        QVERIFY(rows.setValue("Ptel", "+44 20"));
        QVERIFY(rows.writeCurrent());
        QVERIFY(!rows.isAddingRow());
        QCOMPARE(written.count(), 1);
        // The second argument of rowWritten is true here, where the row was newly added.
        QCOMPARE(written.first().at(1).toBool(), true);
        QVERIFY(rows.currentKey().toLongLong() > 0);
        QCOMPARE(t.count("Person"), 2);
        QCOMPARE(t.db().scalar("SELECT Pname FROM Person WHERE PID = ?", {rows.currentKey()}).toString(),
                 QStringLiteral("O'Hara'); DELETE FROM Person; --"));

        // A new row never written leaves no trace when dropped; the row
        // current before it comes back.
        QVERIFY(rows.moveFirst());
        QVERIFY(rows.addNew());
        QVERIFY(rows.setValue("Pname", "Dropped"));
        rows.cancelChanges();
        QCOMPARE(rows.rowCount(), 2);
        QCOMPARE(rows.currentRow(), 0);
        QCOMPARE(t.count("Person"), 2);

        // A refused new row stays pending with its values.
        QVERIFY(rows.addNew());
        QVERIFY(rows.setValue("Ptel", "1"));
        // Phone "1" belongs to A, so the unique column refuses the insert. The row stays in the
        // adding state, and moving away is refused too because it would need the same write.
        QVERIFY(!rows.writeCurrent());
        QVERIFY(rows.isAddingRow());
        QCOMPARE(rows.currentValue("Ptel").toString(), QStringLiteral("1"));
        QVERIFY(!rows.moveFirst());
        QCOMPARE(rows.currentRow(), 2);
    }

    // A list longer than the first read: the counter is whole at once, the
    // rest arrives through the event loop in the plain read's order, and
    // whatever needs every row (a filter, a sort, a key search, a re-load
    // or the end of the RowSet) never sees or mixes a part of it.
    void longListIsReadInSlices()
    {
        TestDatabase t;
        AddLongList(t);
        RowSet plain(t.db());
        ConfigurePersons(plain);
        plain.setOrder("Pname");
        plain.setReadSizes(1000, 1000);
        plain.load();
        QVERIFY(!plain.isReading());
        QStringList expected;
        for (int r = 0; r < plain.rowCount(); ++r)
            expected << plain.key(r).toString() + '|' + plain.value(r, "Pname").toString();
        QCOMPARE(expected.size(), 230);

        auto keysOf = [](const RowSet& rows) {
            QStringList keys;
            for (int r = 0; r < rows.readRowCount(); ++r)
                keys << rows.key(r).toString() + '|' + rows.value(r, "Pname").toString();
            return keys;
        };

        {
            RowSet rows(t.db());
            ConfigurePersons(rows);
            rows.setOrder("Pname");
            rows.setReadSizes(40, 25);
            QSignalSpy appended(&rows, &RowSet::rowsAppended);
            QSignalSpy finished(&rows, &RowSet::readingFinished);
            rows.load();
            QVERIFY(rows.isReading());
            QCOMPARE(rows.readRowCount(), 40);
            QCOMPARE(rows.counterText(), QStringLiteral("230 / 1"));
            QTRY_VERIFY(!rows.isReading());
            QCOMPARE(finished.count(), 1);
            QVERIFY(appended.count() >= 2);
            // The appended ranges join end to end.
            int next = 40;
            for (const QList<QVariant>& range : appended) {
                QCOMPARE(range.at(0).toInt(), next);
                next = range.at(1).toInt() + 1;
            }
            QCOMPARE(next, 230);
            QCOMPARE(keysOf(rows), expected);
            QCOMPARE(rows.counterText(), QStringLiteral("230 / 1"));
        }

        // A filter before the reading ended sees every row.
        {
            RowSet rows(t.db());
            ConfigurePersons(rows);
            rows.setOrder("Pname");
            rows.setReadSizes(40, 25);
            rows.load();
            QVERIFY(rows.setFilterText("Pname", "n09"));
            QVERIFY(!rows.isReading());
            int wanted = 0;
            for (const QString& k : expected)
                wanted += k.section('|', 1).startsWith("n09");
            QVERIFY(wanted > 0);
            QCOMPARE(rows.rowCount(), wanted);
            QCOMPARE(rows.counterText(), QStringLiteral("%1 / 1").arg(wanted));
        }

        // So does a sort, a move to the end and a key among the unread rows.
        {
            RowSet rows(t.db());
            ConfigurePersons(rows);
            rows.setOrder("Pname");
            rows.setReadSizes(40, 25);
            rows.load();
            const QVariant lastKey = QVariant(expected.last().section('|', 0, 0).toLongLong());
            QCOMPARE(rows.rowOfKey(lastKey), 229);
            rows.load();
            QVERIFY(rows.isReading());
            QVERIFY(rows.moveLast());
            QCOMPARE(rows.counterText(), QStringLiteral("230 / 230"));
            rows.load();
            QVERIFY(rows.requery("Pname", true));
            QCOMPARE(rows.rowCount(), 230);
            QString highest;
            for (const QString& k : expected)
                highest = std::max(highest, k.section('|', 1));
            QCOMPARE(keysOf(rows).first().section('|', 1), highest);
        }

        // A re-load while slices are pending starts afresh, and a RowSet
        // destroyed while reading leaves no slice behind.
        {
            RowSet rows(t.db());
            ConfigurePersons(rows);
            rows.setOrder("Pname");
            rows.setReadSizes(40, 25);
            rows.load();
            QCoreApplication::processEvents();
            rows.load();
            QCOMPARE(rows.readRowCount(), 40);
            QTRY_VERIFY(!rows.isReading());
            QCOMPARE(keysOf(rows), expected);
        }
        {
            auto* rows = new RowSet(t.db());
            ConfigurePersons(*rows);
            rows->setReadSizes(40, 25);
            rows->load();
            QVERIFY(rows->isReading());
            delete rows;
            QTest::qWait(50);
        }

        // A table changed by another write before the rest was read: the
        // list is read again whole, with no row twice or missing.
        {
            RowSet rows(t.db());
            ConfigurePersons(rows);
            rows.setOrder("Pname");
            rows.setReadSizes(40, 25);
            rows.load();
            AddClient(t, "a-first", "+1999");
            QTRY_VERIFY(!rows.isReading());
            QCOMPARE(rows.rowCount(), 231);
            QCOMPARE(rows.counterText(), QStringLiteral("231 / 1"));
            QCOMPARE(rows.value(rows.rowCount() - 1, "Pname").toString(), expected.last().section('|', 1));
            QCOMPARE(rows.rowOfKey(rows.key(0)), 0);
            QStringList names;
            for (int r = 0; r < rows.rowCount(); ++r)
                names << rows.value(r, "Pname").toString();
            QCOMPARE(names.count("a-first"), 1);
            QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), 231 - 6); // the empty names are one
        }
    }

    // A sort after another window wrote the table reads a filtered list
    // again in slices, filtering each as it comes: once read it holds what
    // one read at once holds, and meanwhile its counter counts only rows
    // that passed, with the first of them current. Where an index finds the
    // rows of the filter (the name), they are read first.
    void filteredListReadAgainInSlices_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QString>("filterColumn");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("meanwhile");
        QTest::addColumn<bool>("firstRowsPass");

        QTest::newRow("rows pass from the first") << "Ptel" << false << "Pname"
                                                  << "n0" << int(Nothing) << true;
        QTest::newRow("rows of the filter read first") << "Pname" << false << "Pname"
                                                       << "n2" << int(Nothing) << true;
        QTest::newRow("last rows of the order read first") << "Pname" << true << "Pname"
                                                           << "N0" << int(Nothing) << true;
        QTest::newRow("no index: first row passes in a later slice") << "Pname" << false << "PField1"
                                                                     << "LATE" << int(Nothing) << false;
        QTest::newRow("no row passes") << "Pname" << true << "Pname"
                                       << "zz" << int(Nothing) << false;
        // The database folds ASCII letters only: the list finds "Émile" too.
        QTest::newRow("a row the database does not take for the filter's") << "Pname" << false << "Pname"
                                                                           << "é" << int(Nothing) << true;
        QTest::newRow("every row wanted at once") << "Ptel" << true << "Pname"
                                                  << "n1" << int(EveryRowWanted) << true;
        QTest::newRow("table written again") << "Ptel" << false << "Pname"
                                             << "n0" << int(TableWrittenAgain) << true;
        QTest::newRow("table written again, rows of the filter first") << "Pname" << true << "Pname"
                                                                       << "n0" << int(TableWrittenAgain) << true;
    }

    void filteredListReadAgainInSlices()
    {
        QFETCH(QString, column);
        QFETCH(bool, descending);
        QFETCH(QString, filterColumn);
        QFETCH(QString, filter);
        QFETCH(int, meanwhile);
        QFETCH(bool, firstRowsPass);

        TestDatabase t;
        AddLongList(t);
        RowSet rows(t.db());
        ConfigurePersons(rows);
        rows.setReadSizes(40, 25);
        rows.load();
        QTRY_VERIFY(!rows.isReading());
        QVERIFY(rows.setFilterText(filterColumn, filter));
        // Another window renames a client (into the rows of the filter "n0")
        // and adds three, "Émile" first in name order.
        t.exec("UPDATE Person SET Pname = 'n0x' WHERE Ptel = '+44229'");
        AddClient(t, "ézz", "+4488887");
        AddClient(t, "Émile", "+4488888");
        AddClient(t, "éa", "+4488889");
        QVERIFY(rows.requery(column, descending));
        QVERIFY(rows.isReading());
        QCOMPARE(rows.readRowCount() > 0, firstRowsPass);

        QList<QVariant> wantedAtOnce;
        if (meanwhile == EveryRowWanted)
            wantedAtOnce = rows.keys();
        else if (meanwhile == TableWrittenAgain)
            AddClient(t, filter + "-new", "+4499999");
        QStringList counters;
        QList<int> found;
        for (int turn = 0; rows.isReading() && turn < 1000; ++turn) {
            counters << rows.counterText();
            found << rows.readRowCount();
            QCoreApplication::processEvents();
        }
        QVERIFY(!rows.isReading());

        RowSet whole(t.db());
        ConfigurePersons(whole);
        QVERIFY(whole.setOrder(column, descending));
        whole.load();
        QVERIFY(!whole.isReading());
        QVERIFY(whole.setFilterText(filterColumn, filter));
        QList<QVariant> keys;
        for (int r = 0; r < rows.readRowCount(); ++r)
            keys << rows.key(r);
        QCOMPARE(keys, whole.keys());
        QCOMPARE(rows.counterText(), whole.counterText());
        QCOMPARE(rows.currentRow(), whole.currentRow());
        if (meanwhile == EveryRowWanted)
            QCOMPARE(wantedAtOnce, whole.keys());
        for (qsizetype i = 0; i < counters.size(); ++i)
            QCOMPARE(counters[i], QStringLiteral("%1 / %2").arg(found[i]).arg(found[i] > 0 ? 1 : 0));

        // Every row is held in the list's order: without the filter the
        // list is the whole read.
        rows.clearFilter();
        whole.clearFilter();
        QCOMPARE(rows.keys(), whole.keys());
    }

    // Uses the default read sizes, so it also shows that rowCount() is whole straight after
    // load(), without waiting for the event loop.
    void largeListIsWholeAfterFilterAndSort()
    {
        // Timing figures of this list belong to bench_clients; here only
        // what a long list read in slices must show.
        TestDatabase t;
        {
            QSqlDatabase db = t.db().database();
            db.transaction();
            QSqlQuery insert(db);
            insert.prepare("INSERT INTO Person (Pname, Ptel, PGroup, PField1) VALUES (?, ?, ?, ?)");
            for (int i = 0; i < 100000; ++i) {
                // 7919 shares no factor with 100000, so each number from 0 to 99999 appears once,
                // in scattered order.
                insert.addBindValue(QStringLiteral("Client %1").arg(i * 7919 % 100000));
                insert.addBindValue(QStringLiteral("+44%1").arg(i, 8, 10, QLatin1Char('0')));
                insert.addBindValue(QStringLiteral("Group %1").arg(i % 20));
                insert.addBindValue(QStringLiteral("Field %1").arg(i));
                QVERIFY(insert.exec());
            }
            db.commit();
        }
        RowSet rows(t.db());
        ConfigurePersons(rows);
        rows.load();
        QCOMPARE(rows.rowCount(), 100000);
        QVERIFY(rows.setFilterText("Pname", "client 1"));
        // Numbers below 100000 that begin with 1: 1 + 10 + 100 + 1000 + 10000 = 11111.
        QCOMPARE(rows.rowCount(), 11111);
        QVERIFY(rows.requery("Pname", true));
        QCOMPARE(rows.rowCount(), 11111);
        // Names sort as text, so "Client 19999" is the highest that begins with "Client 1", and
        // the filter still holds after the sort.
        QCOMPARE(rows.value(0, "Pname").toString(), QString("Client 19999"));
    }
};

// Builds a main() with a QCoreApplication and no GUI, which is enough for the event loop that the
// slice test needs.
QTEST_GUILESS_MAIN(TestRowSet)
#include "test_rowset.moc"
