#include "base/app/single_instance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

SingleInstance::SingleInstance(const QString& lockPath)
    : m_lock(std::make_unique<QLockFile>(lockPath.isEmpty() ? defaultLockPath() : lockPath)),
      m_path(lockPath.isEmpty() ? defaultLockPath() : lockPath)
{
    // Only a lock whose owner is gone counts as stale, however old it is.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire()
{
    if (m_lock->isLocked())
        return true;
    if (m_lock->tryLock(0))
        return true;
    if (m_lock->error() == QLockFile::LockFailedError) {
        // tryLock already removes a lock whose process is gone; try once more
        // in case the owner ended in between.
        m_lock->removeStaleLockFile();
        return m_lock->tryLock(0);
    }
    return false;
}

QString SingleInstance::defaultLockPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QDir().mkpath(folder);
    return QDir(folder).filePath(QStringLiteral("Pellora.lock"));
}

QString SingleInstance::DatabaseLockPath(const QString& databasePath)
{
    return databasePath + QStringLiteral(".lock");
}

bool SingleInstance::heldByAnother() const
{
    return m_lock->error() == QLockFile::LockFailedError;
}

QString SingleInstance::holder() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (m_lock->error() == QLockFile::LockFailedError && m_lock->getLockInfo(&pid, &host, &application))
        return QStringLiteral("process %1 on %2").arg(pid).arg(host);
    if (m_lock->error() == QLockFile::PermissionError)
        return QStringLiteral("the lock file %1 cannot be made").arg(QDir::toNativeSeparators(m_path));
    return QStringLiteral("the lock file %1").arg(QDir::toNativeSeparators(m_path));
}
