/*
 * Exercises the sort-order helpers for the list windows against a database session.
 * MontaOrdenacaoLista turns a column list into index text. CarregaOrdenacaoLista fills a lookup
 * with a module's saved sort orders and applies the last one chosen. AplicaOrdenacaoLista applies
 * the order picked in the lookup. init empties the saved orders and rebuilds three things: a city
 * query with its grid, and a lookup fed by an order query whose :modulo is left for the loader to
 * bind. Tests write orders straight to the tables through ordenacao, load them, and then check the
 * query's index names and row texts, the grid's title marks and the lookup's key.
 */
#include "ScriptedDialogs.h"
#include "SessaoListas.h"
#include "controls/TDBGridC.h"
#include "controls/TDBLookupComboBoxC.h"
#include "database/TDMConexao.h"
#include "forms/OrdenacaoLista.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"

#include <QHeaderView>
#include <QTest>
#include <memory>

// Lets QTest data columns hold a list of sort columns, as sortFieldList_data needs.
Q_DECLARE_METATYPE(QList<CampoOrdenacao>)

class TestOrdenacaoLista : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessaoListas> m_sessao;

    Connection& banco() { return m_sessao->banco(); }

    std::unique_ptr<Query> m_cidades;
    std::unique_ptr<DataSource> m_dsCidades;
    std::unique_ptr<Query> m_ordenacoes;
    std::unique_ptr<DataSource> m_dsOrdenacoes;
    std::unique_ptr<TDBGridC> m_grade;
    std::unique_ptr<TDBLookupComboBoxC> m_lookup;
    // Counts the lookup's change events, so a test can tell whether loading went through the
    // host's own change handler.
    int m_mudancas = 0;

    QVariant consulta(const QString& sql, const QVariantMap& params = {})
    {
        // Used where a single value comes back, such as a returning clause or a nextval.
        return banco().scalar(sql, params);
    }

    // A sort order of module "Cidade" with its columns as "campo[:desc]".
    int ordenacao(const QString& nome, bool inicio, const QStringList& campos)
    {
        // No tipo is given, so the row takes the table's default; the tests expect such rows to be
        // offered by the order query's filter on tipo = 'ordenacao'.
        const int codigo = consulta(QStringLiteral("insert into ordenacao (modulo, nomeordenacao, "
                                                   "posicionainiciolista) values ('Cidade', :n, :i) "
                                                   "returning codordenacao"),
                                    {{QStringLiteral("n"), nome}, {QStringLiteral("i"), inicio}})
                               .toInt();
        for (int i = 0; i < campos.size(); ++i) {
            // Only the number of parts is checked, so any text after a colon marks the column
            // descending: "uf:desc" gives uf descending, while "uf" gives uf ascending.
            const QStringList partes = campos[i].split(QLatin1Char(':'));
            // The caption repeats the field name, and posicao counts from 1 in list order, so the
            // first listed column sorts first.
            banco().exec(
                QStringLiteral("insert into ordenacaocampo (codordenacao, campo, caption, decrescente, "
                               "posicao) values (:o, :c, :c, :d, :p)"),
                {{QStringLiteral("o"), codigo},
                 {QStringLiteral("c"), partes[0]},
                 {QStringLiteral("d"), partes.size() > 1},
                 {QStringLiteral("p"), i + 1}});
        }
        return codigo;
    }

    void clicaTitulo(int coluna)
    {
        const QHeaderView* titulos = m_grade->horizontalHeader();
        // Presses 5 pixels inside the section's left edge and halfway down the header, so the
        // click lands on that column's title wherever the header is scrolled.
        QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {},
                          QPoint(titulos->sectionViewportPosition(coluna) + 5, titulos->height() / 2));
    }

    // The city name of the current row shows where the loader left the list positioned.
    QString nomeAtual() const { return m_cidades->fieldByName(QStringLiteral("nomecidade")).asString(); }

