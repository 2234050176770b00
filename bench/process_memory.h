#pragma once

#include <QByteArray>
#include <QFile>

// The benchmarks' view of the process's memory, from /proc/self.
namespace ProcessMemory {

// A figure of /proc/self/status in kB ("VmRSS" now, "VmHWM" at the peak),
// or -1.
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

inline long RssKb()
{
    return StatusKb("VmRSS");
}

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
