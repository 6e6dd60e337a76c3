// Polling cycles against the simulator and the real database, run on the test's thread: rows
// written first, events acknowledged after, order details fetched again when they failed.
#include "ApoioIfood.h"
#include "CenarioIfood.h"
#include "ifood/PollingIfood.h"
#include "ifood/TCIdHTTP.h"
#include "ifood/TCIfood.h"
#include "ifood/TDMIfood.h"
#include "ifood/pedido/LerDataIso.h"
#include "platform/data/DbError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

using namespace ifoodsim;

Q_DECLARE_METATYPE(OrderShape::Type)

namespace {
QJsonObject objeto(const QString& texto)
{
    return QJsonDocument::fromJson(texto.toUtf8()).object();
}
} // namespace

class TestPollingIfood : public QObject
{
    Q_OBJECT

    std::unique_ptr<CenarioIfood> c;
    std::unique_ptr<PollingNaThread> p;
    PollingIfood* polling = nullptr;

    void ciclo() { p->ciclo(); }
    QVariantMap linha(const QString& orderId) { return c->polling().value(orderId); }
    QString dataHoraPedido(const QString& orderId)
    {
        return c->admin()
            .scalar(QStringLiteral("select datahorapedido::text from polling where orderid = :o"),
                    {{"o", orderId}})
            .toString();
    }
    // While the cycle waits for iFood, `acao` runs once `quando` holds.
    void duranteOCiclo(std::function<bool()> quando, std::function<void()> acao)
    {
        auto* vigia = new QTimer(this);
        vigia->setInterval(2);
        connect(vigia, &QTimer::timeout, this, [vigia, quando, acao] {
            if (!quando())
                return;
            vigia->stop();
            vigia->deleteLater();
            acao();
        });
        vigia->start();
    }

private slots:
    void init()
    {
        c = std::make_unique<CenarioIfood>();
        c->ativa();
        c->registraEscritas();
        p = std::make_unique<PollingNaThread>(*c);
        polling = &p->polling;
    }
    void cleanup()
    {
        if (!QTest::currentTestFailed())
            QCOMPARE(c->confirmacoesForaDeOrdem(), QString());
        p.reset();
        c.reset();
    }

    void primeiroEventoCriaLinha_data()
    {
        QTest::addColumn<OrderShape::Type>("tipo");
        QTest::addColumn<QString>("tipoGravado");
        QTest::newRow("entrega") << OrderShape::Type::Delivery << "ENTREGA";
        QTest::newRow("retirada") << OrderShape::Type::Takeout << "BALCAO";
    }
    void primeiroEventoCriaLinha()
    {
        QFETCH(OrderShape::Type, tipo);
        QFETCH(QString, tipoGravado);
        OrderShape forma;
        forma.type = tipo;
        const QString id = c->novoPedido(forma);
        ciclo();
        const QVariantMap l = linha(id);
        const QJsonObject documento = c->sim().orderDocument(id);
        QCOMPARE(l["code"].toString(), QStringLiteral("PLC"));
        QCOMPARE(l["fullcode"].toString(), QStringLiteral("PLACED"));
        QCOMPARE(objeto(l["pedido"].toString()), documento);
        QCOMPARE(l["tipo"].toString(), tipoGravado);
        QCOMPARE(l["displayid"].toString(), documento["displayId"].toString());
        QCOMPARE(l["datahorapedido"].toDateTime(), LerDataIso(documento["createdAt"].toString()));
        QCOMPARE(l["agendado"].toBool(), false);
        QVERIFY(c->sim().pendingEventIds().isEmpty());
        QCOMPARE(c->sim().requestCount(Operation::Acknowledgment), 1);
    }

    void eventoPosteriorSoMudaCodigos()
    {
        const QString id = c->novoPedido();
        ciclo();
        const QVariantMap antes = linha(id);
        c->novoEvento(id, OrderStage::Confirmed);
        c->sim().clearRecords();
        ciclo();
        QVariantMap depois = linha(id);
        QCOMPARE(depois["code"].toString(), QStringLiteral("CFM"));
        QCOMPARE(depois["fullcode"].toString(), QStringLiteral("CONFIRMED"));
        QCOMPARE(c->sim().requestCount(Operation::OrderDetails), 0);
        depois["code"] = antes["code"];
        depois["fullcode"] = antes["fullcode"];
        QCOMPARE(depois, antes);
    }

