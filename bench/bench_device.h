#pragma once

// What the benchmarks of the device and of the send session share: this
// process's CPU time, and the modem simulator with a device opened on it.
// Each says on stderr why it could not go on.

#include "base/device/gsm_device.h"
#include "support/modem_sim_process.h"

#include <cstdio>
#include <sys/resource.h>

// This process's CPU time so far, in seconds, user and system apart.
struct BenchCpu {
    double user = 0;
    double system = 0;

    double total() const { return user + system; }
    BenchCpu operator-(const BenchCpu& start) const { return {user - start.user, system - start.system}; }

    static BenchCpu now()
    {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return {usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6,
                usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6};
    }
};

// Starts the simulator; false (told) when it did not start. A benchmark then
// exits 2.
inline bool StartedSimulator(ModemSimProcess& sim)
{
    if (sim.start())
        return true;
    std::fprintf(stderr, "the simulator did not start: %s\n", qPrintable(sim.errorString()));
    return false;
}

// Opens the line of a device set up for the simulator; false (told) when it
// did not open. A benchmark then exits 1.
inline bool Connected(GsmDevice& device)
{
    device.Connect();
    if (device.LastError() == 0)
        return true;
    std::fprintf(stderr, "connect failed: %s\n", qPrintable(device.LastErrorText()));
    return false;
}
