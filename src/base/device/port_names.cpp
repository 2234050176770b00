/*
 * Turns stored port names into Linux device paths, checks them, and lists the ports present. The
 * conversion and the check share one parse of the COM form, so both agree on which COM names
 * count. The listing sorts the system paths first and then appends the by-id links, each group in
 * its own order.
 */
#include "base/device/port_names.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>

namespace {

// The port number of a "COMn" name, or 0.
int ComNumber(const QString& port)
{
    static const QRegularExpression com(QStringLiteral("^COM([0-9]{1,3})$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = com.match(port.trimmed());
    if (!m.hasMatch())
        return 0;
    // At most three digits reach toInt, so it cannot overflow; COM0 and COM257 to COM999 match the
    // pattern but still give 0.
    const int n = m.captured(1).toInt();
    return n >= 1 && n <= 256 ? n : 0;
}

} // namespace

QString SerialDevicePath(const QString& port)
{
    const int n = ComNumber(port);
    // " com3 " gives /dev/ttyS2, while COM300 comes back as it was.
    if (n > 0)
        return QStringLiteral("/dev/ttyS%1").arg(n - 1);
    return port;
}

bool NamesSerialPort(const QString& port)
{
    if (ComNumber(port) > 0)
        return true;
    return port.size() > 1 && port.startsWith(QLatin1Char('/')) && !port.endsWith(QLatin1Char('/'))
        && !port.contains(QLatin1String("/../")) && !port.contains(QChar(0));
}

QStringList AvailableSerialPorts()
{
    QStringList ports;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : infos) {
        const QString path = info.systemLocation();
        if (!path.isEmpty() && !ports.contains(path))
            ports.append(path);
    }
    ports.sort();
    QStringList stable;
    const QDir byId(QStringLiteral("/dev/serial/by-id"));
    // QDir::System lets links to device nodes through; a missing directory gives an empty list.
    const QFileInfoList links = byId.entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& link : links) {
        const QString path = link.absoluteFilePath();
        if (!ports.contains(path) && !stable.contains(path))
            stable.append(path);
    }
    return ports + stable;
}
