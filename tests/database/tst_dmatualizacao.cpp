/*
 * Runs TDMAtualizacao on test databases. It brings the version recorded in
 * configuracao.versaobanco up to the last index of an update list. Most tests replace the built-in
 * list with a few small scripts through usaLista, then check the result code, the recorded
 * version, the rows the scripts wrote to table log, the error-log entries and the progress events
 * a Registro sink records. A sink is either given to one engine with setProgresso or registered
 * for the whole process with RegistrarProgressoAtualizacao, which cleanup clears after each test.
 * The update holds a PostgreSQL advisory lock under ChaveBloqueio, and the tests check that the
 * lock is released and that concurrent or nested runs run each script only once.
 */
#include "ScriptedDialogs.h"
#include "TestDatabase.h"
#include "base/ErrorLog.h"
#include "database/TDMAtualizacao.h"
#include "platform/os/TerminationSignals.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <functional>
#include <latch>
#include <memory>

// Lets the result enum be used as a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(ResultadoAtualizacao)

namespace {
// Records what the update shows, and lets a test act between scripts.
class Registro : public AtualizacaoProgresso
{
public:
    // maximo is the item count: 1502 for the built-in list, 12 in progressTexts.
    void mostrar(int maximo) override { eventos << QStringLiteral("mostrar %1").arg(maximo); }
    void etapa(const QString& texto, int posicao) override
    {
        // Each step's text and position are kept in order; a step is reported before its script
        // runs, so aoEtapa acts just before that script.
        etapas << qMakePair(texto, posicao);
        if (aoEtapa)
            aoEtapa(posicao);
    }
    void fechar() override { eventos << QStringLiteral("fechar"); }