    void semEventos()
    {
        ciclo();
        QCOMPARE(c->sim().requests(Operation::Polling).value(0).status, 204);
        QCOMPARE(c->sim().requestCount(Operation::Acknowledgment), 0);
        QVERIFY(c->polling().isEmpty());
    }

    void doisEventosDoMesmoPedidoNoLote()
    {
        const QString id = c->novoPedido();
        c->novoEvento(id, OrderStage::Confirmed);
        ciclo();
        QCOMPARE(c->quantasLinhas(id), 1);
        QCOMPARE(linha(id)["code"].toString(), QStringLiteral("CFM"));
        QCOMPARE(c->sim().requestCount(Operation::OrderDetails), 1);
        QCOMPARE(c->sim().acknowledgedEventIds().size(), 2);
    }

    void bancoForaDuranteOCiclo()
    {
        const QStringList ids{c->novoPedido(), c->novoPedido(), c->novoPedido()};
        Faults lento;
        lento.delayMs = 300;
        c->sim().setFaults(Operation::OrderDetails, lento);
        // The server drops every session while the second order's details are on their way.
        duranteOCiclo([this] { return c->sim().requestCount(Operation::OrderDetails) >= 2; },
                      [this] { c->derrubaConexoes(); });
        ciclo();
        QCOMPARE(c->polling().keys(), QStringList{ids[0]});
        QCOMPARE(c->sim().acknowledgedEventIds().size(), 1);
        QCOMPARE(c->sim().pendingEventIds().size(), 2);

        c->sim().clearFaults();
        ciclo();
        for (const QString& id : ids) {
            QCOMPARE(c->quantasLinhas(id), 1);
            QCOMPARE(objeto(linha(id)["pedido"].toString()), c->sim().orderDocument(id));
        }
        QVERIFY(c->sim().pendingEventIds().isEmpty());
    }

    void pedido404BuscadoDeNovoSemNovoEvento()
    {
        c->sim().setOrderNotFoundFirst(2);
        const QString id = c->novoPedido();
        ciclo();
        QVariantMap l = linha(id);
        QCOMPARE(l["pedido"].toString(), QString());
        QCOMPARE(l["tipo"].toString(), QStringLiteral("BALCAO"));
        QCOMPARE(l["displayid"].toString(), QString());
        QCOMPARE(dataHoraPedido(id), QStringLiteral("1899-12-30 00:00:00"));
        QVERIFY(c->sim().pendingEventIds().isEmpty()); // the row is written: acknowledged
        QCOMPARE(polling->pedidosAguardando(), QStringList{id});

        // Growing waits: 1 s, then 2 s.
        ciclo();
        QCOMPARE(c->sim().requestCount(Operation::OrderDetails), 1);
        c->avanca(1000);
        ciclo();
        QCOMPARE(c->sim().requestCount(Operation::OrderDetails), 2);
        QCOMPARE(linha(id)["pedido"].toString(), QString());
        c->avanca(1999);
        ciclo();
        QCOMPARE(c->sim().requestCount(Operation::OrderDetails), 2);
        c->avanca(1);
        ciclo();
        QCOMPARE(c->sim().requestCount(Operation::OrderDetails), 3);
        l = linha(id);
        QCOMPARE(objeto(l["pedido"].toString()), c->sim().orderDocument(id));
        QCOMPARE(l["code"].toString(), QStringLiteral("PLC"));
        QVERIFY(dataHoraPedido(id) != QLatin1String("1899-12-30 00:00:00"));
        QVERIFY(polling->pedidosAguardando().isEmpty());
        QCOMPARE(c->sim().requestCount(Operation::Polling), 5);
    }

