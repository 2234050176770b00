#include "base/browse/rowset.h"
#include "base/records/list_export.h"
#include "base/records/xls_book.h"
#include "base/records/xls_reader.h"
#include "records/records_support.h"
#include "records/xls_builder.h"
#include "shell/commands.h"
#include "support/window_harness.h"
#include "widgets/browse/grid_browse_view.h"
#include "widgets/contacts/clients_window.h"
#include "widgets/records/export_window.h"
#include "widgets/records/import_window.h"
#include "widgets/records/list_export_steps.h"
#include "widgets/records/outbox_report_window.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

#include <signal.h>

using namespace RecordsTest;

namespace {

const QString Fixture()
{
    // QFINDTESTDATA looks around the test binary and the source folder, so the tests can be
    // started from elsewhere. It gives an empty string when the file is not found.
    return QFINDTESTDATA("fixtures/import_clients.xls");
}

// Three clients listed by name; the clients window's list filtered to "B".
ClientsWindow* FilteredClients(WindowHarness& h)
{
    h.group("Staff");
    h.client("Bob", "777", "Staff");
    h.client("Ann", "555", "Staff");
    h.client("Bea", "888", "");
    auto* clients = h.open<ClientsWindow>(CommandId::Clients);
    clients->list()->setFilterBarVisible(true);
    clients->list()->setFilterText(0, "B");
    return clients;
}

ExportWindow* OpenExport(WindowHarness& h, ClientsWindow* clients)
{
    Press(clients, ClientsWindow::ExportButton);
    return h.find<ExportWindow>();
}

// Decodes the whole file as UTF-8. The CSV checks here match the end or a part of the text, so a
// byte order mark at the front does not disturb them.
QString Text(const QString& path)
{
    return QString::fromUtf8(ReadFile(path));
}

// Gives the element names in document order, root first, turned back from their encoded form into
// the clients' names. A parse error replaces the whole result with "<bad xml>", so a file that
// breaks off after the right names still fails the comparison.
QStringList XmlNames(const QString& path)
{
    QXmlStreamReader xml(ReadFile(path));
    QStringList names;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement())
            names << DecodeXmlName(xml.name().toString());
    }
    return xml.hasError() ? QStringList{"<bad xml>"} : names;
}

QStringList Lines(ImportWindow* w)
{
    return w->importLines();
}

// Waits while the window's workbook reader reads.
bool ReadingEnds(ImportWindow* w)
{
    return QTest::qWaitFor([w] { return !w->reading(); }, 30000);
}

ImportWindow* OpenImport(WindowHarness& h, const QString& workbook)
{
    auto* w = h.open<ImportWindow>(CommandId::ImportData);
    h.dialogs.fileNames.enqueue(workbook);
    Press(w, ImportWindow::ChooseDatabaseButton);
    ReadingEnds(w);
    return w;
}

void SelectSheet(ImportWindow* w, int index)
{
    auto* sheets = Child<QComboBox>(w, "cmbSheets");
    sheets->setCurrentIndex(index);
    emit sheets->activated(index);
    ReadingEnds(w);
}

// A stand-in for the workbook reader: a shell script.
XlsReaderProgram ReaderScript(const QTemporaryDir& dir, const QByteArray& body)
{
    const QString program = WriteTemp(dir, "reader.sh", "#!/bin/sh\n" + body + "\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return {program, 30000};
}

} // namespace