    QStringList eventos;
    QList<QPair<QString, int>> etapas;
    // Empty unless a test must act at a given step.
    std::function<void(int)> aoEtapa;
};

// A null version comes back as an empty string, which is how an un-updated Base database reads.
QString versaoGravada(const ConnectionSettings& s)
{
    Connection c(s);
    return c.scalar(QStringLiteral("select versaobanco from configuracao limit 1")).toString();
}

// Writes any text, numeric or not, which versionsThatRunNothing needs in order to store bad
// versions.
void gravaVersao(const ConnectionSettings& s, const QString& versao)
{
    Connection c(s);
    c.exec(QStringLiteral("update configuracao set versaobanco = :v"), {{QStringLiteral("v"), versao}});
}

// One item per script, split into lines at '\n' the way the built-in items store them.
void usaLista(TDMAtualizacao& dm, const QStringList& scripts)
{
    TSqlS& lista = dm.AtualizacaoBanco1()->ListaAtualizacoes();
    // Cleared first, so no built-in item stays ahead of the test's scripts.
    lista.Clear();
    for (const QString& script : scripts)
        lista.Add().setSQL(script.split(QLatin1Char('\n')));
}

// The values of log.v in insertion order.
QList<int> registrosLog(const ConnectionSettings& s)
{
    Connection c(s);
    QSqlQuery q(c.database());
    // ordem is serial, so ordering by it gives insertion order even when a value repeats.
    q.exec(QStringLiteral("select v from log order by ordem"));
    QList<int> valores;
    while (q.next())
        valores << q.value(0).toInt();
    return valores;
}

// Script 0 of most lists creates the table the other scripts write to; "if not exists" lets it run
// again where the table is already there.
const QString kCriaLog =
    QStringLiteral("create table if not exists log (ordem serial, v integer, pid integer)");

// The message of each entry of the error log.
QStringList errosRegistrados()
{
    // Returns an empty list when there is no file, as after init deletes it.
    QFile f(ErrorLog::instance().filePath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList erros;
    const QString prefixo = QStringLiteral("Erro        : ");
    // Entries are split on CRLF, and the text after the Erro label is kept for each line that has
    // it.
    for (const QString& linha : QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n")))
        if (linha.startsWith(prefixo))
            erros << linha.mid(prefixo.size());
    return erros;
}

bool advisoryLockFree(const ConnectionSettings& s)
{
    Connection c(s);
    // pg_try_advisory_lock succeeds only if no other session holds ChaveBloqueio; the lock it
    // takes belongs to this helper's own session.
    const bool livre = c.scalar(QStringLiteral("select pg_try_advisory_lock(:k)"),
                                {{QStringLiteral("k"), TDMAtualizacao::ChaveBloqueio}})
                           .toBool();
    return livre;
}
} // namespace

class TestDMAtualizacao : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void fullUpdateFromEmptyVersion();
    void programSchemaExists_data();
    void programSchemaExists();
    void replayOnUpdatedDatabaseKeepsData();
    void versionsThatRunNothing_data();
    void versionsThatRunNothing();
    void failingStatementIsSkipped();
    void failureInsideScriptTransaction_data();
    void failureInsideScriptTransaction();
    void skippedUniqueIndexIsLogged();
    void missingSettingsRowIsCreated();
    void progressTexts();
    void unreachableServerIsSilent();
    void lostConnectionResumesLater_data();
    void lostConnectionResumesLater();
    void stopEndsBetweenScripts();
    void reentrantCallReturnsAtOnce();
    void concurrentUpdatesRunEachScriptOnce();
    void waitsForAnotherProgramsUpdate_data();
    void waitsForAnotherProgramsUpdate();

private:
    // Error-log folder for the whole suite; init deletes the file so each test reads only its own
    // entries.
    QTemporaryDir m_pastaLog;
    // Brought through the whole built-in list once in initTestCase and read by several later
    // tests.
    std::unique_ptr<TestDatabase> m_atualizado;
    Registro m_registroCompleto;
    // Falhou until the run in initTestCase sets it; fullUpdateFromEmptyVersion checks it together
    // with m_registroCompleto.
    ResultadoAtualizacao m_resultadoCompleto = ResultadoAtualizacao::Falhou;
};

void TestDMAtualizacao::initTestCase()
{
    // Set before any update runs, so errors are written to the temporary folder.
    ErrorLog::instance().setDirectory(m_pastaLog.path());
    // One database brought from an empty version through the whole built-in list, with the
    // process-wide progress sink plugged in as the shell does.
    m_atualizado = std::make_unique<TestDatabase>(TestDatabase::Template::Base, QStringLiteral("atualizado"));
    // A Base database starts with no recorded version.
    QCOMPARE(versaoGravada(m_atualizado->settings()), QString());
    // Registered for the whole process, so progress reaches the sink although dm never gets
    // setProgresso.
    RegistrarProgressoAtualizacao(&m_registroCompleto);
    TDMAtualizacao dm(m_atualizado->settings());
    m_resultadoCompleto = dm.AtualizarBanco();
    RegistrarProgressoAtualizacao(nullptr);
}

void TestDMAtualizacao::init()
{
    // Each test starts without an error-log file, so errosRegistrados counts only its own entries.
    QFile::remove(ErrorLog::instance().filePath());
}

void TestDMAtualizacao::cleanup()
{
    // A test that fails before clearing its own registration would otherwise leave a sink that
    // points at its destroyed local.
    RegistrarProgressoAtualizacao(nullptr);
}

void TestDMAtualizacao::fullUpdateFromEmptyVersion()
{
    QCOMPARE(m_resultadoCompleto, ResultadoAtualizacao::Concluido);
    QCOMPARE(versaoGravada(m_atualizado->settings()), QStringLiteral("1501"));
    const Registro& r = m_registroCompleto;
    // One show and one close, with one step per script: 1502 steps numbered 0 to 1501, each text
    // ending "De : 1501", the last index.
    QCOMPARE(r.eventos, (QStringList{"mostrar 1502", "fechar"}));
    QCOMPARE(r.etapas.size(), 1502);
    QCOMPARE(r.etapas.at(0), qMakePair(QStringLiteral("Atualizando Banco de Dados Etapa : 0 De : 1501"), 0));
    QCOMPARE(r.etapas.at(7), qMakePair(QStringLiteral("Atualizando Banco de Dados Etapa : 7 De : 1501"), 7));
    QCOMPARE(r.etapas.at(1501),
             qMakePair(QStringLiteral("Atualizando Banco de Dados Etapa : 1501 De : 1501"), 1501));
    // A finished run releases the lock.
    QVERIFY(advisoryLockFree(m_atualizado->settings()));

    // Current now: a second call runs nothing and shows nothing.
    Registro segundo;
    RegistrarProgressoAtualizacao(&segundo);
    // With the version at the last index, VerificarAtualizacoes shows nothing.
    VerificarAtualizacoes(m_atualizado->settings());
    QVERIFY(segundo.eventos.isEmpty());
    QVERIFY(segundo.etapas.isEmpty());
}

void TestDMAtualizacao::programSchemaExists_data()
{
    QTest::addColumn<QString>("tabela");
    QTest::addColumn<QString>("coluna");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("padrao"); // part of column_default, or "-" for none

    // Each row names a column the built-in list must create, with its type spelled the way
    // format_type prints it.
    QTest::newRow("precosiguais") << "precosiguais"
                                  << "codprecosiguais"
                                  << "integer"
                                  << "nextval";
    QTest::newRow("form settings key") << "configuracaoformulario"
                                       << "codconfiguracaoformulario"
                                       << "integer"
                                       << "configuracaoformulario_codconfiguracaoformulario_seq";
    QTest::newRow("last sort order") << "configuracaoformulario"
                                     << "codigoultimaordenacao"
                                     << "integer"
                                     << "0";
    QTest::newRow("grid lists key") << "configuracaoformulariolistas"
                                    << "configuracaoformulariolistas"
                                    << "integer"
                                    << "configuracaoformulariolistas_configuracaoformulariolistas_seq";
    QTest::newRow("grid sort widened") << "configuracaoformulariolistas"
                                       << "ordenacao"
                                       << "character varying(255)"
                                       << "-";
    QTest::newRow("sort order kind") << "ordenacao"
                                     << "tipo"
                                     << "character varying(30)"
                                     << "'ordenacao'";
    QTest::newRow("sort column condition") << "ordenacaocampo"
                                           << "condicaovalor"
                                           << "character varying(150)"
                                           << "''";
    QTest::newRow("history text") << "historicoregistro"
                                  << "informacoes"
                                  << "text"
                                  << "-";
    QTest::newRow("history kind") << "historicoregistro"
                                  << "tipoalteracao"
                                  << "character varying(50)"
                                  << "''";
    QTest::newRow("permission enabled") << "permissaofuncionario"
                                        << "habilitado"
                                        << "boolean"
                                        << "true";
    QTest::newRow("report orientation") << "relatorio"
                                        << "orientacao"
                                        << "character varying(10)"
                                        << "'Retrato'";
    QTest::newRow("report font") << "relatorio"
                                 << "tamanhofonte"
                                 << "integer"
                                 << "10";
    QTest::newRow("report column format") << "relatoriocampo"
                                          << "formato"
                                          << "character varying(25)"
                                          << "'Nenhuma'";
    QTest::newRow("report column width") << "relatoriocampo"
                                         << "largura"
                                         << "double precision"
                                         << "0";
    QTest::newRow("report filter default") << "relatoriofiltro"
                                           << "valorpadrao"
                                           << "character varying(150)"
                                           << "''";
    QTest::newRow("report sort") << "relatorioordenacao"
                                 << "decrescente"
                                 << "boolean"
                                 << "false";
    QTest::newRow("executavel") << "executavel"
                                << "pausar"
                                << "boolean"
                                << "false";
    QTest::newRow("operacaoadm") << "operacaoadm"
                                 << "tipooperacao"
                                 << "character varying(150)"
                                 << "-";
    QTest::newRow("iFood money") << "configuracao2"
                                 << "integracao_dinheiro"
                                 << "integer"
                                 << "-";
    QTest::newRow("iFood online") << "configuracao2"
                                  << "integracao_online"
                                  << "integer"
                                  << "-";
    QTest::newRow("iFood digital wallet") << "configuracao2"
                                          << "integracao_carteiradigital"
                                          << "integer"
                                          << "-";
    QTest::newRow("polling key") << "polling"
                                 << "codpolling"
                                 << "integer"
                                 << "polling_codpolling_seq";
    QTest::newRow("polling order") << "polling"
                                   << "pedido"
                                   << "text"
                                   << "-";
    QTest::newRow("polling scheduled") << "polling"
                                       << "agendado"
                                       << "boolean"
                                       << "false";
    QTest::newRow("polling status") << "polling"
                                    << "status"
                                    << "character varying(30)"
                                    << "-";
    QTest::newRow("integracao key") << "integracao"
                                    << "codintegracao"
                                    << "integer"
                                    << "integracao_codintegracao_seq";
    QTest::newRow("integracao token") << "integracao"
                                      << "if_accesstoken"
                                      << "character varying(2000)"
                                      << "-";
    QTest::newRow("integracao expiry") << "integracao"
                                       << "if_expiresin"
                                       << "timestamp without time zone"
                                       << "-";
    QTest::newRow("integracao store") << "integracao"
                                      << "statusloja"
                                      << "text"
                                      << "-";
    QTest::newRow("delivery link") << "entrega"
                                   << "codpolling"
                                   << "integer"
                                   << "-";
    QTest::newRow("last item") << "configuracao2"
                               << "exibircodalternativoapedidorapido"
                               << "boolean"
                               << "false";
}

void TestDMAtualizacao::programSchemaExists()
{
    QFETCH(QString, tabela);
    QFETCH(QString, coluna);
    QFETCH(QString, tipo);
    QFETCH(QString, padrao);
    Connection c(m_atualizado->settings());
    QSqlQuery q(c.database());
    // pg_attrdef holds the default expression and the left join keeps columns without one, which
    // give null; to_regclass gives null for a missing table, so no row comes back.
    q.prepare(QStringLiteral(
        "select format_type(a.atttypid, a.atttypmod), pg_get_expr(d.adbin, d.adrelid) "
        "from pg_attribute a left join pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum "
        "where a.attrelid = to_regclass(:t) and a.attname = :c and not a.attisdropped"));
    q.bindValue(QStringLiteral(":t"), tabela);
    q.bindValue(QStringLiteral(":c"), coluna);
    QVERIFY(q.exec());
    // No row means the table or the column is missing; the message names both.
    QVERIFY2(q.next(), qPrintable(tabela + QLatin1Char('.') + coluna));
    QCOMPARE(q.value(0).toString(), tipo);
    // "-" means no default at all; otherwise padrao must appear in the default, e.g. nextval for a
    // serial key.
    if (padrao == QLatin1String("-"))
        QVERIFY2(q.value(1).isNull(), qPrintable(q.value(1).toString()));
    else
        QVERIFY2(q.value(1).toString().contains(padrao), qPrintable(q.value(1).toString()));
}

void TestDMAtualizacao::replayOnUpdatedDatabaseKeepsData()
{
    Connection c(m_atualizado->settings());
    // Row count equals the count of distinct codes, so no municipality is stored twice.
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from cidade")).toInt(), 5571);
    QCOMPARE(c.scalar(QStringLiteral("select count(distinct codigomunicipio) from cidade")).toInt(), 5571);
    QCOMPARE(
        c.scalar(QStringLiteral("select nomecidade from cidade where codigomunicipio = 1100015")).toString(),
        QStringLiteral("Alta Floresta D'Oeste"));
    QCOMPARE(c.scalar(QStringLiteral("select conname from pg_constraint where conrelid = 'polling'::regclass "
                                     "and contype = 'p'"))
                 .toString(),
             QStringLiteral("pkpolling"));
    QCOMPARE(
        c.scalar(QStringLiteral("select conname from pg_constraint where conrelid = 'integracao'::regclass "
                                "and contype = 'p'"))
            .toString(),
        QStringLiteral("pkintegracao"));
    // Exactly one foreign key on permissaofuncionario cascades both updates and deletes ('c' in
    // confupdtype and confdeltype).
    QCOMPARE(
        c.scalar(QStringLiteral("select count(*) from pg_constraint where conrelid = "
                                "'permissaofuncionario'::regclass and contype = 'f' and confupdtype = 'c' "
                                "and confdeltype = 'c'"))
            .toInt(),
        1);
    // A second insert of the same orderid throws, so a unique index on orderid is in place.
    c.exec(QStringLiteral("insert into polling (orderid) values ('pedido-1')"));
    QVERIFY_THROWS_EXCEPTION(DbError,
                             c.exec(QStringLiteral("insert into polling (orderid) values ('pedido-1')")));

    // Run the whole list again over its own objects: nothing doubles, nothing is lost.
    gravaVersao(m_atualizado->settings(), QString());
    TDMAtualizacao dm(m_atualizado->settings());
    QCOMPARE(dm.AtualizarBanco(), ResultadoAtualizacao::Concluido);
    QCOMPARE(versaoGravada(m_atualizado->settings()), QStringLiteral("1501"));
    // The scripts must stand a second run: the counts are the same afterwards.
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from cidade")).toInt(), 5571);
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from polling")).toInt(), 1);
}

void TestDMAtualizacao::versionsThatRunNothing_data()
{
    // A version at or above the last index counts as current; a value that is not a plain
    // non-negative number that fits in an int gives Falhou, and 99999999999 does not fit.
    QTest::addColumn<QString>("versao");
    QTest::addColumn<ResultadoAtualizacao>("resultado");
    QTest::newRow("current") << "1501" << ResultadoAtualizacao::JaAtualizado;
    QTest::newRow("newer build") << "1600" << ResultadoAtualizacao::JaAtualizado;
    QTest::newRow("letters") << "abc" << ResultadoAtualizacao::Falhou;
    QTest::newRow("digits and letters") << "12a" << ResultadoAtualizacao::Falhou;
    QTest::newRow("negative") << "-1" << ResultadoAtualizacao::Falhou;
    QTest::newRow("beyond integer") << "99999999999" << ResultadoAtualizacao::Falhou;
}

void TestDMAtualizacao::versionsThatRunNothing()
{
    QFETCH(QString, versao);
    QFETCH(ResultadoAtualizacao, resultado);
    TestDatabase db;
    gravaVersao(db.settings(), versao);
    Registro registro;
    RegistrarProgressoAtualizacao(&registro);
    TDMAtualizacao dm(db.settings());
    QCOMPARE(dm.AtualizarBanco(), resultado);
    // VerificarAtualizacoes, with the sink registered, must not show anything either.
    VerificarAtualizacoes(db.settings());
    QVERIFY(registro.eventos.isEmpty());
    QVERIFY(registro.etapas.isEmpty());
    // The version is left as it was written, bad or not.
    QCOMPARE(versaoGravada(db.settings()), versao);
    Connection c(db.settings());
    // polling is created by the built-in list, so its absence shows that no script ran.
    QVERIFY(c.scalar(QStringLiteral("select to_regclass('polling')")).isNull());
}

void TestDMAtualizacao::failingStatementIsSkipped()
{
    TestDatabase db;
    Connection c(db.settings());
    // Adding the column beforehand makes the first statement of script 1 fail as a duplicate.
    c.exec(QStringLiteral("alter table configuracao2 add column repetida integer"));
    TDMAtualizacao dm(db.settings());
    // Script 1 has four statements, and the second and fourth run although the first and third
    // fail: a failing statement is logged and the script goes on.
    usaLista(dm, {kCriaLog,
                  "alter table configuracao2 add repetida integer;\n"
                  "insert into log (v) values (1);\nselect * from tabela_que_nao_existe;\n"
                  "alter table configuracao2 add outra boolean default true",
                  "insert into log (v) values (2)"});
    QCOMPARE(dm.AtualizarBanco(), ResultadoAtualizacao::Concluido);
    // 2 is the last index of a three-item list.
    QCOMPARE(versaoGravada(db.settings()), QStringLiteral("2"));
    QCOMPARE(registrosLog(db.settings()), (QList<int>{1, 2}));
    // The fourth statement ran: outra exists with its default true.
    QCOMPARE(c.scalar(QStringLiteral("select outra from configuracao2")).toBool(), true);
    QVERIFY(advisoryLockFree(db.settings()));
    const QStringList erros = errosRegistrados();
    // Two entries, each starting with the script index and the failing statement in quotes,
    // followed by the server's message.
    QCOMPARE(erros.size(), 2);
    QVERIFY2(erros.at(0).startsWith(QStringLiteral(
                 "Atualização 1, comando \"alter table configuracao2 add repetida integer\": ")),
             qPrintable(erros.at(0)));
    QVERIFY2(erros.at(0).contains(QStringLiteral("repetida")), qPrintable(erros.at(0)));
    QVERIFY2(erros.at(1).startsWith(
                 QStringLiteral("Atualização 1, comando \"select * from tabela_que_nao_existe\": ")),
             qPrintable(erros.at(1)));
    QVERIFY2(erros.at(1).contains(QStringLiteral("tabela_que_nao_existe\" does not exist")),
             qPrintable(erros.at(1)));
}

void TestDMAtualizacao::failureInsideScriptTransaction_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QList<int>>("log");
    // erros counts error-log entries: the failing select, then the next statement, which is
    // refused because the transaction is aborted; the value 3 comes from the script after, so the
    // run goes on past the failure.
    QTest::addColumn<int>("erros");
    // The failure aborts the script's transaction: the server ignores the rest of it, and
    // its "commit" rolls back.
    QTest::newRow("begin, bad, good, commit")
        << "begin;\ninsert into log (v) values (1);\nselect * from tabela_que_nao_existe;\n"
           "insert into log (v) values (2);\ncommit"
        << QList<int>{3} << 2;
    // Without a closing commit the aborted transaction is rolled back before the version is written.
    QTest::newRow("no commit after the failure")
        << "begin;\ninsert into log (v) values (1);\nselect * from tabela_que_nao_existe;\n"
           "insert into log (v) values (2)"
        << QList<int>{3} << 2;
    // A transaction the script leaves open is committed with it.
    QTest::newRow("no commit, no failure")
        << "begin;\ninsert into log (v) values (1)" << QList<int>{1, 3} << 0;
}

