#include "base/app/error_record.h"

#include "base/app/dialogs.h"

#include <utility>

AppError::AppError(ErrorRecord record) : m_record(std::move(record))
{
    // what() hands out a pointer into these bytes, so they are kept as a member; a temporary would
    // be gone before the caller read it.
    m_what = m_record.description.toUtf8();
}

AppError::AppError(qint32 number, const QString& description, const QString& source)
    : AppError(ErrorRecord{number, description, source.isEmpty() ? QString(ApplicationTitle) : source})
{
}

const char* AppError::what() const noexcept
{
    return m_what.constData();
}

// A number of -2147483648 is shown as 2147483648, which a qint32 could not hold.
QString StandardErrorBoxText(const ErrorRecord& record)
{
    // The number is shown without its sign; widen first so that the most
    // negative 32-bit number has a magnitude too.
    const qint64 magnitude = record.number < 0 ? -static_cast<qint64>(record.number)
                                               : static_cast<qint64>(record.number);
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("Data Error Please Check All Configuration And Try Again") + crlf
        + QStringLiteral("Error No :") + QString::number(magnitude) + crlf + QStringLiteral("Description :")
        + record.description + crlf + QStringLiteral("Source :") + record.source + crlf
        + QStringLiteral("If You Still Have Same Error Please Send This Error Details To :")
        + QString::fromLatin1(SupportAddress);
}

void StandardErrorBox(Dialogs& dialogs, const ErrorRecord& record)
{
    dialogs.message(QStringLiteral("Pellora Error Message"), StandardErrorBoxText(record), DialogIcon::Information);
}
