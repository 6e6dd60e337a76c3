/*
 * Tests the field formatters and validators against a scratch database that holds a single
 * one-column table, campo. For each formatter test, campoEditando opens a cached-updates query,
 * appends a row and sets its text, so the field is in the editing state when FormataCpfCnpj or
 * FormataTelefone runs. navegandoNadaMuda shows that a posted row, which is in browse state, is
 * left untouched. While a ScriptedDialogs object is in scope it answers alerts from its script and
 * records them, so a test can require one alert of a given text and type, or none.
 */
#include "ScriptedDialogs.h"
#include "TestDatabase.h"
#include "base/cFuncoesUteis.h"
#include "platform/data/Query.h"

#include <QLocale>
#include <QTest>
#include <memory>

class TestCFuncoesUteis : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<Connection> m_conn;

    // A one-column row being inserted, holding `texto`.
    std::unique_ptr<Query> campoEditando(const QString& texto)
    {
        auto q = std::make_unique<Query>(*m_conn);
        q->setSql(QStringLiteral("select texto from campo"));
        q->setCachedUpdates(true);
        q->open();
        // append leaves the query in insert state, which is the editing state the formatters act
        // on.
        q->append();
        q->fieldByName(QStringLiteral("texto")).setValue(texto);
        return q;
    }