void TestDMAtualizacao::failureInsideScriptTransaction()
{
    QFETCH(QString, script);
    QFETCH(QList<int>, log);
    QFETCH(int, erros);
    TestDatabase db;
    ScriptedDialogs dialogos; // nothing may be shown
    TDMAtualizacao dm(db.settings());
    usaLista(dm, {kCriaLog, script, "insert into log (v) values (3)"});
    QCOMPARE(dm.AtualizarBanco(), ResultadoAtualizacao::Concluido);
    // The failed script still advances the version to 2.
    QCOMPARE(versaoGravada(db.settings()), QStringLiteral("2"));
    QCOMPARE(registrosLog(db.settings()), log);
    const QStringList registrados = errosRegistrados();
    QCOMPARE(registrados.size(), erros);
    if (erros > 0) {
        QVERIFY2(registrados.at(0).startsWith(
                     QStringLiteral("Atualização 1, comando \"select * from tabela_que_nao_existe\": ")),
                 qPrintable(registrados.at(0)));
        // The second entry is the refusal inside the aborted transaction.
        QVERIFY2(registrados.at(1).contains(QStringLiteral("current transaction is aborted")),
                 qPrintable(registrados.at(1)));
    }
    QVERIFY(dialogos.calls().isEmpty());
    QVERIFY(advisoryLockFree(db.settings()));

    // The next start finds the database current instead of stopping at that script again.
    TDMAtualizacao outra(db.settings());
    usaLista(outra, {kCriaLog, script, "insert into log (v) values (3)"});
    // A new engine with the same list finds version 2 and returns JaAtualizado.
    QCOMPARE(outra.AtualizarBanco(), ResultadoAtualizacao::JaAtualizado);
}

