#include "TestDatabase.h"
#include "controls/TEditFiltroC.h"
#include "platform/data/Connection.h"

#include <QSqlQuery>
#include <QTest>
#include <memory>

class TstEditFiltroC : public QObject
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
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("filtro");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("rows");
        const QString nome = QStringLiteral("c.nomecidade");
        const QString cod = QStringLiteral("c.codcidade");
        QTest::newRow("contains") << int(TNenhum) << nome << "Contém"
                                  << "ana"
                                  << "c.nomecidade ilike '%ana%' " << 1;
        QTest::newRow("equal text with a quote") << int(TNenhum) << nome << "Igual"
                                                 << "Sant'Ana"
                                                 << "c.nomecidade = 'Sant''Ana'" << 1;
        QTest::newRow("quote cannot end the value") << int(TNenhum) << nome << "Igual"
                                                    << "x' or '1'='1"
                                                    << "c.nomecidade = 'x'' or ''1''=''1'" << 0;
        QTest::newRow("empty text compares with empty") << int(TNenhum) << nome << "Diferente"
                                                        << ""
                                                        << "c.nomecidade <> ''" << 4;
        QTest::newRow(">=") << int(TInteiro) << cod << "Maior ou Igual"
                            << "2"
                            << "c.codcidade >= 2 " << 3;
        QTest::newRow("<=") << int(TInteiro) << cod << "Menor ou Igual"
                            << "2"
                            << "c.codcidade <= 2 " << 2;
        QTest::newRow(">") << int(TInteiro) << cod << "Maior"
                           << "007"
                           << "c.codcidade > 7 " << 0;
        QTest::newRow("<") << int(TInteiro) << cod << "Menor"
                           << "2"
                           << "c.codcidade < 2 " << 1;
        QTest::newRow("decimal comma") << int(TFloat) << "r.aliquota"
                                       << "Igual"
                                       << "1,5"
                                       << "r.aliquota = 1.5 " << 1;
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
        const CondicaoFiltro c = edit.FormulaWhare(QStringLiteral("p1"));
        QCOMPARE(c.texto, texto);
        QVERIFY(!c.sql.contains(typed.isEmpty() ? QStringLiteral("''") : typed));
        const QString from =
            campo.startsWith('r') ? QStringLiteral("regimetributario r") : QStringLiteral("cidade c");
        QSqlQuery q =
            m_conn->query(QStringLiteral("select count(*) from %1 where %2").arg(from, c.sql), c.parametros);
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), rows);
    }

    void blankNumbersGiveNoCondition()
    {
        for (TTipoValor tipo : {TInteiro, TFloat}) {
            TEditFiltroC edit;
            edit.TipoValor = tipo;
            edit.Campo = QStringLiteral("codcidade");
            edit.Filtro = QStringLiteral("Igual");
            QVERIFY(edit.FormulaWhare().isEmpty());
            QVERIFY(edit.FormulaWhare().texto.isEmpty());
        }
    }

    void badInputIsRefused_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("filtro");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("valorIncorreto"); // else a bad column or word
        QTest::newRow("pasted letters in an integer") << int(TInteiro) << "codcidade"
                                                      << "Igual"
                                                      << "1a" << true;
        QTest::newRow("two commas") << int(TFloat) << "aliquota"
                                    << "Igual"
                                    << "1,2,3" << true;
        QTest::newRow("thousands point") << int(TFloat) << "aliquota"
                                         << "Igual"
                                         << "1.000,5" << true;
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
        QTest::newRow("text") << int(TNenhum) << "1,5.-a";
        QTest::newRow("integer") << int(TInteiro) << "15";
        QTest::newRow("decimal") << int(TFloat) << "1,5";
    }

    void keysFollowTheKindOfValue()
    {
        QFETCH(int, tipo);
        QFETCH(QString, shown);
        TEditFiltroC edit;
        edit.TipoValor = TTipoValor(tipo);
        QTest::keyClicks(&edit, QStringLiteral("1,5.-a"));
        QCOMPARE(edit.text(), shown);
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.text(), shown.chopped(1));
    }
};

QTEST_MAIN(TstEditFiltroC)
#include "tst_editfiltroc.moc"
