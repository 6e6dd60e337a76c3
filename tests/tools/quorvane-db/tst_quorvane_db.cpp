/*
 * Tests for the quorvane-db command-line tool, run as a child process against the test database
 * server. Each test builds arguments and an environment, runs the tool through runTool, then
 * checks the exit code, the one-line output and the resulting database by connecting to it. The
 * tests expect exit code 0 with one line on standard output on success, and 2 with one line on
 * standard error on refusal. Database names come from newName(), which records them so that
 * cleanup() drops them after each test function. initTestCase() must run first, because it makes
 * the copy of the tool and the administrator password file that later rows use.
 */
#include "TableRows.h"
#include "TempAppDir.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {
// Result of one tool run; exitCode stays -1 when the process timed out or crashed, so such a run
// fails every comparison with 0 or 2.
struct ToolRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// The tool is looked for in the same directory as this test executable.
QString builtTool()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/quorvane-db");
}

// --host/--port/--user of the test server; the password travels separately.
QStringList serverArgs()
{
    const ConnectionSettings s = testServerSettings();
    return {QStringLiteral("--host"), s.host, QStringLiteral("--port"), QString::number(s.port),
            QStringLiteral("--user"), s.user};
}

QString serverPassword()
{
    return testServerSettings().password;
}

// The space and single quote check that the administrator password is stored exactly as given,
// neither split nor mangled by quoting; environment() passes it as QV_ADMIN_PASSWORD unless told
// otherwise.
const QString kAdminPassword = QStringLiteral("s3 cr'et");

// The environment with the given PGPASSWORD and QV_ADMIN_PASSWORD; a null one is left out.
QProcessEnvironment environment(const QString& pgpassword, const QString& adminPassword = kAdminPassword)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : {std::pair{QStringLiteral("PGPASSWORD"), pgpassword},
                                      std::pair{QStringLiteral("QV_ADMIN_PASSWORD"), adminPassword}}) {
        // Removing the variable first keeps a value inherited from the test runner out of the
        // child. A null value then means unset, while an empty but non-null string sets the
        // variable to empty, which the "empty environment" row relies on.
        env.remove(name);
        if (!value.isNull())
            env.insert(name, value);
    }
    return env;
}

// By default the child gets the right server password and kAdminPassword, so a test only passes an
// environment when it wants one of them different or absent.
ToolRun runTool(const QStringList& args, const QProcessEnvironment& env = environment(serverPassword()),
                const QString& program = builtTool())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    ToolRun r;
    // The timeout is 60 seconds; on timeout or abnormal exit the empty result with exitCode -1 is
    // returned.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return r;
    r.exitCode = p.exitCode();
    // Output is read only after the process finished, so everything it wrote is already buffered.
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// The administrator's password goes by the environment (see runTool) or a file.
QStringList createArgs(const QString& name, const QString& user = QStringLiteral("gerente"))
{
    // The server options come after the name and the administrator user, so options a test appends
    // later follow them.
    return QStringList{QStringLiteral("create"), name, QStringLiteral("--admin-user"), user} + serverArgs();
}

bool isOneLine(const QString& text)
{
    // Trimming lets the usual trailing line end pass, while empty output fails.
    const QString t = text.trimmed();
    return !t.isEmpty() && !t.contains(QLatin1Char('\n'));
}

bool databaseExists(const QString& name)
{
    // Connects with the plain test server settings rather than to the database itself, so a name
    // that was never created can still be checked.
    Connection server(testServerSettings());
    return server
        .scalar(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = :n"), {{QStringLiteral("n"), name}})
        .isValid();
}

int count(Connection& c, const QString& sql)
{
    // A null result converts to 0.
    return c.scalar(sql).toInt();
}
} // namespace

class TestQuorvaneDb : public QObject
{
    Q_OBJECT

