/*
 * Checks the way from an .xls workbook to rows in the Person table. XlsWorkbook turns a sheet into
 * headings and rows of text, Candidates() picks the rows that can become clients, and Import()
 * adds them and counts those it refuses. Most tests use the same fixture workbook, so its contents
 * and the expected lists here must change together.
 */
#include "base/records/client_import.h"
#include "base/records/xls_reader.h"
#include "records/records_support.h"
#include "support/test_database.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace RecordsTest;

namespace {

// Made by fixtures/make_import_xls.py (python3-xlwt).
QString Fixture()
{
    // Looked up relative to this source file, among other places. The result is empty when nothing
    // is found, and opening the workbook then fails.
    return QFINDTESTDATA("fixtures/import_clients.xls");
}

SheetData ReadFixtureSheet(int index)
{
    XlsWorkbook book;
    SheetData sheet;
    QString error;
    // A failure only prints a warning and returns the sheet as it is, so the caller's comparison
    // is what fails. readSheet() is not reached when open() has failed.
    if (!book.open(Fixture(), &error) || !book.readSheet(index, &sheet, &error))
        qWarning("fixture: %s", qPrintable(error));
    return sheet;
}

QStringList Clients(TestDatabase& t)
{
    QStringList rows;
    QSqlQuery q = t.db().exec("SELECT Pname, Ptel, PGroup, PField1, PField5 FROM Person ORDER BY PID");
    while (q.next()) {
        // Name and phone are shown as text, the other three columns only as "-" for NULL or "?"
        // for a value. A NULL phone and an empty one both give "Cara||-|-|-", so a test that must
        // tell them apart has to ask the database.
        rows << QStringLiteral("%1|%2|%3|%4|%5")
                    .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).isNull() ? "-" : "?",
                         q.value(3).isNull() ? "-" : "?", q.value(4).isNull() ? "-" : "?");
    }
    return rows;
}

} // namespace

class TestClientImport : public QObject {
    Q_OBJECT
private slots:
    void workbookListsItsSheetsAndReadsCellsAsText()
    {
        XlsWorkbook book;
        QString error;
        QVERIFY2(book.open(Fixture(), &error), qPrintable(error));
        QCOMPARE(book.sheetNames(), QStringList({"Clients", "Heading Only", "Second"}));

        SheetData sheet;
        QVERIFY(book.readSheet(0, &sheet, &error));
        // The empty third heading is named by its position.
        QCOMPARE(sheet.headings, QStringList({"Name", "Phone", "F3", "Note"}));
        QCOMPARE(sheet.rows.size(), size_t(6));
        QCOMPARE(sheet.rows[0], QStringList({"Ann", "+447700900001", "x", "first"}));
        QCOMPARE(sheet.rows[1][0], QString()); // the empty first cell
        // A phone stored as a number: whole, no ".0", no exponent.
        QCOMPARE(sheet.rows[2][1], QStringLiteral("447700900002"));
        QCOMPARE(sheet.rows[5][2], QStringLiteral("3.25"));

        QVERIFY(book.readSheet(1, &sheet, &error));
        QCOMPARE(sheet.headings, QStringList({"Name", "Phone"}));
        QVERIFY(sheet.rows.empty());
        QVERIFY(book.readSheet(2, &sheet, &error));
        QCOMPARE(sheet.headings, QStringList({"Client", "Mobile"}));
        // The workbook has sheets 0 to 2, so index 3 is refused.
        QVERIFY(!book.readSheet(3, &sheet, &error));
    }

