// Unpacking: folders and the executable bit kept; an absolute name, a ".." step, a link or
// contents past the limit refuse the whole archive before anything is written.
#include "FileTree.h"
#include "ZipBuilder.h"
#include "platform/archive/ZipExtractor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// Registers the list type so QTest::addColumn and QFETCH can carry a whole list of entries as one
// column of refused_data.
Q_DECLARE_METATYPE(QList<ZipEntrySpec>)

class TestZipExtractor : public QObject
{
    Q_OBJECT

private slots:
    void goodArchive()
    {
        QTemporaryDir dir;
        const QString zip = dir.filePath(QStringLiteral("p.zip"));
        // Mode 040755 combines the directory type bits with rwxr-xr-x. The "./lib" prefix has no
        // directory entry of its own, so the extractor must drop the "./" and create the parent
        // folder itself.
        QVERIFY(writeZip(zip, {zipExecutable(QStringLiteral("QuorvaneSuporte"), "#!binary"),
                               {QStringLiteral("docs/"), {}, 040755},
                               {QStringLiteral("docs/leia-me.txt"), "Olá"},
                               {QStringLiteral("./lib/dados.bin"), QByteArray(100000, 'x')}}));
        const QString target = dir.filePath(QStringLiteral("alvo"));
        QVERIFY(QDir().mkpath(target));
        QString error;
        QVERIFY2(extractZip(zip, target, &error), qPrintable(error));
        // "lib" appears in the tree although the archive never names it, which shows that missing
        // parent folders are created.
        QCOMPARE(fileTree(target),
                 QStringList({"QuorvaneSuporte", "docs", "docs/leia-me.txt", "lib", "lib/dados.bin"}));
        // Only the entry built with zipExecutable gets the executable bit; the plain text entry
        // must not.
        QVERIFY(QFileInfo(target + "/QuorvaneSuporte").isExecutable());
        QVERIFY(!QFileInfo(target + "/docs/leia-me.txt").isExecutable());
        QFile text(target + "/docs/leia-me.txt");
        QVERIFY(text.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(text.readAll()), QStringLiteral("Olá"));
        // The full 100000 bytes must be on disk; no limit is passed here, so the call's default
        // limit applies.
        QCOMPARE(QFileInfo(target + "/lib/dados.bin").size(), 100000);
    }

    // Each row pairs the bad entries with a word that the error message must contain. Backslashes
    // count as separators just as slashes do, and a drive prefix such as "C:" counts as absolute
    // even without a slash. "link para fora" adds an entry that would be written through the link.
    void refused_data()
    {
        QTest::addColumn<QList<ZipEntrySpec>>("bad");
        QTest::addColumn<QString>("reason");
        QTest::newRow("..") << QList<ZipEntrySpec>{{"../fora.txt", "x"}} << "..";
        QTest::newRow(".. no meio") << QList<ZipEntrySpec>{{"a/../../fora.txt", "x"}} << "..";
        QTest::newRow(".. com barra invertida") << QList<ZipEntrySpec>{{"..\\fora.txt", "x"}} << "..";
        QTest::newRow("absoluto") << QList<ZipEntrySpec>{{"/tmp/fora.txt", "x"}} << "absoluto";
        QTest::newRow("absoluto com barra invertida")
            << QList<ZipEntrySpec>{{"\\fora.txt", "x"}} << "absoluto";
        QTest::newRow("unidade do Windows") << QList<ZipEntrySpec>{{"C:fora.txt", "x"}} << "absoluto";
        QTest::newRow("link") << QList<ZipEntrySpec>{zipLink("QuorvaneSuporte", "/bin/sh")} << "link";
        QTest::newRow("link para fora")
            << QList<ZipEntrySpec>{zipLink("saida", ".."), {"saida/x", "x"}} << "link";
        // 4096 bytes is larger than the 1024 that refused() passes as its last argument, so this
        // row must fail with the limit message.
        QTest::newRow("além do limite")
            << QList<ZipEntrySpec>{{"grande.bin", QByteArray(4096, 'x')}} << "limite";
    }
    void refused()
    {
        QFETCH(QList<ZipEntrySpec>, bad);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString zip = dir.filePath(QStringLiteral("p.zip"));
        // The bad entry after a good one: nothing at all is written.
        QVERIFY(writeZip(zip, QList<ZipEntrySpec>{zipExecutable("QuorvaneSuporte2", "x")} + bad));
        // The target sits two levels down, so a ".." that escapes it still lands inside dir, where
        // the final tree check would see the stray file.
        const QString target = dir.filePath(QStringLiteral("a/b/alvo"));
        QVERIFY(QDir().mkpath(target));
        QString error;
        // The 1024 passed last is the content limit that the 4096-byte row goes past.
        QVERIFY(!extractZip(zip, target, &error, nullptr, 1024));
        QVERIFY2(error.contains(reason), qPrintable(error));
        // Only the folders the test made and the archive itself may exist; the good first entry
        // must not have been written either.
        QCOMPARE(fileTree(dir.path()), QStringList({"a", "a/b", "a/b/alvo", "p.zip"}));
    }

    void damagedArchive()
    {
        QTemporaryDir dir;
        const QString zip = dir.filePath(QStringLiteral("p.zip"));
        QFile f(zip);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The bytes begin with the ZIP local file header signature, so the file only shows its
        // damage once the extractor reads past the first few bytes.
        f.write("PK\x03\x04 not really a zip");
        f.close();
        QString error;
        QVERIFY(!extractZip(zip, dir.path(), &error));
        // Damage is reported with this fixed prefix rather than one of the refusal reasons.
        QVERIFY2(error.startsWith(QStringLiteral("Pacote danificado")), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestZipExtractor)
#include "tst_zipextractor.moc"