    QStringList m_created;
    // Running this copy makes the tool read the defaults.ini that serverPasswordSources writes
    // beside it.
    TempAppDir m_copyDir; // a copy of the tool, beside a defaults.ini of the test's choosing
    // Path of that copy, set in initTestCase().
    QString m_copy;
    // Holds "p" plus a line end; used by refusesBadArguments rows so that only the row's own fault
    // can be refused.
    QString m_adminFile; // holds an administrator password

    // A file in the tool's folder holding `content`; its path.
    QString secretFile(const QString& name, const QByteArray& content)
    {
        m_copyDir.write(name, content);
        // Only the owner may read or write the file, as for a real password file.
        QFile::setPermissions(m_copyDir.filePath(name), QFile::ReadOwner | QFile::WriteOwner);
        return m_copyDir.filePath(name);
    }

    // A fresh database name, dropped again by cleanup().
    QString newName()
    {
        // The static counter together with the process id keeps names unique across test functions
        // and concurrent runs; with process id 4242, the third call gives qvt_qdb_4242_3.
        static int counter = 0;
        const QString name =
            QStringLiteral("qvt_qdb_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
        m_created << name;
        return name;
    }

private slots:
    void initTestCase()
    {
        // The message shows the path that was looked for.
        QVERIFY2(QFile::exists(builtTool()), qPrintable(builtTool()));
        m_copy = m_copyDir.filePath(QStringLiteral("quorvane-db"));
        QVERIFY(QFile::copy(builtTool(), m_copy));
        // Copying the permissions keeps the copy executable.
        QVERIFY(QFile::setPermissions(m_copy, QFile::permissions(builtTool())));
        m_adminFile = secretFile(QStringLiteral("admin-password"), "p\n");
    }

    void cleanup()
    {
        Connection server(testServerSettings());
        for (const QString& name : std::as_const(m_created)) // names made by newName() only
            server.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        // Clearing the list stops each name from being dropped again after later test functions.
        m_created.clear();
    }

    void createsCompanyDatabase_data()
    {
        // A width of 63 is the longest identifier PostgreSQL keeps unshortened, so the tool has to
        // accept it.
        QTest::addColumn<int>("length"); // 0: as newName() makes it
        QTest::newRow("plain") << 0;
        QTest::newRow("63 characters") << 63;
    }
    void createsCompanyDatabase()
    {
        QFETCH(int, length);
        // leftJustified pads with x up to the width and leaves a longer string as it is; width 0
        // keeps the name, and qvt_qdb_4242_1 (14 characters) gets 49 x for 63.
        const QString name = newName().leftJustified(length, QLatin1Char('x'));
        // The padded name is recorded as well so that cleanup() drops it; the unpadded one is only
        // dropped if it exists.
        m_created << name;
        const ToolRun r = runTool(createArgs(name));
        QCOMPARE(r.exitCode, 0);
        QVERIFY2(isOneLine(r.out) && r.out.contains(name), qPrintable(r.out));
        // A successful run writes nothing to standard error.
        QCOMPARE(r.err, QString());

        Connection c(testServerSettings(name));
        // to_regclass yields null for a table that does not exist, so each missing table fails
        // with its name as the message.
        for (const char* t : {"configuracao", "configuracao2", "configuracaonfce", "dadospaf", "funcionario",
                              "emitente", "cidade", "regimetributario", "entrega"})
            QVERIFY2(!c.scalar(QStringLiteral("SELECT to_regclass(:t)::text"),
                               {{QStringLiteral("t"), QString::fromLatin1(t)}})
                          .isNull(),
                     t);
        // The login query finds the administrator by the exact user name and password given.
        QCOMPARE(count(c, QStringLiteral("SELECT count(*) FROM funcionario")), 1);
        QCOMPARE(c.scalar(QStringLiteral("SELECT nome FROM funcionario WHERE usuario = :u AND senha = :s "
                                         "AND administrador"),
                          {{QStringLiteral("u"), QStringLiteral("gerente")},
                           {QStringLiteral("s"), kAdminPassword}})
                     .toString(),
                 QStringLiteral("ADMINISTRADOR"));
        QCOMPARE(count(c, QStringLiteral("SELECT count(*) FROM configuracao")), 1);
        QCOMPARE(count(c, QStringLiteral("SELECT count(*) FROM configuracao WHERE versaobanco = ''")), 1);
        // Without --demo-company no company is created.
        QCOMPARE(count(c, QStringLiteral("SELECT count(*) FROM emitente")), 0);
    }

    void demoCompanyJoinsItsCityAndRegime()
    {
        const QString name = newName();
        const ToolRun r = runTool(createArgs(name) << QStringLiteral("--demo-company"));
        QCOMPARE(r.exitCode, 0);
        QVERIFY(isOneLine(r.out));

        // The expected row shows the columns joined by '|' with the boolean as t; the inner joins
        // give no row at all if the company's city or regime keys do not match existing rows.
        QCOMPARE(tableRows(name, QStringLiteral(
                                     "SELECT e.razaosocial <> '', c.nomecidade, c.uf, c.codigomunicipio, "
                                     "r.nomeregime FROM emitente e "
                                     "INNER JOIN cidade c ON c.codcidade = e.codcidade "
                                     "INNER JOIN regimetributario r ON r.codregime = e.codregime")),
                 QStringList{"t|São Paulo|SP|3550308|Simples Nacional"});
    }

    // --password-file, else PGPASSWORD, else [dadosbanco] senha of defaults.ini beside the executable.
    void serverPasswordSources_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("env");
        // An empty string means the source is not given; the rows then check the order in which
        // the sources are consulted.
        QTest::addColumn<QString>("ini"); // "none": no defaults.ini at all
        QTest::addColumn<bool>("created");
        const QString right = QStringLiteral("right"), wrong = QStringLiteral("wrong"), none = QString();
        QTest::newRow("file beats environment") << right << wrong << wrong << true;
        // A wrong file fails even though the environment is right: the first source present is
        // used on its own, with no fallback.
        QTest::newRow("wrong file, right environment") << wrong << right << right << false;
        QTest::newRow("environment beats defaults.ini") << none << right << wrong << true;
        QTest::newRow("wrong environment, right defaults.ini") << none << wrong << right << false;
        QTest::newRow("defaults.ini") << none << none << right << true;
        QTest::newRow("wrong defaults.ini") << none << none << wrong << false;
        QTest::newRow("no defaults.ini") << none << none << QStringLiteral("none") << false;
    }
    void serverPasswordSources()
    {
        QFETCH(QString, file);
        QFETCH(QString, env);
        QFETCH(QString, ini);
        QFETCH(bool, created);
        const auto password = [](const QString& which) {
            // "right" gives the real server password; any other value gives one the server
            // rejects.
            return which == QLatin1String("right") ? serverPassword() : QStringLiteral("not-the-password");
        };
        // Removes the defaults.ini left by the previous row before writing this row's one.
        QFile::remove(m_copyDir.filePath(QStringLiteral("defaults.ini")));
        if (ini != QLatin1String("none"))
            m_copyDir.write(QStringLiteral("defaults.ini"),
                            "[dadosbanco]\nsenha=" + password(ini).toUtf8() + '\n');

        const QString name = newName();
        QStringList args = createArgs(name);
        if (!file.isEmpty())
            args << QStringLiteral("--password-file")
                 << secretFile(QStringLiteral("pgpass"), password(file).toUtf8() + '\n');
        // An empty env column becomes a null string, so PGPASSWORD is unset in the child.
        const ToolRun r = runTool(args, environment(env.isEmpty() ? QString() : password(env)), m_copy);
        // Refusal for a wrong password is expected as exit code 2, the same as for bad arguments.
        QCOMPARE(r.exitCode, created ? 0 : 2);
        QVERIFY2(isOneLine(created ? r.out : r.err), qPrintable(r.out + r.err));
        QCOMPARE(databaseExists(name), created);
    }