class TestExportImport : public QObject {
    Q_OBJECT
private slots:
    void exportWindowWritesEachFormat()
    {
        WindowHarness h;
        QTemporaryDir dir;
        ClientsWindow* clients = FilteredClients(h);
        ExportWindow* w = OpenExport(h, clients);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Export"));
        QCOMPARE(h.context.shared.ExportSource, ExportOrigin::ClientsList);

        // CSV and HTML: the rows the grid shows, after its filter.
        h.dialogs.fileNames.enqueue(dir.filePath("clients"));
        Press(w, ExportWindow::CsvButton);
        QCOMPARE(h.dialogs.calls.last().filter, QStringLiteral("CSV Files (*.csv *.txt)"));
        const QString csv = Text(dir.filePath("clients.csv"));
        QVERIFY2(csv.endsWith("Name,Phone,Group,Field1,Field2,Field3,Field4,Field5\r\n"
                              "Bea,888,,,,,,\r\nBob,777,Staff,,,,,\r\n"),
                 qPrintable(csv));
        for (int i = 0; i < 2; ++i) {
            h.dialogs.fileNames.enqueue(dir.filePath("clients.html"));
            Press(w, ExportWindow::HtmlButton);
        }
        const QString html = Text(dir.filePath("clients.html"));
        QCOMPARE(html.count("<table"), 2);
        QVERIFY(!html.contains("Ann"));

        // XML, PDF and Excel: every client, in the list's order.
        h.dialogs.fileNames.enqueue(dir.filePath("clients.xml"));
        Press(w, ExportWindow::XmlButton);
        QCOMPARE(XmlNames(dir.filePath("clients.xml")), QStringList({"Client List", "Ann", "Bea", "Bob"}));
        QCOMPARE(h.dialogs.calls.last().title, QStringLiteral("Save Information"));
        QCOMPARE(h.dialogs.calls.last().text, "XML File Is Save To:\r\n" + dir.filePath("clients.xml"));
        h.dialogs.fileNames.enqueue(dir.filePath("clients.pdf"));
        Press(w, ExportWindow::PdfButton);
        const QStringList pdf = PdfPages(dir.filePath("clients.pdf"));
        QVERIFY(pdf.value(0).indexOf("Ann") < pdf.value(0).indexOf("Bea"));
        QVERIFY(pdf.value(0).contains("Bob"));
        // A workbook is never written under the old format's name.
        h.dialogs.fileNames.enqueue(dir.filePath("clients.xls"));
        Press(w, ExportWindow::ExcelButton);
        QVERIFY(!QFile::exists(dir.filePath("clients.xls")));
        const SheetCells cells = ReadSheetXml(ZipMember(dir.filePath("clients.xlsx"), "xl/worksheets/sheet1.xml"));
        QCOMPARE(cells.at("A4"), QStringLiteral("Ann"));
        QCOMPARE(h.dialogs.messageTexts().size(), 1); // only the XML's notice
    }

