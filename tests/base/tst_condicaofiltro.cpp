/*
 * Checks the SQL built by MontaCondicaoFiltro against real rows. initTestCase fills the table
 * texto with pairs of names that differ only by a wildcard, escape or quote character. encontrados
 * runs a condition's sql with its bound parametros and returns the matching names in order. For
 * every typed text, "Não Contém" must return exactly the rows that "Contém" leaves out.
 */
#include "TestDatabase.h"
#include "base/CondicaoFiltro.h"

#include <QSqlQuery>
#include <QTest>
#include <memory>

// The conditions run on the server, where "Contém" and "Não Contém" must find what the user
// typed, wildcard characters included, as plain text.
class TestCondicaoFiltro : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<Connection> m_conn;

    QStringList encontrados(const CondicaoFiltro& c)
    {
        // The condition's sql is spliced into the where clause, while the typed values travel
        // separately as bound parameters.
        QSqlQuery q = m_conn->query(
            QStringLiteral("select nome from texto where %1 order by nome").arg(c.sql), c.parametros);
        QStringList nomes;
        while (q.next())
            nomes << q.value(0).toString();
        return nomes;
    }

private slots:
    void initTestCase()
    {
        m_db =
            std::make_unique<TestDatabase>(TestDatabase::Template::Empty, QStringLiteral("condicaofiltro"));
        m_conn = std::make_unique<Connection>(m_db->settings());
        // Each pair's second name would also match if the first one's character were read as a
        // wildcard or escape. '' stores a single quote, and the C++ "\\" is one backslash.
        m_conn->exec(QStringLiteral("create table texto (nome varchar(30));"
                                    "insert into texto values ('50% off'), ('500 off'), ('a_b'), ('axb'),"
                                    " ('Oba!'), ('Oba'), ('c:\\dir'), ('c:dir'), ('it''s')"));
    }

    void typedWildcardsAreText_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QStringList>("contem");
        QTest::newRow("percent") << "0%" << QStringList{"50% off"};
        QTest::newRow("percent alone") << "%" << QStringList{"50% off"};
        QTest::newRow("underscore") << "a_b" << QStringList{"a_b"};
        QTest::newRow("underscore alone") << "_" << QStringList{"a_b"};
        QTest::newRow("escape character") << "a!" << QStringList{"Oba!"};
        // The ! is taken literally, so the text must contain "!%" itself, and no row does.
        QTest::newRow("escape before a wildcard") << "!%" << QStringList{};
        QTest::newRow("backslash") << "c:\\" << QStringList{"c:\\dir"};
        QTest::newRow("quote") << "'" << QStringList{"it's"};
        QTest::newRow("letter case ignored") << "OFF" << QStringList{"50% off", "500 off"};
    }

    void typedWildcardsAreText()
    {
        QFETCH(QString, digitado);
        QFETCH(QStringList, contem);
        const QString coluna = QStringLiteral("nome");
        QCOMPARE(encontrados(MontaCondicaoFiltro(TNenhum, coluna, QStringLiteral("Contém"), digitado,
                                                 QStringLiteral("p"))),
                 contem);
        // A condition whose sql is just true lists every row. Removing the Contém matches leaves
        // the expected Não Contém result, still sorted by name.
        QStringList outros = encontrados({QStringLiteral("true"), {}, {}});
        for (const QString& nome : contem)
            outros.removeOne(nome);
        QCOMPARE(encontrados(MontaCondicaoFiltro(TNenhum, coluna, QStringLiteral("Não Contém"), digitado,
                                                 QStringLiteral("p"))),
                 outros);
    }

    // What lists and reports print of the condition shows the text as the user typed it.
    void printedTextShowsWhatWasTyped()
    {
        const CondicaoFiltro c =
            MontaCondicaoFiltro(TNenhum, QStringLiteral("nome"), QStringLiteral("Contém"),
                                QStringLiteral("5%_"), QStringLiteral("p"));
        // The printed text keeps the typed % and _ as they are, between the %...% that ilike wraps
        // around them.
        QCOMPARE(c.texto, QStringLiteral("nome ilike '%5%_%' "));
    }
};

QTEST_MAIN(TestCondicaoFiltro)
#include "tst_condicaofiltro.moc"
