/*
 * Tests the filter behind the record-history list against a live database. It covers the period
 * bounds derived from a date range, the month around a day, the parameters built from a filter,
 * and the rows and columns a filtered history query returns. One session logs in as the cashier
 * and creates two cities. One Query is given SqlHistorico(kCidade) once, and every test re-filters
 * it through FiltraHistorico. init empties historicoregistro, so each test sees only the entries
 * it writes itself. Entries carry their write time as their informacoes, so the tests can compare
 * listed rows as plain sorted text.
 */
#include "SessaoTeste.h"
#include "TableRows.h"
#include "database/ModulosDados.h"
#include "platform/data/Query.h"
#include "platform/data/SqlText.h"
#include "security/FiltroHistorico.h"

#include <QTest>
#include <memory>

namespace {
const QString kModulo = QStringLiteral("Cidade");
// The history layout for cities: table cidade keyed by codcidade. The 8 matches the size the
// codcidade column reports in colunasDaLista.
const RegistroHistorico kCidade{QStringLiteral("cidade"), QStringLiteral("codcidade"),
                                QStringLiteral("codcidade"), 8};
} // namespace

class TestFiltroHistorico : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessaoTeste> m_sessao;
    // The one history query all tests share: its SQL is set once in initTestCase, and each
    // FiltraHistorico call re-filters it.
    std::unique_ptr<Query> m_historico;
    // Employee codes: m_caixa is the employee logged in by entraComoCaixa, m_admin the session's
    // administrator.
    int m_caixa = 0;
    int m_admin = 0;
    // City codes created once for the whole run; init only clears history, so they stay valid in
    // every test.
    int m_sinop = 0;
    int m_sorriso = 0;

    QString banco() const { return m_sessao->banco(); }

    int cidade(const QString& nome)
    {
        // Returns the server-generated codcidade through the returning clause.
        return consulta(banco(),
                        QStringLiteral(
                            "insert into cidade (nomecidade, uf) values (:n, 'MT') returning codcidade"),
                        {{QStringLiteral("n"), nome}})
            .toInt();
    }
    // An entry at an exact time, written as the server reads it.
    void entrada(const QString& quando, int codregistro, int funcionario, const QString& modulo = kModulo)
    {
        // The time goes over as text and is cast on the server, so fractional seconds such as .999
        // or .5 reach datahora exactly. The same text is stored as informacoes to identify the
        // entry later.
        consulta(
            banco(),
            QStringLiteral("insert into historicoregistro (codfuncionario, datahora, modulo, tabelabanco, "
                           "codregistro, sequenciaregistro, informacoes, tipoalteracao) values (:f, "
                           "cast(:q as timestamp), :m, 'cidade', :r, 0, :i, 'Alteração')"),
            {{QStringLiteral("f"), funcionario},
             {QStringLiteral("q"), quando},
             {QStringLiteral("i"), quando},
             {QStringLiteral("m"), modulo},
             {QStringLiteral("r"), codregistro}});
    }
    // The listed entries by the time they were written at (their informacoes), in list order.
    QStringList listadas(const FiltroHistorico& filtro)
    {
        // Re-filters the shared query, so any earlier filter on it is replaced.
        FiltraHistorico(*m_historico, filtro);
        QStringList quando = queryRows(*m_historico, {QStringLiteral("informacoes")});
        // Sorting makes the result independent of the query's own order. ISO-style time text sorts
        // chronologically, so the expected lists are written in time order.
        quando.sort();
        return quando;
    }
    static FiltroHistorico marco(bool todosUsuarios = true, bool todosRegistros = true, int selecionado = 0)
    {
        return {QDate(2024, 3, 1), QDate(2024, 3, 31), kModulo, selecionado, todosUsuarios, todosRegistros};
    }

