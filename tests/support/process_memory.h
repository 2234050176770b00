#pragma once

// What this process holds of memory, from /proc/self: for the checks that
// show a stream from outside is not kept, and for the benchmarks' figures.

#include <QByteArray>
#include <QFile>

namespace ProcessMemory {

// A figure of /proc/self/status in kB ("VmRSS" now, "VmHWM" at the peak),
// or -1 when the system does not tell.
inline long StatusKb(const QByteArray& name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// The resident memory now, in kB.
inline long RssKb()
{
    return StatusKb("VmRSS");
}

// The most resident memory held so far (or since ResetPeak), in kB.
inline long PeakKb()
{
    return StatusKb("VmHWM");
}

// Starts the peak anew from the size now; false when the kernel does not
// let it.
inline bool ResetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

} // namespace ProcessMemory
