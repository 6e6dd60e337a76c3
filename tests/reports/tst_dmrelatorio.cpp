/*
 * Checks the queries of the report-definition data module against a test database: listing and
 * searching reports by module, the visible titles of each list, how ordering flags and dates read,
 * the next free position for columns and orderings, a new report's code and defaults, and moving a
 * column up. A single SessaoTeste, entered through entraComoCaixa, lives for the whole run; init
 * empties the four report tables before each case so codes can be reused. Queries are reached
 * through DMRelatorio() and reopened with abre, which closes, sets one parameter and opens again;
 * rows are compared as "a|b" strings from queryRows.
 */
#include "SessaoTeste.h"
#include "TableRows.h"
#include "forms/filtro/FiltroPesquisa.h"
#include "platform/data/Query.h"
#include "reports/core/TDMRelatorio.h"

#include <QDate>
#include <QTest>
#include <memory>

// The report definitions' queries as the report windows and their controller read them.
class TestDMRelatorio : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessaoTeste> m_sessao;

    // Runs SQL with named parameters on the session's database.
    QVariant banco(const QString& sql, const QVariantMap& params = {})
    {
        return consulta(m_sessao->banco(), sql, params);
    }

    // Inserts one report; date and number stay empty unless given.
    void relatorio(int codigo, const QString& nome, const QString& modulo, const QVariant& data = {},
                   const QVariant& numero = {})
    {
        banco(QStringLiteral("insert into relatorio (codrelatorio, nomerelatorio, modulo, datarelatorio, "
                             "numerorelatorio) values (:c, :n, :m, :d, :num)"),
              {{QStringLiteral("c"), codigo},
               {QStringLiteral("n"), nome},
               {QStringLiteral("m"), modulo},
               {QStringLiteral("d"), data},
               {QStringLiteral("num"), numero}});
    }

    // Closes before setting the parameter and reopens, so a query left open by an earlier call is
    // read again with the new value; returns the same query so calls can chain.
    static Query& abre(Query& q, const QString& parametro, const QVariant& valor)
    {
        q.close();
        q.setParam(parametro, valor);
        q.open();
        return q;
    }

    // Titles of the visible fields only, in field order.
    static QStringList titulosVisiveis(const Query& q)
    {
        QStringList t;
        for (int i = 0; i < q.fieldCount(); ++i)
            if (q.field(i).isVisible())
                t << q.field(i).displayLabel();
        return t;
    }