// A database whose orders were stored twice before the unique index existed: the index
// cannot be built, and the log says so.
void TestDMAtualizacao::skippedUniqueIndexIsLogged()
{
    // The Current template already has the unique index; it is dropped so that the same order can
    // be stored twice.
    TestDatabase db(TestDatabase::Template::Current);
    Connection c(db.settings());
    c.exec(QStringLiteral("drop index uqpolling_orderid"));
    c.exec(QStringLiteral("insert into polling (orderid) values ('pedido-1'), ('pedido-1')"));
    // Recorded at 1154, so the index at 1155 is the only script left to run.
    gravaVersao(db.settings(), QStringLiteral("1154"));
    TDMAtualizacao dm(db.settings());
    // The built-in list is cut to 1156 items, indices 0 to 1155, so the run ends at 1155.
    usaLista(dm, dm.AtualizacaoBanco1()->TotasAtualizacoes().mid(0, 1156));
    QCOMPARE(dm.AtualizarBanco(), ResultadoAtualizacao::Concluido);
    // The index that failed does not keep the version from advancing.
    QCOMPARE(versaoGravada(db.settings()), QStringLiteral("1155"));
    const QStringList erros = errosRegistrados();
    QCOMPARE(erros.size(), 1);
    QVERIFY2(erros.at(0).startsWith(QStringLiteral(
                 "Atualização 1155, comando \"create unique index if not exists uqpolling_orderid on polling "
                 "(orderid)\": ")),
             qPrintable(erros.at(0)));
    // The server's message names the index.
    QVERIFY2(erros.at(0).contains(QStringLiteral("uqpolling_orderid")), qPrintable(erros.at(0)));
}

