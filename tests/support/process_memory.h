#pragma once

// What this process has held of memory, for the checks and figures that
// show a stream from outside is not kept.

#include <QByteArray>
#include <QFile>

// The most memory (resident) this process has held so far, in kB; -1 when
// the system does not tell.
inline qint64 PeakMemoryKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}
