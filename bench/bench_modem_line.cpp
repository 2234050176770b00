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
#include "bench_bounds.h"
#include "bench_device.h"
#include "support/loop_probe.h"
#include "support/modem_sim_process.h"
#include "support/process_memory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

void Idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchBounds bounds;

    {
        ModemSimProcess sim({QStringLiteral("--no-messages")});
        if (!StartedSimulator(sim))
            return 2;
        AtGsmDevice device;
        device.setPort(sim.devicePath());
        device.setTimeout(5000);
        QList<qint64> times;
        for (int i = 0; i < 20; ++i) {
            device.Disconnect();
            QElapsedTimer took;
            took.start();
            const bool connected = Connected(device);
            times.append(took.elapsed());
            if (!connected)
                return 1;
        }
        std::sort(times.begin(), times.end());
        printf("opening the line, 20 times: fastest %lld ms, median %lld ms, slowest %lld ms\n",
               static_cast<long long>(times.first()), static_cast<long long>(times.at(10)),
               static_cast<long long>(times.last()));
        bounds.atMost("opening the line to a modem that answers at once (slowest)", double(times.last()), 50, " ms");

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
        bounds.atMost("200 MB without a line end: longest wait of the event loop", double(rounds.longestGapMs), 100,
                      " ms");
        bounds.atMost("200 MB without a line end: memory grown by", (ProcessMemory::PeakKb() - before) / 1024.0, 8,
                      " MB");

        sim.command(QStringLiteral("hangup"));
        Idle(500); // the program notices and closes the line
        const BenchCpu cpuBefore = BenchCpu::now();
        Idle(5000);
        const double cpu = (BenchCpu::now() - cpuBefore).total();
        printf("after the hang-up: line %s\n", device.IsOpen() ? "still open" : "closed");
        bounds.atMost("idle after the port went away: CPU over 5 s", cpu / 5 * 100, 2, " %");
    }
    return bounds.exitCode();
}
