/*
 * Checks the list search helpers: CamposOrdenacao takes the field names out of a sort order,
 * MontaFiltroPesquisa builds a filter text from a search in simple mode 0, over the sort fields,
 * or advanced mode 1, over the shown columns, and PesquisaFiltrarLista applies such a filter to an
 * open query. The last test runs on a database of its own holding four cities.
 */
#include "ScriptedDialogs.h"
#include "TestDatabase.h"
#include "forms/FiltroLista.h"
#include "platform/data/Connection.h"
#include "platform/data/Query.h"

#include <QTest>
#include <memory>

class TestFiltroLista : public QObject
{
    Q_OBJECT

private slots:
    void sortFieldsAreTokens_data()
    {
        QTest::addColumn<QString>("ordenacao");
        QTest::addColumn<QStringList>("campos");
        // Fields are split at commas or semicolons and trimmed, and an ASC or DESC word after a
        // field is dropped in any case; a word that only begins with desc, or desc standing alone,
        // is kept as a field.
        QTest::newRow("written by a sort order")
            << " nomecidade DESC , uf" << QStringList{"nomecidade", "uf"};
        QTest::newRow("a field that ends in desc stays") << " descricao" << QStringList{"descricao"};
        QTest::newRow("direction in any case") << "descricao desc;uf Asc" << QStringList{"descricao", "uf"};
        QTest::newRow("a lone word is a field") << "desc" << QStringList{"desc"};
        QTest::newRow("blank") << "  " << QStringList{};
    }

    void sortFieldsAreTokens()
    {
        QFETCH(QString, ordenacao);
        QFETCH(QStringList, campos);
        QCOMPARE(CamposOrdenacao(ordenacao), campos);
    }

    void filterText_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("modo");
        QTest::addColumn<QStringList>("ordenacao");
        QTest::addColumn<QStringList>("colunas");
        QTest::addColumn<QString>("filtro");
        const QStringList duas = {"nome", "endereco"};
        // In simple mode the text is matched in each sort field and the matches joined with or; a
        // single quote is doubled, so D'Oeste stays inside the literal.
        QTest::newRow("simple, every sort field")
            << "x" << 0 << QStringList{"nomecidade", "uf"} << duas << "nomecidade like'%x%' or uf like'%x%'";
        QTest::newRow("simple, a quote")
            << "D'Oeste" << 0 << QStringList{"nomecidade"} << duas << "nomecidade like'%D''Oeste%'";
        // In advanced mode the text is cut at each star, each word is matched on every column with
        // or, and the words are joined with and.
        QTest::newRow("advanced, two words")
            << "ana*rua" << 1 << QStringList{} << duas
            << "(nome like'%ana%' or endereco like'%ana%') and (nome like'%rua%' or endereco like'%rua%')";
        // Text between bars is one word, its star and blank included, and blanks around words are
        // trimmed.
        QTest::newRow("advanced, blanks and a word between bars")
            << " |rua a*b|  x" << 1 << QStringList{} << QStringList{"nome"}
            << "(nome like'%rua a*b%') and (nome like'%x%')";
        // Empty pieces between stars are dropped, but a repeated word is kept twice.
        QTest::newRow("advanced, empty and repeated words")
            << "*ana**ana*" << 1 << QStringList{} << QStringList{"nome"}
            << "(nome like'%ana%') and (nome like'%ana%')";
        // With no column to search, in either mode, the result is an empty filter.
        QTest::newRow("advanced, no visible column") << "ana" << 1 << QStringList{} << QStringList{} << "";
        QTest::newRow("simple, no sort field") << "ana" << 0 << QStringList{} << duas << "";
    }

    void filterText()
    {
        QFETCH(QString, texto);
        QFETCH(int, modo);
        QFETCH(QStringList, ordenacao);
        QFETCH(QStringList, colunas);
        QFETCH(QString, filtro);
        QCOMPARE(MontaFiltroPesquisa(texto, modo, ordenacao, colunas), filtro);
    }

    void searchFiltersTheRowsInMemory()
    {
        TestDatabase db(TestDatabase::Template::Base, QStringLiteral("filtrolista"));
        Connection c(db.settings());
        c.exec(QStringLiteral("insert into cidade (nomecidade, uf) values ('Cuiabá', 'MT'), ('Sinop', 'MT'),"
                              " ('Alta Floresta D''Oeste', 'RO'), ('Mtanga', 'SP')"));
        Query q(c);
        q.setSql(QStringLiteral("select codcidade, nomecidade, uf from cidade"));
        q.open();
        const QStringList colunas = {"nomecidade", "uf"};

        // The sort order gives the fields nomecidade and uf; mt matches three rows, Cuiabá and
        // Sinop by their MT and Mtanga by its name, so case is ignored.
        q.setIndexFieldNames(QStringLiteral(" nomecidade DESC , uf"));
        PesquisaFiltrarLista(q, colunas, QStringLiteral("mt"), 0);
        QCOMPARE(q.recordCount(), 3);
        // Nothing more is read: a row added meanwhile does not show up.
        c.exec(QStringLiteral("insert into cidade (nomecidade, uf) values ('Mato Verde', 'MG')"));
        // Advanced mode finds only Alta Floresta D'Oeste, the quote kept as a literal character.
        PesquisaFiltrarLista(q, colunas, QStringLiteral("d'oeste"), 1);
        QCOMPARE(q.recordCount(), 1);
        // The empty search turns the filter off; four rows, not five, show the city added
        // meanwhile was never read.
        PesquisaFiltrarLista(q, colunas, QString(), 0);
        QVERIFY(!q.filtered());
        QCOMPARE(q.recordCount(), 4);

        ScriptedDialogs dialogs;
        dialogs.answerAlerta(true);
        // Without sort fields simple mode has nothing to search, so an alert is raised and the
        // rows stay as they were.
        q.setIndexFieldNames(QString());
        PesquisaFiltrarLista(q, colunas, QStringLiteral("mt"), 0);
        QCOMPARE(dialogs.alertTexts(), QStringList{QStringLiteral("Selecione uma Coluna a ser Pesquisada!")});
        QCOMPARE(q.recordCount(), 4);
    }
};

QTEST_MAIN(TestFiltroLista)
#include "tst_filtrolista.moc"
