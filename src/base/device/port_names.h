#pragma once

// Names of serial ports. The program runs on Linux, where a port is a device
// path; settings written elsewhere may still say "COM1", taken as /dev/ttyS0.

#include <QString>
#include <QStringList>

// "COMn" (any case, n 1..256) as /dev/ttyS(n-1); any other text unchanged.
QString SerialDevicePath(const QString& port);

// True for a "COM" name 1..256 or an absolute device path.
bool NamesSerialPort(const QString& port);

// The device paths of the serial ports this machine has, followed by the
// stable /dev/serial/by-id names where they exist. Sorted, no duplicates.
QStringList AvailableSerialPorts();
