#pragma once

#include <QString>
#include <QStringList>

// Where the program and its tools find arquivo.ini and defaults.ini and where they write the
// error log, installed or run from a build folder. A folder of the program's own (a developer's
// build/bin, a copy unpacked by hand) keeps working as the suite's programs do on Windows: the
// files beside the executable win when they are there.
//
// arquivo.ini: beside the program when it is there and this user may write it; else the role's
// own folder (the user's configuration folder, or /etc/quorvane-integracao for the service) when
// it is there; else a read-only one beside the program; else none, and its path is the role's
// own folder. defaults.ini: beside the program, else /etc/quorvane-integracao. The log: beside
// the program when arquivo.ini was read from there and the folder is writable, else the user's
// data folder (the service's state folder), never beside a program in /usr.
//
// A file beside the program counts only when it and the folder belong to this user or root and
// neither group nor others may write them (anyone else could plant settings or a database
// password there); otherwise it is ignored, as if absent, and `ignored` says so.
class AppFiles
{
public:
    enum class Role { User, Service };

    // The folders the lookup chooses among.
    struct Folders
    {
        QString program;      // the executable's folder
        QString system;       // /etc/quorvane-integracao
        QString userConfig;   // $XDG_CONFIG_HOME/quorvane-integracao
        QString userData;     // $XDG_DATA_HOME/quorvane-integracao
        QString serviceState; // systemd's $STATE_DIRECTORY, else /var/lib/quorvane-integracao-servico
    };

    struct Locations
    {
        QString arquivoIni;        // the file to read
        QString arquivoIniToWrite; // where a change is saved: where it was read, when writable
        QString defaultsIni;
        QString logFolder;
        QStringList ignored; // one line per file beside the program left out, with the reason
    };

    // The choice for these folders, looking at which files exist now.
    static Locations resolve(const Folders& folders, Role role);
    // The folders of this process, from the environment and the executable's path.
    static Folders folders();

    // Process-wide: the service (QuorvaneIntegracao --servico) calls it once at start-up,
    // before anything reads a setting or writes the log.
    static void useServiceLocations();
    static Role role();

    // resolve(folders(), role()), one file at a time.
    static QString arquivoIniPath();
    static QString arquivoIniWritePath();
    static QString defaultsIniPath();
    static QString logFolder();
    // What the start-up logs: the files beside the program that were left out.
    static QStringList ignoredFiles();

    // Whether users other than the owner and the file's group may read `path` (false on Windows,
    // whose folders are private by their access lists, and for a file that is not there).
    static bool othersMayRead(const QString& path);
};
