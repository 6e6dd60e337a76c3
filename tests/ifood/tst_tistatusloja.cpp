/*
 * Checks how TiStatusLoja::fromJson reads a store-status answer into a status with Status, Titulo,
 * SubTitulo and a list of messages. The answer is a JSON array whose first element holds state,
 * message and validations. Two fixture files cover an open and a closed store. A table of raw
 * texts then fixes, row by row, which inputs build a status and which are refused with an error
 * text. Each built status is compared as one string made by descrever.
 */
#include "ApoioIfood.h"
#include "ifood/pedido/TiStatusLoja.h"

#include <QJsonArray>
#include <QTest>

class TestTiStatusLoja : public QObject
{
    Q_OBJECT

private slots:
    void openStore()
    {
        QString erro;
        const auto s =
            TiStatusLoja::fromJson(QString::fromUtf8(lerFixture("status_loja_aberta.json")), &erro);
        // QVERIFY2 prints the parser's error text when nothing is built, so a broken fixture says
        // why it failed.
        QVERIFY2(s, qPrintable(erro));
        QCOMPARE(s->Status(), "OK");
        QCOMPARE(s->Titulo(), "Loja aberta");
        QCOMPARE(s->SubTitulo(), "Recebendo pedidos normalmente");
        QCOMPARE(s->Mensagens().size(), 1);
        QCOMPARE(s->Mensagens()[0].Titulo(), "Conectada");
        QCOMPARE(s->Mensagens()[0].SubTitulo(), "A loja está conectada ao iFood");
    }

    void closedStoreReadsOnlyTheFirstElement()
    {
        QString erro;
        const auto s =
            TiStatusLoja::fromJson(QString::fromUtf8(lerFixture("status_loja_fechada.json")), &erro);
        QVERIFY2(s, qPrintable(erro));
        QCOMPARE(s->Status(), "CLOSED");
        QCOMPARE(s->Titulo(), "Loja fechada");
        QCOMPARE(s->SubTitulo(), "Fora do horário de funcionamento");
        QCOMPARE(s->Mensagens().size(), 2);
        QCOMPARE(s->Mensagens()[0].Titulo(), "Fora do horário de funcionamento");
        QCOMPARE(s->Mensagens()[0].SubTitulo(), "Próxima abertura: amanhã às 11:00");
        QCOMPARE(s->Mensagens()[1].Titulo(), "Sem pausas programadas");
        // A message whose subtitle is null compares equal to a default-built QString.
        QCOMPARE(s->Mensagens()[1].SubTitulo(), QString()); // null subtitle
    }

    // Text that does not parse builds an empty status with no error, while JSON that parses but
    // has the wrong shape or a wrong member type is refused with an error.
    void answers_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("constroi");
        QTest::addColumn<QString>("descricao"); // Status|Titulo|SubTitulo, then one line per message
        // Empty, plain or cut-short text gives an empty status: "||", with no message lines.
        QTest::newRow("empty text") << "" << true << "||";
        QTest::newRow("not JSON") << "Service Unavailable" << true << "||";
        QTest::newRow("cut short") << R"([{"state":"OK")" << true << "||";
        // Valid JSON that is not a non-empty array is refused.
        QTest::newRow("empty array") << "[]" << false << "";
        QTest::newRow("object") << R"({"state":"OK"})" << false << "";
        QTest::newRow("number") << "200" << false << "";
        QTest::newRow("null") << "null" << false << "";
        QTest::newRow("string") << R"("CLOSED")" << false << "";
        // Two values in a row fail to parse, like the rows above, so they are not read as an
        // array.
        QTest::newRow("two values") << "[] []" << true << "||";
        QTest::newRow("first element a number") << "[1]" << false << "";
        QTest::newRow("first element null") << "[null]" << false << "";
        // An empty first object, or members that are all null, read as absent and give "||".
        QTest::newRow("empty first element") << "[{}]" << true << "||";
        QTest::newRow("null members")
            << R"([{"state":null,"message":null,"validations":null}])" << true << "||";
        // Only the first element is read: on their own, the 7 and the numeric state after it would
        // be refused, as the rows "[1]" and "state a number" show.
        QTest::newRow("later elements not read")
            << R"([{"state":"WARNING"},7,{"state":1}])" << true << "WARNING||";
        QTest::newRow("message without subtitle")
            << R"([{"state":"ERROR","message":{"title":"Erro"}}])" << true << "ERROR|Erro|";
        // Each validation adds one message line even without a message of its own: {"id":"a"} adds
        // "|" and the next one adds "|s".
        QTest::newRow("validation without message")
            << R"([{"state":"OK","validations":[{"id":"a"},{"message":{"subtitle":"s"}}]}])" << true
            << "OK||\n|\n|s";
        QTest::newRow("empty validations") << R"([{"state":"OK","validations":[]}])" << true << "OK||";
        // validations must be an array, each validation an object, and its message an object;
        // anything else refuses the whole answer.
        QTest::newRow("validation null") << R"([{"validations":[null]}])" << false << "";
        QTest::newRow("validation text") << R"([{"validations":["x"]}])" << false << "";
        QTest::newRow("validations an object") << R"([{"validations":{}}])" << false << "";
        QTest::newRow("validation message an array")
            << R"([{"validations":[{"message":[]}]}])" << false << "";
        // A member of the wrong type refuses the answer rather than being read as empty.
        QTest::newRow("state a number") << R"([{"state":1}])" << false << "";
        QTest::newRow("message text") << R"([{"message":"fechada"}])" << false << "";
        QTest::newRow("title a boolean") << R"([{"message":{"title":true}}])" << false << "";
    }

    void answers()
    {
        QFETCH(QString, texto);
        QFETCH(bool, constroi);
        QFETCH(QString, descricao);
        QString erro;
        const auto s = TiStatusLoja::fromJson(texto, &erro);
        QCOMPARE(bool(s), constroi);
        // The error text is filled exactly when nothing is built, so both checks expect the same
        // value.
        QCOMPARE(erro.isEmpty(), constroi);
        if (s)
            QCOMPARE(descrever(*s), descricao);
    }

    void fromArrayAndFromNothing()
    {
        const QJsonArray resposta{
            QJsonObject{{"state", "OK"}, {"message", QJsonObject{{"title", "Aberta"}}}}};
        // The overload taking a parsed array is called here without an error pointer.
        const auto s = TiStatusLoja::fromJson(resposta);
        QVERIFY(s);
        QCOMPARE(descrever(*s), "OK|Aberta|");
        QString erro;
        // An empty array is refused here too, and the error text is filled.
        QVERIFY(!TiStatusLoja::fromJson(QJsonArray(), &erro));
        QVERIFY(!erro.isEmpty());
        // A default-built status describes the same as an empty first element.
        QCOMPARE(descrever(TiStatusLoja()), "||");
        QCOMPARE(TiMensagem().Titulo(), QString());
        const auto m = TiMensagem::fromJson(QJsonObject{{"title", "T"}, {"subtitle", "S"}});
        QVERIFY(m);
        QCOMPARE(m->SubTitulo(), "S");
    }
};

QV_IFOOD_TESTE_MAIN(TestTiStatusLoja)
#include "tst_tistatusloja.moc"
