#include "base/records/client_import.h"
#include "base/records/xls_book.h"
#include "base/records/xls_reader.h"
#include "records/records_support.h"
#include "records/xls_builder.h"
#include "support/test_database.h"

#include <QBuffer>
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
    // A failure only prints a warning and returns the sheet as it is, so the caller's comparison
    // is what fails. readSheet() is not reached when open() has failed.
    if (!book.open(Fixture(), &error) || !book.readSheet(index, &sheet, &error))
        qWarning("fixture: %s", qPrintable(error));
    return sheet;
}

// One text of 65,535 characters, which no cell holds, named by 2,000 cells
// (a workbook of 95 KB).
QByteArray LongTextNamedByManyCells()
{
    XlsBuilder builder;
    const int sheet = builder.sheet(QStringLiteral("Shared"));
    const int text = builder.sharedString(QString(65535, QLatin1Char('x')));
    for (int i = 0; i < 2000; ++i)
        builder.shared(sheet, quint16(i / 2), quint16(i % 2), quint32(text));
    return XlsFile(builder.stream());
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
        QCOMPARE(book.sheetNames(), QStringList({"Clients", "Heading Only", "Second", "From B3"}));

        SheetData sheet;
        QVERIFY(book.readSheet(0, &sheet, &error));
        // The empty third heading is named by its position.
        QCOMPARE(sheet.headings, QStringList({"Name", "Phone", "F3", "Note"}));
        QCOMPARE(sheet.rowCount(), size_t(6));
        QCOMPARE(sheet.row(0), QStringList({"Ann", "+447700900001", "x", "first"}));
        QCOMPARE(sheet.cell(1, 0), QString()); // the empty first cell
        // A phone stored as a number: whole, no ".0", no exponent.
        QCOMPARE(sheet.cell(2, 1), QStringLiteral("447700900002"));
        QCOMPARE(sheet.cell(5, 2), QStringLiteral("3.25"));

        QVERIFY(book.readSheet(1, &sheet, &error));
        QCOMPARE(sheet.headings, QStringList({"Name", "Phone"}));
        QCOMPARE(sheet.rowCount(), size_t(0));
        QVERIFY(book.readSheet(2, &sheet, &error));
        QCOMPARE(sheet.headings, QStringList({"Client", "Mobile"}));
        // A table that starts at B3: the sheet's used range is the table.
        QVERIFY(book.readSheet(3, &sheet, &error));
        QCOMPARE(sheet.headings, QStringList({"Client", "Phone", "Note"}));
        QCOMPARE(sheet.firstRow, 2);
        QCOMPARE(sheet.firstColumn, 1);
        QCOMPARE(sheet.row(2), QStringList({"Hana", "447700900007", "number phone"}));
        QVERIFY(!book.readSheet(4, &sheet, &error));
    }

    void theUsedRangeIsWhatTheSheetRecordsAndHolds_data()
    {
        QTest::addColumn<int>("firstRow");
        QTest::addColumn<int>("rowEnd");
        QTest::addColumn<int>("firstColumn");
        QTest::addColumn<int>("columnEnd");
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<QStringList>("lines");
        // Cells at C2:D3 and a lone value at E4.
        const QStringList table{"Name:Client", "Ann:555"};
        QTest::newRow("as the cells stand") << 1 << 4 << 2 << 5 << QStringList{"Name", "Phone", "F3"} << table;
        QTest::newRow("none recorded") << 0 << 0 << 0 << 0 << QStringList{"Name", "Phone", "F3"} << table;
        // Formatted cells before the table: the range starts there, as the
        // provider reads it (the table's own headings become a row).
        QTest::newRow("from A1") << 0 << 4 << 0 << 5 << QStringList{"F1", "F2", "F3", "F4", "F5"}
                                 << QStringList{"Name:Client"};
        // A range that leaves out cells holding values is widened to them.
        QTest::newRow("too small") << 1 << 2 << 2 << 3 << QStringList{"Name", "Phone", "F3"} << table;
        QTest::newRow("beyond a sheet") << 0 << 70000 << 0 << 300 << QStringList{"Name", "Phone", "F3"} << table;
    }

    void theUsedRangeIsWhatTheSheetRecordsAndHolds()
    {
        QFETCH(int, firstRow);
        QFETCH(int, rowEnd);
        QFETCH(int, firstColumn);
        QFETCH(int, columnEnd);
        QFETCH(QStringList, headings);
        QFETCH(QStringList, lines);
        XlsBuilder builder;
        const int s = builder.sheet(QStringLiteral("Offset"));
        if (rowEnd > 0)
            builder.dimensions(s, quint32(firstRow), quint32(rowEnd), quint16(firstColumn), quint16(columnEnd));
        builder.text(s, 1, 2, QStringLiteral("Name"));
        builder.text(s, 1, 3, QStringLiteral("Phone"));
        builder.text(s, 2, 2, QStringLiteral("Ann"));
        builder.number(s, 2, 3, 555);
        builder.text(s, 3, 4, QStringLiteral("note"));
        XlsBook book;
        QString error;
        QVERIFY2(ReadXlsBook(XlsFile(builder.stream()), &book, &error, 0), qPrintable(error));
        const SheetData sheet = SheetDataOf(book.sheets[0]);
        QCOMPARE(sheet.headings, headings);
        QCOMPARE(ClientImport::PreviewLines(sheet), lines);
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

    void formulaCellsGiveTheResultsTheyShow()
    {
        XlsWorkbook book;
        SheetData sheet;
        QString error;
        QVERIFY2(book.open(FormulaFixture(), &error) && book.readSheet(0, &sheet, &error), qPrintable(error));
        QStringList shown;
        for (size_t r = 0; r < sheet.rowCount(); ++r)
            shown << sheet.row(r).mid(0, 2).join(QLatin1Char('|')).left(24);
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
        QCOMPARE(sheet.cell(6, 0), QString(9000, QChar(0xE9)));
        QCOMPARE(sheet.cell(6, 1), QStringLiteral("+447700900133"));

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
        // An answer no workbook's reading gives is taken only up to its limit.
        QTest::newRow("endless answer") << QByteArray("cat /dev/zero") << "The workbook is too large to be read";
    }

    void aReaderThatCrashesOrHangsIsAReason()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const XlsReaderProgram program{script.isEmpty() ? dir.filePath("missing") : Script(dir, script), 500};
        XlsWorkbook book;
        QString error;
        QVERIFY(!book.open(Fixture(), &error, program));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY(!book.isOpen());

        // A sheet read after a good opening fails the same way.
        QVERIFY2(book.open(Fixture(), &error), qPrintable(error));
        SheetData sheet;
        QVERIFY(!book.readSheet(0, &sheet, &error, program));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY(book.readSheet(0, &sheet, &error));
        QCOMPARE(sheet.rowCount(), size_t(6));
    }

    void aTextLongerThanACellIsCutAndSharedNotCopied()
    {
        const QByteArray bytes = LongTextNamedByManyCells();
        XlsBook book;
        QString error;
        QVERIFY2(ReadXlsBook(bytes, &book, &error, 0), qPrintable(error));
        const XlsSheet& sheet = book.sheets[0];
        QCOMPARE(sheet.cells.size(), size_t(2000));
        QCOMPARE(sheet.cutCells, 2000);
        QCOMPARE(sheet.cells[0].text, QString(XlsCellTextLimit, QLatin1Char('x')));

        // The answer holds the text once, and reads back shared by its cells.
        const XlsAnswer answer{true, QString(), book};
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QVERIFY(WriteXlsAnswer(out, answer));
        QCOMPARE(out.size(), XlsAnswerSize(answer));
        QVERIFY2(out.size() < bytes.size(), qPrintable(QString::number(out.size())));
        XlsAnswer back;
        QVERIFY(ReadXlsAnswer(out.data(), &back));
        const XlsSheet& read = back.book.sheets[0];
        QCOMPARE(read.cutCells, 2000);
        QCOMPARE(read.cells.back().text.constData(), read.cells.front().text.constData());

        // A cut never splits a character of two halves.
        XlsBuilder wide;
        const int s = wide.sheet(QStringLiteral("Wide"));
        const int split = wide.sharedString(QString(XlsCellTextLimit - 1, QLatin1Char('a'))
                                            + QString::fromUtf8("\U0001F600") + QLatin1Char('b'));
        wide.shared(s, 0, 0, quint32(split));
        QVERIFY(ReadXlsBook(XlsFile(wide.stream()), &book, &error, 0));
        QCOMPARE(book.sheets[0].cells[0].text, QString(XlsCellTextLimit - 1, QLatin1Char('a')));
        QCOMPARE(ClientImport::CutCellsText(SheetDataOf(book.sheets[0])),
                 QStringLiteral("A Cell Of This Sheet Holds More Than 32767 Characters: Only Its First 32767 Are "
                                "Shown And Imported"));
    }

    void hostileWorkbooksTakeBoundedMemory_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("sparseSize"); // the file made this large with zeros a disk need not hold
        QTest::addColumn<QString>("reason");    // empty: the sheet is read
        QTest::addColumn<int>("rows");

        QTest::newRow("a long text named by many cells") << LongTextNamedByManyCells() << qint64(0) << QString() << 999;

        XlsBuilder wide;
        const int sheet = wide.sheet(QStringLiteral("Wide"));
        const int name = wide.sharedString(QStringLiteral("Name"));
        for (int row = 0; row < 65535; ++row) {
            wide.shared(sheet, quint16(row), 0, quint32(name));
            wide.number(sheet, quint16(row), 1, row);
        }
        wide.text(sheet, 65535, 255, QStringLiteral("far"));
        QTest::newRow("a value in column IV below two-column rows")
            << XlsFile(wide.stream()) << qint64(0) << QString() << 65535;

        XlsBuilder small;
        small.text(small.sheet(QStringLiteral("Small")), 0, 0, QStringLiteral("Name"));
        QTest::newRow("a chain of sectors that points at itself")
            << XlsFile(small.stream(), true, quint32(1) << 28) << (qint64(1) << 20) << QStringLiteral("damaged") << 0;
        QTest::newRow("zeros") << QByteArray() << (qint64(8) << 20) << QStringLiteral("not an Excel 97-2003 workbook")
                               << 0;
        QTest::newRow("larger than any workbook")
            << XlsFile(small.stream()) << XlsFileLimit + 1 << XlsTooLargeText() << 0;
    }

    void hostileWorkbooksTakeBoundedMemory()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, sparseSize);
        QFETCH(QString, reason);
        QFETCH(int, rows);
        QTemporaryDir dir;
        const QString path = WriteTemp(dir, "hostile.xls", bytes);
        if (sparseSize > 0)
            QVERIFY(QFile::resize(path, sparseSize));
        bytes.clear();

        // The program's part (the helper is another process): opening, the
        // sheet, the rows to import and the import itself.
        TestDatabase t;
        const MemoryRise rise;
        XlsWorkbook book;
        SheetData sheet;
        QString error;
        const bool read = book.open(path, &error) && book.readSheet(0, &sheet, &error);
        if (read)
            ClientImport::Import(t.db(), ClientImport::Candidates(sheet));
        const qint64 peak = rise.peakMb();
        qInfo("peak rise of the program: %lld MB", peak);
        if (reason.isEmpty()) {
            QVERIFY2(read, qPrintable(error));
            QCOMPARE(sheet.rowCount(), size_t(rows));
        } else {
            QVERIFY(!read);
            QVERIFY2(error.contains(reason), qPrintable(error));
        }
        QVERIFY2(peak < 100, qPrintable(QString::number(peak)));
    }

    void previewListsTheRowsWithANameOnly()
    {
        QCOMPARE(ClientImport::PreviewLines(ReadFixtureSheet(0)),
                 QStringList({"Name:Client", "Ann:+447700900001", "Bob:447700900002", "Ann:+447700900003",
                              "Cara:", "O'Neil <&>:+44 7700 900004"}));
        QCOMPARE(ClientImport::PreviewLines(ReadFixtureSheet(1)), QStringList({"Name:Client"}));
        QVERIFY(ClientImport::Candidates(ReadFixtureSheet(1)).empty());
        // The table's own first column is the name, wherever it starts.
        QCOMPARE(ClientImport::PreviewLines(ReadFixtureSheet(3)),
                 QStringList({"Name:Client", "Gil:+447700900005", "Hana:447700900007"}));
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
