#include "platform/os/ProcessTermination.h"

#if defined(__linux__)
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The real user of the process, from the "Uid:" line of its status; -1 when unknown.
qint64 realUser(const QString& procDir)
{
    QFile status(procDir + QStringLiteral("/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Read whole: files of /proc say they are empty, so atEnd() holds from the start.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("Uid:")) {
            bool ok = false;
            const qint64 uid = line.mid(4).simplified().split(' ').value(0).toLongLong(&ok);
            return ok ? uid : -1;
        }
    }
    return -1;
}

QString executablePath(const QString& procDir)
{
    QString path = QFile::symLinkTarget(procDir + QStringLiteral("/exe"));
    // A running program whose file was replaced or removed since it started is still that program.
    const QLatin1String deleted(" (deleted)");
    if (path.endsWith(deleted))
        path.chop(deleted.size());
    return path;
}

bool hasName(const QString& path, const QString& name)
{
    return !path.isEmpty() && (QFileInfo(path).fileName().compare(name, Qt::CaseInsensitive) == 0 ||
                               path.compare(name, Qt::CaseInsensitive) == 0);
}

} // namespace

TerminationResult terminateUserProcesses(const QString& name)
{
    TerminationResult result;
    const QDir proc(QStringLiteral("/proc"));
    const pid_t self = getpid();
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const pid_t pid = pid_t(entry.toInt(&numeric));
        if (!numeric || pid == self)
            continue;
        // Held first, so the checks below and the signal reach one and the same process: if it
        // ends and its number goes to another meanwhile, the signal fails instead.
        // (Through syscall: glibc 2.36's own wrappers lack C linkage for C++.)
        const int handle = int(syscall(SYS_pidfd_open, pid, 0));
        if (handle < 0)
            continue;
        const QString procDir = proc.filePath(entry);
        if (realUser(procDir) == qint64(getuid()) && hasName(executablePath(procDir), name)) {
            ++result.matched;
            result.lastResult = syscall(SYS_pidfd_send_signal, handle, SIGKILL, nullptr, 0) == 0;
        }
        close(handle);
    }
    return result;
}

#else

TerminationResult terminateUserProcesses(const QString&)
{
    return {};
}

#endif
