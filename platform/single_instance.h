#pragma once

#include <QLockFile>
#include <QString>

namespace platform {

// The program runs once at a time: a lock file in the user's runtime folder,
// held while the program runs and freed when it ends (also when it crashed).
class SingleInstance {
public:
    explicit SingleInstance(const QString& lock_path = default_lock_path());
    // False when another instance holds the lock.
    bool acquire();
    // Frees the lock now, for a way out that skips the destructors.
    void release();

    static QString default_lock_path();

private:
    QLockFile m_lock;
};

}   // namespace platform
