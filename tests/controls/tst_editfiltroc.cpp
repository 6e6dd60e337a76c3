/*
 * Tests TEditFiltroC, whose FormulaWhare turns a typed value, a column (Campo), a comparison word
 * (Filtro) and a value kind (TipoValor) into a CondicaoFiltro. The condition holds SQL with the
 * value passed as a parameter, the parameter list, and a printed text. The main case runs that SQL
 * against a seeded test database and counts the matching rows. Other cases check that blank input
 * gives an empty condition and that bad values, columns or words throw. They also check which keys
 * each kind accepts and the TDataFiltroC date edit, which can be left blank.
 */
#include "TestDatabase.h"
#include "controls/TDataFiltroC.h"
#include "controls/TEditFiltroC.h"
#include "platform/data/Connection.h"

#include <QSqlQuery>
#include <QTest>
#include <memory>

class TestEditFiltroC : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<Connection> m_conn;

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(TestDatabase::Template::Base, QStringLiteral("editfiltroc"));
        m_conn = std::make_unique<Connection>(m_db->settings());
        // Four cities, two of them with a quote in the name, and two regimes with aliquota 1.5 and
        // 3.
        m_conn->exec(
            QStringLiteral("insert into cidade (codcidade, nomecidade, uf) values"
                           " (1, 'Cuiabá', 'MT'), (2, 'Sinop', 'MT'), (3, 'Alta Floresta D''Oeste', 'RO'),"
                           " (4, 'Sant''Ana', 'RS');"
                           "insert into regimetributario (codregime, nomeregime, aliquota) values"
                           " (1, 'Simples', 1.5), (2, 'Presumido', 3)"));
    }

    // The condition runs on the server with its value bound; the printed text keeps the form
    // the notes of lists and reports show.
    void conditionIsBoundAndPrinted_data()
    {
        // Each row holds the kind, the column, the comparison word, the typed text, the expected
        // printed text, and the expected row count.
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("filtro");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("rows");
        const QString nome = QStringLiteral("c.nomecidade");
        const QString cod = QStringLiteral("c.codcidade");
        // Matched regardless of case; of the four cities only Sant'Ana contains "ana", giving 1.
        // The printed text ends with a space.
        QTest::newRow("contains") << int(TNenhum) << nome << "Contém"
                                  << "ana"
                                  << "c.nomecidade ilike '%ana%' " << 1;
        // The printed text doubles the quote the way an SQL literal would, while the query itself
        // gets the value as a parameter.
        QTest::newRow("equal text with a quote") << int(TNenhum) << nome << "Igual"
                                                 << "Sant'Ana"
                                                 << "c.nomecidade = 'Sant''Ana'" << 1;
        // The quotes are doubled in the printed text, and because the value is passed as a
        // parameter it matches no name: 0 rows.
        QTest::newRow("quote cannot end the value") << int(TNenhum) << nome << "Igual"
                                                    << "x' or '1'='1"
                                                    << "c.nomecidade = 'x'' or ''1''=''1'" << 0;
        // The three cities without "ana" are counted.
        QTest::newRow("does not contain") << int(TNenhum) << nome << "Não Contém"
                                          << "ana"
                                          << "c.nomecidade not ilike '%ana%' " << 3;
        // Two names contain a quote, so the other two, Cuiabá and Sinop, remain; the printed text
        // shows the quote doubled inside '%''%'.
        QTest::newRow("does not contain a quote") << int(TNenhum) << nome << "Não Contém"
                                                  << "'"
                                                  << "c.nomecidade not ilike '%''%' " << 2;
        // City codes 2, 3 and 4 give 3 rows; the next row, codes 1 and 2, gives 2.
        QTest::newRow(">=") << int(TInteiro) << cod << "Maior ou Igual"
                            << "2"
                            << "c.codcidade >= 2 " << 3;
        QTest::newRow("<=") << int(TInteiro) << cod << "Menor ou Igual"
                            << "2"
                            << "c.codcidade <= 2 " << 2;
        // "007" is printed as the number 7, and no code is above 7.
        QTest::newRow(">") << int(TInteiro) << cod << "Maior"
                           << "007"
                           << "c.codcidade > 7 " << 0;
        QTest::newRow("<") << int(TInteiro) << cod << "Menor"
                           << "2"
                           << "c.codcidade < 2 " << 1;
        // The comma is read as the decimal mark: "1,5" prints and compares as 1.5, which matches
        // one regime.
        QTest::newRow("decimal comma") << int(TFloat) << "r.aliquota"
                                       << "Igual"
                                       << "1,5"
                                       << "r.aliquota = 1.5 " << 1;
        // Days 02/01/2026 to 05/01/2026, one per city.
        QTest::newRow("date equal") << int(TData) << "d.dia"
                                    << "Igual"
                                    << "03/01/2026"
                                    << "d.dia = 03/01/2026 " << 1;
        // Only the first day comes before the typed date; the next row counts it and the two days
        // after it, giving 3.
        QTest::newRow("date before") << int(TData) << "d.dia"
                                     << "Menor"
                                     << "03/01/2026"
                                     << "d.dia < 03/01/2026 " << 1;
        QTest::newRow("date from") << int(TData) << "d.dia"
                                   << "Maior ou Igual"
                                   << "03/01/2026"
                                   << "d.dia >= 03/01/2026 " << 3;
    }

    void conditionIsBoundAndPrinted()
    {
        QFETCH(int, tipo);
        QFETCH(QString, campo);
        QFETCH(QString, filtro);
        QFETCH(QString, typed);
        QFETCH(QString, texto);
        QFETCH(int, rows);
        TEditFiltroC edit;
        edit.TipoValor = TTipoValor(tipo);
        edit.Campo = campo;
        edit.Filtro = filtro;
        edit.setText(typed);
        // The argument "p1" is passed here; blanksGiveNoCondition calls FormulaWhare without one.
        const CondicaoFiltro c = edit.FormulaWhare(QStringLiteral("p1"));
        QCOMPARE(c.texto, texto);
        // Once the text that EscapeContem matches is removed, the typed value must not appear in
        // the SQL, so it can reach the server only through c.parametros.
        QVERIFY(!QString(c.sql).remove(EscapeContem()).contains(typed));
        // Picks the FROM clause by the column's alias: r for regimes; d for a derived table that
        // adds each city code to a fixed start date, giving one day per city; otherwise cities.
        const QString from =
            campo.startsWith('r') ? QStringLiteral("regimetributario r")
            : campo.startsWith('d')
                ? QStringLiteral("(select date '2026-01-01' + codcidade as dia from cidade) d")
                : QStringLiteral("cidade c");
        // c.sql becomes the where clause, and c.parametros are passed along for binding.
        QSqlQuery q =
            m_conn->query(QStringLiteral("select count(*) from %1 where %2").arg(from, c.sql), c.parametros);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), rows);
    }

    // Nothing typed asks for nothing, whatever the kind: a blank text no longer compares with ''
    // (which emptied an "Igual" report and every "Não Contém" one).
    void blanksGiveNoCondition()
    {
        // Every kind is tried with each of the four words, on a fresh edit whose text was never
        // set.
        for (TTipoValor tipo : {TNenhum, TInteiro, TFloat, TData}) {
            for (const char* filtro : {"Igual", "Diferente", "Contém", "Não Contém"}) {
                TEditFiltroC edit;
                edit.TipoValor = tipo;
                edit.Campo = QStringLiteral("codcidade");
                edit.Filtro = QString::fromUtf8(filtro);
                // The whole condition, its printed text and its parameters must all be empty.
                QVERIFY(edit.FormulaWhare().isEmpty());
                QVERIFY(edit.FormulaWhare().texto.isEmpty());
                QVERIFY(edit.FormulaWhare().parametros.isEmpty());
            }
        }
    }

    void badInputIsRefused_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("filtro");
        QTest::addColumn<QString>("typed");
        // False means std::invalid_argument is expected instead of ValorDigitadoIncorreto.
        QTest::addColumn<bool>("valorIncorreto"); // else a bad column or word
        // Set through setText, so the letters are not filtered out by the integer key handling.
        QTest::newRow("pasted letters in an integer") << int(TInteiro) << "codcidade"
                                                      << "Igual"
                                                      << "1a" << true;
        QTest::newRow("two commas") << int(TFloat) << "aliquota"
                                    << "Igual"
                                    << "1,2,3" << true;
        // A point used as a thousands separator is refused, not read.
        QTest::newRow("thousands point") << int(TFloat) << "aliquota"
                                         << "Igual"
                                         << "1.000,5" << true;
        // An impossible day, ISO order and day or month without padding are all refused, so only
        // DD/MM/YYYY with two-digit parts passes.
        QTest::newRow("a day that does not exist") << int(TData) << "dia"
                                                   << "Igual"
                                                   << "31/02/2026" << true;
        QTest::newRow("an ISO date") << int(TData) << "dia"
                                     << "Igual"
                                     << "2026-03-15" << true;
        QTest::newRow("a short date") << int(TData) << "dia"
                                      << "Igual"
                                      << "1/3/2026" << true;
        // The column must be a plain name; an expression, a trailing line break and an unknown
        // comparison word each throw std::invalid_argument.
        QTest::newRow("expression as column") << int(TNenhum) << "1=1 or nome"
                                              << "Igual"
                                              << "a" << false;
        QTest::newRow("column with a final line break") << int(TNenhum) << "nome\n"
                                                        << "Igual"
                                                        << "a" << false;
        QTest::newRow("unknown word") << int(TNenhum) << "nome"
                                      << "Parecido"
                                      << "a" << false;
    }

    void badInputIsRefused()
    {
        QFETCH(int, tipo);
        QFETCH(QString, campo);
        QFETCH(QString, filtro);
        QFETCH(QString, typed);
        QFETCH(bool, valorIncorreto);
        TEditFiltroC edit;
        edit.TipoValor = TTipoValor(tipo);
        edit.Campo = campo;
        edit.Filtro = filtro;
        edit.setText(typed);
        // Exactly one of the two exception types must come from FormulaWhare; returning normally
        // fails the row.
        try {
            edit.FormulaWhare();
            QFAIL("accepted");
        } catch (const ValorDigitadoIncorreto& e) {
            QVERIFY(valorIncorreto);
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Valor Digitado Incorretamente"));
        } catch (const std::invalid_argument&) {
            QVERIFY(!valorIncorreto);
        }
    }

    void keysFollowTheKindOfValue_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("shown");
        // The keys "1,5.-a/" are typed. Text keeps them all; integer keeps "15"; decimal keeps
        // digits and the comma, "1,5"; date keeps digits and the slash, "15/".
        QTest::newRow("text") << int(TNenhum) << "1,5.-a/";
        QTest::newRow("integer") << int(TInteiro) << "15";
        QTest::newRow("decimal") << int(TFloat) << "1,5";
        QTest::newRow("date") << int(TData) << "15/";
    }

    void keysFollowTheKindOfValue()
    {
        QFETCH(int, tipo);
        QFETCH(QString, shown);
        TEditFiltroC edit;
        edit.TipoValor = TTipoValor(tipo);
        QTest::keyClicks(&edit, QStringLiteral("1,5.-a/"));
        QCOMPARE(edit.text(), shown);
        // In every kind, Backspace removes just the last character that was kept.
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.text(), shown.chopped(1));
    }

    // The date edit of a filter: blank, or a date written DD/MM/YYYY; Delete blanks it.
    void theDateEditMayBeBlank()
    {
        TDataFiltroC data;
        // A new date edit starts blank: Texto is empty and Vazio is true.
        QCOMPARE(data.Texto(), QString());
        QVERIFY(data.Vazio());
        data.setTexto(QStringLiteral("15/03/2026"));
        QCOMPARE(data.Texto(), QStringLiteral("15/03/2026"));
        QCOMPARE(data.text(), QStringLiteral("15/03/2026"));
        // Up steps the day from 15 to 16.
        QTest::keyClick(&data, Qt::Key_Up);
        QCOMPARE(data.Texto(), QStringLiteral("16/03/2026"));
        // Delete blanks the whole date, and the text shown is empty apart from whitespace.
        QTest::keyClick(&data, Qt::Key_Delete);
        QVERIFY(data.Vazio());
        QCOMPARE(data.text().trimmed(), QString());
        // Before each refused text the edit is given a valid date, so Vazio shows that setTexto
        // blanked it rather than keeping the old date.
        for (const char* recusado : {"31/02/2026", "2026-03-15", "1/3/2026", "x"}) {
            data.setTexto(QStringLiteral("15/03/2026"));
            data.setTexto(QString::fromLatin1(recusado));
            QVERIFY2(data.Vazio(), recusado);
        }
        // Up from a blank edit starts from today's date.
        QTest::keyClick(&data, Qt::Key_Up); // from the blank: today
        QCOMPARE(data.date(), QDate::currentDate());
    }
};

QTEST_MAIN(TestEditFiltroC)
#include "tst_editfiltroc.moc"
