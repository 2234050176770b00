/*
 * Resolves file names against the program's folder, or against the override while that is
 * non-empty.
 */
#include "base/app/app_folder.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString& overrideFolder()
{
    // Built on first call, so static initialisation order cannot matter.
    static QString folder;
    return folder;
}
} // namespace

QString ApplicationFolder()
{
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    return QCoreApplication::applicationDirPath();
}

void SetApplicationFolderForTesting(const QString& folder)
{
    overrideFolder() = folder;
}

QString ApplicationFile(const QString& name)
{
    return QDir(ApplicationFolder()).filePath(name);
}