    void exportCancelFailureAndAClosedClientsWindow()
    {
        WindowHarness h;
        QTemporaryDir dir;
        ClientsWindow* clients = FilteredClients(h);
        ExportWindow* w = OpenExport(h, clients);

        // Cancel: nothing written, nothing said; the next dialog starts at
        // the file last chosen.
        h.dialogs.fileNames.enqueue(dir.filePath("first.csv"));
        Press(w, ExportWindow::CsvButton);
        h.dialogs.clear();
        Press(w, ExportWindow::CsvButton);
        QCOMPARE(h.dialogs.calls.size(), 1);
        QCOMPARE(h.dialogs.calls[0].folder, dir.filePath("first.csv"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList({"first.csv"}));

        // A file that cannot be written is told.
        h.dialogs.fileNames.enqueue(dir.filePath("missing/clients.csv"));
        Press(w, ExportWindow::CsvButton);
        QVERIFY(h.dialogs.calls.last().text.startsWith("Cant Save CSV File Please Try Again"));
        QCOMPARE(h.dialogs.calls.last().icon, DialogIcon::Critical);
        h.dialogs.fileNames.enqueue(dir.filePath("missing/clients.xml"));
        Press(w, ExportWindow::XmlButton);
        QCOMPARE(h.dialogs.calls.last().text, QStringLiteral("Cant Save XML File Please Try Again"));

        // With the clients window closed, CSV writes nothing and says
        // nothing; XML opens the clients window again and writes its list.
        clients->closeWindow();
        QTRY_VERIFY(!h.find<ClientsWindow>());
        h.dialogs.clear();
        h.dialogs.fileNames.enqueue(dir.filePath("after.csv"));
        Press(w, ExportWindow::CsvButton);
        QVERIFY(!QFile::exists(dir.filePath("after.csv")));
        QVERIFY(h.dialogs.messageTexts().isEmpty());
        h.dialogs.fileNames.enqueue(dir.filePath("after.xml"));
        Press(w, ExportWindow::XmlButton);
        QVERIFY(h.find<ClientsWindow>());
        QCOMPARE(XmlNames(dir.filePath("after.xml")), QStringList({"Client List", "Ann", "Bea", "Bob"}));
    }

    void xmlWritesTheRowsTheListHolds()
    {
        WindowHarness h;
        QTemporaryDir dir;
        h.client("Bob", "777", "");
        h.client("Ann", "555", "");
        // A character XML cannot carry, in a client the list holds.
        h.t.exec("INSERT INTO Person (Pname, Ptel, PGroup) VALUES ('Bea', '888', 'St' || char(1) || 'aff')");
        auto* clients = h.open<ClientsWindow>(CommandId::Clients);
        clients->list()->headerClickSort(1); // by phone, descending
        // Written after the list was read: neither CSV nor XML holds them.
        h.t.exec("INSERT INTO Person (Pname, Ptel, PGroup) VALUES ('Cal', '999', ''), (NULL, '000', '')");
        ExportWindow* w = OpenExport(h, clients);
        h.dialogs.fileNames.enqueue(dir.filePath("clients.xml"));
        Press(w, ExportWindow::XmlButton);
        QCOMPARE(XmlNames(dir.filePath("clients.xml")), QStringList({"Client List", "Bea", "Bob", "Ann"}));
        QCOMPARE(h.dialogs.calls.last().text, "XML File Is Save To:\r\n" + dir.filePath("clients.xml"));
        const QString xml = Text(dir.filePath("clients.xml"));
        QVERIFY(xml.contains(QStringLiteral("Group=\"St\uFFFDaff\"")));
        QVERIFY(!xml.contains("999"));
        QVERIFY(!xml.contains("000"));
        h.dialogs.fileNames.enqueue(dir.filePath("clients.csv"));
        Press(w, ExportWindow::CsvButton);
        QVERIFY(!Text(dir.filePath("clients.csv")).contains("999"));
    }

    void reportWindowExports()
    {
        WindowHarness h;
        QTemporaryDir dir;
        h.clock.set(QDateTime(QDate(2026, 5, 3), QTime(12, 0)));
        h.t.exec("INSERT INTO OutBoxSMS (OutName, OutTel, OutMsg, SendType, StartDate) VALUES "
                 "('Ann', '555', 'today', 2, '2026-05-03'), ('Bob', '=1+1', 'next session', 1, NULL)");
        auto* w = h.open<OutboxReportWindow>(CommandId::Report);
        h.dialogs.fileNames.enqueue(dir.filePath("outbox.csv"));
        Press(w, OutboxReportWindow::CsvButton);
        const QString csv = Text(dir.filePath("outbox.csv"));
        QVERIFY2(csv.contains("Name,Phone,Message,Created Date,Send Date,Send Time\r\n"), qPrintable(csv));
        QVERIFY(csv.contains("Bob,'=1+1,next session"));

        // After a period, the PDF and workbook hold the period's rows only.
        Child<QRadioButton>(w, "OP2")->click();
        Press(w, OutboxReportWindow::ShowDataButton);
        h.dialogs.fileNames.enqueue(dir.filePath("outbox.pdf"));
        Press(w, OutboxReportWindow::PdfButton);
        const QStringList pages = PdfPages(dir.filePath("outbox.pdf"));
        QVERIFY(pages.value(0).contains("today"));
        QVERIFY(!pages.value(0).contains("next session"));
        h.dialogs.fileNames.enqueue(dir.filePath("outbox"));
        Press(w, OutboxReportWindow::ExcelButton);
        const SheetCells cells = ReadSheetXml(ZipMember(dir.filePath("outbox.xlsx"), "xl/worksheets/sheet1.xml"));
        QCOMPARE(cells.at("A1"), QStringLiteral("OutBox List"));
        QCOMPARE(cells.at("D4"), QStringLiteral("today"));
        QCOMPARE(cells.at("A5"), QString());

        // XML before "Export Clients List": the dialog, then nothing.
        h.dialogs.clear();
        h.dialogs.fileNames.enqueue(dir.filePath("clients.xml"));
        Press(w, OutboxReportWindow::XmlButton);
        QCOMPARE(h.dialogs.calls.size(), 1);
        QVERIFY(!QFile::exists(dir.filePath("clients.xml")));
    }

    void closingTheReportWindowKeepsTheExportWindowsList()
    {
        WindowHarness h;
        QTemporaryDir dir;
        ClientsWindow* clients = FilteredClients(h);
        ExportWindow* exportWindow = OpenExport(h, clients);
        auto* report = h.open<OutboxReportWindow>(CommandId::Report);
        // The report window's XML writes the client list, not the outbox.
        h.dialogs.fileNames.enqueue(dir.filePath("clients.xml"));
        Press(report, OutboxReportWindow::XmlButton);
        QCOMPARE(XmlNames(dir.filePath("clients.xml")), QStringList({"Client List", "Ann", "Bea", "Bob"}));
        report->closeWindow();
        QTRY_VERIFY(!h.find<OutboxReportWindow>());
        h.dialogs.fileNames.enqueue(dir.filePath("clients.csv"));
        Press(exportWindow, ExportWindow::CsvButton);
        QVERIFY(Text(dir.filePath("clients.csv")).contains("Bob,777"));
    }

    void importListsSheetsAndAddsTheRowsWithANameOnce()
    {
        WindowHarness h;
        h.client("Zed", "+44 7700 900004", "");
        ImportWindow* w = OpenImport(h, Fixture());
        QCOMPARE(w->windowTitle(), QStringLiteral("Data Import"));
        QCOMPARE(h.dialogs.calls.last().filter, QStringLiteral("Excel file (*.xls)"));
        QCOMPARE(w->workbookPath(), Fixture());
        QCOMPARE(w->sheetNames(), QStringList({"Clients", "Heading Only", "Second", "From B3"}));
        QCOMPARE(w->fieldNames(), QStringList({"Name", "Phone", "F3", "Note"}));
        QCOMPARE(w->sheet().rowCount(), size_t(6));
        // The phone column shows a whole international number.
        auto* preview = Child<QTableView>(w, "DataGrid1");
        QVERIFY(preview->columnWidth(1) > preview->fontMetrics().horizontalAdvance("+000000000000000"));
        preview->setColumnWidth(1, 20);
        QVERIFY(preview->columnWidth(1) > preview->fontMetrics().horizontalAdvance("+000000000000000"));

        // Import before Show Data: the rows are there, but not listed yet.
        Press(w, ImportWindow::ImportButton);
        QCOMPARE(h.dialogs.messageTexts(), QStringList({"Press Show Data First"}));
        QCOMPARE(h.dialogs.calls.last().title, QStringLiteral("Import Data"));
        Press(w, ImportWindow::ShowDataButton);
        QCOMPARE(Lines(w),
                 QStringList({"Name:Client", "Ann:+447700900001", "Bob:447700900002", "Ann:+447700900003",
                              "Cara:", "O'Neil <&>:+44 7700 900004"}));
        Press(w, ImportWindow::ImportButton); // No by default
        QCOMPARE(h.dialogs.calls.last().text, QStringLiteral("Do You Want To Import Clients Data To DataBase"));
        QCOMPARE(h.dialogs.calls.last().title, QStringLiteral("Import Data"));
        QCOMPARE(h.dialogs.calls.last().defaultAnswer, DialogAnswer::No);
        QCOMPARE(h.t.count("Person"), 1);
        h.dialogs.answers.enqueue(DialogAnswer::Yes);
        Press(w, ImportWindow::ImportButton);
        QCOMPARE(h.dialogs.calls.last().title, QStringLiteral("Pellora"));
        QCOMPARE(h.dialogs.calls.last().text,
                 QStringLiteral("Data Import is Finished\r\nClients Imported : 3\r\nRows Skipped : 2"));
        QCOMPARE(h.scalar("SELECT group_concat(Pname, '|') FROM (SELECT Pname FROM Person ORDER BY PID)"),
                 QStringLiteral("Zed|Ann|Bob|Cara"));
        QCOMPARE(h.scalar("SELECT count(*) FROM Person WHERE PGroup IS NULL"), QStringLiteral("3"));

        // A table that starts at B3: its own first column is the name.
        SelectSheet(w, 3);
        QCOMPARE(w->fieldNames(), QStringList({"Client", "Phone", "Note"}));
        Press(w, ImportWindow::ShowDataButton);
        QCOMPARE(Lines(w), QStringList({"Name:Client", "Gil:+447700900005", "Hana:447700900007"}));
        h.dialogs.answers.enqueue(DialogAnswer::Yes);
        Press(w, ImportWindow::ImportButton);
        QCOMPARE(h.scalar("SELECT group_concat(Pname || '=' || Ptel, '|') FROM (SELECT * FROM Person ORDER BY PID) "
                          "WHERE PID > 4"),
                 QStringLiteral("Gil=+447700900005|Hana=447700900007"));
    }

    void anotherSheetOrWorkbookEmptiesTheLines()
    {
        WindowHarness h;
        ImportWindow* w = OpenImport(h, Fixture());
        Press(w, ImportWindow::ShowDataButton);
        QVERIFY(!Lines(w).isEmpty());
        SelectSheet(w, 2);
        QCOMPARE(w->fieldNames(), QStringList({"Client", "Mobile"}));
        QVERIFY(Lines(w).isEmpty());
        // Import now: the lines shown went with their sheet, and it says
        // so.
        h.dialogs.clear();
        Press(w, ImportWindow::ImportButton);
        QCOMPARE(h.dialogs.messageTexts(), QStringList({"Press Show Data First"}));
        QCOMPARE(h.t.count("Person"), 0);

        // A sheet that is only its heading: nothing to import, before and
        // after Show Data.
        SelectSheet(w, 1);
        h.dialogs.clear();
        Press(w, ImportWindow::ImportButton);
        Press(w, ImportWindow::ShowDataButton);
        Press(w, ImportWindow::ImportButton);
        QCOMPARE(h.dialogs.messageTexts(),
                 QStringList({"No Data To Import", "No Data To Import", "No Data To Import"}));
        QCOMPARE(h.dialogs.calls.last().title, QStringLiteral("Import Data"));
        QVERIFY(Lines(w).isEmpty());

        // Reload the workbook: the first sheet again, no lines.
        Press(w, ImportWindow::ReloadButton);
        QVERIFY(ReadingEnds(w));
        QCOMPARE(Child<QComboBox>(w, "cmbSheets")->currentIndex(), 0);
        QCOMPARE(w->fieldNames().value(0), QStringLiteral("Name"));
    }

    void aFileThatIsNoWorkbookChangesNothing()
    {
        WindowHarness h;
        QTemporaryDir dir;
        const QString bogus = WriteTemp(dir, "clients.xls", "Name,Phone\r\nAnn,555\r\n");
        // Nothing chosen yet: a cancelled dialog does nothing.
        auto* w = h.open<ImportWindow>(CommandId::ImportData);
        Press(w, ImportWindow::ChooseDatabaseButton);
        QCOMPARE(h.dialogs.calls.size(), 1);
        QVERIFY(w->sheetNames().isEmpty());

        h.dialogs.fileNames.enqueue(Fixture());
        Press(w, ImportWindow::ChooseDatabaseButton);
        QVERIFY(ReadingEnds(w));
        h.dialogs.fileNames.enqueue(bogus);
        Press(w, ImportWindow::ChooseDatabaseButton);
        QVERIFY(ReadingEnds(w));
        QVERIFY(h.dialogs.calls.last().text.startsWith("Cant Open This File As An Excel 97-2003 Workbook (.xls):\r\n"
                                                       + bogus));
        QCOMPARE(w->workbookPath(), Fixture());
        QCOMPARE(w->sheetNames().size(), 4);
        QCOMPARE(w->sheet().rowCount(), size_t(6));

        // A cancelled dialog loads the chosen workbook again.
        SelectSheet(w, 2);
        Press(w, ImportWindow::ChooseDatabaseButton);
        QVERIFY(ReadingEnds(w));
        QCOMPARE(w->fieldNames().value(0), QStringLiteral("Name"));

        // A workbook whose reading fails in its reader, or that lists no
        // sheet: told, and the workbook chosen before stays.
        QTemporaryDir readers;
        XlsAnswer empty;
        empty.read = true;
        QFile answer(readers.filePath("empty.answer"));
        QVERIFY(answer.open(QIODevice::WriteOnly) && WriteXlsAnswer(answer, empty));
        answer.close();
        const struct {
            QByteArray script;
            QString told;
        } readersCases[] = {
            {"kill -SEGV $$", "Cant Open This File As An Excel 97-2003 Workbook (.xls):\r\n" + bogus},
            {"cat " + QFile::encodeName(answer.fileName()), "This Workbook Holds No Sheet To Import:\r\n" + bogus},
        };
        for (const auto& reader : readersCases) {
            h.context.workbookReader = ReaderScript(readers, reader.script);
            h.dialogs.fileNames.enqueue(bogus);
            Press(w, ImportWindow::ChooseDatabaseButton);
            QVERIFY(ReadingEnds(w));
            h.context.workbookReader = {};
            QVERIFY2(h.dialogs.calls.last().text.startsWith(reader.told), qPrintable(h.dialogs.calls.last().text));
            QCOMPARE(w->workbookPath(), Fixture());
            QCOMPARE(w->sheetNames().size(), 4);
        }

        Press(w, ImportWindow::HelpButton);
        QCOMPARE(h.dialogs.calls.last().title, QStringLiteral("Help"));
        QVERIFY(h.dialogs.calls.last().text.startsWith("How To use\r\n"));
        QVERIFY(h.dialogs.calls.last().text.contains("5-Press (Export Data)\r\n"));
    }

    void aSlowReaderLeavesTheWindowAnswering()
    {
        WindowHarness h;
        QTemporaryDir dir;
        // The real reader, a second late.
        h.context.workbookReader = ReaderScript(dir,
                                                "sleep 1; exec "
                                                    + QFile::encodeName(QCoreApplication::applicationDirPath())
                                                    + "/pellora_xls_reader \"$@\"");
        auto* w = h.open<ImportWindow>(CommandId::ImportData);
        h.dialogs.fileNames.enqueue(Fixture());

        // A timer of the event loop: how often it ran during the reading,
        // and its longest wait.
        int ticks = 0;
        qint64 longestGap = 0;
        QElapsedTimer sinceTick;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            ++ticks;
            longestGap = std::max(longestGap, sinceTick.restart());
        });
        sinceTick.start();
        tick.start(5);
        Press(w, ImportWindow::ChooseDatabaseButton);

