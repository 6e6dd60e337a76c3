/*
 * Checks how AppFiles picks the folder each settings file and the log folder come from, given a
 * set of candidate folders and a role. lookup builds the row's files in a temporary tree,
 * optionally takes write permission from a file or its folder, and compares AppFiles::resolve
 * against the expected folder keys. untrustedBesideIsIgnored loosens the permissions or ownership
 * of the files beside the program and expects them to be reported in ignored, with the user's and
 * the system's paths used instead. foldersOfTheProcess derives the folders from environment
 * variables, and serviceSwitch checks the process-wide accessors before and after
 * useServiceLocations.
 */
#include "EnvironmentScope.h"
#include "platform/os/AppFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {
using Role = AppFiles::Role;
} // namespace

class TestAppFiles : public QObject
{
    Q_OBJECT

private slots:
    // Which folder wins. Files are given as "folder/name", ":ro" for one this user may not write,
    // ":rodir" for one in a folder this user may not write;
    // the folders: program, system (/etc/quorvane-integracao), userConfig, userData, serviceState.
    void lookup_data()
    {
        QTest::addColumn<Role>("role");
        QTest::addColumn<QStringList>("files");
        // Each of the four expected columns names a folder key. lookup joins it with the file
        // name, or uses it alone for the log, and compares the result with resolve's.
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<QString>("writeTo");
        QTest::addColumn<QString>("defaults");
        QTest::addColumn<QString>("log");

        // All four answers are "program" even though userConfig has an arquivo.ini and system has
        // a defaults.ini. Here both files beside the program are present.
        QTest::newRow("build folder with both files: beside the program wins")
            << Role::User
            << QStringList{"program/arquivo.ini", "program/defaults.ini", "userConfig/arquivo.ini",
                           "system/defaults.ini"}
            << "program"
            << "program"
            << "program"
            << "program";
        // With no arquivo.ini beside the program, it is read and written in userConfig and the log
        // goes to userData. defaults.ini is still taken from the program folder.
        QTest::newRow("build folder without arquivo.ini (tests)")
            << Role::User
            << QStringList{"program/defaults.ini", "system/defaults.ini", "userConfig/arquivo.ini"}
            << "userConfig"
            << "userConfig"
            << "program"
            << "userData";
        QTest::newRow("installed") << Role::User
                                   << QStringList{"userConfig/arquivo.ini", "system/defaults.ini",
                                                  "system/arquivo.ini"}
                                   << "userConfig"
                                   << "userConfig"
                                   << "system"
                                   << "userData";
        // An empty list yields paths as well. None of the files exist, yet userConfig and system
        // are still named, so resolve does not require the files to exist.
        QTest::newRow("installed, first start") << Role::User << QStringList{} << "userConfig"
                                                << "userConfig"
                                                << "system"
                                                << "userData";
        // The Service role ignores userConfig/arquivo.ini and logs to serviceState rather than
        // userData.
        QTest::newRow("service installed")
            << Role::Service
            << QStringList{"system/arquivo.ini", "system/defaults.ini", "userConfig/arquivo.ini"} << "system"
            << "system"
            << "system"
            << "serviceState";
        QTest::newRow("service without arquivo.ini")
            << Role::Service << QStringList{"system/defaults.ini"} << "system"
            << "system"
            << "system"
            << "serviceState";
        // Under the Service role a build folder's files win over system/arquivo.ini, and the
        // program folder becomes the log folder too.
        QTest::newRow("service from a build folder")
            << Role::Service
            << QStringList{"program/arquivo.ini", "program/defaults.ini", "system/arquivo.ini"} << "program"
            << "program"
            << "program"
            << "program";
        // A read-only arquivo.ini beside the program is read from there, but writes go to
        // userConfig. The log stays beside the program because the folder itself is writable.
        QTest::newRow("read-only beside the program, none of the user's")
            << Role::User << QStringList{"program/arquivo.ini:ro", "program/defaults.ini"} << "program"
            << "userConfig"
            << "program"
            << "program";
        // Only the folder is read-only here, so the file is still read and written in place. The
        // log folder moves to userData.
        QTest::newRow("read-only program folder: its arquivo.ini, the log elsewhere")
            << Role::User << QStringList{"program/arquivo.ini:rodir", "program/defaults.ini"} << "program"
            << "program"
            << "program"
            << "userData";
        // The user's saved arquivo.ini wins over a read-only one beside the program. defaults.ini
        // comes from system because the program folder has none.
        QTest::newRow("read-only beside the program, the user's saved")
            << Role::User << QStringList{"program/arquivo.ini:ro", "userConfig/arquivo.ini"} << "userConfig"
            << "userConfig"
            << "system"
            << "userData";
    }