    void desisteDepoisDaJanela()
    {
        c->sim().setOrderNotFoundFirst(1000);
        const QString id = c->novoPedido();
        ciclo();
        for (int i = 0; i < 20 && !polling->pedidosAguardando().isEmpty(); ++i) {
            c->avanca(1000);
            ciclo();
        }
        QVERIFY(polling->pedidosAguardando().isEmpty());
        // 1 + retries at 1, 3, 7 s; the one at 15 s is past the 10-s window and gives up.
        QCOMPARE(c->sim().requestCount(Operation::OrderDetails), 5);
        QCOMPARE(linha(id)["pedido"].toString(), QString());
        // A new event of the order tries again.
        c->novoEvento(id, OrderStage::Confirmed);
        ciclo();
        QCOMPARE(c->sim().requestCount(Operation::OrderDetails), 6);
    }

    void documentoRuim_data()
    {
        QTest::addColumn<QByteArray>("corpo"); // empty: cut in half
        QTest::newRow("cortado ao meio") << QByteArray();
        QTest::newRow("lista") << QByteArray("[]");
        QTest::newRow("vazio") << QByteArray("");
    }
    void documentoRuim()
    {
        QFETCH(QByteArray, corpo);
        Faults f;
        if (corpo.isNull() && QByteArray(QTest::currentDataTag()) == "cortado ao meio") {
            f.malformedNext = 1;
        } else {
            f.cannedNext = 1;
            f.cannedBody = corpo;
        }
        c->sim().setFaults(Operation::OrderDetails, f);
        const QString id = c->novoPedido();
        ciclo();
        QCOMPARE(linha(id)["pedido"].toString(), QString());
        QCOMPARE(linha(id)["tipo"].toString(), QStringLiteral("BALCAO"));
        QVERIFY(c->sim().pendingEventIds().isEmpty());
        c->avanca(1000);
        ciclo();
        QCOMPARE(objeto(linha(id)["pedido"].toString()), c->sim().orderDocument(id));
    }

    void limite429NoPolling()
    {
        const QString id = c->novoPedido();
        Faults f;
        f.tooManyNext = 1;
        f.retryAfterSeconds = 3;
        c->sim().setFaults(Operation::Polling, f);
        ciclo();
        QVERIFY(c->polling().isEmpty());
        c->avanca(2000);
        ciclo();
        QCOMPARE(c->sim().requestCount(Operation::Polling), 1);
        c->avanca(1000);
        ciclo();
        QCOMPARE(c->sim().requestCount(Operation::Polling), 2);
        QCOMPARE(c->quantasLinhas(id), 1);
    }

    void limite429NosDetalhes()
    {
        const QStringList ids{c->novoPedido(), c->novoPedido()};
        Faults f;
        f.tooManyNext = 1;
        f.retryAfterSeconds = 2;
        c->sim().setFaults(Operation::OrderDetails, f);
        ciclo();
        // Both rows are written without details; nothing more is sent while the wait lasts,
        // the acknowledgement included, so the events come again.
        QCOMPARE(c->polling().size(), 2);
        QCOMPARE(c->sim().requestCount(Operation::OrderDetails), 1);
        QCOMPARE(c->sim().requestCount(Operation::Acknowledgment), 0);
        c->avanca(2000);
        ciclo();
        for (const QString& id : ids)
            QCOMPARE(objeto(linha(id)["pedido"].toString()), c->sim().orderDocument(id));
        QVERIFY(c->sim().pendingEventIds().isEmpty());
    }

    void soEventoSemOrderIdConfirmadoSemLinha()
    {
        const QString id = c->sim().addOrder();
        const QJsonArray lote{
            QJsonObject{{"id", "e1"}, {"code", "PLC"}, {"fullCode", "PLACED"}},
            QJsonObject{
                {"id", "e2"}, {"orderId", "o-longo"}, {"code", QString(31, 'X')}, {"fullCode", "PLACED"}},
            QJsonObject{{"id", "e3"}, {"orderId", "o-sem-codigos"}},
            QJsonObject{{"id", "e4"}, {"orderId", id}, {"code", "PLC"}, {"fullCode", "PLACED"}},
            QJsonValue(5),
        };
        Faults f;
        f.cannedNext = 1;
        f.cannedBody = QJsonDocument(lote).toJson();
        c->sim().setFaults(Operation::Polling, f);
        ciclo();
        QStringList linhas = c->polling().keys();
        linhas.sort();
        QCOMPARE(linhas, (QStringList{id, "o-longo", "o-sem-codigos"}));
        QCOMPARE(linha("o-longo")["code"].toString(), QString(30, 'X'));
        QVERIFY(linha("o-sem-codigos")["code"].isNull());
        const QJsonArray confirmados =
            QJsonDocument::fromJson(c->sim().requests(Operation::Acknowledgment).value(0).body).array();
        QCOMPARE(confirmados, lote);
        QCOMPARE(c->textoDoLog().count(QStringLiteral("Evento sem orderId descartado")), 2);
    }

