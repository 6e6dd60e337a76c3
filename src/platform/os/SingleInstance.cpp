#include "platform/os/SingleInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
QString lockText(const char* text, const QString& path)
{
    return QString::fromUtf8(text).arg(QDir::toNativeSeparators(path));
}

// What the holder writes into the file, for people looking at it.
QByteArray holderInfo()
{
    return QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
           QCoreApplication::applicationName().toUtf8() + '\n';
}

// Empty when `dir` is a folder of the current user that no one else may write into.
QString folderProblem(const QString& dir)
{
#ifdef Q_OS_WIN
    // The user's profile folders are private by their access lists.
    if (!QFileInfo(dir).isDir())
        return lockText("%1 não é uma pasta.", dir);
#else
    struct stat st;
    if (::stat(QFile::encodeName(dir).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return lockText("%1 não é uma pasta.", dir);
    if (st.st_uid != ::geteuid())
        return lockText("A pasta %1 da trava de instância única pertence a outro usuário.", dir);
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return lockText("A pasta %1 da trava de instância única pode ser alterada por outros usuários.", dir);
#endif
    return {};
}

// Creates `dir` private when missing; empty when it is fit for the lock.
QString preparedFolder(const QString& dir)
{
    if (!QFileInfo::exists(dir)) {
        const QDir parent = QFileInfo(dir).absoluteDir();
        parent.mkpath(QStringLiteral("."));
        // Another start may create it meanwhile; the checks below judge whatever is there.
        parent.mkdir(QFileInfo(dir).fileName(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (!QFileInfo::exists(dir))
            return lockText("Não foi possível criar a pasta %1 da trava de instância única.", dir);
    }
    return folderProblem(dir);
}
} // namespace

SingleInstance::SingleInstance(const QString& name, const QString& directory)
    : m_directory(directory.isEmpty() ? userLockFolder() : directory)
{
    m_path = QDir(m_directory).filePath(name + QStringLiteral(".lock"));
}

SingleInstance::~SingleInstance()
{
    if (m_held)
        unlockFile();
}

QString SingleInstance::userLockFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && folderProblem(runtime).isEmpty() && QFileInfo(runtime).isWritable())
        return runtime;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
        .filePath(QStringLiteral("quorvane-integracao"));
}

bool SingleInstance::tryAcquire()
{
    if (m_held)
        return true;
    m_error = preparedFolder(m_directory);
    if (m_error.isEmpty())
        m_held = lockFile();
    return m_held;
}

#ifdef Q_OS_WIN

bool SingleInstance::lockFile()
{
    const QString native = QDir::toNativeSeparators(m_path);
    const auto path = reinterpret_cast<const wchar_t*>(native.utf16());
    // Shared for reading only: a second open for writing fails while the holder lives, and
    // the system closes the holder's handle when its process ends, however it ends.
    const auto open = [path] {
        return CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    HANDLE file = open();
    if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED &&
        SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL))
        file = open(); // a read-only file left behind
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error != ERROR_SHARING_VIOLATION)
            m_error =
                lockText("Não foi possível abrir a trava de instância única %1: erro %2.", m_path).arg(error);
        return false;
    }
    const QByteArray info = holderInfo();
    DWORD written = 0;
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    SetEndOfFile(file);
    WriteFile(file, info.constData(), static_cast<DWORD>(info.size()), &written, nullptr);
    m_file = file;
    return true;
}

void SingleInstance::unlockFile()
{
    CloseHandle(static_cast<HANDLE>(m_file));
    m_file = nullptr;
    m_held = false;
}

#else

namespace {
// Opens the lock file of our own folder, whatever an earlier start left there.
int openLockFile(const QByteArray& path)
{
    const int flags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
    int fd = ::open(path.constData(), flags, 0600);
    if (fd < 0 && errno == EACCES && ::chmod(path.constData(), 0600) == 0)
        fd = ::open(path.constData(), flags, 0600); // an unreadable file of ours
    if (fd < 0 && (errno == EACCES || errno == ELOOP) && ::unlink(path.constData()) == 0)
        fd = ::open(path.constData(), flags, 0600); // not ours, or a link: the folder is ours
    return fd;
}

// True when `fd` is still the file that `path` names.
bool stillNamed(int fd, const QByteArray& path)
{
    struct stat held, named;
    return ::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}
} // namespace

bool SingleInstance::lockFile()
{
    const QByteArray path = QFile::encodeName(m_path);
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int fd = openLockFile(path);
        if (fd < 0) {
            m_error = lockText("Não foi possível abrir a trava de instância única %1: ", m_path) +
                      QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK)
                m_error = lockText("Não foi possível travar %1: ", m_path) +
                          QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            return false;
        }
        // A file replaced between our open and our lock leaves us holding nothing: look again.
        if (!stillNamed(fd, path)) {
            ::close(fd);
            continue;
        }
        const QByteArray info = holderInfo();
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, info.constData(), info.size(), 0) != info.size()) {
            // Only a note for people; the lock is held all the same.
        }
        m_fd = fd;
        return true;
    }
    m_error = lockText("A trava de instância única %1 muda a cada tentativa.", m_path);
    return false;
}

void SingleInstance::unlockFile()
{
    ::close(m_fd); // releases the flock
    m_fd = -1;
    m_held = false;
}

#endif