void TestDMAtualizacao::missingSettingsRowIsCreated()
{
    TestDatabase db;
    Connection c(db.settings());
    // With no configuracao row, the engine must create one to record the version.
    c.exec(QStringLiteral("delete from configuracao"));
    TDMAtualizacao dm(db.settings());
    usaLista(dm, {kCriaLog, "insert into log (v) values (1)", "insert into log (v) values (2)"});
    QCOMPARE(dm.AtualizarBanco(), ResultadoAtualizacao::Concluido);
    // Exactly one row afterwards, holding version 2.
    QCOMPARE(c.scalar(QStringLiteral("select count(*) from configuracao")).toInt(), 1);
    QCOMPARE(versaoGravada(db.settings()), QStringLiteral("2"));
    QCOMPARE(registrosLog(db.settings()), (QList<int>{1, 2}));
}

void TestDMAtualizacao::progressTexts()
{
    TestDatabase db;
    // Twelve empty scripts and version 4 recorded: steps 5 to 11 run, seven of them, each text
    // ending "De : 11", the last index, while mostrar gets the count 12.
    gravaVersao(db.settings(), QStringLiteral("4"));
    TDMAtualizacao dm(db.settings());
    usaLista(dm, QStringList(12, QString()));
    Registro registro;
    // setProgresso gives this engine its own sink without any registration for the whole process.
    dm.setProgresso(&registro);
    QCOMPARE(dm.AtualizarBanco(), ResultadoAtualizacao::Concluido);
    QCOMPARE(registro.eventos, (QStringList{"mostrar 12", "fechar"}));
    QCOMPARE(registro.etapas.size(), 7);
    for (int i = 0; i < 7; ++i) {
        const int v = 5 + i;
        QCOMPARE(registro.etapas.at(i),
                 qMakePair(QStringLiteral("Atualizando Banco de Dados Etapa : %1 De : 11").arg(v), v));
    }
    // Empty scripts still advance the version, here to 11.
    QCOMPARE(versaoGravada(db.settings()), QStringLiteral("11"));
}

