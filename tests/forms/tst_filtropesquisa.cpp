/*
 * Checks how a search window turns its conditions into SQL: CondicaoPesquisa makes one condition's
 * fragment, memo text and bound value under a parameter name from NovoParametroFiltro,
 * AplicaCondicao adds it to a FiltrosPesquisa and reruns the query through SqlComFiltros, and
 * RemoveFiltros brings the statement back. MontaColunasPesquisa supplies the columns offered and
 * OperadoresFiltro the operators for each type. One database with five cities of fixed codes
 * serves every test, and one test adds a produto table to it. Condition values are bound as
 * parameters rather than written into the statement, which several tests check through rows,
 * statement text and row counts.
 */
#include "NomesCidades.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"
#include "controls/TDBGridC.h"
#include "forms/MontaColunasPesquisa.h"
#include "forms/filtro/FiltroPesquisa.h"
#include "platform/data/Connection.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"

#include <QTest>
#include <memory>

// Registered so the condition type can be a column of the data-driven tests.
Q_DECLARE_METATYPE(TipoFiltro)

class TestFiltroPesquisa : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // Shared by every test, so a table or row one test adds stays for the tests after it.
    std::unique_ptr<Connection> m_conn;

    // The cities of one state, by a statement with its own where clause and parameter.
    std::unique_ptr<Query> cidadesDoEstado(const QString& uf)
    {
        auto q = std::make_unique<Query>(*m_conn);
        // The statement has its own where, a :uf parameter, a trailing line comment and a closing
        // semicolon, so wrapping must keep all of them working; fator is codcidade times 1.5,
        // giving 1.5, 3 and 6 for the MT cities 1, 2 and 4.
        q->setSql(QStringLiteral("select codcidade, nomecidade, uf, codcidade * 1.5::float8 as fator\n"
                                 "from cidade where uf = :uf order by codcidade -- the state's cities\n;"));
        q->setParam(QStringLiteral("uf"), uf);
        // Sorted by code so the row order the tests compare is fixed.
        q->setIndexFieldNames(QStringLiteral("codcidade"));
        q->open();
        return q;
    }

    // Counts the stored cities, five after initTestCase, to show a search changed no data.
    int cidadesGravadas() { return m_conn->scalar(QStringLiteral("select count(*) from cidade")).toInt(); }

    // One condition of a dialog, named as the next one the search hands out.
    static CondicaoFiltro condicao(FiltrosPesquisa& filtros, const Query& q, TipoFiltro tipo,
                                   const QString& coluna, const QString& operador, const QVariant& valor)
    {
        // The column name doubles as caption and the value's text as its shown text; the parameter
        // name is taken before the condition is applied, so even a condition that is later refused
        // uses one up.
        return CondicaoPesquisa(tipo, coluna, coluna, operador, valor, valor.toString(),
                                NovoParametroFiltro(filtros, q));
    }

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(TestDatabase::Template::Base, QStringLiteral("filtropesquisa"));
        m_conn = std::make_unique<Connection>(m_db->settings());
        // Fixed codes make fator and the code comparisons predictable; the MT cities are Cuiabá 1,
        // Sinop 2 and Sorriso 4.
        m_conn->exec(QStringLiteral(
            "insert into cidade (codcidade, nomecidade, uf) values (1, 'Cuiabá', 'MT'), (2, 'Sinop', 'MT'),"
            " (3, 'Alta Floresta D''Oeste', 'RO'), (4, 'Sorriso', 'MT'), (5, 'Bom Jesus', 'PI')"));
    }

    void conditionsOfTheDialogs_data()
    {
        QTest::addColumn<TipoFiltro>("tipo");
        QTest::addColumn<QString>("operador");
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<QString>("textoValor");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariant>("ligado"); // the value bound as :filtro7; invalid: none
        QTest::addColumn<QString>("memo");
        const QVariant nenhum;
        // Equality on text applies upper to both sides, so it ignores case; the column is quoted
        // so its capitals are kept.
        QTest::newRow("text equal") << TipoFiltro::Texto << "Igual" << QVariant("D'Oeste") << "D'Oeste"
                                    << " upper (\"NomeCidade\") = upper(:filtro7)" << QVariant("D'Oeste")
                                    << "Cidade Igual D'Oeste";
        QTest::newRow("text different")
            << TipoFiltro::Texto << "Diferente" << QVariant("x") << "x"
            << " upper (\"NomeCidade\") <> upper(:filtro7)" << QVariant("x") << "Cidade Diferente x";
        // Contains becomes ilike with ! as the escape character, and the value is bound wrapped in
        // %.
        QTest::newRow("text contains")
            << TipoFiltro::Texto << "Contém" << QVariant("so") << "so"
            << " \"NomeCidade\" ilike :filtro7 escape '!' " << QVariant("%so%") << "Cidade Contém so";
        // Typed wildcards stand for themselves, and so does the escape character.
        QTest::newRow("text contains wildcards")
            << TipoFiltro::Texto << "Contém" << QVariant("5%_!") << "5%_!"
            << " \"NomeCidade\" ilike :filtro7 escape '!' " << QVariant("%5!%!_!!%") << "Cidade Contém 5%_!";
        // The operator names pair by position with sinais; integer and decimal share them, and the
        // decimal's shown text 2,5 goes into the memo as typed while 2.5 is bound.
        const QStringList numeros = {"Maior ou Igual", "Menor ou Igual", "Maior",
                                     "Menor",          "Igual",          "Diferente"};
        const QStringList sinais = {">=", "<=", ">", "<", "=", "<>"};
        for (int i = 0; i < numeros.size(); ++i) {
            QTest::addRow("integer %s", qPrintable(numeros[i]))
                << TipoFiltro::Inteiro << numeros[i] << QVariant(qlonglong(12)) << "12"
                << QStringLiteral(" \"NomeCidade\" %1 :filtro7 ").arg(sinais[i]) << QVariant(qlonglong(12))
                << QStringLiteral("Cidade %1 12").arg(numeros[i]);
            QTest::addRow("decimal %s", qPrintable(numeros[i]))
                << TipoFiltro::Decimal << numeros[i] << QVariant(2.5) << "2,5"
                << QStringLiteral(" \"NomeCidade\" %1 :filtro7 ").arg(sinais[i]) << QVariant(2.5)
                << QStringLiteral("Cidade %1 2,5").arg(numeros[i]);
        }
        const QStringList datas = {"Igual", "Menor ou Igual", "Menor", "Maior", "Maior ou Igual"};
        const QStringList sinaisData = {"=", "<=", "<", ">", ">="};
        // Dates offer five operators, without Diferente, in an order of their own.
        for (int i = 0; i < datas.size(); ++i)
            QTest::addRow("date %s", qPrintable(datas[i]))
                << TipoFiltro::Data << datas[i] << QVariant(QDate(2024, 3, 1)) << "01/03/2024"
                << QStringLiteral(" \"NomeCidade\" %1 :filtro7 ").arg(sinaisData[i])
                << QVariant(QDate(2024, 3, 1)) << QStringLiteral("Cidade %1 01/03/2024").arg(datas[i]);
        // An option binds nothing: the fragment tests the column for true or false and the memo
        // says Sim or Não.
        QTest::newRow("option checked") << TipoFiltro::Opcao << "" << QVariant(true) << ""
                                        << " \"NomeCidade\" is true " << nenhum << "Cidade Sim";
        QTest::newRow("option not checked") << TipoFiltro::Opcao << "" << QVariant(false) << ""
                                            << " \"NomeCidade\" is false " << nenhum << "Cidade Não";
    }

    void conditionsOfTheDialogs()
    {
        QFETCH(TipoFiltro, tipo);
        QFETCH(QString, operador);
        QFETCH(QVariant, valor);
        QFETCH(QString, textoValor);
        QFETCH(QString, sql);
        QFETCH(QVariant, ligado);
        QFETCH(QString, memo);
        // Column, caption and parameter name are fixed so every row can state the whole fragment.
        const CondicaoFiltro c =
            CondicaoPesquisa(tipo, QStringLiteral("NomeCidade"), QStringLiteral("Cidade"), operador, valor,
                             textoValor, QStringLiteral("filtro7"));
        QCOMPARE(c.sql, sql);
        QCOMPARE(c.texto, memo);
        if (ligado.isValid()) {
            // Exactly one parameter is bound, under the name given.
            QCOMPARE(c.parametros.keys(), QStringList{QStringLiteral("filtro7")});
            QCOMPARE(c.parametros.value(QStringLiteral("filtro7")), ligado);
            // The bound value keeps its type, so a qlonglong or a date is not passed as text.
            QCOMPARE(c.parametros.value(QStringLiteral("filtro7")).typeId(), ligado.typeId());
        } else {
            QVERIFY(c.parametros.isEmpty());
        }
    }

    void onlyPlainColumnsAndKnownOperators()
    {
        // Column names that are not plain identifiers are rejected with DbError, for a text
        // condition and an option alike.
        QVERIFY_THROWS_EXCEPTION(DbError, CondicaoPesquisa(TipoFiltro::Texto, QStringLiteral("nome) or (1=1"),
                                                           QStringLiteral("Nome"), QStringLiteral("Igual"),
                                                           QStringLiteral("x"), QStringLiteral("x"),
                                                           QStringLiteral("filtro1")));
        QVERIFY_THROWS_EXCEPTION(DbError, CondicaoPesquisa(TipoFiltro::Opcao, QStringLiteral("ativo; drop"),
                                                           QStringLiteral("Ativo"), QString(), true,
                                                           QString(), QStringLiteral("filtro1")));
        // An operator outside the type's list, such as Maior for text or none for a date, raises
        // std::invalid_argument.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 CondicaoPesquisa(TipoFiltro::Texto, QStringLiteral("nome"),
                                                  QStringLiteral("Nome"), QStringLiteral("Maior"),
                                                  QStringLiteral("x"), QStringLiteral("x"),
                                                  QStringLiteral("filtro1")));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 CondicaoPesquisa(TipoFiltro::Data, QStringLiteral("data"),
                                                  QStringLiteral("Data"), QString(), QDate(2024, 1, 1),
                                                  QString(), QStringLiteral("filtro1")));
    }

    void operatorListsInTheirOrder()
    {
        QCOMPARE(OperadoresFiltro(TipoFiltro::Texto), (QStringList{"Igual", "Diferente", "Contém"}));
        const QStringList numeros = {"Maior ou Igual", "Menor ou Igual", "Maior",
                                     "Menor",          "Igual",          "Diferente"};
        QCOMPARE(OperadoresFiltro(TipoFiltro::Inteiro), numeros);
        QCOMPARE(OperadoresFiltro(TipoFiltro::Decimal), numeros);
        QCOMPARE(OperadoresFiltro(TipoFiltro::Data),
                 (QStringList{"Igual", "Menor ou Igual", "Menor", "Maior", "Maior ou Igual"}));
        // Options have no operator list, which is why their conditions are made with an empty
        // operator.
        QVERIFY(OperadoresFiltro(TipoFiltro::Opcao).isEmpty());
    }

    void statementWrapping_data()
    {
        QTest::addColumn<QString>("original");
        QTest::addColumn<QString>("clausula");
        QTest::addColumn<QString>("sql");
        // With no clause the original comes back untouched, semicolon included.
        QTest::newRow("no filter: the original as it is") << "select * from cidade;"
                                                          << ""
                                                          << "select * from cidade;";
        // Otherwise the original becomes a subquery named pesquisa with the clause after it, so
        // its own where and parameters stay inside.
        QTest::newRow("own where") << "select * from cidade where uf = :uf"
                                   << " where  nomecidade ilike :filtro1 "
                                   << "select * from (select * from cidade where uf = :uf\n) pesquisa"
                                      " where  nomecidade ilike :filtro1 ";
        // A closing semicolon and trailing blanks are cut, since neither may stand inside the
        // parentheses.
        QTest::newRow("closing semicolon and blanks")
            << "select * from cidade ;\n\t"
            << " where x"
            << "select * from (select * from cidade\n) pesquisa where x";
        // The closing parenthesis goes on a new line so a trailing line comment cannot swallow it.
        QTest::newRow("closing line comment")
            << "select * from cidade -- all"
            << " where x"
            << "select * from (select * from cidade -- all\n) pesquisa where x";
    }

    void statementWrapping()
    {
        QFETCH(QString, original);
        QFETCH(QString, clausula);
        QFETCH(QString, sql);
        QCOMPARE(SqlComFiltros(original, clausula), sql);
    }

    void memoEntriesEachOnTheirLine()
    {
        // The first entry stands alone; each later one goes on a new line after a bar.
        QCOMPARE(AcrescentaFiltroMemo(QString(), QStringLiteral("Cidade Igual x")),
                 QStringLiteral("Cidade Igual x"));
        QCOMPARE(AcrescentaFiltroMemo(QStringLiteral("Cidade Igual x"), QStringLiteral("UF Diferente MT")),
                 QStringLiteral("Cidade Igual x\n | UF Diferente MT"));
        QCOMPARE(AcrescentaFiltroMemo(QStringLiteral("a\n | b"), QStringLiteral("c")),
                 QStringLiteral("a\n | b\n | c"));
    }

    void parameterNamesClashWithNothing()
    {
        Query q(*m_conn);
        // The statement already uses filtro1 and, in capitals, FILTRO3, so both are skipped
        // whatever their case; the second call also skips filtro2, just handed out.
        q.setSql(QStringLiteral("select * from cidade where codcidade <> :filtro1 and uf <> :FILTRO3"));
        FiltrosPesquisa filtros;
        const QString primeiro = NovoParametroFiltro(filtros, q);
        const QString segundo = NovoParametroFiltro(filtros, q);
        QCOMPARE(primeiro, QStringLiteral("filtro2"));
        QCOMPARE(segundo, QStringLiteral("filtro4"));
    }

    void visibleColumnsInScreenOrder()
    {
        Query q(*m_conn);
        q.setSql(
            QStringLiteral("select codcidade, nomecidade, uf, exterior, codcidade * 1.5::float8 as fator,"
                           " current_date as hoje, now() as agora, regiao::text as texto from cidade"));
        q.setDisplayLabel(QStringLiteral("nomecidade"), QStringLiteral("Cidade"));
        DataSource ds(&q);
        TDBGridC grade;
        grade.setDataSource(&ds);
        // Before the query opens there are no fields, so nothing is offered.
        QVERIFY(MontaColunasPesquisa(grade).isEmpty()); // no fields before the query opens
        q.open();
        // With uf first and codcidade hidden, the list follows the screen: uf, nomecidade, then
        // the rest in query order.
        grade.moveColumn(grade.columnOf(QStringLiteral("uf")), 0);
        grade.setColumnVisible(grade.columnOf(QStringLiteral("codcidade")), false);
        grade.setColumnTitle(grade.columnOf(QStringLiteral("fator")), QStringLiteral("Fator"));
        const QList<ColunaPesquisa> colunas = MontaColunasPesquisa(grade);
        // Each entry gives the field, the caption, being the display label or the column title
        // where one is set and otherwise the field name, and a type name by field kind.
        const QList<ColunaPesquisa> esperadas = {
            {"uf", "uf", "TStringField"},
            {"nomecidade", "Cidade", "TStringField"},
            {"exterior", "exterior", "TBooleanField"},
            {"fator", "Fator", "TFloatField"},
            {"hoje", "hoje", "TDateField"},
            {"agora", "agora", "TDateTimeField"},
            {"texto", "texto", "TMemoField"},
        };
        QCOMPARE(colunas.size(), esperadas.size());
        for (int i = 0; i < esperadas.size(); ++i) {
            QCOMPARE(colunas.at(i).campo, esperadas.at(i).campo);
            QCOMPARE(colunas.at(i).caption, esperadas.at(i).caption);
            QCOMPARE(colunas.at(i).tipo, esperadas.at(i).tipo);
        }

        // Hiding every column leaves nothing to search.
        for (int c = 0; c < grade.columnCount(); ++c)
            grade.setColumnVisible(c, false);
        QVERIFY(MontaColunasPesquisa(grade).isEmpty());
    }

    void filtersWrapAStatementWithItsOwnWhereAndParameter()
    {
        auto q = cidadesDoEstado(QStringLiteral("MT"));
        const QString original = q->sql();
        FiltrosPesquisa filtros;
        // Contém S on the MT cities keeps Sinop and Sorriso; Cuiabá has no s.
        AplicaCondicao(*q, original, filtros,
                       condicao(filtros, *q, TipoFiltro::Texto, QStringLiteral("nomecidade"),
                                QStringLiteral("Contém"), QStringLiteral("S")));
        QCOMPARE(nomesCidades(*q), (QStringList{"Sinop", "Sorriso"}));
        // fator is 3 for Sinop and 6 for Sorriso, so at least 4.5 keeps Sorriso only; the two
        // fragments are joined with and in one clause.
        AplicaCondicao(*q, original, filtros,
                       condicao(filtros, *q, TipoFiltro::Decimal, QStringLiteral("fator"),
                                QStringLiteral("Maior ou Igual"), 4.5));
        QCOMPARE(nomesCidades(*q), QStringList{"Sorriso"});
        QCOMPARE(
            filtros.clausula,
            QStringLiteral(" where  \"nomecidade\" ilike :filtro1 escape '!'  and  \"fator\" >= :filtro2 "));
        // The query holds the original wrapped around the accumulated clause, and the state
        // parameter is still bound.
        QCOMPARE(q->sql(), SqlComFiltros(original, filtros.clausula));
        QCOMPARE(q->param(QStringLiteral("uf")), QVariant(QStringLiteral("MT")));

        // Removing puts the original back, empties the clause and the values, and the three MT
        // cities return.
        RemoveFiltros(*q, original, filtros);
        QCOMPARE(q->sql(), original);
        QVERIFY(filtros.isEmpty());
        QVERIFY(filtros.valores.isEmpty());
        QCOMPARE(nomesCidades(*q), (QStringList{"Cuiabá", "Sinop", "Sorriso"}));
    }

    void inMemorySearchStaysOnTheFilteredRows()
    {
        auto q = cidadesDoEstado(QStringLiteral("MT"));
        // An in-memory filter on names containing o, set before the condition: Sinop and Sorriso
        // pass, Cuiabá does not.
        q->setFilter(QStringLiteral("nomecidade like'%o%'"));
        q->setFilterCaseInsensitive(true);
        q->setFiltered(true);
        FiltrosPesquisa filtros;
        // codcidade above 1 keeps codes 2 and 4; the rows shown must satisfy both this condition
        // and the in-memory filter.
        AplicaCondicao(*q, q->sql(), filtros,
                       condicao(filtros, *q, TipoFiltro::Inteiro, QStringLiteral("codcidade"),
                                QStringLiteral("Maior"), qlonglong(1)));
        QCOMPARE(nomesCidades(*q), (QStringList{"Sinop", "Sorriso"}));
    }

    void refusedConditionIsTakenBack()
    {
        auto q = cidadesDoEstado(QStringLiteral("MT"));
        const QString original = q->sql();
        FiltrosPesquisa filtros;
        // filtro1 keeps the MT cities with an o, Sinop and Sorriso.
        AplicaCondicao(*q, original, filtros,
                       condicao(filtros, *q, TipoFiltro::Texto, QStringLiteral("nomecidade"),
                                QStringLiteral("Contém"), QStringLiteral("o")));
        const FiltrosPesquisa antes = filtros;
        const QString sqlAntes = q->sql();
        // A column the statement does not have.
        const CondicaoFiltro recusada = condicao(filtros, *q, TipoFiltro::Texto, QStringLiteral("apelido"),
                                                 QStringLiteral("Igual"), QStringLiteral("x"));
        // The database rejects the unknown column; clause, values and statement stay as before,
        // and the query is still open with the same rows.
        QVERIFY_THROWS_EXCEPTION(DbError, AplicaCondicao(*q, original, filtros, recusada));
        QCOMPARE(filtros.clausula, antes.clausula);
        QCOMPARE(filtros.valores, antes.valores);
        QCOMPARE(q->sql(), sqlAntes);
        QVERIFY(q->isActive());
        QCOMPARE(nomesCidades(*q), (QStringList{"Sinop", "Sorriso"}));

        // The next condition gets a name of its own, and works.
        const CondicaoFiltro seguinte =
            condicao(filtros, *q, TipoFiltro::Inteiro, QStringLiteral("codcidade"), QStringLiteral("Igual"),
                     qlonglong(4));
        // filtro2 went to the refused condition, so the next name is filtro3.
        QCOMPARE(seguinte.parametros.firstKey(), QStringLiteral("filtro3"));
        AplicaCondicao(*q, original, filtros, seguinte);
        // Among the rows left by the first condition only Sorriso has code 4.
        QCOMPARE(nomesCidades(*q), QStringList{"Sorriso"});
    }

    void columnNamedLikeAFunctionStaysAColumn()
    {
        Query q(*m_conn);
        q.setSql(QStringLiteral("select codcidade, nomecidade, uf as \"user\" from cidade"));
        q.setIndexFieldNames(QStringLiteral("codcidade"));
        q.open();
        FiltrosPesquisa filtros;
        // The quoted name refers to the alias user rather than the function of that name; upper on
        // both sides makes mt equal MT, so all three MT cities match.
        AplicaCondicao(q, q.sql(), filtros,
                       condicao(filtros, q, TipoFiltro::Texto, QStringLiteral("user"),
                                QStringLiteral("Igual"), QStringLiteral("mt")));
        QCOMPARE(nomesCidades(q), (QStringList{"Cuiabá", "Sinop", "Sorriso"}));
    }

    void columnWithCapitalsIsFiltered()
    {
        // Quoted capitals make the column names case-sensitive, so a condition must quote them
        // exactly as the fields report them.
        m_conn->exec(QStringLiteral("create table produto (\"CodProduto\" integer primary key, "
                                    "\"NomeGrande\" varchar(40), \"Preco\" numeric(10,2))"));
        m_conn->exec(QStringLiteral("insert into produto values (1, 'Pastel', 8), (2, 'Pão de Queijo', 5),"
                                    " (3, 'Pizza', 60)"));
        Query q(*m_conn);
        q.setSql(QStringLiteral("select * from produto"));
        q.setIndexFieldNames(QStringLiteral("CodProduto"));
        DataSource ds(&q);
        TDBGridC grade;
        grade.setDataSource(&ds);
        q.open();
        // The columns as the search window offers them, with the names the fields report.
        FiltrosPesquisa filtros;
        // Only the two columns of interest get a condition; CodProduto is passed over.
        for (const ColunaPesquisa& coluna : MontaColunasPesquisa(grade)) {
            if (coluna.campo == QLatin1String("NomeGrande"))
                AplicaCondicao(q, q.sql(), filtros,
                               condicao(filtros, q, TipoFiltro::Texto, coluna.campo, QStringLiteral("Contém"),
                                        QStringLiteral("p")));
            if (coluna.campo == QLatin1String("Preco"))
                AplicaCondicao(
                    q, q.sql(), filtros,
                    condicao(filtros, q, TipoFiltro::Decimal, coluna.campo, QStringLiteral("Menor"), 10.0));
        }
        // Contém p keeps all three products, and Preco below 10 drops Pizza at 60, leaving Pastel
        // at 8 and Pão de Queijo at 5 in code order.
        QCOMPARE(
            filtros.clausula,
            QStringLiteral(" where  \"NomeGrande\" ilike :filtro1 escape '!'  and  \"Preco\" < :filtro2 "));
        const int nome = q.fieldByName(QStringLiteral("NomeGrande")).index();
        QCOMPARE(q.recordCount(), 2);
        QCOMPARE(q.textAt(0, nome), QStringLiteral("Pastel"));
        QCOMPARE(q.textAt(1, nome), QStringLiteral("Pão de Queijo"));
    }

    void injectionPayloadsAreValues_data()
    {
        QTest::addColumn<QString>("operador");
        QTest::addColumn<QString>("valor");
        // Each SQL-looking value is tried with both an equality and a contains condition.
        for (const char* operador : {"Igual", "Contém"}) {
            for (const char* valor :
                 {"x'); drop table cidade; --", "1 or 1=1", "' or '1'='1", "%' or 1=1 --"})
                QTest::addRow("%s %s", operador, valor)
                    << QString::fromUtf8(operador) << QString::fromUtf8(valor);
        }
    }

    void injectionPayloadsAreValues()
    {
        QFETCH(QString, operador);
        QFETCH(QString, valor);
        auto q = cidadesDoEstado(QStringLiteral("MT"));
        FiltrosPesquisa filtros;
        AplicaCondicao(
            *q, q->sql(), filtros,
            condicao(filtros, *q, TipoFiltro::Texto, QStringLiteral("nomecidade"), operador, valor));
        // Bound as a value it matches no MT city, never appears in the statement text, and the
        // five stored cities are all still there.
        QCOMPARE(q->recordCount(), 0);
        QVERIFY(!q->sql().contains(valor));
        QCOMPARE(cidadesGravadas(), 5);
    }
};

QTEST_MAIN(TestFiltroPesquisa)
#include "tst_filtropesquisa.moc"
