#include "base/app/app_log.h"

#include "base/app/general_date.h"

#include <QDateTime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void AppLog::OpenLogFile(const QString& path)
{
    close();
    // Never through a link, and for its owner's eyes alone.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0)
            ::close(fd);
        m_open = false;
        return;
    }
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    m_file.setFileName(path);
    m_open = m_file.open(fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle);
    if (!m_open) {
        ::close(fd);
        m_file.close();
    }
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