void TestDMAtualizacao::unreachableServerIsSilent()
{
    ConnectionSettings s = testServerSettings(QStringLiteral("postgres"));
    s.port = 1; // nothing listens there
    Registro registro;
    // The registered sink must see nothing: an unreachable server shows no window.
    RegistrarProgressoAtualizacao(&registro);
    QElapsedTimer t;
    t.start();
    VerificarAtualizacoes(s);
    TDMAtualizacao dm(s);
    // The engine reports Falhou without raising anything.
    QCOMPARE(dm.AtualizarBanco(), ResultadoAtualizacao::Falhou);
    QVERIFY(registro.eventos.isEmpty());
    // Both calls together must end within 20 s, so a refused port does not hang the start.
    QVERIFY(t.elapsed() < 20000);

    // A database without the settings table is just as silent.
    TestDatabase vazio(TestDatabase::Template::Empty);
    VerificarAtualizacoes(vazio.settings());
    QVERIFY(registro.eventos.isEmpty());
}

void TestDMAtualizacao::lostConnectionResumesLater_data()
{
    // dentroDoScript picks where the connection dies: from the aoEtapa hook just before script 2,
    // or from a statement inside script 2.
    QTest::addColumn<bool>("dentroDoScript");
    QTest::addColumn<QList<int>>("log");
    // Killed before script 2 starts: its statements run once, on the second start.
    QTest::newRow("between scripts") << false << QList<int>{1, 2, 22, 3};
    // Killed inside script 2 after its first statement: the whole script runs again.
    QTest::newRow("inside a script") << true << QList<int>{1, 2, 2, 22, 3};
}

