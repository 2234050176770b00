// How long the start-up window stands on the screen: from its first paint to
// its hide, over ten showings, against the 1000 ms it should stand (the same
// run's clock measures both). Run it on the display the program would use
// (QT_QPA_PLATFORM=xcb under Xvfb, say); offscreen when none is set.
// Bound: every showing within 5 ms of 1000; the program exits non-zero when
// it is missed.

#include "bench_bounds.h"
#include "shell/startup_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int Showings = 10;

// Stamps the first paint and the hide of the window it watches.
class Watch : public QObject {
public:
    explicit Watch(const QElapsedTimer& clock) : m_clock(clock) {}
    qint64 painted = -1;
    qint64 hidden = -1;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && painted < 0)
            painted = m_clock.nsecsElapsed();
        if (event->type() == QEvent::Hide && hidden < 0)
            hidden = m_clock.nsecsElapsed();
        return false;
    }

private:
    const QElapsedTimer& m_clock;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QElapsedTimer clock;
    clock.start();

    double shortest = 1e9, longest = 0, worst = 0;
    for (int i = 0; i < Showings; ++i) {
        QEventLoop loop;
        Watch watch(clock);
        auto* flash = new StartupWindow([&] { loop.quit(); });
        flash->setAttribute(Qt::WA_DeleteOnClose);
        flash->installEventFilter(&watch);
        flash->show();
        loop.exec();
        const double shown = (watch.hidden - watch.painted) / 1e6;
        shortest = std::min(shortest, shown);
        longest = std::max(longest, shown);
        worst = std::max(worst, std::abs(shown - 1000.0));
        std::printf("showing %2d: %7.2f ms on the screen\n", i + 1, shown);
    }
    std::printf("shortest %.2f ms, longest %.2f ms: %.4f to %.4f x the 1000 ms it should stand\n", shortest, longest,
                shortest / 1000.0, longest / 1000.0);
    BenchBounds bounds;
    bounds.atMost("farthest showing from 1000 ms", worst, 5, " ms");
    return bounds.exitCode();
}
