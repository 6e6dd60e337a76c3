// Brings a fresh company database from no version to the last one with the update engine,
// and another with psql -f on a file holding the same statements and version writes, on the
// same server. The engine should cost at most 30 % more than psql.

#include "database/StatementSplitter.h"
#include "database/TDMAtualizacao.h"
#include "database/schema/BaseSchema.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <limits>

namespace {
ConnectionSettings serverFromEnvironment()
{
    ConnectionSettings s;
    s.host = qEnvironmentVariable("QV_TEST_PGHOST", QStringLiteral("127.0.0.1"));
    s.port = qEnvironmentVariableIntValue("QV_TEST_PGPORT");
    s.user = qEnvironmentVariable("QV_TEST_PGUSER", QStringLiteral("postgres"));
    s.password = qEnvironmentVariable("QV_TEST_PGPASSWORD");
    s.applicationName = QStringLiteral("bench_schema_update");
    if (s.port == 0)
        throw DbError(QStringLiteral("QV_TEST_PGPORT is not set: run this through scripts/bench"));
    return s;
}

// A company database with the base tables only; names are ours, [a-z0-9_], and carry the
// process id, so no earlier run left one behind.
ConnectionSettings freshDatabase(const ConnectionSettings& server, const QString& name)
{
    Connection admin(server);
    // The name goes into CREATE DATABASE unquoted and unbound, so it must stay an identifier that
    // needs no quoting. template0 gives an empty database that does not inherit anything added to
    // template1.
    admin.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0").arg(name));
    ConnectionSettings s = server;
    s.database = name;
    Connection c(s);
    // Both databases get the same base tables before either is timed, so the engine and psql start
    // from the same state.
    createBaseSchema(c);
    return s;
}

void dropDatabase(const ConnectionSettings& server, const QString& name)
{
    Connection admin(server);
    // WITH (FORCE) ends any sessions still connected so the drop does not fail on them, and IF
    // EXISTS makes a missing database no error.
    admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
}

QString recordedVersion(const ConnectionSettings& s)
{
    Connection c(s);
    // Reads the version from the first configuracao row; the main loop compares it with the last
    // script's index.
    return c.scalar(QStringLiteral("select versaobanco from configuracao limit 1")).toString();
}

// The engine's work as one psql file: each script's statements, then its version write.
int writePsqlFile(const QString& path, const QStringList& scripts, const QString& codConfiguracao)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DbError(QStringLiteral("cannot write %1").arg(path));
    QTextStream out(&f);
    // Keeps psql from receiving notices below warning while it runs the file.
    out << "set client_min_messages to warning;\n";
    int statements = 0;
    for (int v = 0; v < scripts.size(); ++v) {
        // StatementSplitter decides where each statement ends; each one is written back with its
        // own semicolon.
        for (const QString& statement : StatementSplitter::split(scripts.at(v))) {
            out << statement << ";\n";
            ++statements;
        }
        // The version written is the script's index, so three scripts write '0', '1', '2'. `is not
        // distinct from` still matches the row when codConfiguracao is the word null.
        out << "update configuracao set versaobanco = '" << v
            << "' where codconfiguracao is not distinct from " << codConfiguracao << ";\n";
    }
    // Counts only the scripts' statements, not the set line or the version writes.
    return statements;
}

double timeEngine(const ConnectionSettings& db)
{
    // The timer starts before TDMAtualizacao is built, so whatever its construction costs is
    // counted with AtualizarBanco.
    QElapsedTimer t;
    t.start();
    TDMAtualizacao dm(db);
    const ResultadoAtualizacao r = dm.AtualizarBanco();
    // The time is taken before the result is checked; a run that did not finish throws instead of
    // returning a time.
    const double seconds = t.nsecsElapsed() / 1e9;
    if (r != ResultadoAtualizacao::Concluido)
        throw DbError(QStringLiteral("the engine did not finish (result %1)").arg(int(r)));
    return seconds;
}

