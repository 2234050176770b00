// The records figures: the PDF of 10,000 clients (bound 3 s), the import of
// a 10,000-row .xls sheet (bound 1 s), and the Excel export of 100,000
// clients (the query, the report, the workbook and the file) against
// libxlsxwriter used directly in the same run, in the same constant-memory
// mode, writing the same cells: on rows made beforehand (the library alone;
// bound 1.2 x), and on the same rows read through SQLite's own interface
// with the same query (printed beside it). Each bound is printed; the
// program exits non-zero when one is missed. An optional argument names a
// folder that keeps the PDF and the workbooks.
//
// The workbook is made by tests/records/fixtures/make_import_xls.py with
// Debian's python3 (python3-xlwt).

#include "base/records/client_import.h"
#include "base/records/page_writer.h"
#include "base/records/report_layout.h"
#include "base/records/report_output.h"
#include "base/records/report_queries.h"
#include "base/records/xls_reader.h"
#include "bench_bounds.h"
#include "support/test_database.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <vector>
#include <xlsxwriter.h>

namespace {

constexpr int Rows = 10000;
constexpr int WorkbookRows = 100000;
constexpr int WorkbookRounds = 5;
BenchBounds Bounds;

double Seconds(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e9;
}

void FillClients(TestDatabase& t, int rows)
{
    QSqlDatabase db = t.db().database();
    db.transaction();
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO Person (Pname, Ptel, PGroup) VALUES (?, ?, ?)"));
    for (int i = 0; i < rows; ++i) {
        // Names in no particular order, so the name order is real work.
        const int n = int((quint64(i) * 7919u) % quint64(rows));
        insert.bindValue(0, QStringLiteral("Client %1").arg(n, 6, 10, QLatin1Char('0')));
        insert.bindValue(1, QStringLiteral("+4477009%1").arg(i, 6, 10, QLatin1Char('0')));
        insert.bindValue(2, QStringLiteral("Group %1").arg(i % 12));
        insert.exec();
    }
    db.commit();
}

void PdfOfClients(TestDatabase& t, const QString& folder)
{
    FillClients(t, Rows);

    QElapsedTimer timer;
    timer.start();
    const Report::Table table = Report::ReadTable(t.db(), ReportQueries::ClientsByName());
    const double read = Seconds(timer);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const bool written = Report::WritePdf(buffer, Report::Report1(), table);
    const double total = Seconds(timer);
    std::printf("PDF of %d clients (Report1): %.3f s (rows read in %.3f s), %lld bytes%s\n", Rows, total, read,
                static_cast<long long>(bytes.size()), written ? "" : " FAILED");
    Bounds.holds("PDF of the clients written", written);
    Bounds.atMost("PDF of 10,000 clients", total, 3.0, " s");
    QFile file(QDir(folder).filePath(QStringLiteral("clients.pdf")));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

void ImportOfSheet(const QString& folder)
{
    // The script stands in the source tree beside the import tests.
    const QString script = QStringLiteral(PELLORA_SOURCE_DIR "/tests/records/fixtures/make_import_xls.py");
    const QString workbook = QDir(folder).filePath(QStringLiteral("clients.xls"));
    QProcess make;
    make.start(QStringLiteral("/usr/bin/python3"),
               {script, QStringLiteral("--rows"), QString::number(Rows), QStringLiteral("--out"), workbook});
    if (!make.waitForFinished(120000) || make.exitCode() != 0) {
        std::printf("import: the workbook could not be made: %s\n", make.readAllStandardError().constData());
        return;
    }
    TestDatabase t;
    QElapsedTimer timer;
    timer.start();
    XlsWorkbook book;
    SheetData sheet;
    QString error;
    if (!book.open(workbook, &error) || !book.readSheet(0, &sheet, &error)) {
        std::printf("import: %s\n", qPrintable(error));
        return;
    }
    const double read = Seconds(timer);
    const ClientImport::Result result = ClientImport::Import(t.db(), ClientImport::Candidates(sheet));
    const double seconds = Seconds(timer);
    std::printf("import of %d .xls rows: %.3f s (sheet read in %.3f s), %d imported, %d skipped\n", Rows, seconds, read,
                result.imported, result.skipped);
    Bounds.holds("every .xls row imported", result.imported == Rows);
    Bounds.atMost("import of 10,000 .xls rows", seconds, 1.0, " s");
}

// The cells the export writes, written by the library itself: the title,
// a blank row, the headings, then one row per client, with the same looks,
// column widths and constant-memory mode. rowsOf hands each row's three
// texts to the writer; milliseconds, or -1 on a failure.
struct WorkbookCells {
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* field = nullptr;
    lxw_row_t row = 3;
};

template <class Rows>
double DirectWorkbook(const QString& path, Rows rowsOf)
{
    QElapsedTimer timer;
    timer.start();
    const QByteArray file = QFile::encodeName(path);
    const QByteArray tmp = QFile::encodeName(QFileInfo(path).absolutePath());
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(tmp.constData());
    WorkbookCells cells;
    cells.workbook = workbook_new_opt(file.constData(), &options);
    cells.sheet = workbook_add_worksheet(cells.workbook, "Clients List");
    lxw_format* title = workbook_add_format(cells.workbook);
    format_set_font_size(title, 20.5);
    format_set_bold(title);
    format_set_align(title, LXW_ALIGN_CENTER);
    format_set_align(title, LXW_ALIGN_VERTICAL_TOP);
    lxw_format* heading = workbook_add_format(cells.workbook);
    format_set_font_size(heading, 10);
    format_set_bold(heading);
    format_set_border(heading, LXW_BORDER_THIN);
    format_set_pattern(heading, LXW_PATTERN_SOLID);
    format_set_bg_color(heading, 0xC0C0C0);
    format_set_align(heading, LXW_ALIGN_CENTER);
    format_set_align(heading, LXW_ALIGN_VERTICAL_TOP);
    cells.field = workbook_add_format(cells.workbook);
    format_set_font_size(cells.field, 10);
    format_set_border(cells.field, LXW_BORDER_THIN);
    format_set_align(cells.field, LXW_ALIGN_VERTICAL_TOP);
    format_set_text_wrap(cells.field);
    worksheet_set_column(cells.sheet, 0, 0, 3260 / 105.0, nullptr);
    worksheet_set_column(cells.sheet, 1, 1, 2267 / 105.0, nullptr);
    worksheet_set_column(cells.sheet, 2, 2, 2268 / 105.0, nullptr);
    worksheet_write_string(cells.sheet, 0, 0, "Clients List", title);
    worksheet_write_string(cells.sheet, 2, 0, "Client Name", heading);
    worksheet_write_string(cells.sheet, 2, 1, "Phone", heading);
    worksheet_write_string(cells.sheet, 2, 2, "Group", heading);
    const bool read = rowsOf([&cells](const char* name, const char* phone, const char* group) {
        const char* texts[] = {name, phone, group};
        for (lxw_col_t c = 0; c < 3; ++c) {
            if (texts[c] && *texts[c])
                worksheet_write_string(cells.sheet, cells.row, c, texts[c], cells.field);
            else
                worksheet_write_blank(cells.sheet, cells.row, c, cells.field);
        }
        ++cells.row;
    });
    const lxw_error closed = workbook_close(cells.workbook);
    const double ms = timer.nsecsElapsed() / 1e6;
    return read && closed == LXW_NO_ERROR ? ms : -1;
}

// The clients read through SQLite's own interface, each row written as it
// comes.
double DirectFromDatabase(const QString& database, const QString& path)
{
    return DirectWorkbook(path, [&database](const auto& write) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            return false;
        sqlite3_stmt* query = nullptr;
        const QByteArray sql = ReportQueries::ClientsByName().sql.toUtf8();
        sqlite3_prepare_v2(db, sql.constData(), -1, &query, nullptr);
        while (sqlite3_step(query) == SQLITE_ROW)
            write(reinterpret_cast<const char*>(sqlite3_column_text(query, 1)),
                  reinterpret_cast<const char*>(sqlite3_column_text(query, 2)),
                  reinterpret_cast<const char*>(sqlite3_column_text(query, 3)));
        sqlite3_finalize(query);
        sqlite3_close(db);
        return true;
    });
}

// The same rows made beforehand: what the library alone takes.
double DirectFromMemory(const std::vector<QByteArray>& texts, const QString& path)
{
    return DirectWorkbook(path, [&texts](const auto& write) {
        for (size_t i = 0; i + 2 < texts.size(); i += 3)
            write(texts[i].constData(), texts[i + 1].constData(), texts[i + 2].constData());
        return true;
    });
}

void ExcelOfClients(const QString& folder)
{
    TestDatabase t;
    FillClients(t, WorkbookRows);
    std::vector<QByteArray> texts;
    {
        QSqlQuery query(t.db().database());
        query.exec(ReportQueries::ClientsByName().sql);
        while (query.next())
            for (int c = 1; c <= 3; ++c)
                texts.push_back(query.value(c).toString().toUtf8());
    }
    const QString ours = QDir(folder).filePath(QStringLiteral("clients.xlsx"));
    const QString direct = QDir(folder).filePath(QStringLiteral("clients-direct.xlsx"));
    const QString memory = QDir(folder).filePath(QStringLiteral("clients-memory.xlsx"));
    // Each measured several times, in turns; the best of each counts.
    double export_ = 1e9, fromDatabase = 1e9, fromMemory = 1e9;
    bool written = true;
    for (int round = 0; round < WorkbookRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        QString error;
        written = ReportOutput::WriteFile(t.db(), ReportOutput::FileKind::Excel, ours, Report::Report1(),
                                          ReportQueries::ClientsByName(), &error)
            && written;
        export_ = std::min(export_, timer.nsecsElapsed() / 1e6);
        const double d = DirectFromDatabase(t.path(), direct);
        const double m = DirectFromMemory(texts, memory);
        written = written && d > 0 && m > 0;
        fromDatabase = std::min(fromDatabase, d);
        fromMemory = std::min(fromMemory, m);
    }
    std::printf("Excel workbook of %d clients (Report1, constant-memory mode), best of %d:\n", WorkbookRows,
                WorkbookRounds);
    std::printf("  libxlsxwriter alone, rows made beforehand:          %8.1f ms  %9lld bytes\n", fromMemory,
                static_cast<long long>(QFileInfo(memory).size()));
    std::printf("  libxlsxwriter on the rows read through SQLite:      %8.1f ms  %9lld bytes\n", fromDatabase,
                static_cast<long long>(QFileInfo(direct).size()));
    std::printf("  the export (query, report, workbook, file):         %8.1f ms  %9lld bytes\n", export_,
                static_cast<long long>(QFileInfo(ours).size()));
    std::printf("  export / library on the rows read through SQLite: %.2f\n", export_ / fromDatabase);
    Bounds.holds("every workbook written", written);
    Bounds.atMost("Excel export / libxlsxwriter alone, same mode", export_ / fromMemory, 1.2, " x");
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir scratch;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : scratch.path();
    TestDatabase t;
    PdfOfClients(t, folder);
    ImportOfSheet(folder);
    ExcelOfClients(folder);
    return Bounds.exitCode();
}