    // More orders due again than one cycle fetches: those due the longest go first.
    void reprisesMaisAntigasPrimeiro()
    {
        c->sim().setOrderNotFoundFirst(1);
        QStringList ids;
        for (int i = 0; i < 25; ++i) {
            ids << c->novoPedido();
            ciclo();
            c->avanca(10);
        }
        QCOMPARE(polling->pedidosAguardando().size(), 25);
        c->avanca(2000);
        c->sim().clearRecords();
        ciclo();
        QStringList buscados;
        for (const RecordedRequest& r : c->sim().requests(Operation::OrderDetails))
            buscados << r.path.section(QLatin1Char('/'), -1);
        QCOMPARE(buscados, ids.mid(0, 20));
        ciclo();
        QVERIFY(polling->pedidosAguardando().isEmpty());
    }

    void respostaDeEventosRuim_data()
    {
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<int>("confirmacoes");
        QTest::newRow("não é JSON") << QByteArray("[{\"id\":") << 0;
        QTest::newRow("objeto: devolvido") << QByteArray(R"({"id":"e1"})") << 1;
    }
    void respostaDeEventosRuim()
    {
        QFETCH(QByteArray, corpo);
        QFETCH(int, confirmacoes);
        Faults f;
        f.cannedNext = 1;
        f.cannedBody = corpo;
        c->sim().setFaults(Operation::Polling, f);
        ciclo();
        QVERIFY(c->polling().isEmpty());
        QCOMPARE(c->sim().requestCount(Operation::Acknowledgment), confirmacoes);
        if (confirmacoes)
            QCOMPARE(c->sim().requests(Operation::Acknowledgment).value(0).body, corpo);
    }

    void depoisDoReinicioTentaUmaVez()
    {
        const QString conhecido = c->sim().addOrder();
        c->sim().setOrderNotFoundFirst(0);
        for (const QString& id : {conhecido, QStringLiteral("sumiu")})
            c->admin().exec(QStringLiteral("insert into polling (orderid, code, fullcode, pedido, tipo) "
                                           "values (:o, 'PLC', 'PLACED', '', 'BALCAO')"),
                            {{"o", id}});
        Faults nada;
        nada.cannedNext = 1;
        nada.cannedStatus = 204;
        c->sim().setFaults(Operation::Polling, nada);
        ciclo();
        QCOMPARE(objeto(linha(conhecido)["pedido"].toString()), c->sim().orderDocument(conhecido));
        QCOMPARE(linha(QStringLiteral("sumiu"))["pedido"].toString(), QString());
        QVERIFY(polling->pedidosAguardando().isEmpty());
        c->avanca(60000);
        ciclo();
        QCOMPARE(c->sim().requestCount(Operation::OrderDetails), 2);
    }

    void outroEscritorInsereAoMesmoTempo()
    {
        const QString id = c->novoPedido();
        Faults lento;
        lento.delayMs = 200;
        c->sim().setFaults(Operation::OrderDetails, lento);
        duranteOCiclo(
            [this] { return c->sim().requestCount(Operation::OrderDetails) >= 1; },
            [this, id] {
                c->admin().exec(
                    QStringLiteral("insert into polling (orderid, code, pedido) values (:o, 'XXX', '')"),
                    {{"o", id}});
            });
        ciclo();
        QCOMPARE(c->quantasLinhas(id), 1);
        QCOMPARE(linha(id)["code"].toString(), QStringLiteral("PLC"));
        QCOMPARE(objeto(linha(id)["pedido"].toString()), c->sim().orderDocument(id));
        QVERIFY(c->sim().pendingEventIds().isEmpty());
    }
};

QV_IFOOD_TESTE_MAIN(TestPollingIfood)
#include "tst_pollingifood.moc"