// The connection goes to psql through its PG* variables, never on the command line.
double timePsql(const ConnectionSettings& db, const QString& file)
{
    // The measured time includes starting psql and its connecting. Output and errors go to the
    // null device, so a failure reports only through the exit status and errorString.
    QProcess psql;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGHOST"), db.host);
    env.insert(QStringLiteral("PGPORT"), QString::number(db.port));
    env.insert(QStringLiteral("PGUSER"), db.user);
    env.insert(QStringLiteral("PGPASSWORD"), db.password);
    env.insert(QStringLiteral("PGDATABASE"), db.database);
    psql.setProcessEnvironment(env);
    psql.setStandardOutputFile(QProcess::nullDevice());
    psql.setStandardErrorFile(QProcess::nullDevice());
    const QString program = qEnvironmentVariable("QV_PSQL", QStringLiteral("psql"));
    QElapsedTimer t;
    t.start();
    psql.start(program, {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-f"), file});
    // Waits at most ten minutes (600000 ms); a timeout, a crash or a non-zero exit code throws.
    if (!psql.waitForFinished(600000) || psql.exitStatus() != QProcess::NormalExit || psql.exitCode() != 0)
        throw DbError(QStringLiteral("%1 failed: %2").arg(program, psql.errorString()));
    return t.nsecsElapsed() / 1e9;
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // A positive integer in QV_BENCH_ROUNDS sets the round count; unset, zero, negative or
    // non-numeric gives 3.
    const int asked = qEnvironmentVariableIntValue("QV_BENCH_ROUNDS");
    const int rounds = asked > 0 ? asked : 3;
    try {
        const ConnectionSettings server = serverFromEnvironment();
        // The process id in both names keeps concurrent runs from colliding.
        const QString engineDb =
            QStringLiteral("qvb_update_engine_%1").arg(QCoreApplication::applicationPid());
        const QString psqlDb = QStringLiteral("qvb_update_psql_%1").arg(QCoreApplication::applicationPid());
        TAtualizacaoBanco lista;
        lista.carregarListaEmbutida();
        const QStringList scripts = lista.TotasAtualizacoes();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("atualizacoes.sql"));

        // Each figure keeps the lowest time over the rounds, starting from the largest double so
        // the first round always replaces it.
        double bestEngine = std::numeric_limits<double>::max();
        double bestPsql = std::numeric_limits<double>::max();
        int statements = 0;
        for (int round = 0; round < rounds; ++round) {
            const ConnectionSettings a = freshDatabase(server, engineDb);
            const ConnectionSettings b = freshDatabase(server, psqlDb);
            // codconfiguracao is read from the psql database's first row and pasted into the file
            // as a number, or as the word null when the column is null, to match the version
            // writes' `is not distinct from`.
            const QString cod = [&] {
                Connection c(b);
                const QVariant v =
                    c.scalar(QStringLiteral("select codconfiguracao from configuracao limit 1"));
                return v.isNull() ? QStringLiteral("null") : QString::number(v.toLongLong());
            }();
            // The file is rewritten every round because each fresh database's codconfiguracao may
            // differ.
            statements = writePsqlFile(file, scripts, cod);
            // Both databases already exist before either run, so neither time includes their
            // creation.
            bestEngine = qMin(bestEngine, timeEngine(a));
            bestPsql = qMin(bestPsql, timePsql(b, file));
            const QString last = QString::number(scripts.size() - 1);
            // Both databases must end at the last index as text, "41" for 42 scripts; a run that
            // stopped early throws rather than reporting a time.
            if (recordedVersion(a) != last || recordedVersion(b) != last)
                throw DbError(QStringLiteral("a database did not reach version %1").arg(last));
            // Dropping at the end of each round lets the next round create the same names afresh.
            dropDatabase(server, engineDb);
            dropDatabase(server, psqlDb);
        }
        // Versions are numbered from 0, so the last one is the script count minus one.
        std::printf("schema update from no version to %lld: %lld scripts, %d statements, best of %d\n",
                    static_cast<long long>(scripts.size() - 1), static_cast<long long>(scripts.size()),
                    statements, rounds);
        std::printf("engine: %.3f s\n", bestEngine);
        std::printf("psql -f: %.3f s\n", bestPsql);
        // The ratio against the 1.3 goal is only printed; nothing here fails on it.
        std::printf("ratio: %.2f (goal <= 1.3)\n", bestEngine / bestPsql);
    } catch (const DbError& e) {
        std::fprintf(stderr, "bench_schema_update: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
