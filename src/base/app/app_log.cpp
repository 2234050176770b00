/*
 * Appends start lines to a log file whose handle stays open between writes, with m_open deciding
 * whether a write is tried.
 */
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
    if (!m_open)
        return false;
    const QByteArray line = (startLine(now) + QStringLiteral("\r\n")).toUtf8();
    // Compared in bytes, since UTF-8 can need more bytes than the text has characters.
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
