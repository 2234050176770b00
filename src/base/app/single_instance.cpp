#include "base/app/single_instance.h"

#include "base/app/app_folder.h"
#include "base/app/general_date.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder this user owns (a link is not followed).
bool IsOwnFolder(const QString& folder)
{
    struct stat st;
    return !folder.isEmpty() && ::lstat(QFile::encodeName(folder).constData(), &st) == 0 && S_ISDIR(st.st_mode)
        && st.st_uid == ::geteuid();
}

} // namespace

SingleInstance::SingleInstance(const QString& lockPath) : m_path(lockPath.isEmpty() ? defaultLockPath() : lockPath)
{
    m_lock = std::make_unique<QLockFile>(m_path);
    // Only a lock whose owner is gone counts as stale, however old it is.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire()
{
    if (m_lock->isLocked())
        return true;
    bool locked = m_lock->tryLock(0);
    if (!locked && m_lock->error() == QLockFile::LockFailedError && !heldElsewhere()) {
        // tryLock already removes a lock whose process is gone; try once more
        // in case the owner ended in between (a lock its owner still holds
        // is not removed).
        m_lock->removeStaleLockFile();
        locked = m_lock->tryLock(0);
    }
    if (locked)
        KeepToOwner(m_path);
    return locked;
}

QString SingleInstance::defaultLockPath()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (IsOwnFolder(runtime))
        return QDir(runtime).filePath(QStringLiteral("Pellora.lock"));
    // No runtime folder of the user's own: never a name in a folder others
    // may write (they could keep Pellora from starting), and one per
    // computer, for a home folder shared between computers.
    const QString folder = UserDataFolder();
    MakeOwnFolder(folder);
    return QDir(folder).filePath(
        QStringLiteral("Pellora-%1-%2.lock").arg(::geteuid()).arg(QSysInfo::machineHostName()));
}

QString SingleInstance::DatabaseLockPath(const QString& databasePath)
{
    return databasePath + QStringLiteral(".lock");
}

bool SingleInstance::heldByAnother() const
{
    return m_lock->error() == QLockFile::LockFailedError;
}

QString SingleInstance::holderHost() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (!m_lock->getLockInfo(&pid, &host, &application))
        return QString();
    return host;
}

bool SingleInstance::heldElsewhere() const
{
    if (m_lock->error() != QLockFile::LockFailedError)
        return false;
    const QString host = holderHost();
    return !host.isEmpty() && host != QSysInfo::machineHostName();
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

QDateTime SingleInstance::heldSince() const
{
    const QFileInfo lock(m_path);
    return lock.exists() ? lock.lastModified() : QDateTime();
}

QString SingleInstance::databaseHeldText(const QString& databasePath) const
{
    const QString database = QDir::toNativeSeparators(databasePath);
    const QString lock = QDir::toNativeSeparators(m_path);
    const QDateTime since = heldSince();
    const QString when = since.isValid() ? QStringLiteral(" since ") + GeneralDateText(since) : QString();
    if (heldElsewhere())
        return QStringLiteral("Pellora on the computer %1 has been working on %2%3 (%4). This one stops, so that two "
                              "computers never send from the same database.\n\nIf that computer is gone, or Pellora "
                              "no longer runs there, delete %5 and start again.")
            .arg(holderHost(), database, when, holder(), lock);
    return QStringLiteral("Another Pellora is working on %1%2 (%3). This one stops, so that no message is sent "
                          "twice.")
        .arg(database, when, holder());
}