    void lookup()
    {
        QFETCH(Role, role);
        QFETCH(QStringList, files);
        QFETCH(QString, arquivo);
        QFETCH(QString, writeTo);
        QFETCH(QString, defaults);
        QFETCH(QString, log);

        // The filter matches ":rodir" as well as ":ro", so both kinds of row are skipped when
        // running as root.
        const bool readOnly = !files.filter(QStringLiteral(":ro")).isEmpty();
        if (readOnly && ::geteuid() == 0)
            QSKIP("root may write any file: a read-only arquivo.ini needs an ordinary user");

        QTemporaryDir root;
        QVERIFY(root.isValid());
        // Maps a row's folder key to its path under root. The log comparison below uses it
        // directly because the log is a folder, not a file.
        const auto folder = [&](const QString& key) { return root.filePath(key); };
        AppFiles::Folders f;
        f.program = folder(QStringLiteral("program"));
        f.system = folder(QStringLiteral("system"));
        f.userConfig = folder(QStringLiteral("userConfig"));
        f.userData = folder(QStringLiteral("userData"));
        f.serviceState = folder(QStringLiteral("serviceState"));
        for (const QString& key : {f.program, f.system, f.userConfig, f.userData, f.serviceState})
            QVERIFY(QDir().mkpath(key));
        QStringList readOnlyFolders;
        // The entry is taken by value so its mark can be cut off. "program/arquivo.ini:rodir"
        // gives the mark "rodir" and the file "program/arquivo.ini", and an entry without a colon
        // gives an empty mark.
        for (QString file : files) {
            const QString mark = file.section(QLatin1Char(':'), 1);
            file = file.section(QLatin1Char(':'), 0, 0);
            QFile out(root.filePath(file));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("[bd]\n");
            out.close();
            if (mark == QLatin1String("ro"))
                QVERIFY(out.setPermissions(QFileDevice::ReadOwner));
            if (mark == QLatin1String("rodir"))
                readOnlyFolders << QFileInfo(out).path();
        }
        // Read and execute without write keeps the folder listable and enterable. It is applied
        // only after every file exists, since creating a file in it afterwards would fail.
        const QFileDevice::Permissions rx = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
        for (const QString& dir : readOnlyFolders)
            QVERIFY(QFile::setPermissions(dir, rx));
        // QTemporaryDir must be able to empty them again.
        const auto writable = qScopeGuard([&] {
            // Restores write permission on every exit, including a failed QVERIFY or QCOMPARE, so
            // QTemporaryDir can delete the folder's contents.
            for (const QString& dir : readOnlyFolders)
                QFile::setPermissions(dir, rx | QFileDevice::WriteOwner);
        });

        const AppFiles::Locations l = AppFiles::resolve(f, role);
        QCOMPARE(l.arquivoIni, root.filePath(arquivo + QStringLiteral("/arquivo.ini")));
        QCOMPARE(l.arquivoIniToWrite, root.filePath(writeTo + QStringLiteral("/arquivo.ini")));
        QCOMPARE(l.defaultsIni, root.filePath(defaults + QStringLiteral("/defaults.ini")));
        QCOMPARE(l.logFolder, folder(log));
    }

