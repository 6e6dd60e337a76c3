#pragma once

#include <QString>
#include <QtGlobal>

// One running instance per user, standing for the named mutex: a lock file in a folder that
// only the user can write, held through a lock of the operating system (flock on POSIX, an
// unshared open on Windows) that ends with the process. The file names the holder for people
// to read; its content never decides, so an empty, garbled or stale file blocks nobody.
class SingleInstance
{
public:
    // `directory`: the folder of the lock; empty: userLockFolder(). A folder that is missing is
    // created private (0700); one owned by someone else, or writable by others, is refused.
    explicit SingleInstance(const QString& name, const QString& directory = {});
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True once this object holds the lock. False while another live process (or another
    // object) holds it, and also when no lock can be made: then errorString() says why.
    bool tryAcquire();
    bool isHeld() const { return m_held; }
    QString lockPath() const { return m_path; }
    QString errorString() const { return m_error; }

    // $XDG_RUNTIME_DIR when it is set and private to the user, else "quorvane-integracao" in the
    // user's cache folder.
    static QString userLockFolder();

private:
    bool lockFile();
    void unlockFile();

    QString m_directory;
    QString m_path;
    QString m_error;
    bool m_held = false;
#ifdef Q_OS_WIN
    void* m_file = nullptr;
#else
    int m_fd = -1;
#endif
};
