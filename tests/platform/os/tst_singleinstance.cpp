#include "EnvironmentScope.h"
#include "platform/os/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kNome = QStringLiteral("QuorvaneIntegracao");

// The permission bits of a file or folder.
int modeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

bool setMode(const QString& path, int mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

// Runs this executable in one of its child modes (see main) on `dir`.
int probe(const QString& dir)
{
    QProcess other;
    other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--probe"), dir});
    return other.waitForFinished(10000) ? other.exitCode() : -1;
}
} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void secondHolderIsRefusedUntilTheFirstEnds()
    {
        QTemporaryDir dir;
        auto first = std::make_unique<SingleInstance>(kNome, dir.path());
        QVERIFY(first->tryAcquire());
        QVERIFY(first->tryAcquire()); // asking again keeps it

        // Another object of this process, and another process, are refused while the first lives.
        SingleInstance same(kNome, dir.path());
        QVERIFY(!same.tryAcquire());
        QCOMPARE(same.errorString(), QString());
        QCOMPARE(probe(dir.path()), 1);

        first.reset();
        QCOMPARE(probe(dir.path()), 0);
        QVERIFY(same.tryAcquire());
    }

    void lockOfAKilledProcessIsTakenOver()
    {
        QTemporaryDir dir;
        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold"), dir.path()});
        QVERIFY(holder.waitForReadyRead(10000));
        SingleInstance second(kNome, dir.path());
        QVERIFY(!second.tryAcquire());
        QCOMPARE(second.errorString(), QString());
        holder.kill();
        holder.waitForFinished();
        QVERIFY(second.tryAcquire());
    }

    // What an earlier start, a crash or a stranger's tool may leave in the folder.
    void leftoverFileBlocksNobody_data()
    {
        QTest::addColumn<QByteArray>("content"); // "@dead" / "@self": a holder's lines naming that pid
        QTest::addColumn<int>("mode");
        QTest::newRow("empty") << QByteArray() << 0600;
        QTest::newRow("garbage") << QByteArray("\xff\x00zz\n\n\n-1\n", 10) << 0600;
        QTest::newRow("dead process") << QByteArray("@dead") << 0600;
        QTest::newRow("live process without the lock") << QByteArray("@self") << 0600;
        QTest::newRow("unreadable") << QByteArray("12\nx\n") << 0;
        QTest::newRow("read-only") << QByteArray("12\nx\n") << 0444;
    }

    void leftoverFileBlocksNobody()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, mode);
        QTemporaryDir dir;
        if (content == "@dead") {
            QProcess gone;
            gone.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--probe"), dir.path()});
            QVERIFY(gone.waitForStarted());
            const qint64 pid = gone.processId();
            QVERIFY(gone.waitForFinished());
            content = QByteArray::number(pid) + "\ntst_singleinstance\n" +
                      QSysInfo::machineHostName().toUtf8() + '\n';
        } else if (content == "@self") {
            content = QByteArray::number(QCoreApplication::applicationPid()) + "\ntst_singleinstance\n";
        }
        SingleInstance lock(kNome, dir.path());
        QFile file(lock.lockPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        QVERIFY(setMode(lock.lockPath(), mode));

        QVERIFY2(lock.tryAcquire(), qPrintable(lock.errorString()));
        QCOMPARE(probe(dir.path()), 1);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith(QByteArray::number(QCoreApplication::applicationPid()) + '\n'));
    }

    // Without a usable runtime folder the lock goes to a folder of its own in the user's
    // cache folder, created for the user alone.
    void userFolderIsCreatedPrivate()
    {
        QTemporaryDir home;
        const QString cache = home.filePath(QStringLiteral("cache"));
        EnvironmentScope runtime("XDG_RUNTIME_DIR", QByteArray());
        EnvironmentScope cacheHome("XDG_CACHE_HOME", QFile::encodeName(cache));

        const QString folder = SingleInstance::userLockFolder();
        QCOMPARE(folder, cache + QStringLiteral("/quorvane-integracao"));
        SingleInstance lock(kNome);
        QVERIFY2(lock.tryAcquire(), qPrintable(lock.errorString()));
        QCOMPARE(QFileInfo(lock.lockPath()).absolutePath(), folder);
        QCOMPARE(modeOf(folder), 0700);
        QCOMPARE(modeOf(lock.lockPath()), 0600);
    }

    void runtimeFolderOnlyWhenPrivate_data()
    {
        QTest::addColumn<int>("mode"); // -1: the variable names a folder that does not exist
        QTest::addColumn<bool>("used");
        QTest::newRow("0700") << 0700 << true;
        QTest::newRow("world-writable") << 0777 << false;
        QTest::newRow("group-writable") << 0770 << false;
        QTest::newRow("sticky like /tmp") << 01777 << false;
        QTest::newRow("missing") << -1 << false;
    }

    void runtimeFolderOnlyWhenPrivate()
    {
        QFETCH(int, mode);
        QFETCH(bool, used);
        QTemporaryDir base;
        const QString runtime = base.filePath(QStringLiteral("run"));
        if (mode >= 0) {
            QVERIFY(QDir().mkdir(runtime));
            QVERIFY(setMode(runtime, mode));
        }
        EnvironmentScope runtimeDir("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        EnvironmentScope cacheHome("XDG_CACHE_HOME",
                                   QFile::encodeName(base.filePath(QStringLiteral("cache"))));
        QCOMPARE(SingleInstance::userLockFolder() == runtime, used);
    }

    // A folder someone else may change lets them remove or replace the lock: refused, with a
    // reason, and nothing is written into it.
    void refusesAFolderOthersControl_data()
    {
        QTest::addColumn<int>("mode"); // -1: a folder of another user
        QTest::newRow("world-writable") << 0777;
        QTest::newRow("group-writable") << 0770;
        QTest::newRow("sticky like /tmp") << 01777;
        QTest::newRow("another user's") << -1;
    }

    void refusesAFolderOthersControl()
    {
        QFETCH(int, mode);
        QTemporaryDir base;
        QString folder = base.filePath(QStringLiteral("trava"));
        QVERIFY(QDir().mkdir(folder));
        if (mode >= 0) {
            QVERIFY(setMode(folder, mode));
        } else if (::geteuid() == 0) {
            QVERIFY(::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0);
        } else {
            folder = QDir::rootPath(); // root's, and not writable by us
        }
        SingleInstance lock(kNome, folder);
        QVERIFY(!lock.tryAcquire());
        QVERIFY(!lock.isHeld());
        QVERIFY2(lock.errorString().contains(QDir::toNativeSeparators(folder)),
                 qPrintable(lock.errorString()));
        QVERIFY(!QFile::exists(lock.lockPath()));
    }
};

int main(int argc, char** argv)
{
    // Child modes for the tests above: probe the lock, or hold it until killed.
    if (argc == 3) {
        QCoreApplication app(argc, argv);
        SingleInstance lock(kNome, QString::fromLocal8Bit(argv[2]));
        const bool got = lock.tryAcquire();
        if (qstrcmp(argv[1], "--probe") == 0)
            return got ? 0 : 1;
        std::fputs("held\n", stdout);
        std::fflush(stdout);
        return app.exec();
    }
    QCoreApplication app(argc, argv);
    TestSingleInstance t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_singleinstance.moc"
