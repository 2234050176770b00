#pragma once

#include <QDateTime>
#include <QString>

#include <memory>

class QLockFile;

// Holds a lock that says "Pellora is running": the per-user lock, or the lock
// of one database beside its file, so that two programs never send from the
// same sms.mdb whatever their users' runtime folders. A lock left by an
// instance that crashed on this computer does not block the next start; a
// lock another computer wrote (the database in a shared folder) is never
// taken over, since its process cannot be seen from here. The lock file is
// readable by its owner alone.
class SingleInstance {
public:
    // lockPath empty: defaultLockPath().
    explicit SingleInstance(const QString& lockPath = QString());
    ~SingleInstance();

    // True when this process now holds the lock; false when another running
    // instance holds it (here or on another computer), or the lock file
    // cannot be made (see holder()).
    bool acquire();
    // After acquire() failed: true when another instance holds the lock,
    // false when the lock file could not be made (a folder missing).
    bool heldByAnother() const;
    // After acquire() failed: true when the lock was written on another
    // computer.
    bool heldElsewhere() const;
    // Who holds the lock that acquire() did not get, in plain words
    // ("process 4711 on host a"), or why it could not be made.
    QString holder() const;
    // When the holder took the lock; invalid when not known.
    QDateTime heldSince() const;
    QString path() const { return m_path; }

    // What a start that found the database's lock held says: which program
    // (and on which computer) holds the database and since when, and, for
    // another computer's, how to free it should that computer be gone.
    QString databaseHeldText(const QString& databasePath) const;

    // The per-user lock: Pellora.lock in the user's runtime folder
    // ($XDG_RUNTIME_DIR, when it is a folder of the user's own); without
    // one, a name with the user id and this computer's name in Pellora's
    // folder among the user's data (made for the user alone when missing).
    static QString defaultLockPath();
    // The lock of a database: "<file>.lock" beside it.
    static QString DatabaseLockPath(const QString& databasePath);

private:
    // The holder's computer, as its lock file says; empty when not known.
    QString holderHost() const;

    std::unique_ptr<QLockFile> m_lock;
    QString m_path;
};
