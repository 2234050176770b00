// The line to a modem that answers at once, and to modems that misbehave:
//   1. opening the line (port, the ESC line, the check, echo, error mode,
//      PIN state, PDU mode, character set) with the simulator answering at
//      once; bound: 50 ms, the slowest of 20 openings;
//   2. a modem streaming 200 MB without a line end while a command waits:
//      the longest stretch the event loop waits (bound: 100 ms) and the
//      memory the program grows by (bound: 8 MB);
//   3. the idle program after the modem's port went away (the simulator's
//      terminal hung up): the CPU it uses over 5 s (bound: 2 % of a core).
// Prints each figure with its bound and exits non-zero when one is missed.

#include "base/device/at_gsm_device.h"
#include "support/loop_probe.h"
#include "support/modem_sim_process.h"
#include "support/process_memory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void Idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool Line(const char* what, double figure, double bound, const char* unit)
{
    const bool met = figure <= bound;
    printf("%-62s %9.1f %-3s bound %7.1f %-3s %s\n", what, figure, unit, bound, unit, met ? "met" : "MISSED");
    return met;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bool met = true;

    {
        ModemSimProcess sim({QStringLiteral("--no-messages")});
        if (!sim.start()) {
            fprintf(stderr, "the simulator did not start: %s\n", qPrintable(sim.errorString()));
            return 2;
        }
        AtGsmDevice device;
        device.setPort(sim.devicePath());
        device.setTimeout(5000);
        QList<qint64> times;
        for (int i = 0; i < 20; ++i) {
            device.Disconnect();
            QElapsedTimer took;
            took.start();
            device.Connect();
            times.append(took.elapsed());
            if (device.LastError() != 0) {
                fprintf(stderr, "connect failed: %s\n", qPrintable(device.LastErrorText()));
                return 1;
            }
        }
        std::sort(times.begin(), times.end());
        printf("opening the line, 20 times: fastest %lld ms, median %lld ms, slowest %lld ms\n",
               static_cast<long long>(times.first()), static_cast<long long>(times.at(10)),
               static_cast<long long>(times.last()));
        met = Line("opening the line to a modem that answers at once (slowest)", double(times.last()), 50, "ms") && met;

        device.setTimeout(1000);
        const qint64 before = ProcessMemory::PeakKb();
        LoopProbe rounds;
        rounds.start();
        sim.command(QStringLiteral("stream-junk 200000000"));
        QElapsedTimer took;
        took.start();
        device.SignalStrengh(); // times out behind the stream, then the line is put back in step
        const qint64 callMs = took.elapsed();
        const QString outcome = device.LastErrorText();
        device.Manufacturer(); // what the stream left
        rounds.stop();
        QCoreApplication::sendPostedEvents(&rounds);
        printf("200 MB without a line end: the command ended after %lld ms (%s), %lld rounds of the event loop\n",
               static_cast<long long>(callMs), qPrintable(outcome), static_cast<long long>(rounds.rounds));
        met = Line("  longest wait of the event loop", double(rounds.longestGapMs), 100, "ms") && met;
        met = Line("  memory grown by", (ProcessMemory::PeakKb() - before) / 1024.0, 8, "MB") && met;

        sim.command(QStringLiteral("hangup"));
        Idle(500); // the program notices and closes the line
        const double cpuBefore = CpuSeconds();
        Idle(5000);
        const double cpu = CpuSeconds() - cpuBefore;
        printf("after the hang-up: line %s\n", device.IsOpen() ? "still open" : "closed");
        met = Line("idle after the port went away: CPU over 5 s", cpu / 5 * 100, 2, "%") && met;
    }
    printf("%s\n", met ? "every bound met" : "BOUND MISSED");
    return met ? 0 : 1;
}
