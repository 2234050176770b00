#include "base/records/client_import.h"
#include "base/records/xls_book.h"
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
    return QFINDTESTDATA("fixtures/import_clients.xls");
}

// Formula cells with the results they show, made by the same script.
QString FormulaFixture()
{
    return QFINDTESTDATA("fixtures/import_formulas.xls");
}

// A stand-in for the workbook reader: a shell script.
QString Script(const QTemporaryDir& dir, const QByteArray& body)
{
    const QString path = WriteTemp(dir, "reader.sh", "#!/bin/sh\n" + body + "\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

SheetData ReadFixtureSheet(int index)
{
    XlsWorkbook book;
    SheetData sheet;
    QString error;
    if (!book.open(Fixture(), &error) || !book.readSheet(index, &sheet, &error))
        qWarning("fixture: %s", qPrintable(error));
    return sheet;
}

QStringList Clients(TestDatabase& t)
{
    QStringList rows;
    QSqlQuery q = t.db().exec("SELECT Pname, Ptel, PGroup, PField1, PField5 FROM Person ORDER BY PID");
    while (q.next()) {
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
        QTest::newRow("large whole") << 1e20 << "100000000000000000000";
        QTest::newRow("2^53") << 9007199254740992.0 << "9007199254740992";
        // Beyond 2^53 a double holds fewer digits than the number's places:
        // those digits and zeros, never digits of its binary form.
        QTest::newRow("beyond 2^53") << 12345678901234567890.0 << "12345678901234567000";
        QTest::newRow("beyond 2^53, negative") << -1234567890123456789.0 << "-1234567890123456800";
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

    void formulaCellsGiveTheResultsTheyShow()
    {
        XlsWorkbook book;
        SheetData sheet;
        QString error;
        QVERIFY2(book.open(FormulaFixture(), &error) && book.readSheet(0, &sheet, &error), qPrintable(error));
        QStringList shown;
        for (const QStringList& row : sheet.rows)
            shown << row.mid(0, 2).join(QLatin1Char('|')).left(24);
        QCOMPARE(shown,
                 QStringList({
                     "Diana|447700900132", // a text and a number formula
                     "Eli|TRUE",
                     "Fay|",                     // an error value shows nothing to import
                     "Gus|12345678901234567000", // beyond 2^53
                     "Hal|12345678901234567000",
                     "Ida|2026-05-03", // a number formatted as a date
                     QString(24, QChar(0xE9)),
                 }));
        // A text longer than one record, carried on in the next.
        QCOMPARE(sheet.rows[6][0], QString(9000, QChar(0xE9)));
        QCOMPARE(sheet.rows[6][1], QStringLiteral("+447700900133"));

        // Saved by a spreadsheet program: its formula names and phones.
        QVERIFY2(book.open(QFINDTESTDATA("fixtures/saved_by_gnumeric.xls"), &error), qPrintable(error));
        SheetData saved;
        QVERIFY2(book.readSheet(0, &saved, &error), qPrintable(error));
        QCOMPARE(ClientImport::PreviewLines(saved),
                 QStringList({"Name:Client", "Diana:447700900132", "Eve:447700900134", "ZED:447700900133"}));

        TestDatabase t;
        const ClientImport::Result result = ClientImport::Import(t.db(), ClientImport::Candidates(sheet));
        // Hal's phone is Gus's: refused.
        QCOMPARE(result.imported, 6);
        QCOMPARE(result.skipped, 1);
        QCOMPARE(t.db().scalar("SELECT Ptel FROM Person WHERE Pname = 'Diana'").toString(),
                 QStringLiteral("447700900132"));
    }

    void everyChangedByteGivesCellsOrAReason()
    {
        // The reader's own function, in this process: a workbook with any
        // one byte changed is read or refused with a reason, never more.
        const QByteArray good = ReadFile(Fixture());
        QVERIFY(!good.isEmpty());
        int refused = 0;
        for (qsizetype at = 0; at < good.size(); ++at) {
            for (const char change : {'\xFF', '\x00'}) {
                QByteArray bytes = good;
                if (bytes[at] == change)
                    continue;
                bytes[at] = change;
                XlsBook book;
                QString error;
                if (!ReadXlsBook(bytes, &book, &error)) {
                    QVERIFY(!error.isEmpty());
                    ++refused;
                }
            }
        }
        QVERIFY(refused > 0);
        // Cut short anywhere.
        for (qsizetype size = 0; size < good.size(); size += 97) {
            XlsBook book;
            ReadXlsBook(good.left(size), &book);
        }
    }

    void aReaderThatCrashesOrHangsIsAReason_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("reason");
        QTest::newRow("crash") << QByteArray("kill -SEGV $$") << "the workbook reader stopped on it";
        QTest::newRow("hang") << QByteArray("exec sleep 30") << "took longer than 0.5 seconds";
        QTest::newRow("no answer") << QByteArray("echo nonsense") << "gave no answer";
        QTest::newRow("missing") << QByteArray() << "could not be started";
    }

    void aReaderThatCrashesOrHangsIsAReason()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString program = script.isEmpty() ? dir.filePath("missing") : Script(dir, script);
        XlsWorkbook::SetReader({program, 500});
        XlsWorkbook book;
        QString error;
        QVERIFY(!book.open(Fixture(), &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY(!book.isOpen());

        // A sheet read after a good opening fails the same way.
        XlsWorkbook::SetReader({});
        QVERIFY2(book.open(Fixture(), &error), qPrintable(error));
        XlsWorkbook::SetReader({program, 500});
        SheetData sheet;
        QVERIFY(!book.readSheet(0, &sheet, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        XlsWorkbook::SetReader({});
        QVERIFY(book.readSheet(0, &sheet, &error));
        QCOMPARE(sheet.rows.size(), size_t(6));
    }

    void previewListsTheRowsWithANameOnly()
    {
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
        QVERIFY(t.db().scalar("SELECT count(*) FROM Person WHERE Ptel IS NULL").toInt() == 1);
        QCOMPARE(ClientImport::FinishedText(result),
                 QStringLiteral("Data Import is Finished\r\nClients Imported : 3\r\nRows Skipped : 2"));

        // Again: every row is refused, nothing changes.
        const ClientImport::Result again = ClientImport::Import(t.db(), ClientImport::Candidates(sheet));
        QCOMPARE(again.imported, 0);
        QCOMPARE(again.skipped, 5);
        QCOMPARE(t.count("Person"), 4);
    }

    void aFailedImportAddsNothing()
    {
        TestDatabase t;
        // A failure that is no refusal of one row ends the import and
        // takes back the rows added before it.
        t.exec("CREATE TABLE Gone (x)");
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
        QCOMPARE(t.count("Person"), 0);
    }
};

QTEST_GUILESS_MAIN(TestClientImport)
#include "test_client_import.moc"
