#include "base/app/app_log.h"

#include "base/app/general_date.h"

#include <QDateTime>

void AppLog::OpenLogFile(const QString& path)
{
    close();
    m_file.setFileName(path);
    m_open = m_file.open(QIODevice::WriteOnly | QIODevice::Append);
    if (!m_open)
        m_file.close();
}

QString AppLog::startLine(const QDateTime& now)
{
    return GeneralDateText(now) + QStringLiteral("|Work Start");
}

bool AppLog::writeStartLine(const QDateTime& now)
{
    return writeLine(now, QStringLiteral("Work Start"));
}

bool AppLog::writeLine(const QDateTime& now, const QString& text)
{
    if (!m_open)
        return false;
    QString flat = text;
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QByteArray line = (GeneralDateText(now) + QLatin1Char('|') + flat + QStringLiteral("\r\n")).toUtf8();
    if (m_file.write(line) != line.size())
        return false;
    return m_file.flush();
}

void AppLog::close()
{
    if (m_file.isOpen())
        m_file.close();
    m_open = false;
}