    void refusesExistingNameAndLeavesItAlone()
    {
        const QString name = newName();
        QCOMPARE(runTool(createArgs(name)).exitCode, 0);
        {
            Connection c(testServerSettings(name));
            // A second employee row lets the test see whether the refused second create changes
            // anything in the existing database.
            c.exec(QStringLiteral(
                "INSERT INTO funcionario (nome, usuario, senha) VALUES ('CAIXA', 'caixa', '1')"));
        }
        const ToolRun r =
            runTool(createArgs(name, QStringLiteral("outro")) << QStringLiteral("--demo-company"));
        QCOMPARE(r.exitCode, 2);
        // The tool's message is in Portuguese and says the database already exists.
        QVERIFY2(isOneLine(r.err) && r.err.contains(QStringLiteral("já existe")), qPrintable(r.err));
        QCOMPARE(r.out, QString());

        Connection c(testServerSettings(name));
        // Still the two original rows: no new administrator "outro" was added and no demo company
        // was created.
        QCOMPARE(count(c, QStringLiteral("SELECT count(*) FROM funcionario")), 2);
        QCOMPARE(count(c, QStringLiteral("SELECT count(*) FROM funcionario WHERE usuario = 'outro'")), 0);
        QCOMPARE(count(c, QStringLiteral("SELECT count(*) FROM emitente")), 0);
    }

