#pragma once

#include <QString>

#include <functional>

class QIODevice;

// Writes the content to the device; false, with the reason in error, when
// it could not be written whole.
using ContentWriter = std::function<bool(QIODevice& out, QString* error)>;

// Writes a whole file: the content goes to a temporary file beside it, which
// takes the place of path only once it is complete, so a failure leaves an
// existing file as it was. False, with the reason in error, on any failure.
bool SaveWholeFile(const QString& path, const ContentWriter& write, QString* error = nullptr);

// Appends the content to a file, creating it when missing. appendWriter is
// told whether the file held nothing before (a new file). False, with the
// reason in error, on any failure.
using AppendWriter = std::function<bool(QIODevice& out, bool newFile, QString* error)>;
bool AppendToFile(const QString& path, const AppendWriter& write, QString* error = nullptr);
