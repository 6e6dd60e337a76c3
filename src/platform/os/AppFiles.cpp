#include "platform/os/AppFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
const QString kArquivoIni = QStringLiteral("arquivo.ini");
const QString kDefaultsIni = QStringLiteral("defaults.ini");
const QString kFolderName = QStringLiteral("quorvane-integracao");

std::atomic<AppFiles::Role> g_role{AppFiles::Role::User};

// $NAME when it is an absolute path (the XDG rule: a relative one is ignored), else the fallback.
QString xdgFolder(const char* name, const QString& fallbackUnderHome)
{
    const QString value = qEnvironmentVariable(name);
    if (QDir::isAbsolutePath(value))
        return value;
    return QDir::home().filePath(fallbackUnderHome);
}

QString in(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name);
}

#ifndef Q_OS_WIN
// Empty when `path` belongs to this user or root and neither its group nor others may write it.
QString ownershipProblem(const QString& path, const char* what)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    const QString name = QString::fromLatin1(what).arg(QDir::toNativeSeparators(path));
    if (st.st_uid != ::geteuid() && st.st_uid != 0)
        return name + QStringLiteral(" pertence a outro usuário");
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return name + QStringLiteral(" pode ser alterado por outros usuários");
    return {};
}
#endif

// A settings file beside the program is taken only when nobody but its owner (this user or root)
// could have written it or swapped it in its folder; otherwise `ignored` says why.
bool trustedBeside(const QString& file, QStringList& ignored)
{
    if (!QFileInfo::exists(file))
        return false;
#ifndef Q_OS_WIN
    for (const QString& problem : {ownershipProblem(file, "o arquivo %1"),
                                   ownershipProblem(QFileInfo(file).absolutePath(), "a pasta %1")}) {
        if (!problem.isEmpty()) {
            ignored << QStringLiteral("%1 ignorado: %2.").arg(QDir::toNativeSeparators(file), problem);
            return false;
        }
    }
#else
    Q_UNUSED(ignored);
#endif
    return true;
}
} // namespace

AppFiles::Locations AppFiles::resolve(const Folders& folders, Role role)
{
    const QString own = role == Role::Service ? folders.system : folders.userConfig;
    const QString beside = in(folders.program, kArquivoIni);
    const QString ofRole = in(own, kArquivoIni);
    const QFileInfo besideInfo(beside);

    Locations l;
    const bool besideTrusted = trustedBeside(beside, l.ignored);
    // A writable one beside the program is a folder of the program's own; a read-only one
    // yields to the role's, which is where a change it could not take was saved.
    if (besideTrusted && besideInfo.isWritable())
        l.arquivoIni = beside;
    else if (QFileInfo::exists(ofRole))
        l.arquivoIni = ofRole;
    else if (besideTrusted)
        l.arquivoIni = beside;
    else
        l.arquivoIni = ofRole;

    // A folder of the program's own keeps its log with it, when the log can be written there.
    const bool portable = l.arquivoIni == beside && QFileInfo(folders.program).isWritable();
    const QFileInfo read(l.arquivoIni);
    l.arquivoIniToWrite = read.exists() && !read.isWritable() ? ofRole : l.arquivoIni;

    const QString defaultsBeside = in(folders.program, kDefaultsIni);
    l.defaultsIni =
        trustedBeside(defaultsBeside, l.ignored) ? defaultsBeside : in(folders.system, kDefaultsIni);

    if (portable)
        l.logFolder = folders.program;
    else
        l.logFolder = role == Role::Service ? folders.serviceState : folders.userData;
    return l;
}

AppFiles::Folders AppFiles::folders()
{
    Folders f;
    f.program = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    f.system = QStringLiteral("/etc/") + kFolderName;
    f.userConfig = in(xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config")), kFolderName);
    f.userData = in(xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share")), kFolderName);
    // systemd gives StateDirectory= here; it may list several, separated by ':'.
    const QString state = qEnvironmentVariable("STATE_DIRECTORY").section(QLatin1Char(':'), 0, 0);
    f.serviceState =
        QDir::isAbsolutePath(state) ? state : QStringLiteral("/var/lib/quorvane-integracao-servico");
    return f;
}

void AppFiles::useServiceLocations()
{
    g_role = Role::Service;
}

AppFiles::Role AppFiles::role()
{
    return g_role;
}

QString AppFiles::arquivoIniPath()
{
    return resolve(folders(), role()).arquivoIni;
}

QString AppFiles::arquivoIniWritePath()
{
    return resolve(folders(), role()).arquivoIniToWrite;
}

QString AppFiles::defaultsIniPath()
{
    return resolve(folders(), role()).defaultsIni;
}

QString AppFiles::logFolder()
{
    return resolve(folders(), role()).logFolder;
}

QStringList AppFiles::ignoredFiles()
{
    return resolve(folders(), role()).ignored;
}

bool AppFiles::othersMayRead(const QString& path)
{
#ifndef Q_OS_WIN
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && (st.st_mode & S_IROTH);
#else
    Q_UNUSED(path);
    return false;
#endif
}
