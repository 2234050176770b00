#pragma once

#include <QString>

#include <memory>

class QLockFile;

// Holds the per-user lock that says "Pellora is running". A lock left by an
// instance that crashed does not block the next start.
class SingleInstance {
public:
    // lockPath empty: Pellora.lock in the user's runtime folder.
    explicit SingleInstance(const QString& lockPath = QString());
    ~SingleInstance();

    // True when this process now holds the lock; false when another running
    // instance holds it.
    bool acquire();

    static QString defaultLockPath();

private:
    std::unique_ptr<QLockFile> m_lock;
};
