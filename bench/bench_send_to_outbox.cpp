// The "Send To OutBox" click of the SMS composer over a Send List of 10,000
// recipients, against two references measured in the same run on the same
// rows: the bare queue step (read the list, plan, one transaction that
// writes the rows and takes the Send List rows off), and a plain loop over
// SQLite's own interface that writes the same rows and deletes the same
// Send List rows in one transaction.
// Bounds: the click at most 3 x the queue step and at most 8 x the plain
// loop, every row queued and the Send List emptied without a box. Exits
// non-zero when one is missed.

#include "base/app/clock.h"
#include "base/browse/rowset.h"
#include "base/compose/send_list.h"
#include "bench_bounds.h"
#include "bench_windows.h"
#include "send_list_queue.h"
#include "support/fake_dialogs.h"
#include "support/test_database.h"
#include "widgets/browse/grid_browse_view.h"
#include "widgets/compose/sms_composer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTableView>

#include <cstdio>

namespace {

constexpr int Rows = 10000;
// The queue step alone, as the composer runs it after its checks, from the
// read of the list rows.
double QueueStep(SystemClock& clock)
{
    TestDatabase t;
    FillSendList(t, Rows);
    RowSet list(t.db());
    SendList::ConfigureRowSet(list);
    list.load();
    list.fetchAll();
    QElapsedTimer timer;
    timer.start();
    const ComposeInput input{SendList::RowsOf(list), QueueBenchText, {}, clock.now()};
    const double read = timer.nsecsElapsed() / 1e6;
    return read + TimedQueueStep(t, input);
}

// The same rows written by a plain loop over SQLite's interface.
double PlainLoop(SystemClock& clock)
{
    TestDatabase t;
    FillSendList(t, Rows);
    return TimedSqliteLoop(t, ComposeInput{SendListOf(t), QueueBenchText, {}, clock.now()});
}

// The click of the SMS composer, its Send List shown in its grid.
double Click(int* queued, int* left, int* boxes)
{
    TestDatabase t;
    FakeDialogs dialogs; // the click must show no box
    BenchWindows windows(
        t.db(), [&dialogs](QWidget* window) { return dialogs.boundTo(window); }, 1200, 800);
    auto* window = new SmsComposerWindow(windows.context);
    windows.host().frame(QStringLiteral("MakeSMS1"), window, WindowFrame::Child);
    window->Load();
    FillSendList(t, Rows);
    window->sendList().load();
    window->sendList().fetchAll();
    window->editor()->setPlainText(QueueBenchText);
    QApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    window->sendButton()->click();
    // Until the emptied grid is laid out and painted.
    QApplication::processEvents();
    const double ms = timer.nsecsElapsed() / 1e6;
    *queued = t.count(QStringLiteral("OutBoxSMS"));
    *left = t.count(QStringLiteral("SendTemp")) + window->sendList().rowCount();
    *boxes = int(dialogs.calls.size());
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SystemClock clock;

    // Each measured three times; the best of each counts.
    double step = 1e9, plain = 1e9, click = 1e9;
    int queued = 0, left = 0, boxes = 0;
    for (int round = 0; round < 3; ++round) {
        step = std::min(step, QueueStep(clock));
        plain = std::min(plain, PlainLoop(clock));
        click = std::min(click, Click(&queued, &left, &boxes));
    }
    std::printf("Send List of %d recipients\n", Rows);
    std::printf("plain SQLite loop (same rows written, same Send List rows deleted): %8.1f ms\n", plain);
    std::printf("queue step (read the list, plan, one transaction):                  %8.1f ms\n", step);
    std::printf("Send To OutBox click, grid painted:                                 %8.1f ms"
                "   (queued %d, left %d, boxes %d)\n",
                click, queued, left, boxes);
    BenchBounds bounds;
    bounds.atMost("click / queue step", click / step, 3.0, " x");
    bounds.atMost("click / plain loop", click / plain, 8.0, " x");
    bounds.holds("every row queued, the Send List empty, no box", queued == Rows && left == 0 && boxes == 0);
    return bounds.exitCode();
}
