#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

// A system-wide named lock standing for the named mutex of one running instance. It is
// held for the life of the object; a process that dies leaves a stale lock that the next
// start recognises and takes over.
class SingleInstance
{
public:
    // `directory` defaults to the system's temporary folder, shared by every process of the user.
    explicit SingleInstance(const QString& name, const QString& directory = {});
    ~SingleInstance();

    // False when another live process holds the name.
    bool tryAcquire();
    bool isHeld() const { return m_held; }
    QString lockPath() const;

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_path;
    bool m_held = false;
};
