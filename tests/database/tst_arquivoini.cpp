#include "TempAppDir.h"
#include "database/ArquivoIni.h"

#include <QTest>

class TestArquivoIni : public QObject
{
    Q_OBJECT

private slots:
    void defaultsWithoutAFile()
    {
        TempAppDir dir;
        ArquivoIni ini(dir.path());
        QCOMPARE(ini.host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(ini.nomeBanco(), QStringLiteral("quorvane"));
        QCOMPARE(ini.login(), QStringLiteral("postgres"));
        QCOMPARE(ini.porta(), 5432);
        QCOMPARE(ini.usuario(), QString());
        QCOMPARE(ini.senhaUsuario(), QString());
        // The built-in password lives in defaults.ini beside the executable.
        QVERIFY(!ini.senhaBanco().isEmpty());
        QCOMPARE(ini.senhaBanco(),
                 ArquivoIni::padrao(dir.path(), QStringLiteral("dadosbanco"), QStringLiteral("senha")));
        QCOMPARE(ini.ifoodUrl().scheme(), QStringLiteral("https"));
    }

    void readsEachKeyFromItsSection_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("porta");
        QTest::addColumn<QString>("senhaBanco");
        QTest::addColumn<QString>("senhaUsuario");
        QTest::newRow("plain") << QByteArray("[bd]\nhost=db.local\nnome=loja\nusuario=ana\nsenha=x1\n"
                                             "[dadosbanco]\nlogin=r\nsenha=pw\nporta=6543\n")
                               << 6543 << "pw"
                               << "x1";
        QTest::newRow("letters in porta")
            << QByteArray("[dadosbanco]\nporta=54a\nsenha=pw\n[bd]\nsenha=s\n") << 5432 << "pw"
            << "s";
        QTest::newRow("comma in a password")
            << QByteArray("[dadosbanco]\nsenha=a,b\n[bd]\nsenha=c,d,e\n") << 5432 << "a,b"
            << "c,d,e";
        QTest::newRow("CR LF lines") << QByteArray(
                                            "[dadosbanco]\r\nporta=7000\r\nsenha=pw\r\n[bd]\r\nsenha=z\r\n")
                                     << 7000 << "pw"
                                     << "z";
    }

    void readsEachKeyFromItsSection()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, porta);
        QFETCH(QString, senhaBanco);
        QFETCH(QString, senhaUsuario);
        TempAppDir dir;
        dir.write(QStringLiteral("arquivo.ini"), content);
        ArquivoIni ini(dir.path());
        QCOMPARE(ini.porta(), porta);
        QCOMPARE(ini.senhaBanco(), senhaBanco);
        QCOMPARE(ini.senhaUsuario(), senhaUsuario);
        const ConnectionSettings s = ini.conexaoServidor();
        QCOMPARE(s.port, porta);
        QCOMPARE(s.password, senhaBanco);
        QCOMPARE(s.applicationName, QStringLiteral("QuorvaneRetaguarda"));
        QVERIFY(s.database.isEmpty());
    }

    void garbledFileFallsBackToDefaults()
    {
        TempAppDir dir;
        dir.write(QStringLiteral("arquivo.ini"), QByteArray("\x00\xff[[[bd\n=\n\xfe===\n", 16));
        ArquivoIni ini(dir.path());
        QCOMPARE(ini.host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(ini.porta(), 5432);
    }

    void neverReadsTheWorkingDirectoryOrCaches()
    {
        TempAppDir dir;
        ArquivoIni ini(dir.path());
        QCOMPARE(ini.nomeBanco(), QStringLiteral("quorvane"));
        dir.write(QStringLiteral("arquivo.ini"), "[bd]\nnome=outra\n");
        QCOMPARE(ini.nomeBanco(), QStringLiteral("outra"));
    }
};

QTEST_GUILESS_MAIN(TestArquivoIni)
#include "tst_arquivoini.moc"