void TestDMAtualizacao::lostConnectionResumesLater()
{
    QFETCH(bool, dentroDoScript);
    QFETCH(QList<int>, log);
    TestDatabase db;
    Connection admin(db.settings());
    // matar decides whether the killing statement in script 2 fires; it is set false before the
    // second run so that run gets through.
    admin.exec(QStringLiteral("create table matar (sim boolean)"));
    admin.exec(QStringLiteral("insert into matar values (true)"));
    const QStringList lista{
        kCriaLog, "insert into log (v) values (1)",
        "insert into log (v) values (2);\n"
        "select pg_terminate_backend(pg_backend_pid()) from matar where sim and :dentro;\n"
        "insert into log (v) values (22)",
        "insert into log (v) values (3)"};
    QStringList comVariante = lista;
    // :dentro is replaced as text, true or false, so the select ends its own backend only in the
    // inside-a-script row.
    comVariante[2].replace(QStringLiteral(":dentro"),
                           dentroDoScript ? QStringLiteral("true") : QStringLiteral("false"));

    {
        TDMAtualizacao dm(db.settings());
        usaLista(dm, comVariante);
        Registro registro;
        registro.aoEtapa = [&](int v) {
            // Between-scripts row only: at step 2 the admin session ends the engine's session,
            // found through ConnectLocal, waiting up to 5000 ms for it to go.
            if (v != 2 || dentroDoScript)
                return;
            const QVariant pid = dm.ConnectLocal().scalar(QStringLiteral("select pg_backend_pid()"));
            QVERIFY(admin
                        .scalar(QStringLiteral("select pg_terminate_backend(:pid, 5000)"),
                                {{QStringLiteral("pid"), pid}})
                        .toBool());
        };
        dm.setProgresso(&registro);
        // A lost connection gives Interrompido, and the window is still closed.
        QCOMPARE(dm.AtualizarBanco(), ResultadoAtualizacao::Interrompido);
        QCOMPARE(registro.eventos.last(), QStringLiteral("fechar"));
    }
    // Script 2 never completed, so the version stays 1 and script 2 is the first to run again; in
    // the inside row its insert of 2 had already been kept, so 2 appears twice.
    QCOMPARE(versaoGravada(db.settings()), QStringLiteral("1"));
    QVERIFY(advisoryLockFree(db.settings()));

    admin.exec(QStringLiteral("update matar set sim = false"));
    TDMAtualizacao dm(db.settings());
    usaLista(dm, comVariante);
    // The second run goes from 1 to the end, 3.
    QCOMPARE(dm.AtualizarBanco(), ResultadoAtualizacao::Concluido);
    QCOMPARE(versaoGravada(db.settings()), QStringLiteral("3"));
    QCOMPARE(registrosLog(db.settings()), log);
}

// SIGTERM during an update (the service's stop) lets the running script end and starts no
// other; the next start goes on from the version reached.
void TestDMAtualizacao::stopEndsBetweenScripts()
{
    TestDatabase db;
    const QStringList lista{kCriaLog, "insert into log (v) values (1)", "insert into log (v) values (2)",
                            "insert into log (v) values (3)"};
    {
        // While TerminationSignals lives, the SIGTERM raised below becomes a stop request that the
        // engine sees, and the process goes on.
        TerminationSignals sinais;
        TDMAtualizacao dm(db.settings());
        usaLista(dm, lista);
        Registro registro;
        // Raised at step 2, before script 2: steps 0, 1 and 2 are recorded and script 2 still
        // runs, so the version becomes 2 and log holds 1 and 2.
        registro.aoEtapa = [](int v) {
            if (v == 2)
                ::raise(SIGTERM);
        };
        dm.setProgresso(&registro);
        QCOMPARE(dm.AtualizarBanco(), ResultadoAtualizacao::Parado);
        QCOMPARE(registro.etapas.size(), 3);
        QCOMPARE(registro.eventos.last(), QStringLiteral("fechar"));
    }
    QCOMPARE(versaoGravada(db.settings()), QStringLiteral("2"));
    QCOMPARE(registrosLog(db.settings()), (QList<int>{1, 2}));
    // The lock is released after a stop too.
    QVERIFY(advisoryLockFree(db.settings()));

    // A new run starts from 2 and runs only script 3.
    TDMAtualizacao dm(db.settings());
    usaLista(dm, lista);
    QCOMPARE(dm.AtualizarBanco(), ResultadoAtualizacao::Concluido);
    QCOMPARE(registrosLog(db.settings()), (QList<int>{1, 2, 3}));
}

void TestDMAtualizacao::reentrantCallReturnsAtOnce()
{
    TestDatabase db;
    TDMAtualizacao dm(db.settings());
    usaLista(dm, {kCriaLog, "insert into log (v) values (1)", "insert into log (v) values (2)"});
    Registro registro;
    RegistrarProgressoAtualizacao(&registro);
    // Results of the nested runs started from inside step 1 of the outer run.
    QList<ResultadoAtualizacao> aninhados;
    Registro proprio;
    proprio.aoEtapa = [&](int v) {
        if (v != 1)
            return;
        // What a second login confirmation would do while the update processes events.
        VerificarAtualizacoes(db.settings());
        TDMAtualizacao outro(db.settings());
        aninhados << outro.AtualizarBanco();
    };
    dm.setProgresso(&proprio);
    QCOMPARE(dm.AtualizarBanco(), ResultadoAtualizacao::Concluido);
    QCOMPARE(aninhados, QList<ResultadoAtualizacao>{ResultadoAtualizacao::EmAndamento});
    QVERIFY(registro.eventos.isEmpty());
    // Each script ran once, under the outer run only.
    QCOMPARE(registrosLog(db.settings()), (QList<int>{1, 2}));
    QCOMPARE(versaoGravada(db.settings()), QStringLiteral("2"));
}

