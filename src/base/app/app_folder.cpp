#include "base/app/app_folder.h"

#include "base/app/product.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString& overrideFolder()
{
    static QString folder;
    return folder;
}

// Whether this user may create and change files in folder. access() asks the
// system, so a read-only mount or an access list counts as the system has it.
bool MayWriteIn(const QString& folder)
{
    return !folder.isEmpty() && QFileInfo(folder).isDir() && access(QFile::encodeName(folder).constData(), W_OK) == 0;
}
} // namespace

QString ApplicationFolder()
{
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    // Once per run: the database and what lives beside it stay together.
    // The program's folder is known once the application object exists.
    static QString folder;
    if (folder.isEmpty() && QCoreApplication::instance())
        folder = ApplicationFolderFor(ProgramFolder());
    return folder;
}

void SetApplicationFolderForTesting(const QString& folder)
{
    overrideFolder() = folder;
}

QString ApplicationFolderFor(const QString& programFolder)
{
    return MayWriteIn(programFolder) ? QDir::cleanPath(programFolder) : UserDataFolder();
}

QString UserDataFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(AppTitle());
}

QString ProgramFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString ApplicationFile(const QString& name)
{
    return QDir(ApplicationFolder()).filePath(name);
}

bool MakeOwnFolder(const QString& path)
{
    const QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(folder).isDir())
        return true;
    const QString parent = QFileInfo(folder).path();
    if (parent != folder && !MakeOwnFolder(parent))
        return false;
    if (::mkdir(QFile::encodeName(folder).constData(), S_IRWXU) != 0 && errno != EEXIST)
        return false;
    return QFileInfo(folder).isDir();
}

bool KeepToOwner(const QString& file)
{
    return ::chmod(QFile::encodeName(file).constData(), S_IRUSR | S_IWUSR) == 0;
}
