#pragma once

#include "base/app/product.h"

#include <QString>

#include <exception>

class Dialogs;

// What a failure carries up to the handler that reports it: a number,
// a description and the name of the component that reported it.
struct ErrorRecord {
    qint32 number = 0;
    QString description;
    QString source;
};

// Thrown by the steps of a window's load (and the helpers they call) when a
// step fails; the load's handler catches it and shows StandardErrorBox.
class AppError : public std::exception {
public:
    explicit AppError(ErrorRecord record);
    AppError(qint32 number, const QString& description, const QString& source = QString());
    const ErrorRecord& record() const { return m_record; }
    const char* what() const noexcept override;

private:
    ErrorRecord m_record;
    QByteArray m_what;
};

// Well-known error numbers of the program's own failures.
namespace ErrorNumber {
constexpr qint32 Overflow = 6;
constexpr qint32 TypeMismatch = 13;
constexpr qint32 InvalidPropertyValue = 380;
constexpr qint32 DatabaseFailure = 3146;
// The row to be changed is no longer in its table.
constexpr qint32 RowNotFound = 3021;
} // namespace ErrorNumber

// The five lines of the load-failure box, joined by CR LF.
QString StandardErrorBoxText(const ErrorRecord& record);

// Shows the load-failure box through the dialogs of the window that failed.
void StandardErrorBox(Dialogs& dialogs, const ErrorRecord& record);
