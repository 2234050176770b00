// Opens the clients window on 100,000 clients (or the count given, such as
// 1000000) and prints the time to open it, to the first painted rows and to
// the whole list (read in slices from the event loop after the first rows),
// the time of a header-click sort in memory, of a sort after another window
// wrote to Person (the rows read again: first rows painted, whole list read,
// the longest turn of the event loop meanwhile), of the same sort with a
// filter typed (the first row that passes the filter painted, the whole list
// read, the longest turn), of a filter keystroke, and the memory held (per
// row) and at its peak. The rows are realistic: every phone begins
// "+4477009" and every name "Client 0". The sorts are measured in both
// directions, again after a write to another table (the outbox), and then
// with the program held to one core. The SMS composer opened beside the
// window shares its rows.
// Bounds (each printed; the program exits non-zero when one is missed):
// first rows within 100 ms; a filter keystroke within 300 ms; after a write
// to Person, the first rows of a sort painted within 150 ms, and with a
// filter the first row that passes it painted within 150 ms, with no turn of
// the event loop over 100 ms meanwhile, at any count; up to 100,000 clients
// a header-click sort in memory within 150 ms on one core, also after a
// write elsewhere; a held row at most 0.35 kB; at 1,000,000 clients a peak
// under 700 MB.

#include "base/app/dialogs.h"
#include "base/browse/rowset.h"
#include "base/data/db_connection.h"
#include "base/data/db_values.h"
#include "base/data/outbox_queue.h"
#include "bench_bounds.h"
#include "bench_windows.h"
#include "person_rows.h"
#include "shell/commands.h"
#include "support/process_memory.h"
#include "support/test_database.h"
#include "widgets/browse/grid_browse_view.h"
#include "widgets/compose/composer_window.h"
#include "widgets/contacts/clients_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QSqlQuery>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sched.h>
#include <string>

