// Sends 500 messages through the modem simulator (no answer delay, no pause
// between messages) and prints the rate and the time per message spent in
// this process (CPU time: encoding, the AT exchange, the serial port),
// as opposed to the time spent waiting for the line; then what a message
// whose PDU gets no answer costs beyond the time-out.
//
// Then 100 messages through a modem that takes 10 ms for each answer (the
// simulator's --delay: the prompt and the answer of each message), against
// the instant modem: at most 1.5 x its CPU a message. A processor whose
// caches and clock cool down while the process sleeps makes any work dearer:
// the same messages on the instant modem with two 10 ms sleeps each between
// them show what sleeping costs on this machine. The bound the benchmark
// holds (its exit status): the slow modem's CPU a message, less what sleeping
// as long costs, at most 1.5 x the instant one.

#include "base/device/at_gsm_device.h"
#include "bench_bounds.h"
#include "bench_device.h"
#include "support/modem_sim_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <unistd.h>

namespace {

struct Run {
    int messages = 0;
    int parts = 0;
    double wall = 0;
    double cpu = 0;
    int failures = 0;
};

// Sends count messages shaped like message, its text with %1 the message's
// number.
Run SendMany(AtGsmDevice& device, int count, const OutgoingSms& message, int sleepMs = 0)
{
    Run run;
    run.messages = count;
    const BenchCpu cpuStart = BenchCpu::now();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i) {
        for (int s = 0; s < 2 && sleepMs > 0; ++s)
            ::usleep(static_cast<useconds_t>(sleepMs) * 1000);
        OutgoingSms numbered = message;
        numbered.phone = QStringLiteral("+4477009%1").arg(i % 100000, 5, 10, QLatin1Char('0'));
        numbered.text = message.text.arg(i);
        const SendOutcome outcome = device.SendSms(numbered);
        if (!outcome.sent()) {
            ++run.failures;
            if (run.failures == 1)
                fprintf(stderr, "send failed: %s\n", qPrintable(outcome.errorText));
        }
    }
    run.wall = clock.nsecsElapsed() / 1e9;
    run.cpu = (BenchCpu::now() - cpuStart).total();
    return run;
}

void Print(const char* what, const Run& run)
{
    printf("%-28s %4d messages  %8.1f messages/s  wall %6.3f ms/message  our CPU %6.3f ms/message  failures %d\n", what,
           run.messages, run.messages / run.wall, 1000 * run.wall / run.messages, 1000 * run.cpu / run.messages,
           run.failures);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ModemSimProcess sim({QStringLiteral("--no-messages")});
    if (!StartedSimulator(sim))
        return 2;

    AtGsmDevice device;
    device.setPort(sim.devicePath());
    device.setBaudRate(115200);
    device.setSendDelay(0);
    device.setSendRetry(0);
    device.setTimeout(5000);
    if (!Connected(device))
        return 1;

    OutgoingSms plain;
    plain.text = QStringLiteral("Dear client, your appointment number %1 is confirmed.");
    const Run single = SendMany(device, 500, plain);
    Print("single part, GSM 7-bit", single);
    const OutgoingSms twoParts = ToggledSms(
        QString(),
        QStringLiteral("Unicode \u00FC\u00DF\u20AC message %1 that is long enough to need two parts when it is sent "
                       "in UCS-2, which holds 67 characters a part."),
        false, true, true);
    const Run concatenated = SendMany(device, 100, twoParts);
    Print("two parts, UCS-2 (per message)", concatenated);

    // A modem that takes each PDU and never answers: what one such message
    // costs beyond the time-out (putting the line back in step).
    device.setTimeout(300);
    const int silentCount = 10;
    int mayHaveBeenSent = 0;
    QElapsedTimer silentClock;
    silentClock.start();
    for (int i = 0; i < silentCount; ++i) {
        sim.command(QStringLiteral("pdu-never 1"));
        OutgoingSms unanswered;
        unanswered.phone = QStringLiteral("+447700900123");
        unanswered.text = QStringLiteral("no answer %1").arg(i);
        mayHaveBeenSent += device.SendSms(unanswered).mayHaveBeenSent() ? 1 : 0;
    }
    const double perMessage = silentClock.nsecsElapsed() / 1e6 / silentCount;
    printf("%-28s %4d messages  %8.1f ms/message (time-out 300 ms, so %.1f ms to resync)  may have been sent %d\n",
           "no answer to the PDU", silentCount, perMessage, perMessage - 300, mayHaveBeenSent);

    // A modem that takes 10 ms for each answer.
    constexpr int DelayMs = 10;
    constexpr int DelayedCount = 100;
    constexpr double Bound = 1.5;
    const OutgoingSms& text = plain;
    device.setTimeout(5000);
    const Run instant = SendMany(device, DelayedCount, text);
    const Run sleeping = SendMany(device, DelayedCount, text, DelayMs);
    device.Disconnect();
    ModemSimProcess slowSim({QStringLiteral("--no-messages"), QStringLiteral("--delay"), QString::number(DelayMs)});
    if (!StartedSimulator(slowSim))
        return 2;
    device.setPort(slowSim.devicePath());
    device.Connect();
    const Run slow = SendMany(device, DelayedCount, text);
    Print("instant modem", instant);
    Print("instant, sleeping 2 x 10 ms", sleeping);
    Print("10 ms an answer", slow);
    const double perInstant = instant.cpu / instant.messages;
    const double perSleeping = sleeping.cpu / sleeping.messages;
    const double perSlow = slow.cpu / slow.messages;
    const double adjusted = perSlow - (perSleeping - perInstant);
    printf("10 ms an answer: %.2f x the instant modem's CPU (%.1f x: %s); sleeping as long costs %.3f ms a message "
           "here\n",
           perSlow / perInstant, Bound, perSlow <= Bound * perInstant ? "met" : "NOT met",
           1000 * (perSleeping - perInstant));

    BenchBounds bounds;
    bounds.holds("every message sent", single.failures + concatenated.failures + slow.failures == 0);
    bounds.atMost("10 ms an answer, less what sleeping costs: CPU a message / the instant modem's",
                  adjusted / perInstant, Bound, " x");
    return bounds.exitCode();
}
