#pragma once

#include <QString>

#include <memory>

class QLockFile;

// Holds a lock that says "Pellora is running": the per-user lock, or the lock
// of one database beside its file, so that two programs never send from the
// same sms.mdb whatever their users' runtime folders. A lock left by an
// instance that crashed does not block the next start.
class SingleInstance {
public:
    // lockPath empty: Pellora.lock in the user's runtime folder.
    explicit SingleInstance(const QString& lockPath = QString());
    ~SingleInstance();

    // True when this process now holds the lock; false when another running
    // instance holds it, or the lock file cannot be made (see holder()).
    bool acquire();
    // After acquire() failed: true when another running instance holds the
    // lock, false when the lock file could not be made (a folder missing).
    bool heldByAnother() const;
    // Who holds the lock that acquire() did not get, in plain words
    // ("process 4711 on host a"), or why it could not be made.
    QString holder() const;

    static QString defaultLockPath();
    // The lock of a database: "<file>.lock" beside it.
    static QString DatabaseLockPath(const QString& databasePath);

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_path;
};