private slots:
    void initTestCase() { m_sessao = std::make_unique<SessaoListas>(); }

    // Each object is released before the ones it was given: the widgets before their data sources,
    // the data sources before their queries, and all of them before the session that holds the
    // connection.
    void cleanupTestCase()
    {
        m_lookup.reset();
        m_grade.reset();
        m_dsOrdenacoes.reset();
        m_ordenacoes.reset();
        m_dsCidades.reset();
        m_cidades.reset();
        m_sessao.reset();
    }

    void init()
    {
        // The columns are deleted before the orders they belong to, so every test starts with no
        // saved sort orders.
        banco().exec(QStringLiteral("delete from ordenacaocampo; delete from ordenacao"));
        m_cidades = std::make_unique<Query>(DMConexao().DBPostgres());
        // Rows come in code order, so any other order seen later can only come from an applied
        // sort order.
        m_cidades->setSql(QStringLiteral("select codcidade, nomecidade, uf from cidade order by codcidade"));
        m_cidades->open();
        m_dsCidades = std::make_unique<DataSource>(m_cidades.get());
        m_grade = std::make_unique<TDBGridC>();
        m_grade->setObjectName(QStringLiteral("DGLista"));
        m_grade->setDataSource(m_dsCidades.get());
        m_ordenacoes = std::make_unique<Query>(DMConexao().DBPostgres());
        // :modulo stays unbound here; the loader receives the module name and fills it in.
        m_ordenacoes->setSql(
            QStringLiteral("select codordenacao, modulo, nomeordenacao, posicionainiciolista "
                           "from ordenacao where modulo = :modulo and tipo = 'ordenacao'"));
        m_dsOrdenacoes = std::make_unique<DataSource>(m_ordenacoes.get());
        m_lookup = std::make_unique<TDBLookupComboBoxC>();
        m_lookup->setKeyField(QStringLiteral("codordenacao"));
        m_lookup->setListField(QStringLiteral("nomeordenacao"));
        m_lookup->setListSource(m_dsOrdenacoes.get());
        m_mudancas = 0;
        // The handler only counts. Nothing here sorts, so any reordering seen after a load comes
        // from the loader itself.
        m_lookup->_OnChange = [this](QObject*) { ++m_mudancas; };
        m_grade->show();
        m_lookup->show();
        // Waits until the grid is exposed, so the header's geometry is real before clicaTitulo
        // computes its positions.
        QVERIFY(QTest::qWaitForWindowExposed(m_grade.get()));
    }

    void sortFieldList_data()
    {
        QTest::addColumn<QList<CampoOrdenacao>>("campos");
        QTest::addColumn<QString>("esperado");
        // An empty list gives an empty string, not a lone space.
        QTest::newRow("none") << QList<CampoOrdenacao>{} << QString();
        // Every column starts with a space, descending ones get " DESC", and columns are joined by
        // " , ".
        QTest::newRow("one ascending") << QList<CampoOrdenacao>{{"uf", false}} << " uf";
        QTest::newRow("descending then ascending")
            << QList<CampoOrdenacao>{{"nomecidade", true}, {"uf", false}} << " nomecidade DESC , uf";
        QTest::newRow("three") << QList<CampoOrdenacao>{{"uf", true},
                                                        {"nomecidade", false},
                                                        {"codcidade", true}}
                               << " uf DESC , nomecidade , codcidade DESC";
    }

    void sortFieldList()
    {
        QFETCH(QList<CampoOrdenacao>, campos);
        QFETCH(QString, esperado);
        QCOMPARE(MontaOrdenacaoLista(campos), esperado);
    }

    void theLastSortOrderIsAppliedOnceAtLoad_data()
    {
        QTest::addColumn<bool>("inicio");
        QTest::addColumn<QString>("nome"); // of the row the list stands on
        QTest::newRow("positioned at the start") << true << "Porto Velho";
        QTest::newRow("positioned at the end") << false << "Sinop";
    }

    void theLastSortOrderIsAppliedOnceAtLoad()
    {
        QFETCH(bool, inicio);
        QFETCH(QString, nome);
        // A second order exists, so the loader must pick the one named by ultima rather than the
        // first it finds.
        ordenacao(QStringLiteral("Outra"), true, {QStringLiteral("codcidade:desc")});
        const int codigo = ordenacao(QStringLiteral("Por UF"), inicio,
                                     {QStringLiteral("uf:desc"), QStringLiteral("nomecidade")});
        // Sorted by a title before: the title loses its mark when the sort order comes in.
        m_grade->set_01OrdenaPorTitulo(true);
        clicaTitulo(0);
        QCOMPARE(m_grade->sortMark(0), TDBGridC::SortMark::Ascending);
        int ultima = codigo;
        ScriptedDialogs dialogos;
        // ultima is passed by reference; it keeps its value when the order still exists.
        CarregaOrdenacaoLista(QStringLiteral("Cidade"), *m_ordenacoes, m_lookup.get(), ultima, m_grade.get());
        QCOMPARE(ultima, codigo);
        QCOMPARE(m_lookup->keyValue().toInt(), codigo);
        QCOMPARE(m_lookup->currentText(), QStringLiteral("Por UF"));
        QCOMPARE(m_mudancas, 0); // applied here, not once more by the host's own change handler
        // Worked case: uf DESC puts RO, then PI, then MT first; within MT, names ascending put
        // Cuiabá before Sinop. With inicio true the list stands on row 0 (Porto Velho); with false
        // it stands on the last row (Sinop).
        QCOMPARE(m_cidades->indexFieldNames(), QStringLiteral(" uf DESC , nomecidade"));
        // RO, PI, MT Cuiaba, MT Sinop
        QCOMPARE(m_cidades->textAt(0, 1), QStringLiteral("Porto Velho"));
        QCOMPARE(m_cidades->textAt(3, 1), QStringLiteral("Sinop"));
        QCOMPARE(nomeAtual(), nome);
        QCOMPARE(m_grade->sortMark(0), TDBGridC::SortMark::None);
    }

    void chosenSortOrderSortsAndKeepsItsCode()
    {
        const int codigo = ordenacao(QStringLiteral("Nome"), true, {QStringLiteral("nomecidade")});
        // Zero means no order was chosen, so the lookup stays without a key.
        int ultima = 0;
        CarregaOrdenacaoLista(QStringLiteral("Cidade"), *m_ordenacoes, m_lookup.get(), ultima, m_grade.get());
        QCOMPARE(m_lookup->keyValue().toInt(), 0);
        // Replaces the counter with the apply call, as a host window would do, so picking an item
        // both sorts the list and stores its code in ultima.
        m_lookup->_OnChange = [&](QObject*) {
            AplicaOrdenacaoLista(true, m_lookup.get(), m_grade.get(), ultima);
        };
        m_grade->set_01OrdenaPorTitulo(true);
        // Column 2 is uf; its ascending mark must give way to the chosen order.
        clicaTitulo(2);
        QCOMPARE(m_grade->sortMark(2), TDBGridC::SortMark::Ascending);
        m_lookup->setFocus();
        QTest::keyClick(m_lookup.get(), Qt::Key_Down); // the user picks the only sort order
        QCOMPARE(ultima, codigo);
        QCOMPARE(m_cidades->indexFieldNames(), QStringLiteral(" nomecidade"));
        QCOMPARE(m_grade->sortMark(2), TDBGridC::SortMark::None);
        // Sorted by name and positioned at the start, the current row is the first name.
        QCOMPARE(nomeAtual(), QStringLiteral("Bom Jesus"));
    }

    // Two columns in one position (left by a move across a gap) sort as the column list shows
    // them, by code, whatever order the server happens to keep the rows in.
    void columnsInTheSamePositionFollowTheirCode()
    {
        const int codigo = ordenacao(QStringLiteral("Empate"), true, {});
        // Reserves a key from the sequence, so that the two keys written by hand, primeiro and
        // primeiro + 1, come from its range.
        const int primeiro =
            consulta(QStringLiteral("select nextval('ordenacaocampo_codordenacaocampo_seq')")).toInt();
        // Stored in the other order: the higher code first.
        for (const auto& [campo, chave] : {std::pair{"nomecidade", primeiro + 1}, std::pair{"uf", primeiro}})
            banco().exec(
                QStringLiteral("insert into ordenacaocampo (codordenacaocampo, codordenacao, campo, caption,"
                               " decrescente, posicao) values (:k, :o, :c, :c, :d, 1)"),
                {{QStringLiteral("k"), chave},
                 {QStringLiteral("o"), codigo},
                 {QStringLiteral("c"), QString::fromLatin1(campo)},
                 {QStringLiteral("d"), chave == primeiro}});
        int ultima = codigo;
        CarregaOrdenacaoLista(QStringLiteral("Cidade"), *m_ordenacoes, m_lookup.get(), ultima, m_grade.get());
        // The lower key (uf, descending) comes first even though it was stored second.
        QCOMPARE(m_cidades->indexFieldNames(), QStringLiteral(" uf DESC , nomecidade"));
        QCOMPARE(m_cidades->textAt(0, 1), QStringLiteral("Porto Velho"));
    }

    void aFieldTheListDoesNotHaveIsLeftOutAndLoggedOnce()
    {
        const int codigo = ordenacao(
            QStringLiteral("Com bairro"), true,
            {QStringLiteral("bairro:desc"), QStringLiteral("uf"), QStringLiteral("nomecidade:desc")});
        // Counts the log lines before the load, to show that the load added at least one.
        const int linhasAntes = m_sessao->log().count(QLatin1Char('\n'));
        int ultima = codigo;
        ScriptedDialogs dialogos; // not shown
        CarregaOrdenacaoLista(QStringLiteral("Cidade"), *m_ordenacoes, m_lookup.get(), ultima, m_grade.get());
        // bairro is not a field of the city query, so it is dropped; the other columns keep their
        // order and direction.
        QCOMPARE(m_cidades->indexFieldNames(), QStringLiteral(" uf , nomecidade DESC"));
        QCOMPARE(ultima, codigo);
        const QString log = m_sessao->log();
        QCOMPARE(log.count(QStringLiteral("bairro")), 1);
        QVERIFY(log.count(QLatin1Char('\n')) > linhasAntes);
    }

    void aSortOrderWithoutColumnsOnlyClearsTheTitles()
    {
        const int codigo = ordenacao(QStringLiteral("Vazia"), true, {});
        // The index already reads uf ascending, so the click on the uf title reverses it and marks
        // it descending.
        m_cidades->setIndexFieldNames(QStringLiteral("uf ASC"));
        m_grade->set_01OrdenaPorTitulo(true);
        clicaTitulo(2);
        QCOMPARE(m_grade->sortMark(2), TDBGridC::SortMark::Descending);
        int ultima = codigo;
        CarregaOrdenacaoLista(QStringLiteral("Cidade"), *m_ordenacoes, m_lookup.get(), ultima, m_grade.get());
        QCOMPARE(m_grade->sortMark(2), TDBGridC::SortMark::None);
        // The index stays as the title click left it; only the marks are cleared.
        QCOMPARE(m_cidades->indexFieldNames(), QStringLiteral("uf DESC"));
        QCOMPARE(ultima, codigo);
    }

    void aDeletedSortOrderIsForgotten()
    {
        // After init empties the table, code 999 matches no row, so the loader resets it to 0 and
        // sorts nothing.
        int ultima = 999;
        CarregaOrdenacaoLista(QStringLiteral("Cidade"), *m_ordenacoes, m_lookup.get(), ultima, m_grade.get());
        QCOMPARE(ultima, 0);
        QCOMPARE(m_lookup->keyValue().toInt(), 0);
        QCOMPARE(m_cidades->indexFieldNames(), QString());
    }

    void onlyTheModulesSortOrdersAreOffered()
    {
        ordenacao(QStringLiteral("Nome"), true, {QStringLiteral("nomecidade")});
        banco().exec(QStringLiteral(
            "insert into ordenacao (modulo, nomeordenacao) values ('Regime_Tributário', 'R');"
            "insert into ordenacao (modulo, nomeordenacao, tipo) values ('Cidade', 'Filtro', 'filtro')"));
        int ultima = 0;
        CarregaOrdenacaoLista(QStringLiteral("Cidade"), *m_ordenacoes, m_lookup.get(), ultima, m_grade.get());
        // QTRY_COMPARE retries while events are processed, in case the lookup fills after the call
        // returns.
        QTRY_COMPARE(m_lookup->count(), 1);
        QCOMPARE(m_lookup->itemText(0), QStringLiteral("Nome"));
    }
};

QTEST_MAIN(TestOrdenacaoLista)
#include "tst_ordenacaolista.moc"
