#include "platform/os/SingleInstance.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void secondHolderIsRefusedUntilTheFirstEnds()
    {
        QTemporaryDir dir;
        auto first = std::make_unique<SingleInstance>(QStringLiteral("QuorvaneIntegracao"), dir.path());
        QVERIFY(first->tryAcquire());
        QVERIFY(first->tryAcquire()); // asking again keeps it

        // Another process is refused while the first lives.
        QProcess other;
        other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--probe"), dir.path()});
        QVERIFY(other.waitForFinished(10000));
        QCOMPARE(other.exitCode(), 1);

        first.reset();
        other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--probe"), dir.path()});
        QVERIFY(other.waitForFinished(10000));
        QCOMPARE(other.exitCode(), 0);
    }

    void staleLockOfADeadProcessIsTakenOver()
    {
        QTemporaryDir dir;
        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold"), dir.path()});
        QVERIFY(holder.waitForReadyRead(10000));
        SingleInstance second(QStringLiteral("QuorvaneIntegracao"), dir.path());
        QVERIFY(!second.tryAcquire());
        holder.kill();
        holder.waitForFinished();
        QVERIFY(second.tryAcquire());
    }
};

int main(int argc, char** argv)
{
    // Child modes for the tests above: probe the lock, or hold it until killed.
    if (argc == 3) {
        QCoreApplication app(argc, argv);
        SingleInstance lock(QStringLiteral("QuorvaneIntegracao"), QString::fromLocal8Bit(argv[2]));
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
