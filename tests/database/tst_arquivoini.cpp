/*
 * Tests ArquivoIni, which reads database, support, alert and mail settings from arquivo.ini and
 * falls back to defaults.ini. Each test builds a fresh TempAppDir and passes its path, so both
 * files are looked up in that folder. Data-driven slots pair a _data function that fills QTest
 * rows with a body that fetches the columns, writes the raw bytes to disk, constructs ArquivoIni
 * and compares its getters or the ConnectionSettings and ConfiguracaoEmail it builds. Failure
 * paths catch ConfiguracaoAusente or ConfiguracaoInvalida and check that mensagem() names the
 * file, the section and the key.
 */
#include "TempAppDir.h"
#include "database/ArquivoIni.h"
#include "platform/os/AppFiles.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <unistd.h>

namespace {
// Sentinel in the defaults column of missingDefaultPasswordIsRefused meaning no defaults.ini is
// written; it is compared by value, so no row's real file content may equal it.
const QString kSemArquivo = QStringLiteral("(sem arquivo)");
} // namespace

class TestArquivoIni : public QObject
{
    Q_OBJECT

private slots:
    // With no arquivo.ini, each getter returns its built-in value; senhaBanco is checked against
    // the static padrao lookup of the same folder's defaults.ini, so the test does not pin the
    // password text.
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
        // The built-in order-service address must use https.
        QCOMPARE(ini.ifoodUrl().scheme(), QStringLiteral("https"));
    }

    // A folder given holds both files; without one, each file is where AppFiles finds it.
    void folderGivenOrLookedUp()
    {
        TempAppDir dir;
        const ArquivoIni naPasta(dir.path());
        // Given a folder, both paths are that folder joined with the fixed file names.
        QCOMPARE(naPasta.filePath(), dir.filePath(QStringLiteral("arquivo.ini")));
        QCOMPARE(naPasta.defaultsPath(), dir.filePath(QStringLiteral("defaults.ini")));
        // A default-constructed ArquivoIni has an empty folder and takes both paths from AppFiles.
        const ArquivoIni procurado;
        QCOMPARE(procurado.folder(), QString());
        QCOMPARE(procurado.filePath(), AppFiles::arquivoIniPath());
        QCOMPARE(procurado.defaultsPath(), AppFiles::defaultsIniPath());
    }

    // Files as the suite writes them, byte for byte.
    void readsEachKeyFromItsSection_data()
    {
        // Content is raw bytes written unchanged, so the encoding, BOM and line endings reach the
        // parser exactly as listed.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<int>("porta");
        QTest::addColumn<QString>("senhaBanco");
        QTest::addColumn<QString>("senhaUsuario");
        // Host expected when a row has no [bd] host key.
        const QString local = QStringLiteral("127.0.0.1");
        // Both sections hold a senha key: [bd] senha must come back as senhaUsuario and
        // [dadosbanco] senha as senhaBanco, so keys are resolved per section.
        QTest::newRow("plain") << QByteArray("[bd]\nhost=db.local\nnome=loja\nusuario=ana\nsenha=x1\n"
                                             "[dadosbanco]\nlogin=r\nsenha=pw\nporta=6543\n")
                               << "db.local"
                               << "ana" << 6543 << "pw"
                               << "x1";
        // "54a" is not a whole number, so porta falls back to 5432 rather than taking the leading
        // 54.
        QTest::newRow("letters in porta")
            << QByteArray("[dadosbanco]\nporta=54a\nsenha=pw\n[bd]\nsenha=s\n") << local << "" << 5432 << "pw"
            << "s";
        // Values are taken whole: commas do not split a password into a list.
        QTest::newRow("comma in a password")
            << QByteArray("[dadosbanco]\nsenha=a,b\n[bd]\nsenha=c,d,e\n") << local << "" << 5432 << "a,b"
            << "c,d,e";
        // Section and key names match in any letter case; a semicolon, backslash or hash inside a
        // value is neither a comment nor an escape, and a doubled backslash stays doubled.
        QTest::newRow("semicolon, backslash and hash in a password")
            << QByteArray("[DadosBanco]\r\nSenha=Ab;c\\d#1\r\n[BD]\r\nSENHA=\\\\srv\\x;1\r\n") << local << ""
            << 5432 << "Ab;c\\d#1"
            << "\\\\srv\\x;1";
        // A leading ';' comment line and a '#' line are skipped, spaces around keys and values are
        // trimmed, blank lines are ignored, and bytes that are not valid UTF-8 are decoded as
        // Windows-1252.
        QTest::newRow("written by a Windows editor")
            << QByteArray("; configura\xe7\xe3o da loja\r\n[BD]\r\n  Host = 192.168.0.10 \r\nUsuario=Jo\xe3o "
                          "Concei\xe7\xe3o\r\n#senha=antiga\r\nSenha=caf\xe9\r\n\r\n[DADOSBANCO]\r\n"
                          "Porta= 5433\r\nsenha=s\xe9nha\r\n")
            << "192.168.0.10" << QStringLiteral("João Conceição") << 5433 << QStringLiteral("sénha")
            << QStringLiteral("café");
        // The UTF-8 byte order mark must be dropped, or the first section header would not be
        // recognised; multi-byte sequences decode as UTF-8.
        QTest::newRow("UTF-8") << QByteArray(
                                      "\xef\xbb\xbf[bd]\nusuario=Jo\xc3\xa3o\nsenha=\xc3\xa7\xe2\x82\xac\n"
                                      "[dadosbanco]\nsenha=pw\n")
                               << local << QStringLiteral("João") << 5432 << "pw" << QStringLiteral("ç€");
        // The CR of each CR LF is not part of the value, so porta parses as 7000.
        QTest::newRow("CR LF lines") << QByteArray(
                                            "[dadosbanco]\r\nporta=7000\r\nsenha=pw\r\n[bd]\r\nsenha=z\r\n")
                                     << local << "" << 7000 << "pw"
                                     << "z";
    }

    // The getters and conexaoServidor must agree; the server connection also carries a fixed
    // application name and names no database.
    void readsEachKeyFromItsSection()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, host);
        QFETCH(QString, usuario);
        QFETCH(int, porta);
        QFETCH(QString, senhaBanco);
        QFETCH(QString, senhaUsuario);
        TempAppDir dir;
        dir.write(QStringLiteral("arquivo.ini"), content);
        ArquivoIni ini(dir.path());
        QCOMPARE(ini.host(), host);
        QCOMPARE(ini.usuario(), usuario);
        QCOMPARE(ini.porta(), porta);
        QCOMPARE(ini.senhaBanco(), senhaBanco);
        QCOMPARE(ini.senhaUsuario(), senhaUsuario);
        const ConnectionSettings s = ini.conexaoServidor();
        QCOMPARE(s.host, host);
        QCOMPARE(s.port, porta);
        QCOMPARE(s.password, senhaBanco);
        QCOMPARE(s.applicationName, QStringLiteral("QuorvaneRetaguarda"));
        QVERIFY(s.database.isEmpty());
    }

    // [suporte]: the maker's values in defaults.ini, a shop's in arquivo.ini, key by key.
    void suporteKeys_data()
    {
        // An empty cell means defaults.ini is not written, so the folder keeps the one TempAppDir
        // provides.
        QTest::addColumn<QByteArray>("defaults"); // empty: defaults.ini as shipped
        QTest::addColumn<QByteArray>("arquivo");
        QTest::addColumn<QStringList>("expected"); // url, sha256, executavel, cafile
        // Stands in for a defaults.ini as a release would ship it.
        const QByteArray maker("[suporte]\nurl=https://m.example/p.zip\nsha256=AB12\nexecutavel=Tool\n");
        // The shipped defaults give a url and an executable name but no sha256 and no cafile.
        QTest::newRow("as shipped") << QByteArray() << QByteArray()
                                    << QStringList{"https://suporte.quorvane.example/arquivos/quorvane/"
                                                   "QuorvaneSuporte.zip",
                                                   "", "QuorvaneSuporte", ""};
        QTest::newRow("the maker's release")
            << maker << QByteArray() << QStringList{"https://m.example/p.zip", "AB12", "Tool", ""};
        // arquivo.ini overrides key by key: url and cafile come from it, while sha256 and
        // executavel still come from defaults.ini; section and key case do not matter.
        QTest::newRow("a shop's server")
            << maker << QByteArray("[Suporte]\nURL=https://loja.example/p.zip\ncafile=/etc/loja-ca.pem\n")
            << QStringList{"https://loja.example/p.zip", "AB12", "Tool", "/etc/loja-ca.pem"};
        // A key present but blank in arquivo.ini overrides the defaults.ini value with an empty
        // one instead of falling through to it.
        QTest::newRow("a blank key wins") << maker << QByteArray("[suporte]\nsha256=\n")
                                          << QStringList{"https://m.example/p.zip", "", "Tool", ""};
    }
    void suporteKeys()
    {
        QFETCH(QByteArray, defaults);
        QFETCH(QByteArray, arquivo);
        QFETCH(QStringList, expected);
        TempAppDir dir;
        if (!defaults.isEmpty())
            dir.write(QStringLiteral("defaults.ini"), defaults);
        // arquivo.ini is always written, even when its content is empty.
        dir.write(QStringLiteral("arquivo.ini"), arquivo);
        const ArquivoIni ini(dir.path());
        QCOMPARE(QStringList(
                     {ini.suporteUrl(), ini.suporteSha256(), ini.suporteExecutavel(), ini.suporteCaFile()}),
                 expected);
    }

    // defaults.ini as the suite writes it: Windows-1252 and CR LF too.
    void alertaKeys_data()
    {
        QTest::addColumn<QByteArray>("arquivo");
        QTest::addColumn<bool>("ligado");
        QTest::addColumn<QString>("som");
        QTest::addColumn<int>("volume");
        // Without an [ifood] section the alert is on, with no sound file and full volume.
        QTest::newRow("absent") << QByteArray("[bd]\nhost=x\n") << true << "" << 100;
        // Spaces around '=' are trimmed and "0" turns the alert off.
        QTest::newRow("off") << QByteArray("[IFOOD]\nAlerta = 0\n") << false << "" << 100;
        QTest::newRow("on") << QByteArray("[ifood]\nalerta=1\n") << true << "" << 100;
        QTest::newRow("file and volume")
            << QByteArray("[ifood]\nsom=C:\\Som\\sino.wav\nvolume=40\n") << true << "C:\\Som\\sino.wav" << 40;
        // Volume is clamped to 0..100: 250 gives 100 and -3 gives 0, while a word such as "alto"
        // gives the default 100 rather than 0.
        QTest::newRow("volume above") << QByteArray("[ifood]\nvolume=250\n") << true << "" << 100;
        QTest::newRow("volume below") << QByteArray("[ifood]\nvolume=-3\n") << true << "" << 0;
        QTest::newRow("volume not a number") << QByteArray("[ifood]\nvolume=alto\n") << true << "" << 100;
    }
    void alertaKeys()
    {
        QFETCH(QByteArray, arquivo);
        QFETCH(bool, ligado);
        QFETCH(QString, som);
        QFETCH(int, volume);
        TempAppDir dir;
        dir.write(QStringLiteral("arquivo.ini"), arquivo);
        const ConfiguracaoAlerta alerta = ArquivoIni(dir.path()).ifoodAlerta();
        QCOMPARE(alerta.ligado, ligado);
        QCOMPARE(alerta.som, som);
        QCOMPARE(alerta.volume, volume);
    }

    // defaults.ini follows the same rules as arquivo.ini: CR LF, a trailing space trimmed, a
    // Windows-1252 byte, and ';', '\' and '#' kept inside a value. padrao also matches lower-case
    // names against mixed-case ones in the file.
    void defaultsIniIsReadAsWindowsDoes()
    {
        TempAppDir dir;
        dir.write(QStringLiteral("defaults.ini"),
                  "[DadosBanco]\r\nSenha = Ab;c\\d#1\xe7 \r\n[IFOOD]\r\nClientId=x\r\n");
        QCOMPARE(ArquivoIni(dir.path()).senhaBanco(), QStringLiteral("Ab;c\\d#1ç"));
        QCOMPARE(ArquivoIni::padrao(dir.path(), QStringLiteral("ifood"), QStringLiteral("clientid")),
                 QStringLiteral("x"));
    }

    // The database password of defaults.ini stands in only when arquivo.ini has none; an
    // installation without it stops with a message naming the file and the key.
    void missingDefaultPasswordIsRefused_data()
    {
        QTest::addColumn<QByteArray>("arquivo");
        QTest::addColumn<QString>("defaults"); // kSemArquivo: no defaults.ini
        QTest::addColumn<bool>("existe");
        QTest::addColumn<bool>("legivel"); // false: this user may not read defaults.ini
        // With no defaults.ini the message must say the file does not exist.
        QTest::newRow("no defaults.ini") << QByteArray("[bd]\nhost=h\n") << kSemArquivo << false << true;
        QTest::newRow("no arquivo.ini either") << QByteArray() << kSemArquivo << false << true;
        QTest::newRow("key missing") << QByteArray("[dadosbanco]\nlogin=r\n") << "[ifood]\nclientid=x\n"
                                     << true << true;
        // A blank value counts as missing, and so does one that is only a pair of quotes, so
        // surrounding quotes are stripped before the check.
        QTest::newRow("key blank") << QByteArray() << "[dadosbanco]\nsenha=\n" << true << true;
        QTest::newRow("key blank but for quotes") << QByteArray() << "[dadosbanco]\nsenha=\"\"\n"
                                                  << true << true;
        // A senha under [bd] does not satisfy [dadosbanco] senha.
        QTest::newRow("key in the other section") << QByteArray() << "[bd]\nsenha=x\n" << true << true;
        // The file exists but is made unreadable, so the message must say it cannot be read rather
        // than that it does not exist.
        QTest::newRow("defaults.ini this user may not read") << QByteArray() << "[dadosbanco]\nsenha=x\n"
                                                             << true << false;
        // A key commented out with ';' is absent.
        QTest::newRow("key commented out") << QByteArray() << "[dadosbanco]\n;senha=x\n" << true << true;
    }

    void missingDefaultPasswordIsRefused()
    {
        QFETCH(QByteArray, arquivo);
        QFETCH(QString, defaults);
        QFETCH(bool, existe);
        QFETCH(bool, legivel);
        // Root bypasses file permissions, so the unreadable case cannot be produced when the
        // effective user id is 0.
        if (!legivel && ::geteuid() == 0)
            QSKIP("root reads any file: an unreadable defaults.ini needs an ordinary user");
        TempAppDir dir;
        // Removes the folder's own defaults.ini so only rows that write one have it.
        QFile::remove(dir.filePath(QStringLiteral("defaults.ini")));
        // An empty cell means no arquivo.ini at all.
        if (!arquivo.isEmpty())
            dir.write(QStringLiteral("arquivo.ini"), arquivo);
        if (defaults != kSemArquivo)
            dir.write(QStringLiteral("defaults.ini"), defaults.toUtf8());
        // Leaving only owner write permission takes away read access.
        if (!legivel)
            QVERIFY(
                QFile::setPermissions(dir.filePath(QStringLiteral("defaults.ini")), QFileDevice::WriteOwner));
        const ArquivoIni ini(dir.path());
        // Constructing ArquivoIni does not throw; the missing password is reported by
        // conexaoServidor. If it returns, the test fails and shows the password it would have
        // used.
        try {
            const ConnectionSettings s = ini.conexaoServidor();
            QFAIL(qPrintable(QStringLiteral("connects with the password \"%1\"").arg(s.password)));
        } catch (const ConfiguracaoAusente& e) {
            // The message must name the native path of defaults.ini and the key. The phrase "não
            // existe" appears only when the file is absent, and "não pode ser lido" only when it
            // cannot be read.
            QVERIFY2(
                e.mensagem().contains(QDir::toNativeSeparators(dir.filePath(QStringLiteral("defaults.ini")))),
                qPrintable(e.mensagem()));
            QVERIFY2(e.mensagem().contains(QStringLiteral("[dadosbanco] senha")), qPrintable(e.mensagem()));
            QCOMPARE(e.mensagem().contains(QStringLiteral("não existe")), !existe);
            QCOMPARE(e.mensagem().contains(QStringLiteral("não pode ser lido")), !legivel);
        }
    }

    void sslModeIsOneOfLibpqs_data()
    {
        QTest::addColumn<QByteArray>("arquivo");
        QTest::addColumn<QString>("modo"); // empty: refused
        // An absent or blank sslmode defaults to prefer.
        QTest::newRow("absent") << QByteArray("[bd]\nhost=h\n") << "prefer";
        QTest::newRow("blank") << QByteArray("[bd]\nsslmode=\n") << "prefer";
        // One row per accepted mode, named after it, taken from ConnectionSettings::sslModes so
        // the list is not repeated here.
        for (const QString& modo : ConnectionSettings::sslModes())
            QTest::addRow("%s", qPrintable(modo))
                << QStringLiteral("[bd]\nsslmode=%1\n").arg(modo).toUtf8() << modo;
        // The value is trimmed and lower-cased before the check, so "Verify-Full" becomes
        // "verify-full".
        QTest::newRow("any letter case") << QByteArray("[BD]\r\nSslMode = Verify-Full\r\n") << "verify-full";
        // Anything that is not exactly one mode is refused: an unknown word, a boolean, two modes,
        // or an option string carrying other settings.
        QTest::newRow("unknown word") << QByteArray("[bd]\nsslmode=requer\n") << "";
        QTest::newRow("boolean") << QByteArray("[bd]\nsslmode=true\n") << "";
        QTest::newRow("two words") << QByteArray("[bd]\nsslmode=require verify-ca\n") << "";
        QTest::newRow("option string") << QByteArray("[bd]\nsslmode=disable;host=x\n") << "";
    }

    void sslModeIsOneOfLibpqs()
    {
        QFETCH(QByteArray, arquivo);
        QFETCH(QString, modo);
        TempAppDir dir;
        // Appends a database password so conexaoServidor cannot throw ConfiguracaoAusente first,
        // leaving sslmode as its only possible failure.
        dir.write(QStringLiteral("arquivo.ini"), arquivo + "[dadosbanco]\nsenha=pw\n");
        const ArquivoIni ini(dir.path());
        // An accepted mode must appear both from the getter and in the built ConnectionSettings.
        if (!modo.isEmpty()) {
            QCOMPARE(ini.sslMode(), modo);
            QCOMPARE(ini.conexaoServidor().sslMode, modo);
            return;
        }
        try {
            ini.conexaoServidor();
            QFAIL("an unknown sslmode was accepted");
        } catch (const ConfiguracaoInvalida& e) {
            // Names the file, the key, the value and what it takes.
            for (const QString& parte :
                 {QDir::toNativeSeparators(ini.filePath()), QStringLiteral("[bd] sslmode"),
                  QStringLiteral("disable, allow, prefer, require, verify-ca, verify-full")})
                QVERIFY2(e.mensagem().contains(parte), qPrintable(e.mensagem()));
            // The offending value is everything after the first '=', trimmed; for
            // "[bd]\nsslmode=disable;host=x\n" the message must contain "disable;host=x".
            QVERIFY2(e.mensagem().contains(QString::fromUtf8(arquivo).section(QLatin1Char('='), 1).trimmed()),
                     qPrintable(e.mensagem()));
        }
    }

    // The suggestion mailbox: defaults.ini ships placeholders under .example; arquivo.ini may
    // change any key and add cafile.
    void emailFromDefaultsUnlessArquivoIniNamesIt()
    {
        // With no arquivo.ini every mail setting comes from defaults.ini.
        TempAppDir dir;
        const ConfiguracaoEmail padrao = ArquivoIni(dir.path()).email();
        // The shipped host, the sender and recipient addresses, the login and all three copies are
        // placeholders in reserved .example domains.
        QVERIFY(padrao.host.endsWith(QStringLiteral(".example")));
        QCOMPARE(padrao.porta, 465);
        QCOMPARE(padrao.senha, QStringLiteral("hv7kp2xr9tmw"));
        QCOMPARE(padrao.copia.size(), 3);
        for (const QString& endereco :
             padrao.copia + QStringList{padrao.usuario, padrao.remetente, padrao.para})
            QVERIFY2(endereco.endsWith(QStringLiteral("@quorvane.example")), qPrintable(endereco));
        QCOMPARE(padrao.cafile, QString());

        // arquivo.ini overrides only the keys it names: copia is split on commas with each address
        // trimmed, cafile is added, and remetente keeps its defaults.ini value.
        dir.write(QStringLiteral("arquivo.ini"),
                  "[EMAIL]\nhost = smtp.loja.example\nporta=2465\n"
                  "copia= a@loja.example ,b@loja.example\ncafile=/etc/ca-loja.pem\n");
        const ConfiguracaoEmail loja = ArquivoIni(dir.path()).email();
        QCOMPARE(loja.host, QStringLiteral("smtp.loja.example"));
        QCOMPARE(loja.porta, 2465);
        QCOMPARE(loja.copia, (QStringList{"a@loja.example", "b@loja.example"}));
        QCOMPARE(loja.cafile, QStringLiteral("/etc/ca-loja.pem"));
        QCOMPARE(loja.remetente, padrao.remetente);

        // Unlike the database porta, which silently falls back, a mail porta that is not a number
        // throws ConfiguracaoInvalida quoting the section, key and value.
        dir.write(QStringLiteral("arquivo.ini"), "[email]\nporta=465x\n");
        try {
            ArquivoIni(dir.path()).email();
            QFAIL("a port that is not a number was accepted");
        } catch (const ConfiguracaoInvalida& e) {
            QVERIFY2(e.mensagem().contains(QStringLiteral("[email] porta = \"465x\"")),
                     qPrintable(e.mensagem()));
        }
    }

    // The maker's mailbox password never goes to a server the shop named.
    void mailLoginComesWithItsHost_data()
    {
        QTest::addColumn<QByteArray>("arquivo");
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("senha");
        const QString maker = QStringLiteral("sugestoes@quorvane.example");
        // With no override the login from defaults.ini is used together with its own host.
        QTest::newRow("maker's server") << QByteArray() << maker << "hv7kp2xr9tmw";
        // Naming another host drops the login from defaults.ini, leaving both user and password
        // empty.
        QTest::newRow("own server, no login") << QByteArray("host=smtp.loja.example\n") << ""
                                              << "";
        QTest::newRow("own server, own login")
            << QByteArray("host=smtp.loja.example\nusuario=loja@loja.example\nsenha=s3\n")
            << "loja@loja.example"
            << "s3";
        // A password alone is kept for the shop's host, with an empty user.
        QTest::newRow("own server, password only") << QByteArray("host=smtp.loja.example\nsenha=s3\n") << ""
                                                   << "s3";
        // A login given without a host is ignored; the host, user and password all stay as in
        // defaults.ini.
        QTest::newRow("own login, maker's server")
            << QByteArray("usuario=loja@loja.example\nsenha=s3\n") << maker << "hv7kp2xr9tmw";
    }
    void mailLoginComesWithItsHost()
    {
        QFETCH(QByteArray, arquivo);
        QFETCH(QString, usuario);
        QFETCH(QString, senha);
        TempAppDir dir;
        // Prepends the [email] header so each row lists only its keys.
        dir.write(QStringLiteral("arquivo.ini"), "[email]\n" + arquivo);
        const ConfiguracaoEmail e = ArquivoIni(dir.path()).email();
        QCOMPARE(e.usuario, usuario);
        QCOMPARE(e.senha, senha);
    }

    // arquivo.ini's own password needs no defaults.ini, even an empty one (trust logins).
    void ownPasswordNeedsNoDefaults_data()
    {
        QTest::addColumn<QByteArray>("arquivo");
        QTest::addColumn<QString>("senha");
        QTest::newRow("password") << QByteArray("[dadosbanco]\nsenha=pw\n") << "pw";
        // An empty [dadosbanco] senha in arquivo.ini is a real password, such as for trust logins,
        // not a missing one, so defaults.ini is not consulted and nothing is thrown.
        QTest::newRow("empty password") << QByteArray("[dadosbanco]\nsenha=\n") << "";
    }

    void ownPasswordNeedsNoDefaults()
    {
        QFETCH(QByteArray, arquivo);
        QFETCH(QString, senha);
        TempAppDir dir;
        // defaults.ini is removed to show it is not needed.
        QFile::remove(dir.filePath(QStringLiteral("defaults.ini")));
        dir.write(QStringLiteral("arquivo.ini"), arquivo);
        QCOMPARE(ArquivoIni(dir.path()).senhaBanco(), senha);
    }

    void garbledFileFallsBackToDefaults()
    {
        TempAppDir dir;
        // The size 16 is given explicitly because the bytes include NUL, at which a plain C-string
        // constructor would stop; the malformed lines must yield the defaults without throwing.
        dir.write(QStringLiteral("arquivo.ini"), QByteArray("\x00\xff[[[bd\n=\n\xfe===\n", 16));
        ArquivoIni ini(dir.path());
        QCOMPARE(ini.host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(ini.porta(), 5432);
    }

    // ArquivoIni is built before arquivo.ini exists, and the same object then returns the newly
    // written name, so the file is read on each call from the given folder.
    void neverReadsTheWorkingDirectoryOrCaches()
    {
        TempAppDir dir;
        ArquivoIni ini(dir.path());
        QCOMPARE(ini.nomeBanco(), QStringLiteral("quorvane"));
        dir.write(QStringLiteral("arquivo.ini"), "[bd]\nnome=outra\n");
        QCOMPARE(ini.nomeBanco(), QStringLiteral("outra"));
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestArquivoIni)
#include "tst_arquivoini.moc"