void TestDMAtualizacao::concurrentUpdatesRunEachScriptOnce()
{
    TestDatabase db;
    const ConnectionSettings settings = db.settings();
    QStringList lista{kCriaLog};
    for (int v = 1; v <= 12; ++v)
        lista << QStringLiteral(
                     "insert into log (v, pid) values (%1, pg_backend_pid());\nselect pg_sleep(0.01)")
                     .arg(v);

    // Whoever runs the scripts first waits until the other one says it is waiting for the
    // lock, so the two really overlap.
    class Espera : public AtualizacaoProgresso
    {
    public:
        void mostrar(int) override {}
        void fechar() override {}
        void etapa(const QString& texto, int posicao) override
        {
            // textoAguardando is the step text shown while waiting for the lock; the thread that
            // runs step 1 polls for that flag up to 1000 × 10 ms, 10 s in all.
            if (texto == TDMAtualizacao::textoAguardando())
                viuEspera = true;
            else if (posicao == 1)
                for (int i = 0; i < 1000 && !viuEspera; ++i)
                    QThread::msleep(10);
        }
        // Atomic because both threads read and write it.
        std::atomic<bool> viuEspera{false};
    } espera;

    // Both threads build their engines first and then call AtualizarBanco together.
    std::latch partida(2);
    ResultadoAtualizacao resultados[2] = {ResultadoAtualizacao::Falhou, ResultadoAtualizacao::Falhou};
    std::unique_ptr<QThread> threads[2];
    for (int i = 0; i < 2; ++i) {
        threads[i].reset(QThread::create([&, i] {
            TDMAtualizacao dm(settings);
            usaLista(dm, lista);
            dm.setProgresso(&espera);
            partida.arrive_and_wait();
            resultados[i] = dm.AtualizarBanco();
        }));
        threads[i]->start();
    }
    for (auto& t : threads)
        QVERIFY(t->wait(60000));

    QVERIFY(espera.viuEspera);
    QList<ResultadoAtualizacao> vistos{resultados[0], resultados[1]};
    // Sorted, so the comparison does not depend on which thread took the lock first: one run
    // finished the update, the other found it current.
    std::sort(vistos.begin(), vistos.end());
    QCOMPARE(vistos, (QList<ResultadoAtualizacao>{ResultadoAtualizacao::JaAtualizado,
                                                  ResultadoAtualizacao::Concluido}));
    QList<int> esperado;
    for (int v = 1; v <= 12; ++v)
        esperado << v;
    // Every version was logged once and in order, so the waiting engine did not run scripts again
    // after it got the lock.
    QCOMPARE(registrosLog(settings), esperado);
    QCOMPARE(versaoGravada(settings), QStringLiteral("12"));
}

void TestDMAtualizacao::waitsForAnotherProgramsUpdate_data()
{
    // outroAtualizou says whether the other program records version 2 before it lets the lock go.
    QTest::addColumn<bool>("outroAtualizou");
    QTest::addColumn<ResultadoAtualizacao>("resultado");
    QTest::addColumn<QList<int>>("log");
    QTest::newRow("the other program stops early")
        << false << ResultadoAtualizacao::Concluido << QList<int>{1, 2};
    QTest::newRow("the other program finished the update")
        << true << ResultadoAtualizacao::JaAtualizado << QList<int>{};
}

// Another program holds the update lock for a while: the update waits with the window up,
// keeps serving events (the release below is one), then goes on from the recorded version.
void TestDMAtualizacao::waitsForAnotherProgramsUpdate()
{
    QFETCH(bool, outroAtualizou);
    QFETCH(ResultadoAtualizacao, resultado);
    QFETCH(QList<int>, log);
    TestDatabase db;
    Connection outro(db.settings());
    outro.exec(kCriaLog);
    const QVariantMap chave{{QStringLiteral("k"), TDMAtualizacao::ChaveBloqueio}};
    // This connection holds the update lock, as another program's update would.
    QVERIFY(outro.scalar(QStringLiteral("select pg_try_advisory_lock(:k)"), chave).toBool());
    QElapsedTimer relogio;
    relogio.start();
    // After 1.5 s, run from the event loop that the waiting update keeps serving, version 2 may be
    // recorded, and then the lock is released.
    QTimer::singleShot(1500, [&] {
        if (outroAtualizou)
            outro.exec(QStringLiteral("update configuracao set versaobanco = '2'"));
        outro.exec(QStringLiteral("select pg_advisory_unlock(:k)"), chave);
    });

    TDMAtualizacao dm(db.settings());
    usaLista(dm, {kCriaLog, "insert into log (v) values (1)", "insert into log (v) values (2)"});
    Registro registro;
    dm.setProgresso(&registro);
    QCOMPARE(dm.AtualizarBanco(), resultado);
    // The update did wait for the release.
    QVERIFY(relogio.elapsed() >= 1500);
    QCOMPARE(registro.eventos, (QStringList{"mostrar 3", "fechar"}));
    QVERIFY(!registro.etapas.isEmpty());
    // Step 0 is the waiting text, at position 0, shown before any script.
    QCOMPARE(registro.etapas.at(0),
             qMakePair(QStringLiteral("Aguardando outra atualização do banco de dados..."), 0));
    // 1 step when the other program finished, the waiting text only; otherwise 4, the waiting text
    // plus steps 0, 1 and 2.
    QCOMPARE(registro.etapas.size(), outroAtualizou ? 1 : 4);
    // Both rows end at version 2, either from this run or from the other program.
    QCOMPARE(versaoGravada(db.settings()), QStringLiteral("2"));
    QCOMPARE(registrosLog(db.settings()), log);
    QVERIFY(advisoryLockFree(db.settings()));
}

QTEST_GUILESS_MAIN(TestDMAtualizacao)
#include "tst_dmatualizacao.moc"
