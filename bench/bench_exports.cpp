// The client-list exports of the export window over the clients window's
// list of 1,000,000 clients (or the count given): CSV, HTML and XML written
// from the list the window holds, Excel from the clients' query. For each,
// the time and the peak memory above the program's size with both windows
// open and the list read whole (the window's own footprint). Python's csv
// module (Debian's /usr/bin/python3) writes the same rows from the same
// database in the same run, for its time and its peak.
// Bounds: every export written whole; CSV and HTML each at most 50 MB above
// the window's footprint (they are written as the rows are read, never
// copied first), XML and Excel too; CSV at most as slow as Python's csv.
// Exits non-zero when a bound is missed.

#include "base/app/dialogs.h"
#include "base/browse/rowset.h"
#include "bench_bounds.h"
#include "bench_windows.h"
#include "person_rows.h"
#include "shell/commands.h"
#include "support/fake_dialogs.h"
#include "support/process_memory.h"
#include "support/test_database.h"
#include "widgets/app/command_ids.h"
#include "widgets/contacts/clients_window.h"
#include "widgets/records/export_window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

using namespace ProcessMemory;

constexpr double BoundMb = 50;

// Python's csv module over the same rows of the same database: prints its
// milliseconds, its peak before the work and its peak at the end (kB).
const char* const PythonCsv = R"py(
import csv, resource, sqlite3, sys, time
path, out = sys.argv[1], sys.argv[2]
before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
start = time.perf_counter()
db = sqlite3.connect(path)
with open(out, "w", newline="", encoding="utf-8-sig") as f:
    w = csv.writer(f)
    w.writerow(["Name", "Phone", "Group", "Field1", "Field2", "Field3", "Field4", "Field5"])
    for row in db.execute("SELECT Pname, Ptel, PGroup, PField1, PField2, PField3, PField4, PField5 "
                          "FROM Person ORDER BY Pname ASC, PID ASC"):
        w.writerow(["" if v is None else v for v in row])
ms = (time.perf_counter() - start) * 1000.0
print(ms, before, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss)
)py";

struct PythonFigures {
    bool ran = false;
    double ms = 0;
    long startKb = 0;
    long peakKb = 0;
};

PythonFigures RunPython(const QString& database, const QString& out)
{
    PythonFigures figures;
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(PythonCsv), database, out});
    if (!python.waitForFinished(600000) || python.exitCode() != 0)
        return figures;
    const QStringList numbers =
        QString::fromLatin1(python.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    if (numbers.size() != 3)
        return figures;
    figures.ran = true;
    figures.ms = numbers[0].toDouble();
    figures.startKb = numbers[1].toLong();
    figures.peakKb = numbers[2].toLong();
    return figures;
}

// Lines of a text file (CR LF or LF ended).
qint64 LineCount(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    qint64 lines = 0;
    while (!file.atEnd()) {
        const QByteArray block = file.read(1 << 20);
        lines += block.count('\n');
    }
    return lines;
}

struct ExportFigures {
    double ms = 0;
    double peakMb = 0; // above the size just before
    qint64 bytes = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int clients = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
    BenchBounds bounds;
    QTemporaryDir scratch;
    const QDir folder(scratch.path());

    TestDatabase t;
    FillPersons(t, clients);
    t.exec(QStringLiteral("INSERT INTO GroupF (gname) VALUES ('Group 0')"));

    // The reference first, in a process of its own.
    const PythonFigures python = RunPython(t.path(), folder.filePath(QStringLiteral("python.csv")));

    FakeDialogs dialogs;
    BenchWindows windows(t.db(), [&dialogs](QWidget* window) { return dialogs.boundTo(window); });
    MdiWindowHost& host = windows.host();
    QApplication::processEvents();

    OpenWindowForCommand(CommandId::Clients, windows.context);
    auto* clientsWindow = qobject_cast<ClientsWindow*>(host.find(QLatin1String(ClientsWindow::FormName)));
    if (!clientsWindow) {
        std::printf("the clients window did not open\n");
        return 1;
    }
    while (clientsWindow->rows().isReading())
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    clientsWindow->findChild<QAbstractButton*>(QLatin1String(ClientsWindow::ExportButton))->click();
    QApplication::processEvents();
    auto* exportWindow = qobject_cast<ExportWindow*>(host.find(QLatin1String(ExportWindow::FormName)));
    if (!exportWindow) {
        std::printf("the export window did not open\n");
        return 1;
    }
    const long footprintKb = RssKb();

    auto run = [&](const char* button, const QString& name) {
        ExportFigures figures;
        const QString path = folder.filePath(name);
        dialogs.fileNames.enqueue(path);
        QApplication::processEvents();
        const long beforeKb = RssKb();
        const bool peakReset = ResetPeak();
        QElapsedTimer timer;
        timer.start();
        exportWindow->findChild<QAbstractButton*>(QLatin1String(button))->click();
        figures.ms = timer.nsecsElapsed() / 1e6;
        figures.peakMb = peakReset ? (PeakKb() - beforeKb) / 1024.0 : -1;
        figures.bytes = QFileInfo(path).size();
        return figures;
    };
    const ExportFigures csv = run(ExportWindow::CsvButton, QStringLiteral("clients.csv"));
    const ExportFigures html = run(ExportWindow::HtmlButton, QStringLiteral("clients.html"));
    const ExportFigures xml = run(ExportWindow::XmlButton, QStringLiteral("clients.xml"));
    const ExportFigures excel = run(ExportWindow::ExcelButton, QStringLiteral("clients.xlsx"));
    const QStringList boxes = dialogs.messageTexts();

    std::printf("clients: %d; both windows open, the list read whole: %.1f MB\n", clients, footprintKb / 1024.0);
    if (python.ran)
        std::printf("Python's csv (same rows, same database): %8.1f ms, peak %.1f MB (%.1f MB above its start)\n",
                    python.ms, python.peakKb / 1024.0, (python.peakKb - python.startKb) / 1024.0);
    else
        std::printf("Python's csv: /usr/bin/python3 did not run\n");
    auto print = [](const char* what, const ExportFigures& f) {
        std::printf("%-6s export: %8.1f ms, %10lld bytes, peak %6.1f MB above the window\n", what, f.ms,
                    static_cast<long long>(f.bytes), f.peakMb);
    };
    print("CSV", csv);
    print("HTML", html);
    print("XML", xml);
    print("Excel", excel);
    for (const QString& box : boxes)
        std::printf("box: %s\n", qPrintable(box.simplified()));

    bounds.holds("CSV holds a line per client and the headings",
                 LineCount(folder.filePath(QStringLiteral("clients.csv"))) == qint64(clients) + 1);
    bounds.holds("HTML holds a row per client and the headings",
                 LineCount(folder.filePath(QStringLiteral("clients.html"))) >= qint64(clients) + 1);
    bounds.holds("XML and Excel written", xml.bytes > 0 && excel.bytes > 0);
    if (csv.peakMb < 0) {
        bounds.holds("the kernel lets the peak be reset", false);
    } else {
        bounds.atMost("CSV peak above the window", csv.peakMb, BoundMb, " MB");
        bounds.atMost("HTML peak above the window", html.peakMb, BoundMb, " MB");
        bounds.atMost("XML peak above the window", xml.peakMb, BoundMb, " MB");
        bounds.atMost("Excel peak above the window", excel.peakMb, BoundMb, " MB");
    }
    if (python.ran)
        bounds.atMost("CSV export / Python's csv, time", csv.ms / python.ms, 1.0, " x");
    return bounds.exitCode();
}
