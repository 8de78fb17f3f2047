/*
 * Holds a QLockFile so only one process runs at a time; the default lock lies in the runtime
 * folder, or the temporary folder when there is none.
 */
#include "platform/single_instance.h"

#include "platform/path_walk.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace platform {

SingleInstance::SingleInstance(const QString& lock_path) : m_lock(lock_path)
{
    m_lock.setStaleLockTime(0);   // a lock left by a dead process is taken over
}

bool SingleInstance::acquire()
{
    // A timeout of 0 makes tryLock return at once rather than wait for the other instance.
    return m_lock.tryLock(0);
}

void SingleInstance::release()
{
    if (m_lock.isLocked()) m_lock.unlock();
}

QString SingleInstance::default_lock_path()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    // Made first so the lock file can be created in it.
    make_folders(QFile::encodeName(dir).toStdString(), 0777);
    return dir + QStringLiteral("/z80corvantis.lock");
}

}   // namespace platform
