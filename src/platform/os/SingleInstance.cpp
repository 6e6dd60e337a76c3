#include "platform/os/SingleInstance.h"

#include <QDir>

SingleInstance::SingleInstance(const QString& name, const QString& directory)
{
    const QString dir = directory.isEmpty() ? QDir::tempPath() : directory;
    m_path = QDir(dir).filePath(name + QStringLiteral(".lock"));
    m_lock = std::make_unique<QLockFile>(m_path);
    // A holder that is alive never goes stale by age; only a dead holder's lock is taken over.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    if (m_held)
        m_lock->unlock();
}

bool SingleInstance::tryAcquire()
{
    if (!m_held)
        m_held = m_lock->tryLock(0);
    return m_held;
}

QString SingleInstance::lockPath() const
{
    return m_path;
}