private slots:
    void initTestCase()
    {
        m_sessao = std::make_unique<SessaoTeste>();
        m_admin = m_sessao->administrador();
        m_caixa = m_sessao->entraComoCaixa();
        m_sinop = cidade(QStringLiteral("Sinop"));
        m_sorriso = cidade(QStringLiteral("Sorriso"));
        // The query is bound to the application connection only after the session exists.
        m_historico = std::make_unique<Query>(DMConexao().DBPostgres());
        m_historico->setSql(SqlHistorico(kCidade));
    }
    void cleanupTestCase()
    {
        m_historico.reset();
        m_sessao.reset();
    }
    // Every test starts with an empty history table.
    void init() { consulta(banco(), QStringLiteral("delete from historicoregistro")); }

    void limitesSaoDiasInteiros_data()
    {
        QTest::addColumn<QDate>("inicio");
        QTest::addColumn<QDate>("fim");
        QTest::addColumn<QDateTime>("d1");
        QTest::addColumn<QDateTime>("d2");
        // LimitesPeriodo gives a half-open range: midnight of inicio up to midnight of the day
        // after fim. For example, 1 to 31 March gives 2024-03-01 00:00 to 2024-04-01 00:00. The
        // other rows check a leap day and the turn of the year.
        QTest::newRow("um mês") << QDate(2024, 3, 1) << QDate(2024, 3, 31)
                                << QDateTime(QDate(2024, 3, 1), QTime(0, 0))
                                << QDateTime(QDate(2024, 4, 1), QTime(0, 0));
        QTest::newRow("um dia") << QDate(2024, 2, 29) << QDate(2024, 2, 29)
                                << QDateTime(QDate(2024, 2, 29), QTime(0, 0))
                                << QDateTime(QDate(2024, 3, 1), QTime(0, 0));
        QTest::newRow("virada do ano")
            << QDate(2023, 12, 31) << QDate(2023, 12, 31) << QDateTime(QDate(2023, 12, 31), QTime(0, 0))
            << QDateTime(QDate(2024, 1, 1), QTime(0, 0));
    }
    void limitesSaoDiasInteiros()
    {
        QFETCH(QDate, inicio);
        QFETCH(QDate, fim);
        QFETCH(QDateTime, d1);
        QFETCH(QDateTime, d2);
        const auto limites = LimitesPeriodo(inicio, fim);
        QCOMPARE(limites.first, d1);
        QCOMPARE(limites.second, d2);
    }

    void mesDe_data()
    {
        QTest::addColumn<QDate>("dia");
        QTest::addColumn<QDate>("primeiro");
        QTest::addColumn<QDate>("ultimo");
        // MesDe returns the first and last day of the month, 29 in February 2024 and 28 in 2023.
        QTest::newRow("fevereiro bissexto") << QDate(2024, 2, 15) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("fevereiro") << QDate(2023, 2, 28) << QDate(2023, 2, 1) << QDate(2023, 2, 28);
        QTest::newRow("dezembro") << QDate(2023, 12, 1) << QDate(2023, 12, 1) << QDate(2023, 12, 31);
    }
    void mesDe()
    {
        QFETCH(QDate, dia);
        QFETCH(QDate, primeiro);
        QFETCH(QDate, ultimo);
        QCOMPARE(MesDe(dia), std::make_pair(primeiro, ultimo));
    }

    void parametrosDaConsulta()
    {
        // Every placeholder in the SQL must have a value, and no key may be extra. Comparing the
        // sorted sets checks both.
        QStringList nomes = scanParamNames(SqlHistorico(kCidade));
        nomes.sort();
        QStringList esperados = ParametrosHistorico(marco(), m_caixa).keys();
        esperados.sort();
        QCOMPARE(nomes, esperados);
        // With both flags false, the parameters ask for the logged employee and the selected
        // record: codfuncionario is the employee passed in and codigo the selected 7. d1 must be a
        // QDateTime, not a QDate, so the time part of the bound is kept.
        const QVariantMap p = ParametrosHistorico(marco(false, false, 7), m_caixa);
        QCOMPARE(p.value(QStringLiteral("tipofuncionario")).toString(), QStringLiteral("Logado"));
        QCOMPARE(p.value(QStringLiteral("tiporegistro")).toString(), QStringLiteral("Selecionado"));
        QCOMPARE(p.value(QStringLiteral("codfuncionario")).toInt(), m_caixa);
        QCOMPARE(p.value(QStringLiteral("codigo")).toInt(), 7);
        QCOMPARE(p.value(QStringLiteral("modulo")).toString(), kModulo);
        QCOMPARE(p.value(QStringLiteral("d1")).typeId(), QMetaType::QDateTime);
    }

    // The first and the last second of the period are in it; the next day's midnight is not.
    void periodoIncluiOPrimeiroEOUltimoSegundo()
    {
        // 23:59:59.999 on 29 February falls before the period, while 00:00:00.5 and 23:59:59.5
        // fall inside it. So neither bound may be rounded to whole seconds. Midnight of 1 April is
        // outside March.
        entrada(QStringLiteral("2024-02-29 23:59:59.999"), m_sinop, m_caixa);
        entrada(QStringLiteral("2024-03-01 00:00:00.5"), m_sinop, m_caixa);
        entrada(QStringLiteral("2024-03-15 12:00:00"), m_sinop, m_caixa);
        entrada(QStringLiteral("2024-03-31 23:59:59.5"), m_sinop, m_caixa);
        entrada(QStringLiteral("2024-04-01 00:00:00"), m_sinop, m_caixa);
        QCOMPARE(listadas(marco()),
                 (QStringList{QStringLiteral("2024-03-01 00:00:00.5"), QStringLiteral("2024-03-15 12:00:00"),
                              QStringLiteral("2024-03-31 23:59:59.5")}));
        FiltroHistorico umDia = marco();
        // A period of a single day, whose end is midnight of 2 April, does include midnight of 1
        // April.
        umDia.inicio = umDia.fim = QDate(2024, 4, 1);
        QCOMPARE(listadas(umDia), QStringList{QStringLiteral("2024-04-01 00:00:00")});
    }

    void filtrosDeUsuarioERegistro_data()
    {
        QTest::addColumn<bool>("todosUsuarios");
        QTest::addColumn<bool>("todosRegistros");
        QTest::addColumn<QStringList>("esperadas");
        // "logado" limits the list to m_caixa's entries and "selecionado" to entries for m_sinop.
        QTest::newRow("logado, selecionado") << false << false << QStringList{QStringLiteral("caixa sinop")};
        QTest::newRow("logado, todos")
            << false << true << QStringList{QStringLiteral("caixa sinop"), QStringLiteral("caixa sorriso")};
        QTest::newRow("todos, selecionado")
            << true << false << QStringList{QStringLiteral("admin sinop"), QStringLiteral("caixa sinop")};
        QTest::newRow("todos, todos")
            << true << true
            << QStringList{QStringLiteral("admin sinop"), QStringLiteral("admin sorriso"),
                           QStringLiteral("caixa sinop"), QStringLiteral("caixa sorriso")};
    }
    void filtrosDeUsuarioERegistro()
    {
        QFETCH(bool, todosUsuarios);
        QFETCH(bool, todosRegistros);
        QFETCH(QStringList, esperadas);
        // Writes a minimal entry at one fixed time inside March, labelled by its informacoes text.
        // Rows differ only in employee, record and module.
        const auto grava = [&](const char* texto, int registro, int funcionario,
                               const QString& modulo = kModulo) {
            consulta(banco(),
                     QStringLiteral(
                         "insert into historicoregistro (codfuncionario, datahora, modulo, codregistro, "
                         "informacoes) values (:f, '2024-03-10 10:00', :m, :r, :i)"),
                     {{QStringLiteral("f"), funcionario},
                      {QStringLiteral("m"), modulo},
                      {QStringLiteral("r"), registro},
                      {QStringLiteral("i"), QString::fromLatin1(texto)}});
        };
        grava("caixa sinop", m_sinop, m_caixa);
        grava("caixa sorriso", m_sorriso, m_caixa);
        grava("admin sinop", m_sinop, m_admin);
        grava("admin sorriso", m_sorriso, m_admin);
        // Matches the cashier and Sinop but has another module, so no data row ever expects it.
        grava("outro módulo", m_sinop, m_caixa, QStringLiteral("Regime_Tributário"));
        QCOMPARE(listadas(marco(todosUsuarios, todosRegistros, m_sinop)), esperadas);
    }

    void colunasDaLista()
    {
        // A city created and deleted at once, so its code points at no cidade row.
        const int excluida = cidade(QStringLiteral("Lucas do Rio Verde"));
        consulta(banco(), QStringLiteral("delete from cidade where codcidade = :c"),
                 {{QStringLiteral("c"), excluida}});
        entrada(QStringLiteral("2024-03-02 08:09:10.75"), m_sinop, m_caixa);
        entrada(QStringLiteral("2024-03-03 08:00:00"), excluida, m_caixa);
        FiltraHistorico(*m_historico, marco());
        QCOMPARE(m_historico->recordCount(), 2);
        // Sorted by time, so the first row is the 2 March entry and the next is the deleted
        // city's.
        m_historico->setIndexFieldNames(QString::fromLatin1(kCampoOrdemDataHora));
        m_historico->first();
        // The shown datahora is dd/MM/yyyy hh:mm:ss; the .75 fraction is dropped. fhnome shows the
        // employee's name in upper case.
        QCOMPARE(m_historico->fieldByName(QStringLiteral("datahora")).asString(),
                 QStringLiteral("02/03/2024 08:09:10"));
        QCOMPARE(m_historico->fieldByName(QStringLiteral("fhnome")).asString(), QStringLiteral("CAIXA"));
        QCOMPARE(m_historico->fieldByName(QStringLiteral("codcidade")).asString(), QString::number(m_sinop));
        QCOMPARE(m_historico->fieldByName(QStringLiteral("tipoalteracao")).asString(),
                 QStringLiteral("Alteração"));
        QCOMPARE(m_historico->fieldByName(QStringLiteral("modulo")).asString(), kModulo);
        QCOMPARE(m_historico->fieldByName(QStringLiteral("codregistro")).asInteger(), m_sinop);
        m_historico->next();
        // An entry whose record no longer exists shows "Excluído" in the record column instead of
        // a code.
        QCOMPARE(m_historico->fieldByName(QStringLiteral("codcidade")).asString(),
                 QStringLiteral("Excluído"));
        // Each listed column's reported size. informacoes is checked separately because it is a
        // memo with no fixed size.
        const QList<QPair<QString, int>> tamanhos{
            {QStringLiteral("datahora"), 20}, {QStringLiteral("fhnome"), 41},
            {QStringLiteral("modulo"), 100},  {QStringLiteral("tabelabanco"), 100},
            {QStringLiteral("codcidade"), 8}, {QStringLiteral("tipoalteracao"), 50}};
        for (const auto& [nome, tamanho] : tamanhos)
            QCOMPARE(m_historico->fieldByName(nome).size(), tamanho);
        QCOMPARE(m_historico->fieldByName(QStringLiteral("informacoes")).kind(), Field::Kind::Memo);
    }

    // The shown text sorts by day first; the hidden timestamp sorts by time across months.
    void dataHoraOrdenaPeloTempo()
    {
        // Entries are written out of time order, so the sort cannot rely on insertion order.
        entrada(QStringLiteral("2024-03-02 10:00:00"), m_sinop, m_caixa);
        entrada(QStringLiteral("2024-03-01 11:00:00"), m_sinop, m_caixa);
        entrada(QStringLiteral("2024-03-01 09:30:00"), m_sinop, m_caixa);
        FiltroHistorico doisMeses = marco();
        doisMeses.inicio = QDate(2024, 2, 1);
        // Its shown text "28/02/2024" sorts after both March days as text. Only a sort on the
        // hidden timestamp puts it first.
        entrada(QStringLiteral("2024-02-28 10:00:00"), m_sinop, m_caixa);
        FiltraHistorico(*m_historico, doisMeses);
        m_historico->setIndexFieldNames(QString::fromLatin1(kCampoOrdemDataHora));
        QCOMPARE(queryRows(*m_historico, {QStringLiteral("datahora")}),
                 (QStringList{QStringLiteral("28/02/2024 10:00:00"), QStringLiteral("01/03/2024 09:30:00"),
                              QStringLiteral("01/03/2024 11:00:00"), QStringLiteral("02/03/2024 10:00:00")}));
        // The descending timestamp sort puts the latest entry, 2 March, first.
        m_historico->setIndexFieldNames(QStringLiteral("datahoraordem DESC"));
        m_historico->first();
        QCOMPARE(m_historico->fieldByName(QStringLiteral("datahora")).asString(),
                 QStringLiteral("02/03/2024 10:00:00"));
    }

    void nomesForaDoPadraoRecusados_data()
    {
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QString>("coluna");
        // A table name carrying a command, a column name with a double quote and an empty table
        // name must all be refused.
        QTest::newRow("tabela com comando")
            << QStringLiteral("cidade; drop table cidade") << QStringLiteral("codcidade");
        QTest::newRow("coluna com aspas") << QStringLiteral("cidade") << QStringLiteral("nome\"x");
        QTest::newRow("vazio") << QString() << QStringLiteral("codcidade");
    }
    void nomesForaDoPadraoRecusados()
    {
        QFETCH(QString, tabela);
        QFETCH(QString, coluna);
        // SqlHistorico throws DbError before any query exists. The second field is held at
        // codcidade, so only the table and column names vary.
        QVERIFY_THROWS_EXCEPTION(DbError, SqlHistorico({tabela, QStringLiteral("codcidade"), coluna, 8}));
    }
};

QTEST_MAIN(TestFiltroHistorico)
#include "tst_filtrohistorico.moc"
