// The records figures: the PDF of 10,000 clients (target under 3 s) and the
// import of a 10,000-row .xls sheet (target under 1 s), each printed.
// An optional argument names a folder that keeps the PDF and the workbook.
//
// The workbook is made by tests/records/fixtures/make_import_xls.py with
// Debian's python3 (python3-xlwt).

#include "base/records/client_import.h"
#include "base/records/page_writer.h"
#include "base/records/report_queries.h"
#include "base/records/xls_reader.h"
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

#include <cstdio>

namespace {

constexpr int Rows = 10000;

double Seconds(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e9;
}

// Fills the table first, then times two steps on one clock: reading the rows and laying them out
// as a PDF. Saving the file comes after the last reading.
void PdfOfClients(TestDatabase& t, const QString& folder)
{
    QSqlDatabase db = t.db().database();
    db.transaction();
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT INTO Person (Pname, Ptel, PGroup) VALUES (?, ?, ?)"));
    for (int i = 0; i < Rows; ++i) {
        // Zero padding makes text order equal number order: "Client 00009" sorts before "Client
        // 00010".
        insert.bindValue(0, QStringLiteral("Client %1").arg(i, 5, 10, QLatin1Char('0')));
        insert.bindValue(1, QStringLiteral("+4477009%1").arg(i, 5, 10, QLatin1Char('0')));
        // Twelve groups share 10,000 clients, so groups 0 to 3 get 834 each and the others 833.
        insert.bindValue(2, QStringLiteral("Group %1").arg(i % 12));
        insert.exec();
    }
    db.commit();

    QElapsedTimer timer;
    timer.start();
    const Report::Table table = Report::ReadTable(t.db(), ReportQueries::ClientsByName());
    const double read = Seconds(timer);
    // The PDF is written to memory, so disk speed does not enter the figure.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A false result only adds FAILED to the printed line; whatever bytes were produced are still
    // saved below.
    const bool written = Report::WritePdf(buffer, Report::Report1(), table);
    const double total = Seconds(timer);
    std::printf("PDF of %d clients (Report1): %.3f s (rows read in %.3f s), %lld bytes%s; target under 3 s\n", Rows,
                total, read, static_cast<long long>(bytes.size()), written ? "" : " FAILED");
    QFile file(QDir(folder).filePath(QStringLiteral("clients.pdf")));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

void ImportOfSheet(const QString& folder)
{
    // The script stands in the source tree beside the import tests.
    const QString script = QFileInfo(QStringLiteral(__FILE__))
                               .dir()
                               .filePath(QStringLiteral("../tests/records/fixtures/make_import_xls.py"));
    const QString workbook = QDir(folder).filePath(QStringLiteral("clients.xls"));
    QProcess make;
    make.start(QStringLiteral("/usr/bin/python3"),
               {script, QStringLiteral("--rows"), QString::number(Rows), QStringLiteral("--out"), workbook});
    // Waits up to two minutes. waitForFinished() also returns false when python3 could not be
    // started, and the exit code is looked at only once the script has ended.
    if (!make.waitForFinished(120000) || make.exitCode() != 0) {
        std::printf("import: the workbook could not be made: %s\n", make.readAllStandardError().constData());
        return;
    }
    // A database apart from the one PdfOfClients filled, so those clients play no part in the
    // import.
    TestDatabase t;
    QElapsedTimer timer;
    timer.start();
    XlsWorkbook book;
    SheetData sheet;
    QString error;
    // The sheet is read only if the workbook opened, so error holds the message of the step that
    // failed. Sheet 0 is the first one.
    if (!book.open(workbook, &error) || !book.readSheet(0, &sheet, &error)) {
        std::printf("import: %s\n", qPrintable(error));
        return;
    }
    // The clock is not restarted: 0.2 s here and 0.6 s in the printed total mean 0.4 s for picking
    // the candidates and importing them.
    const double read = Seconds(timer);
    const ClientImport::Result result = ClientImport::Import(t.db(), ClientImport::Candidates(sheet));
    std::printf("import of %d .xls rows: %.3f s (sheet read in %.3f s), %d imported, %d skipped; target under 1 s\n",
                Rows, Seconds(timer), read, result.imported, result.skipped);
}

} // namespace

int main(int argc, char** argv)
{
    // Laying out text for the PDF needs Qt's font support, which a plain QCoreApplication does not
    // provide.
    QGuiApplication app(argc, argv);
    // Removed with its contents when main returns, so the PDF and workbook outlive the run only if
    // a folder was named.
    QTemporaryDir scratch;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : scratch.path();
    TestDatabase t;
    PdfOfClients(t, folder);
    ImportOfSheet(folder);
    return 0;
}