    void refusesBadArguments_data()
    {
        QTest::addColumn<QStringList>("args"); // "@" stands for a fresh valid name
        const QString user = QStringLiteral("--admin-user"),
                      password = QStringLiteral("--admin-password-file");
        // m_adminFile is already set here because initTestCase() runs before the data functions.
        const QStringList admin{user, QStringLiteral("u"), password, m_adminFile};
        const QString create = QStringLiteral("create"), at = QStringLiteral("@");
        QTest::newRow("no arguments") << QStringList{};
        QTest::newRow("unknown command") << (QStringList{QStringLiteral("drop"), at} + admin);
        QTest::newRow("no name") << (QStringList{create} + admin);
        QTest::newRow("two names") << (QStringList{create, at, QStringLiteral("outro")} + admin);
        // A name carrying SQL must be refused before it reaches any statement.
        QTest::newRow("statement in the name") << (QStringList{create, QStringLiteral("x; drop")} + admin);
        QTest::newRow("quote in the name") << (QStringList{create, QStringLiteral("x\"y")} + admin);
        QTest::newRow("capitals") << (QStringList{create, QStringLiteral("Empresa")} + admin);
        QTest::newRow("leading digit") << (QStringList{create, QStringLiteral("1empresa")} + admin);
        QTest::newRow("hyphen") << (QStringList{create, QStringLiteral("minha-empresa")} + admin);
        QTest::newRow("accent") << (QStringList{create, QStringLiteral("padaria_são_joão")} + admin);
        QTest::newRow("line break at the end") << (QStringList{create, QStringLiteral("empresa\n")} + admin);
        // One over the 63 characters accepted by createsCompanyDatabase.
        QTest::newRow("64 characters") << (QStringList{create, QString(64, QLatin1Char('a'))} + admin);
        QTest::newRow("empty name") << (QStringList{create, QString()} + admin);
        QTest::newRow("no admin user") << QStringList{create, at, password, m_adminFile};
        QTest::newRow("empty admin user") << QStringList{create, at, user, QString(), password, m_adminFile};
        QTest::newRow("no admin password") << QStringList{create, at, user, QStringLiteral("u")};
        QTest::newRow("admin password without value")
            << QStringList{create, at, user, QStringLiteral("u"), password};
        QTest::newRow("port letters")
            << (QStringList{create, at, QStringLiteral("--port"), QStringLiteral("abc")} + admin);
        QTest::newRow("port zero") << (QStringList{create, at, QStringLiteral("--port"),
                                                   QStringLiteral("0")} +
                                       admin);
        QTest::newRow("unknown option") << (QStringList{create, at, QStringLiteral("--force")} + admin);
    }
    void refusesBadArguments()
    {
        QFETCH(QStringList, args);
        const QString name = newName();
        // The anchored pattern replaces only arguments that are exactly "@", never an "@" inside
        // another argument.
        args.replaceInStrings(QRegularExpression(QStringLiteral("^@$")), name);
        // The server options go first, so that a bad --port of the row is the one that counts.
        const ToolRun r = runTool(serverArgs() + args, environment(serverPassword(), QString()));
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(isOneLine(r.err) && r.err.startsWith(QStringLiteral("quorvane-db: ")), qPrintable(r.err));
        QCOMPARE(r.out, QString());
        // No argument, including the fresh name, may have become a database.
        for (const QString& arg : std::as_const(args))
            QVERIFY2(!databaseExists(arg), qPrintable(arg));
    }