namespace {

using namespace ProcessMemory;

// Every box is answered at once; the benchmark shows none.
class SilentDialogs : public Dialogs {
public:
    void message(const QString&, const QString& text, DialogIcon) override
    {
        std::printf("message: %s\n", qPrintable(text));
    }
    DialogAnswer question(const QString&, const QString&, DialogIcon, DialogAnswer answer) override { return answer; }
    int choice(const QString&, const QString&, DialogIcon, const QStringList&, int, int escape) override
    {
        return escape;
    }
    std::optional<QString> inputText(const QString&, const QString&, const QString&, const QString&) override
    {
        return std::nullopt;
    }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    void printPreview(const QString&, const PagePainter&) override {}
};

// Counts the paints of the grid's rows.
class PaintWatch : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// Runs the event loop until the grid has painted once more.
double UntilPainted(PaintWatch& watch, QElapsedTimer& timer)
{
    const int before = watch.paints;
    while (watch.paints == before && timer.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    return timer.nsecsElapsed() / 1e6;
}

// Holds the whole process to the core it runs on now.
bool PinToOneCore()
{
    const int core = sched_getcpu();
    if (core < 0)
        return false;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(core, &set);
    return sched_setaffinity(0, sizeof(set), &set) == 0;
}

// Another window changes a client (the auto-reply engine, an import).
void WritePerson(DbConnection& db, int round)
{
    db.exec(QStringLiteral("UPDATE Person SET PField5 = ? WHERE PID = ?"), {QStringLiteral("seen %1").arg(round), 7});
}

// Queues one message, as a composer does while the clients window is open.
void WriteElsewhere(DbConnection& db)
{
    OutboxRow row;
    row.outName = QStringLiteral("Client 000001");
    row.outTel = QStringLiteral("+4477009000001");
    row.outMsg = QStringLiteral("Your appointment is tomorrow");
    row.outDate = DbDateTime(QDateTime::currentDateTime());
    row.sendType = 1;
    OutboxQueue::Insert(db, {row});
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int clients = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;

    TestDatabase t;
    FillPersons(t, clients);
    t.db().exec(QStringLiteral("INSERT INTO GroupF (gname) VALUES ('Group 0')"));
    BenchBounds bounds;
    // The bounds written for a list of this size: the sort in memory was
    // set for 100,000 clients, the peak for 1,000,000.
    const bool upTo100k = clients <= 100000;

    BenchWindows windows(t.db(), [](QWidget*) { return std::make_unique<SilentDialogs>(); });
    MdiWindowHost& host = windows.host();
    AppContext& context = windows.context;
    QApplication::processEvents();

    // What the database alone takes for the window's list query.
    {
        QElapsedTimer raw;
        raw.start();
        QSqlQuery query(t.db().database());
        query.setForwardOnly(true);
        query.exec(QStringLiteral("SELECT * FROM Person ORDER BY Pname ASC, PID ASC"));
        query.next();
        const double first = raw.nsecsElapsed() / 1e6;
        int rows = 1;
        while (query.next()) {
            for (int i = 0; i < 9; ++i)
                query.value(i);
            ++rows;
        }
        std::printf("query alone: first row %.1f ms, all %d rows %.1f ms\n", first, rows, raw.nsecsElapsed() / 1e6);
    }

    const long rssBefore = RssKb();
    QElapsedTimer timer;
    timer.start();
    OpenWindowForCommand(CommandId::Clients, context);
    auto* window = qobject_cast<ClientsWindow*>(host.find(QStringLiteral("ClientsData")));
    if (!window) {
        std::printf("the clients window did not open\n");
        return 1;
    }
    const double opened = timer.nsecsElapsed() / 1e6;
    const int firstRead = window->rows().readRowCount();
    const QString counterAtOpen = window->rows().counterText();
    PaintWatch watch;
    QTableView* grid = window->list()->grid();
    grid->viewport()->installEventFilter(&watch);
    const double firstRows = UntilPainted(watch, timer);
    // The rest of the list is read in slices from the event loop.
    while (window->rows().isReading() && timer.elapsed() < 20000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double wholeList = timer.nsecsElapsed() / 1e6;
    const long rssOpen = RssKb();

    std::printf("clients: %d (list shows %d)\n", clients, window->rows().rowCount());
    std::printf("window open:            %8.1f ms   (%d rows read, counter \"%s\")\n", opened, firstRead,
                qPrintable(counterAtOpen));
    std::printf("first rows painted:     %8.1f ms\n", firstRows);
    std::printf("whole list read:        %8.1f ms   (through the event loop)\n", wholeList);
    bounds.atMost("first rows painted at the opening", firstRows, 100, " ms");

    timer.restart();
    grid->scrollToBottom();
    std::printf("last rows painted:      %8.1f ms\n", UntilPainted(watch, timer));

    RowSetModel* model = window->list()->model();
    const int nameColumn = model->gridColumnOf(QStringLiteral("Pname"));
    const int phoneColumn = model->gridColumnOf(QStringLiteral("Ptel"));
    auto direction = [&] { return window->list()->sortedDescending() ? "descending" : "ascending "; };
    // A header click sorting the rows held, as the database would.
    auto sortHeld = [&](int column, const char* when, const char* what) {
        timer.restart();
        window->list()->headerClickSort(column);
        const double ms = UntilPainted(watch, timer);
        std::printf("sort by %s %s, %-10s %8.1f ms   (held rows %s)\n", column == phoneColumn ? "phone" : "name ",
                    direction(), when, ms, window->rows().holdsCurrentRows() ? "kept" : "read again");
        if (upTo100k && std::string(when) == "one core:")
            bounds.atMost(what, ms, 150, " ms");
    };
    auto sorts = [&](const char* when) {
        sortHeld(phoneColumn, when, "header-click sort by phone on one core");
        sortHeld(nameColumn, when, "header-click sort by name on one core");
        WriteElsewhere(t.db());
        sortHeld(phoneColumn, when, "header-click sort after an outbox write, on one core");
    };
    // Runs the event loop until the rows are read: the longest turn, and
    // when firstFound is still to come, the paint of the first row shown.
    auto readToEnd = [&](double* firstFound) {
        double longest = 0;
        while (window->rows().isReading() && timer.elapsed() < 60000) {
            const double before = timer.nsecsElapsed() / 1e6;
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            longest = std::max(longest, timer.nsecsElapsed() / 1e6 - before);
            if (*firstFound < 0 && window->rows().readRowCount() > 0)
                *firstFound = UntilPainted(watch, timer);
        }
        return longest;
    };
    // After another window wrote to Person the rows are read again: the
    // first of them at once, the rest in slices as at the opening.
    int written = 0;
    auto sortAfterPersonWrite = [&](int column, const char* when, bool filtered) {
        WritePerson(t.db(), ++written);
        timer.restart();
        window->list()->headerClickSort(column);
        // The click is a turn of the event loop too.
        const double click = timer.nsecsElapsed() / 1e6;
        const double painted = UntilPainted(watch, timer);
        const bool reading = window->rows().isReading();
        const QString counterAtFirst = window->list()->counterLabel()->text();
        // With a filter, what counts is the first row that passes it.
        double firstFound = window->rows().readRowCount() > 0 ? painted : -1;
        const double longest = std::max(click, readToEnd(&firstFound));
        const char* by = column == phoneColumn ? "phone" : "name ";
        std::printf("%ssort by %s %s after a Person write, %-10s first %s painted %8.1f ms (counter \"%s\"), whole "
                    "list %8.1f ms (%s; longest turn %.1f ms; counter \"%s\")\n",
                    filtered ? "filtered, " : "", by, direction(), when, filtered ? "passing row" : "rows", firstFound,
                    qPrintable(counterAtFirst), timer.nsecsElapsed() / 1e6,
                    reading ? "rest read in slices" : "read at once", longest,
                    qPrintable(window->list()->counterLabel()->text()));
        const QString what = QStringLiteral("%1sort by %2 %3 after a Person write, %4")
                                 .arg(QLatin1String(filtered ? "filtered " : ""), QLatin1String(by).trimmed(),
                                      QLatin1String(direction()).trimmed(), QLatin1String(when).chopped(1));
        bounds.atMost(
            qPrintable(what + (filtered ? QStringLiteral(": first passing row") : QStringLiteral(": first rows"))),
            firstFound < 0 ? 1e9 : firstFound, 150, " ms");
        bounds.atMost(qPrintable(what + QStringLiteral(": longest turn")), longest, 100, " ms");
    };
    auto sortsAfterPersonWrite = [&](const char* when) {
        // Name both ways: the flag flips at every click.
        for (int column : {phoneColumn, nameColumn, nameColumn})
            sortAfterPersonWrite(column, when, false);
    };
    // The same with the filter bar's filter typed: the rows that begin with
    // it are read first where an index finds them; the counter shows the
    // rows found so far.
    const int filterColumn = model->gridColumnOf(QStringLiteral("Pname"));
    auto filteredSortsAfterPersonWrite = [&](const char* when) {
        window->list()->setFilterBarVisible(true);
        window->list()->setFilterText(filterColumn, QStringLiteral("Client 01"));
        QApplication::processEvents();
        for (int column : {phoneColumn, nameColumn, nameColumn})
            sortAfterPersonWrite(column, when, true);
        window->list()->clearFilter();
        window->list()->setFilterBarVisible(false);
        QApplication::processEvents();
    };
    sorts("all cores:");
    sortsAfterPersonWrite("all cores:");
    filteredSortsAfterPersonWrite("all cores:");
    if (PinToOneCore()) {
        sorts("one core:");
        sortsAfterPersonWrite("one core:");
        filteredSortsAfterPersonWrite("one core:");
    } else {
        bounds.holds("the process held to one core", false);
    }

    window->list()->setFilterBarVisible(true);
    QApplication::processEvents();
    QWidget* cell = window->list()->filterEditor(0);
    const QString typed = QStringLiteral("Client 01");
    double worstKey = 0;
    for (int i = 0; i < typed.size(); ++i) {
        timer.restart();
        if (cell) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, typed.mid(i, 1));
            QApplication::sendEvent(cell, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, typed.mid(i, 1));
            QApplication::sendEvent(cell, &release);
        } else {
            window->list()->setFilterText(0, typed.left(i + 1));
        }
        const double ms = UntilPainted(watch, timer);
        worstKey = std::max(worstKey, ms);
        if (i == 0)
            std::printf("first filter keystroke: %8.1f ms, %d rows shown\n", ms, window->rows().rowCount());
    }
    std::printf("slowest keystroke of \"%s\": %.1f ms, %d rows shown\n", qPrintable(typed), worstKey,
                window->rows().rowCount());
    bounds.atMost("slowest filter keystroke", worstKey, 300, " ms");
    timer.restart();
    window->list()->clearFilter();
    std::printf("clear filter:           %8.1f ms\n", UntilPainted(watch, timer));

    // The SMS composer lists the same clients: it takes the window's rows.
    const long rssBeforeComposer = RssKb();
    timer.restart();
    OpenWindowForCommand(CommandId::Message, context);
    const double composerOpened = timer.nsecsElapsed() / 1e6;
    if (auto* composer = qobject_cast<ComposerWindow*>(host.find(QStringLiteral("MakeSMS1"))))
        std::printf("SMS composer opened:    %8.1f ms   (%d clients, %s, %+ld kB)\n", composerOpened,
                    composer->clients().rowCount(),
                    composer->clients().sharesRows() ? "rows shared" : "rows read again", RssKb() - rssBeforeComposer);

    const long held = rssOpen - rssBefore;
    std::printf("memory: %ld kB before opening, %ld kB open (%+ld kB, %.3f kB a row), %ld kB at the end\n", rssBefore,
                rssOpen, held, double(held) / clients, RssKb());
    std::printf("peak: %ld kB (VmHWM, the filling of the database included)\n", PeakKb());
    bounds.atMost("memory held a row", double(held) / clients, 0.35, " kB");
    if (clients >= 1000000)
        bounds.atMost("peak at 1,000,000 clients", PeakKb() / 1024.0, 700, " MB");
    return bounds.exitCode();
}