        // The window shows that it reads: every control but Close waits.
        QVERIFY(w->reading());
        QCOMPARE(w->cursor().shape(), Qt::BusyCursor);
        for (const char* name : {ImportWindow::ShowDataButton, ImportWindow::ImportButton, ImportWindow::ReloadButton,
                                 ImportWindow::ChooseDatabaseButton, "cmbSheets"})
            QVERIFY2(!Child<QWidget>(w, name)->isEnabled(), name);
        QVERIFY(Child<QWidget>(w, ImportWindow::CloseButton)->isEnabled());
        QVERIFY(ReadingEnds(w));
        tick.stop();
        qInfo("event loop during the reading: %d rounds of a 5 ms timer, the longest gap %lld ms", ticks, longestGap);
        QVERIFY2(ticks > 20, qPrintable(QString::number(ticks)));

        QCOMPARE(w->sheetNames().size(), 4);
        QCOMPARE(w->sheet().rowCount(), size_t(6));
        QVERIFY(Child<QWidget>(w, ImportWindow::ImportButton)->isEnabled());
        QCOMPARE(w->cursor().shape(), Qt::ArrowCursor);
    }

    void closeDuringAReadingEndsTheReader()
    {
        WindowHarness h;
        QTemporaryDir dir;
        const QString pidFile = dir.filePath("reader.pid");
        h.context.workbookReader = ReaderScript(dir, "echo $$ > '" + QFile::encodeName(pidFile) + "'; exec sleep 30");
        ImportWindow* w = h.open<ImportWindow>(CommandId::ImportData);
        h.dialogs.fileNames.enqueue(Fixture());
        Press(w, ImportWindow::ChooseDatabaseButton);
        QTRY_VERIFY(!ReadFile(pidFile).trimmed().isEmpty());
        const pid_t reader = ReadFile(pidFile).trimmed().toInt();
        QVERIFY(::kill(reader, 0) == 0);

        Press(w, ImportWindow::CloseButton);
        QTRY_VERIFY(!h.find<ImportWindow>());
        QVERIFY(::kill(reader, 0) != 0);
        QVERIFY(h.dialogs.messageTexts().isEmpty());
    }

    void aLongTextNamedByManyCellsTakesLittleMemory()
    {
        // One text of 65,535 characters named by 2,000 cells: a 95 KB
        // workbook that held every cell's copy would take half a gigabyte.
        XlsBuilder builder;
        const int sheet = builder.sheet(QStringLiteral("Shared"));
        const int text = builder.sharedString(QString(65535, QLatin1Char('x')));
        for (int i = 0; i < 2000; ++i)
            builder.shared(sheet, quint16(i / 2), quint16(i % 2), quint32(text));
        QTemporaryDir dir;
        const QString path = WriteTemp(dir, "shared.xls", XlsFile(builder.stream()));

        WindowHarness h;
        auto* w = h.open<ImportWindow>(CommandId::ImportData);
        w->show();
        const MemoryRise rise;
        h.dialogs.fileNames.enqueue(path);
        Press(w, ImportWindow::ChooseDatabaseButton);
        QVERIFY(ReadingEnds(w));
        w->grab();
        Press(w, ImportWindow::ShowDataButton);
        w->grab();
        h.dialogs.answers.enqueue(DialogAnswer::Yes);
        Press(w, ImportWindow::ImportButton);
        const qint64 peak = rise.peakMb();
        qInfo("peak rise of the program: %lld MB", peak);
        QVERIFY2(peak < 100, qPrintable(QString::number(peak)));

        // Each text was cut to a cell's length, and the window said so.
        QCOMPARE(h.dialogs.messageTexts().value(0),
                 QStringLiteral("2000 Cells Of This Sheet Hold More Than 32767 Characters: Only Their First 32767 Are "
                                "Shown And Imported"));
        QCOMPARE(Lines(w).size(), 1 + 999);
        QCOMPARE(h.scalar("SELECT length(Pname) FROM Person"), QStringLiteral("32767"));
    }

    void clientsWindowPrintsItsReports_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("clients list") << ClientsWindow::PrintClientsListButton
                                      << QStringList{"Clients List", "Client Name", "Ann"};
        QTest::newRow("group list") << ClientsWindow::PrintGroupListButton
                                    << QStringList{"Clients List", "Staff", "Bob"};
        QTest::newRow("client form") << ClientsWindow::PrintClientFormButton
                                     << QStringList{"Client Data", "PW-ID", "Pellora"};
    }

    void clientsWindowPrintsItsReports()
    {
        QFETCH(QString, button);
        QFETCH(QStringList, texts);
        WindowHarness h;
        ClientsWindow* clients = FilteredClients(h);
        Press(clients, button);
        QCOMPARE(h.dialogs.calls.last().kind, FakeDialogs::Kind::PrintPreview);
        const QStringList pages = PreviewPages(h.dialogs.previews.last());
        QCOMPARE(pages.size(), 1);
        for (const QString& text : texts)
            QVERIFY2(pages[0].contains(text), qPrintable(text));
    }
};

// The windows are widgets and need the QApplication that QTEST_MAIN creates. The .moc file is
// included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestExportImport)
#include "test_export_import.moc"