    void refusedLoginCreatesNothing_data()
    {
        QTest::addColumn<QStringList>("server");
        QTest::addColumn<QString>("password");
        QTest::newRow("wrong password") << QStringList{} << QStringLiteral("errada");
        QTest::newRow("unknown role")
            << QStringList{QStringLiteral("--user"), QStringLiteral("qv_no_such_role")} << serverPassword();
        // Assumes no server listens on port 1, so the connection itself fails.
        QTest::newRow("nothing listening")
            << QStringList{QStringLiteral("--port"), QStringLiteral("1")} << serverPassword();
    }
    void refusedLoginCreatesNothing()
    {
        QFETCH(QStringList, server);
        QFETCH(QString, password);
        const QString name = newName();
        // The row's server options follow the defaults, so its --user or --port replaces them.
        const ToolRun r = runTool(createArgs(name) + server, environment(password));
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(isOneLine(r.err), qPrintable(r.err));
        QVERIFY(!databaseExists(name));
    }

    // --admin-password-file, else QV_ADMIN_PASSWORD; the file loses its one line end only.
    void adminPasswordSources_data()
    {
        QTest::addColumn<QByteArray>("file"); // null: no option; "@missing": a file that is not there
        QTest::addColumn<QString>("env");     // null: not set
        QTest::addColumn<QString>("stored");  // null: refused
        const QString none;
        QTest::newRow("file") << QByteArray("f1 pass") << none << QStringLiteral("f1 pass");
        QTest::newRow("file ending in LF") << QByteArray("a b\n") << none << QStringLiteral("a b");
        QTest::newRow("file ending in CR LF") << QByteArray("a;b\\c\r\n") << none << QStringLiteral("a;b\\c");
        QTest::newRow("blanks are kept") << QByteArray(" ab \n") << none << QStringLiteral(" ab ");
        // These bytes are the UTF-8 encoding of "sénha", so the file is read as UTF-8.
        QTest::newRow("UTF-8 file") << QByteArray("s\xc3\xa9nha\n") << none << QStringLiteral("sénha");
        QTest::newRow("file beats environment")
            << QByteArray("do arquivo") << QStringLiteral("do ambiente") << QStringLiteral("do arquivo");
        QTest::newRow("environment") << QByteArray() << QStringLiteral("do ambiente")
                                     << QStringLiteral("do ambiente");
        // An empty file is refused even though the environment holds a password: a given file is
        // never passed over.
        QTest::newRow("empty file") << QByteArray("") << QStringLiteral("do ambiente") << none;
        // Removing the one CR LF leaves an empty password, which is refused.
        QTest::newRow("only a line end") << QByteArray("\r\n") << none << none;
        // A missing file is refused rather than falling back to the environment.
        QTest::newRow("missing file") << QByteArray("@missing") << QStringLiteral("do ambiente") << none;
        QTest::newRow("empty environment") << QByteArray() << QStringLiteral("") << none;
        QTest::newRow("neither") << QByteArray() << none << none;
    }
    void adminPasswordSources()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, env);
        QFETCH(QString, stored);
        const QString name = newName();
        QStringList args = createArgs(name);
        // "@missing" stands for a path that is never written.
        if (file == "@missing")
            args << QStringLiteral("--admin-password-file")
                 << m_copyDir.filePath(QStringLiteral("no-such-file"));
        else if (!file.isNull())
            args << QStringLiteral("--admin-password-file") << secretFile(QStringLiteral("admin"), file);
        const ToolRun r = runTool(args, environment(serverPassword(), env));
        // A null stored value marks a refused run.
        QCOMPARE(r.exitCode, stored.isNull() ? 2 : 0);
        QVERIFY2(isOneLine(stored.isNull() ? r.err : r.out), qPrintable(r.out + r.err));
        QCOMPARE(databaseExists(name), !stored.isNull());
        if (stored.isNull())
            return;
        Connection c(testServerSettings(name));
        QCOMPARE(
            c.scalar(QStringLiteral("SELECT senha FROM funcionario WHERE usuario = 'gerente'")).toString(),
            stored);
    }

    // A process's command line is open to every user of the machine: passwords never go there.
    void refusesPasswordsOnTheCommandLine_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<QString>("instead");
        const QString secret = QStringLiteral("segredo-123");
        QTest::newRow("--password") << QStringList{QStringLiteral("--password"), secret}
                                    << QStringLiteral("--password-file");
        QTest::newRow("--password=") << QStringList{QStringLiteral("--password=") + secret}
                                     << QStringLiteral("--password-file");
        QTest::newRow("--admin-password") << QStringList{QStringLiteral("--admin-password"), secret}
                                          << QStringLiteral("--admin-password-file");
        QTest::newRow("--admin-password=") << QStringList{QStringLiteral("--admin-password=") + secret}
                                           << QStringLiteral("--admin-password-file");
        QTest::newRow("--password without value")
            << QStringList{QStringLiteral("--password")} << QStringLiteral("--password-file");
    }
    void refusesPasswordsOnTheCommandLine()
    {
        QFETCH(QStringList, extra);
        QFETCH(QString, instead);
        const QString name = newName();
        const ToolRun r = runTool(createArgs(name) + extra);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(isOneLine(r.err) && r.err.contains(instead), qPrintable(r.err));
        // The refusal names the option to use instead but never echoes the secret.
        QVERIFY2(!r.err.contains(QStringLiteral("segredo")), qPrintable(r.err));
        QCOMPARE(r.out, QString());
        QVERIFY(!databaseExists(name));
    }

    // funcionario.usuario and senha hold 20 characters: the insert fails after CREATE DATABASE.
    void failureAfterCreationDropsTheDatabase_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        // 21 characters, one more than the column holds.
        QTest::newRow("user too long") << QString(21, QLatin1Char('u')) << QStringLiteral("p");
        QTest::newRow("password too long") << QStringLiteral("u") << QString(21, QLatin1Char('p'));
    }
    void failureAfterCreationDropsTheDatabase()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        const QString name = newName();
        // The too-long password goes in as QV_ADMIN_PASSWORD; --demo-company adds work after the
        // insert that must not happen.
        const ToolRun r = runTool(createArgs(name, user) << QStringLiteral("--demo-company"),
                                  environment(serverPassword(), password));
        QCOMPARE(r.exitCode, 2);
        // The message must name the database and carry the server's "too long" text.
        QVERIFY2(isOneLine(r.err) && r.err.contains(name) && r.err.contains(QStringLiteral("too long")),
                 qPrintable(r.err));
        QCOMPARE(r.out, QString());
        // The database created before the failing insert must have been dropped again.
        QVERIFY(!databaseExists(name));
    }
};

// QTEST_GUILESS_MAIN creates the QCoreApplication that applicationDirPath() and applicationPid()
// need.
QTEST_GUILESS_MAIN(TestQuorvaneDb)
#include "tst_quorvane_db.moc"