    // Settings beside the program that someone else could have written or swapped in are left
    // out, as if absent, with the reason; the user's and the system's files take their place.
    void untrustedBesideIsIgnored_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("reason");
        // An empty change and an empty reason form the control row: nothing is loosened, and the
        // files beside the program must be used.
        QTest::newRow("private: kept") << ""
                                       << "";
        // The reason is a substring that each ignored line must contain. The two file rows share
        // one, and so do the two folder rows.
        QTest::newRow("group may write the file") << "file g+w"
                                                  << "pode ser alterado por outros usuários";
        QTest::newRow("anyone may write the file") << "file o+w"
                                                   << "pode ser alterado por outros usuários";
        QTest::newRow("group may write the folder") << "folder g+w"
                                                    << "a pasta";
        QTest::newRow("anyone may write the folder") << "folder o+w"
                                                     << "a pasta";
        QTest::newRow("another user's file") << "file nobody"
                                             << "pertence a outro usuário";
        QTest::newRow("another user's folder") << "folder nobody"
                                               << "pertence a outro usuário";
    }
    void untrustedBesideIsIgnored()
    {
        QFETCH(QString, change);
        QFETCH(QString, reason);
        // The second word of the change: "g+w", "o+w", "nobody", or empty for the control row.
        const QString what = change.section(QLatin1Char(' '), 1);
        if (what == QLatin1String("nobody") && ::geteuid() != 0)
            QSKIP("giving a file to another user needs root");

        QTemporaryDir root;
        QVERIFY(root.isValid());
        AppFiles::Folders f;
        f.program = root.filePath(QStringLiteral("program"));
        f.system = root.filePath(QStringLiteral("system"));
        f.userConfig = root.filePath(QStringLiteral("userConfig"));
        f.userData = root.filePath(QStringLiteral("userData"));
        f.serviceState = root.filePath(QStringLiteral("serviceState"));
        for (const QString& dir : {f.program, f.userConfig})
            QVERIFY(QDir().mkpath(dir));
        // The folder (0700) and the files (0600) are set explicitly so that only the row's change
        // can make them untrusted, whatever the umask is.
        QVERIFY(QFile::setPermissions(f.program, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                     QFileDevice::ExeOwner));
        for (const QString& name : {QStringLiteral("arquivo.ini"), QStringLiteral("defaults.ini")}) {
            QFile out(QDir(f.program).filePath(name));
            QVERIFY(out.open(QIODevice::WriteOnly));
            QVERIFY(out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        }
        // The user's own arquivo.ini is what resolve should fall back to. The system folder is
        // never created, yet its defaults.ini path is still expected.
        QFile usersOwn(QDir(f.userConfig).filePath(QStringLiteral("arquivo.ini")));
        QVERIFY(usersOwn.open(QIODevice::WriteOnly));

        // File rows change both files beside the program, and folder rows change only the program
        // folder.
        const QStringList targets =
            change.startsWith(QLatin1String("file"))
                ? QStringList{QDir(f.program).filePath(QStringLiteral("arquivo.ini")),
                              QDir(f.program).filePath(QStringLiteral("defaults.ini"))}
                : QStringList{f.program};
        for (const QString& target : targets) {
            const QByteArray path = QFile::encodeName(target);
            struct stat st;
            QVERIFY(::stat(path.constData(), &st) == 0);
            if (what == QLatin1String("nobody"))
                QVERIFY(::chown(path.constData(), 65534, 65534) == 0);
            else if (!what.isEmpty())
                QVERIFY(::chmod(path.constData(),
                                st.st_mode | (what == QLatin1String("g+w") ? S_IWGRP : S_IWOTH)) == 0);
        }

        const AppFiles::Locations l = AppFiles::resolve(f, Role::User);
        if (reason.isEmpty()) {
            QCOMPARE(l.arquivoIni, QDir(f.program).filePath(QStringLiteral("arquivo.ini")));
            QCOMPARE(l.defaultsIni, QDir(f.program).filePath(QStringLiteral("defaults.ini")));
            QCOMPARE(l.ignored, QStringList());
            return;
        }
        QCOMPARE(l.arquivoIni, QDir(f.userConfig).filePath(QStringLiteral("arquivo.ini")));
        QCOMPARE(l.defaultsIni, QDir(f.system).filePath(QStringLiteral("defaults.ini")));
        QCOMPARE(l.logFolder, f.userData);
        // One line per file beside the program, even when only the folder was changed. Each line
        // must carry " ignorado: " and the row's reason.
        QCOMPARE(l.ignored.size(), 2);
        for (const QString& line : l.ignored)
            QVERIFY2(line.contains(QStringLiteral(" ignorado: ")) && line.contains(reason), qPrintable(line));
    }

    // The folders come from the XDG variables (absolute ones only), systemd's STATE_DIRECTORY and
    // the executable's folder.
    void foldersOfTheProcess()
    {
        {
            EnvironmentScope config("XDG_CONFIG_HOME", "/c/onfig");
            EnvironmentScope data("XDG_DATA_HOME", "/d/ata");
            // Of the colon-separated STATE_DIRECTORY list only the first entry, /var/lib/estado,
            // is expected as serviceState.
            EnvironmentScope state("STATE_DIRECTORY", "/var/lib/estado:/var/lib/outro");
            const AppFiles::Folders f = AppFiles::folders();
            QCOMPARE(f.program, QCoreApplication::applicationDirPath());
            QCOMPARE(f.system, QStringLiteral("/etc/quorvane-integracao"));
            QCOMPARE(f.userConfig, QStringLiteral("/c/onfig/quorvane-integracao"));
            QCOMPARE(f.userData, QStringLiteral("/d/ata/quorvane-integracao"));
            QCOMPARE(f.serviceState, QStringLiteral("/var/lib/estado"));
        }
        // The braces above end the first three scopes before these set new values. A relative
        // XDG_CONFIG_HOME and empty values fall back to the folders under the home directory, and
        // an empty STATE_DIRECTORY falls back to the fixed service path.
        EnvironmentScope config("XDG_CONFIG_HOME", "relativa");
        EnvironmentScope data("XDG_DATA_HOME", "");
        EnvironmentScope state("STATE_DIRECTORY", "");
        const AppFiles::Folders f = AppFiles::folders();
        QCOMPARE(f.userConfig, QDir::home().filePath(QStringLiteral(".config/quorvane-integracao")));
        QCOMPARE(f.userData, QDir::home().filePath(QStringLiteral(".local/share/quorvane-integracao")));
        QCOMPARE(f.serviceState, QStringLiteral("/var/lib/quorvane-integracao-servico"));
    }

    // Last: the switch holds for the rest of the process.
    void serviceSwitch()
    {
        // Until the switch the process reports the User role, and its accessors follow resolve
        // with Role::User.
        QCOMPARE(AppFiles::role(), Role::User);
        QCOMPARE(AppFiles::arquivoIniPath(), AppFiles::resolve(AppFiles::folders(), Role::User).arquivoIni);
        // After this call the accessors must match resolve with Role::Service for all four paths.
        AppFiles::useServiceLocations();
        QCOMPARE(AppFiles::role(), Role::Service);
        const AppFiles::Locations servico = AppFiles::resolve(AppFiles::folders(), Role::Service);
        QCOMPARE(AppFiles::arquivoIniPath(), servico.arquivoIni);
        QCOMPARE(AppFiles::arquivoIniWritePath(), servico.arquivoIniToWrite);
        QCOMPARE(AppFiles::defaultsIniPath(), servico.defaultsIni);
        QCOMPARE(AppFiles::logFolder(), servico.logFolder);
    }
};

QTEST_GUILESS_MAIN(TestAppFiles)
#include "tst_appfiles.moc"
