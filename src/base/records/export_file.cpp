/*
 * Gives the exports two ways to put content on disk, both taking the content from a callback and
 * reporting failure as false plus a reason. SaveWholeFile replaces the target only at commit;
 * AppendToFile writes straight into the file, so a failure can leave part of the new content
 * there.
 */
#include "base/records/export_file.h"

#include <QFile>
#include <QSaveFile>

namespace {

bool Failed(QString* error, const QString& reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

bool SaveWholeFile(const QString& path, const ContentWriter& write, QString* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Failed(error, file.errorString());
    QString reason;
    if (!write(file, &reason)) {
        file.cancelWriting();
        return Failed(error, reason.isEmpty() ? file.errorString() : reason);
    }
    if (!file.commit())
        return Failed(error, file.errorString());
    return true;
}

bool AppendToFile(const QString& path, const AppendWriter& write, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return Failed(error, file.errorString());
    // Must be read before the writer adds bytes; an existing but empty file counts as new too.
    const bool newFile = file.size() == 0;
    QString reason;
    if (!write(file, newFile, &reason))
        return Failed(error, reason.isEmpty() ? file.errorString() : reason);
    if (!file.flush())
        return Failed(error, file.errorString());
    file.close();
    if (file.error() != QFileDevice::NoError)
        return Failed(error, file.errorString());
    return true;
}