private slots:
    void initTestCase()
    {
        // One database and connection serve every test; the table has a single varchar(30) column.
        m_db = std::make_unique<TestDatabase>(TestDatabase::Template::Empty);
        m_conn = std::make_unique<Connection>(m_db->settings());
        m_conn->exec(QStringLiteral("create table campo (texto varchar(30))"));
    }

    void limpaMascara()
    {
        // Parentheses, spaces, dots, hyphens, slashes and commas go, but the letter stays: the
        // result is "1145671234x". A null string stays null.
        QCOMPARE(LimpaMascara(QStringLiteral("(11) 4.567-12/34,x")), QStringLiteral("1145671234x"));
        QCOMPARE(LimpaMascara(QString()), QString());
    }

    // Each row states both results, and a text of one length never passes the other check. Eleven
    // equal digits fail as a CPF, yet fourteen zeros pass as a CNPJ. The CPF rows follow the usual
    // mod-11 check digits. For 123456789 the weighted sum 210 leaves remainder 1, which gives 0.
    // With that 0 appended, the sum 255 leaves 2, which gives 11 - 2 = 9.
    void validacao_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("cpf");
        QTest::addColumn<bool>("cnpj");
        QTest::newRow("cpf valido") << "12345678909" << true << false;
        QTest::newRow("cpf pontuado") << "123.456.789-09" << true << false;
        QTest::newRow("cpf primeiro digito errado") << "12345678919" << false << false;
        QTest::newRow("cpf segundo digito errado") << "12345678908" << false << false;
        QTest::newRow("cpf resto zero") << "52998224725" << true << false;
        QTest::newRow("onze iguais") << "11111111111" << false << false;
        QTest::newRow("onze iguais pontuados") << "(111.111.111-11" << false << false;
        QTest::newRow("cpf com letra") << "1234567890a" << false << false;
        QTest::newRow("cpf curto") << "1234567890" << false << false;
        QTest::newRow("vazio") << "" << false << false;
        QTest::newRow("cnpj valido") << "11222333000181" << false << true;
        QTest::newRow("cnpj pontuado") << "11.222.333/0001-81" << false << true;
        QTest::newRow("cnpj digito errado") << "11222333000182" << false << false;
        QTest::newRow("quatorze zeros") << "00000000000000" << false << true;
        QTest::newRow("cnpj com letra") << "1122233300018x" << false << false;
    }

    void validacao()
    {
        QFETCH(QString, texto);
        QFETCH(bool, cpf);
        QFETCH(bool, cnpj);
        QCOMPARE(ValidaCpf(texto), cpf);
        QCOMPARE(ValidaCnpj(texto), cnpj);
    }

    void mascaras()
    {
        QCOMPARE(MascaraCpf(QStringLiteral("12345678909")), QStringLiteral("123.456.789-09"));
        QCOMPARE(MascaraCnpj(QStringLiteral("11222333000181")), QStringLiteral("11.222.333/0001-81"));
    }

    void formataCpfCnpj_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<bool>("informa");
        QTest::addColumn<QString>("gravado");
        QTest::addColumn<bool>("alerta");
        // With informa true, a valid number is masked, and an already masked one stays the same.
        // An invalid number is cleared and raises one alert. With informa false, "123" is kept as
        // typed. Empty or punctuation-only input stays as typed and raises no alert.
        QTest::newRow("cpf") << "12345678909" << true << "123.456.789-09" << false;
        QTest::newRow("cpf pontuado") << "123.456.789-09" << true << "123.456.789-09" << false;
        QTest::newRow("cnpj") << "11222333000181" << true << "11.222.333/0001-81" << false;
        QTest::newRow("quatorze zeros") << "00000000000000" << true << "00.000.000/0000-00" << false;
        QTest::newRow("onze iguais") << "22222222222" << true << "" << true;
        QTest::newRow("letra no lugar de digito") << "1234567890a" << true << "" << true;
        QTest::newRow("sem informar") << "123" << false << "123" << false;
        QTest::newRow("vazio fica quieto") << "" << true << "" << false;
        QTest::newRow("so pontuacao fica quieta") << " .-" << true << " .-" << false;
    }

    void formataCpfCnpj()
    {
        QFETCH(QString, digitado);
        QFETCH(bool, informa);
        QFETCH(QString, gravado);
        QFETCH(bool, alerta);
        ScriptedDialogs dialogs;
        // An answer is scripted only when an alert is expected; alertTexts then checks that
        // exactly that alert appeared.
        if (alerta)
            dialogs.answerAlerta(true);
        auto q = campoEditando(digitado);
        Field& campo = q->fieldByName(QStringLiteral("texto"));
        FormataCpfCnpj(campo, informa);
        QCOMPARE(campo.asString(), gravado);
        QCOMPARE(dialogs.alertTexts(),
                 alerta ? QStringList{QStringLiteral("Valor Digitado Incorretamente")} : QStringList{});
        if (alerta)
            QCOMPARE(dialogs.calls().constFirst().tipo, TAPressioneESC);
    }

    void formataTelefone_data()
    {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("gravado");
        // Eight or nine digits get an empty area code "(  )". Ten or eleven use the first two
        // digits as the area code, so "(11) 4567-1234" becomes "(11)4567-1234". Seven, twelve or
        // no digits are left as typed. A hyphen always comes before the last four digits.
        QTest::newRow("8") << "12345678"
                           << "(  )1234-5678";
        QTest::newRow("9") << "912345678"
                           << "(  )91234-5678";
        QTest::newRow("10 pontuado") << "(11) 4567-1234"
                                     << "(11)4567-1234";
        QTest::newRow("11") << "11912345678"
                            << "(11)91234-5678";
        QTest::newRow("7 fica como esta") << "456-1234"
                                          << "456-1234";
        QTest::newRow("12 fica como esta") << "551191234567"
                                           << "551191234567";
        QTest::newRow("vazio") << ""
                               << "";
    }

    void formataTelefone()
    {
        QFETCH(QString, digitado);
        QFETCH(QString, gravado);
        auto q = campoEditando(digitado);
        FormataTelefone(q->fieldByName(QStringLiteral("texto")));
        QCOMPARE(q->fieldByName(QStringLiteral("texto")).asString(), gravado);
    }

    void navegandoNadaMuda()
    {
        ScriptedDialogs dialogs; // any alert would fail the test
        auto q = campoEditando(QStringLiteral("22222222222"));
        // After post the row is in browse state, so both formatters must leave even an invalid CPF
        // unchanged.
        q->post();
        QCOMPARE(q->state(), Query::State::Browse);
        Field& campo = q->fieldByName(QStringLiteral("texto"));
        FormataCpfCnpj(campo, true);
        FormataTelefone(campo);
        QCOMPARE(campo.asString(), QStringLiteral("22222222222"));
    }

    void floatParaTextoPonto_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("texto");
        // Plain notation is expected even for 1e15 and 0.00000125, with no trailing zeros; 0.1
        // prints as "0.1", not as its full binary expansion.
        QTest::newRow("meio") << 1234.5 << "1234.5";
        QTest::newRow("inteiro") << 1234567.0 << "1234567";
        QTest::newRow("negativo") << -0.25 << "-0.25";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("cem mil") << 100000.0 << "100000";
        QTest::newRow("um milhao") << 1e6 << "1000000";
        QTest::newRow("grande") << 1e15 << "1000000000000000";
        QTest::newRow("grande fracionario") << 123456789.125 << "123456789.125";
        QTest::newRow("negativo grande") << -2500000.0 << "-2500000";
        QTest::newRow("pequeno") << 0.0001 << "0.0001";
        QTest::newRow("muito pequeno") << 0.00000125 << "0.00000125";
        QTest::newRow("negativo pequeno") << -0.000005 << "-0.000005";
        QTest::newRow("fracao longa") << 0.1 << "0.1";
    }

    void floatParaTextoPonto()
    {
        QFETCH(double, valor);
        QFETCH(QString, texto);
        const QLocale antes;
        // Brazil's comma would show up here if the function followed the default locale.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); // decimal comma
        const QString obtido = FloatParaTextoPonto(valor);
        // The old default is restored before QCOMPARE, which returns on failure, so a failing row
        // cannot leave the locale changed.
        QLocale::setDefault(antes);
        QCOMPARE(obtido, texto);
    }
};

QTEST_GUILESS_MAIN(TestCFuncoesUteis)
#include "tst_cfuncoesuteis.moc"