    void numbersReadAsTheOperatorTypedThem_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("phone") << 447700900002.0 << "447700900002";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative") << -12.0 << "-12";
        QTest::newRow("fraction") << 3.25 << "3.25";
        // 1e20 does not fit a 64-bit integer, whose limit is about 9.2e18, so whole numbers cannot
        // simply be converted through one.
        QTest::newRow("large whole") << 1e20 << "100000000000000000000";
    }

    void numbersReadAsTheOperatorTypedThem()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(XlsWorkbook::NumberText(value), text);
    }

    void aFileThatIsNoWorkbookIsRefused()
    {
        QTemporaryDir dir;
        XlsWorkbook book;
        QString error;
        // The name ends in .xls but the content is comma-separated text: the content decides, not
        // the name.
        QVERIFY(!book.open(WriteTemp(dir, "clients.xls", "Name,Phone\r\nAnn,555\r\n"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!book.isOpen());
        QVERIFY(book.sheetNames().isEmpty());
        QVERIFY(!book.open(dir.filePath("missing.xls"), &error));
        // A workbook opened before is closed by a failed open.
        QVERIFY(book.open(Fixture(), &error));
        QVERIFY(!book.open(dir.filePath("missing.xls"), &error));
        QVERIFY(!book.isOpen());
    }

    void previewListsTheRowsWithANameOnly()
    {
        // The sheet has six rows; the one with an empty name is left out, which leaves five. The
        // first line is fixed and not taken from the headings, which are "Name" and "Phone". Cara
        // stays in although she has no phone.
        QCOMPARE(ClientImport::PreviewLines(ReadFixtureSheet(0)),
                 QStringList({"Name:Client", "Ann:+447700900001", "Bob:447700900002", "Ann:+447700900003",
                              "Cara:", "O'Neil <&>:+44 7700 900004"}));
        QCOMPARE(ClientImport::PreviewLines(ReadFixtureSheet(1)), QStringList({"Name:Client"}));
        QVERIFY(ClientImport::Candidates(ReadFixtureSheet(1)).empty());
    }

    void importAddsNameAndPhoneAndCountsRefusals()
    {
        TestDatabase t;
        // Already a client: this phone refuses a row of the sheet.
        t.exec("INSERT INTO Person (Pname, Ptel, PGroup) VALUES ('Zed', '+44 7700 900004', 'Staff')");
        const SheetData sheet = ReadFixtureSheet(0);
        const ClientImport::Result result = ClientImport::Import(t.db(), ClientImport::Candidates(sheet));
        // The second "Ann" and O'Neil (phone taken) are refused; Cara has no phone.
        QCOMPARE(result.imported, 3);
        QCOMPARE(result.skipped, 2);
        QCOMPARE(Clients(t),
                 QStringList({"Zed|+44 7700 900004|?|-|-", "Ann|+447700900001|-|-|-", "Bob|447700900002|-|-|-",
                              "Cara||-|-|-"}));
        // Cara's missing phone is stored as NULL, not as an empty text.
        QVERIFY(t.db().scalar("SELECT count(*) FROM Person WHERE Ptel IS NULL").toInt() == 1);
        QCOMPARE(ClientImport::FinishedText(result),
                 QStringLiteral("Data Import is Finished\r\nClients Imported : 3\r\nRows Skipped : 2"));

        // Again: every row is refused, nothing changes.
        const ClientImport::Result again = ClientImport::Import(t.db(), ClientImport::Candidates(sheet));
        QCOMPARE(again.imported, 0);
        // Cara is refused this time as well, and having no phone she can only clash by name.
        QCOMPARE(again.skipped, 5);
        QCOMPARE(t.count("Person"), 4);
    }

    void aFailedImportAddsNothing()
    {
        TestDatabase t;
        // A failure that is no refusal of one row ends the import and
        // takes back the rows added before it.
        t.exec("CREATE TABLE Gone (x)");
        // The trigger belongs to Person, so it survives the drop of Gone and then fails on the
        // missing table when Cara is inserted. That is a plain SQL error and not a broken
        // constraint, so it is not counted as a skipped row.
        t.exec("CREATE TRIGGER BreakImport BEFORE INSERT ON Person WHEN NEW.Pname = 'Cara' "
               "BEGIN INSERT INTO Gone VALUES (1); END");
        t.exec("DROP TABLE Gone");
        bool failed = false;
        try {
            ClientImport::Import(t.db(), ClientImport::Candidates(ReadFixtureSheet(0)));
        } catch (const AppError& error) {
            failed = true;
            QVERIFY2(error.record().description.contains("Gone"), qPrintable(error.record().description));
        }
        QVERIFY(failed);
        // Ann and Bob come before Cara and had already been inserted, so a count of 0 shows that
        // the whole import was rolled back.
        QCOMPARE(t.count("Person"), 0);
    }
};

QTEST_GUILESS_MAIN(TestClientImport)
#include "test_client_import.moc"