private slots:
    void initTestCase()
    {
        m_sessao = std::make_unique<SessaoTeste>();
        m_sessao->entraComoCaixa();
    }

    void cleanupTestCase() { m_sessao.reset(); }

    void init()
    {
        // Runs before every case, so each one starts with no reports, columns, filters or
        // orderings.
        banco(QStringLiteral("delete from relatorio; delete from relatoriocampo; delete from relatoriofiltro;"
                             "delete from relatorioordenacao"));
    }

    void aModuleListsOnlyItsReports()
    {
        QCOMPARE(DMRelatorio().objectName(), QStringLiteral("DMRelatorio"));
        relatorio(1, QStringLiteral("Cidades por UF"), QStringLiteral("Cidade"));
        relatorio(2, QStringLiteral("Emitentes"), QStringLiteral("Emitente"));
        relatorio(3, QStringLiteral("Cidades do exterior"), QStringLiteral("Cidade"));
        const QStringList campos{QStringLiteral("codrelatorio"), QStringLiteral("nomerelatorio")};
        // Only reports 1 and 3 belong to the Cidade module.
        Query& lista =
            abre(DMRelatorio().QListaRelatorio(), QStringLiteral("modulo"), QStringLiteral("Cidade"));
        QCOMPARE(queryRows(lista, campos), QStringList({"1|Cidades por UF", "3|Cidades do exterior"}));

        // The search's filters come on top of the module's condition, never instead of it.
        Query& pesquisa =
            abre(DMRelatorio().QPesquisaRelatorio(), QStringLiteral("modulo"), QStringLiteral("Cidade"));
        // The query's SQL is kept so RemoveFiltros can bring it back.
        const QString original = pesquisa.sql();
        FiltrosPesquisa filtros;
        // A "Contém" text filter on nomerelatorio for "exterior", bound to a fresh parameter from
        // NovoParametroFiltro.
        AplicaCondicao(pesquisa, original, filtros,
                       CondicaoPesquisa(TipoFiltro::Texto, QStringLiteral("nomerelatorio"),
                                        QStringLiteral("Nome Relatório"), QStringLiteral("Contém"),
                                        QStringLiteral("exterior"), QStringLiteral("exterior"),
                                        NovoParametroFiltro(filtros, pesquisa)));
        QCOMPARE(queryRows(pesquisa, campos), QStringList({"3|Cidades do exterior"}));
        RemoveFiltros(pesquisa, original, filtros);
        // With the filter gone the module condition still holds: 2 rows, not all 3.
        QCOMPARE(pesquisa.recordCount(), 2);
    }

    void theListsShowTheirTitles_data()
    {
        QTest::addColumn<QString>("consulta");
        QTest::addColumn<QStringList>("titulos");
        QTest::newRow("reports") << "QListaRelatorio"
                                 << QStringList{"Código", "Nome Relatório", "Orientação"};
        QTest::newRow("search") << "QPesquisaRelatorio"
                                << QStringList{"Código", "Nome Relatório", "Orientação", "Data Criação"};
        QTest::newRow("filters") << "QListaFiltro" << QStringList{"Campo", "Filtro", "Valor Padrao"};
        QTest::newRow("orderings") << "QListaOrdenacao" << QStringList{"Campo", "Decrescente", "Sequência"};
    }

    void theListsShowTheirTitles()
    {
        QFETCH(QString, consulta);
        QFETCH(QStringList, titulos);
        TDMRelatorio& dm = DMRelatorio();
        const QHash<QString, Query*> consultas{{"QListaRelatorio", &dm.QListaRelatorio()},
                                               {"QPesquisaRelatorio", &dm.QPesquisaRelatorio()},
                                               {"QListaFiltro", &dm.QListaFiltro()},
                                               {"QListaOrdenacao", &dm.QListaOrdenacao()}};
        // The query's first parameter picks the value: the module name for the report lists,
        // report code 1 for the others.
        Query& q = *consultas.value(consulta);
        const QString parametro = q.paramNames().constFirst();
        abre(q, parametro, parametro == QStringLiteral("modulo") ? QVariant(QStringLiteral("Cidade")) : 1);
        QCOMPARE(titulosVisiveis(q), titulos);
    }

    void anOrderingReadsSimOrNao()
    {
        banco(QStringLiteral(
            "insert into relatorioordenacao (codrelatorio, campo, caption, decrescente, posicao) "
            "values (1, 'uf', 'UF', true, 1), (1, 'nomecidade', 'Cidade', false, 2)"));
        Query& q = abre(DMRelatorio().QListaOrdenacao(), QStringLiteral("codrelatorio"), 1);
        // decrescente is stored as a boolean and read as Sim or Não.
        QCOMPARE(queryRows(q, {QStringLiteral("caption"), QStringLiteral("decrescente")}),
                 QStringList({"UF|Sim", "Cidade|Não"}));
    }

    void dataCriacaoSortsAsADate()
    {
        relatorio(1, QStringLiteral("A"), QStringLiteral("Cidade"), QDate(2026, 1, 2));
        relatorio(2, QStringLiteral("B"), QStringLiteral("Cidade"), QDate(2025, 12, 31));
        relatorio(3, QStringLiteral("C"), QStringLiteral("Cidade"), QDate(2026, 2, 1));
        relatorio(4, QStringLiteral("D"), QStringLiteral("Cidade"));
        // Both report lists must sort the same way.
        for (Query* q : {&DMRelatorio().QListaRelatorio(), &DMRelatorio().QPesquisaRelatorio()}) {
            abre(*q, QStringLiteral("modulo"), QStringLiteral("Cidade"));
            q->setIndexFieldNames(QStringLiteral("datarelatorio"));
            // Nulls come first ascending and last descending; read as dd/mm/yyyy text, C would
            // sort first and B last, so this order shows the column sorts as a date.
            QCOMPARE(queryRows(*q, {QStringLiteral("nomerelatorio"), QStringLiteral("datarelatorio")}),
                     QStringList({"D|", "B|31/12/2025", "A|02/01/2026", "C|01/02/2026"}));
            q->setIndexFieldNames(QStringLiteral("datarelatorio DESC"));
            QCOMPARE(queryRows(*q, {QStringLiteral("nomerelatorio")}), QStringList({"C", "A", "B", "D"}));
            // Clears the sort so later uses see the query's own order.
            q->setIndexFieldNames(QString());
        }
    }

    void theNextPositionFollowsTheHighest_data()
    {
        QTest::addColumn<bool>("ordenacao");
        QTest::addColumn<QList<int>>("posicoes");
        QTest::addColumn<int>("proxima");
        // Grid columns count from 0 and orderings from 1, so an empty report gives 0 or 1;
        // otherwise the answer is the highest position plus one.
        QTest::newRow("first column") << false << QList<int>{} << 0;
        QTest::newRow("after the grid's columns") << false << QList<int>{0, 1, 2} << 3;
        QTest::newRow("first ordering") << true << QList<int>{} << 1;
        QTest::newRow("after two orderings") << true << QList<int>{1, 2} << 3;
    }

    void theNextPositionFollowsTheHighest()
    {
        QFETCH(bool, ordenacao);
        QFETCH(QList<int>, posicoes);
        QFETCH(int, proxima);
        const QString tabela =
            ordenacao ? QStringLiteral("relatorioordenacao") : QStringLiteral("relatoriocampo");
        // Another report's rows never count.
        banco(QStringLiteral("insert into %1 (codrelatorio, posicao) values (2, 50)").arg(tabela));
        for (int p : posicoes)
            banco(QStringLiteral("insert into %1 (codrelatorio, posicao) values (1, :p)").arg(tabela),
                  {{QStringLiteral("p"), p}});
        Query& q = ordenacao ? DMRelatorio().QUltimaPosicaoOrdenacao() : DMRelatorio().QUltimaPosicao();
        QCOMPARE(
            abre(q, QStringLiteral("codrelatorio"), 1).fieldByName(QStringLiteral("posicao")).asInteger(),
            proxima);
    }

    void makerReportsKeepTheirNumber()
    {
        // Report 1 gets number 7; report 2 gets none and reads back empty.
        relatorio(1, QStringLiteral("Do fabricante"), QStringLiteral("Cidade"), {}, 7);
        relatorio(2, QStringLiteral("Do usuário"), QStringLiteral("Cidade"));
        for (Query* q : {&DMRelatorio().QListaRelatorio(), &DMRelatorio().QPesquisaRelatorio()})
            QCOMPARE(queryRows(abre(*q, QStringLiteral("modulo"), QStringLiteral("Cidade")),
                               {QStringLiteral("codrelatorio"), QStringLiteral("numerorelatorio")}),
                     QStringList({"1|7", "2|"}));
        QCOMPARE(abre(DMRelatorio().TabRelatorio(), QStringLiteral("codrelatorio"), 1)
                     .fieldByName(QStringLiteral("numerorelatorio"))
                     .asInteger(),
                 7);
    }

    void aNewReportTakesItsCodeAndDefaults()
    {
        // Sets the sequence so the next code it gives is 41.
        banco(QStringLiteral("select setval('relatorio_codrelatorio_seq', 40)"));
        // Code 0 matches no row after init, so the table opens empty for the append.
        Query& tab = abre(DMRelatorio().TabRelatorio(), QStringLiteral("codrelatorio"), 0);
        tab.append();
        // The code comes from the sequence and cannot be typed in.
        QVERIFY(tab.fieldByName(QStringLiteral("codrelatorio")).isReadOnly());
        tab.fieldByName(QStringLiteral("nomerelatorio")).setValue(QStringLiteral("Novo"));
        tab.fieldByName(QStringLiteral("modulo")).setValue(QStringLiteral("Cidade"));
        // post ends the edit and applyUpdates writes it; both come before the row is read straight
        // from the table below.
        tab.post();
        tab.applyUpdates();
        // Orientation, font size and zebrado were never set here, so Retrato, 10 and t arrive as
        // defaults.
        QCOMPARE(
            tableRows(m_sessao->banco(),
                      QStringLiteral("select codrelatorio, nomerelatorio, orientacao, tamanhofonte, zebrado "
                                     "from relatorio")),
            QStringList({"41|Novo|Retrato|10|t"}));
    }

    void aColumnMovesPastItsNeighbour()
    {
        banco(QStringLiteral("insert into relatoriocampo (codrelatoriocampo, codrelatorio, caption, posicao) "
                             "values (1, 1, 'A', 0), (2, 1, 'B', 1), (3, 1, 'C', 2)"));
        TDMRelatorio& dm = DMRelatorio();
        // "Subir" on B: A moves down, then B up.
        dm.QDesceCampoAnterior().setParam(QStringLiteral("codrelatorio"), 1);
        dm.QDesceCampoAnterior().setParam(QStringLiteral("posicao"), 1);
        dm.QDesceCampoAnterior().exec();
        // Then B, found by its own code, moves up into the place A left.
        dm.QSobeCampoSelecionado().setParam(QStringLiteral("codrelatoriocampo"), 2);
        dm.QSobeCampoSelecionado().exec();
        // C at position 2 is untouched, giving B, A, C.
        QCOMPARE(
            queryRows(abre(dm.TabCampo(), QStringLiteral("codrelatorio"), 1), {QStringLiteral("caption")}),
            QStringList({"B", "A", "C"}));
    }
};

QTEST_MAIN(TestDMRelatorio)
#include "tst_dmrelatorio.moc"
