// A long run through faults: 1,000 orders with their later events, while iFood answers 5xx,
// hangs past the time-out and cuts order documents in half, and the database drops every
// session in the middle. At the end every order has one row with its furthest step and its
// document, no event was acknowledged before the inbox held it, and iFood never had to
// acknowledge an event itself (no strike).
#include "CenarioIfood.h"
#include "ifood/FrenteTrabalhadorIfood.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using namespace ifoodsim;

class TestFalhasIfood : public QObject
{
    Q_OBJECT

private slots:
    void milPedidosComFalhas()
    {
        SimulatorSettings simulador = CenarioIfood::configuracaoSimulador();
        simulador.autoAckDeliveries = 5; // well below iFood's, so a slow acknowledgement shows
        CenarioIfood c(simulador);
        c.ativa();
        ConfiguracaoIfood cfg = c.configuracao();
        cfg.relogio = {};
        cfg.timeoutHttpMs = 400;
        cfg.intervaloPollingMs = 50;
        cfg.esperaPedidoMs = 200;
        cfg.janelaPedidoMs = 120000;
        FrenteTrabalhadorIfood integracao(c.banco().settings(), cfg);
        QSignalSpy rodando(&integracao, &IntegracaoIfood::emExecucao);
        integracao.iniciar();
        QVERIFY(rodando.wait(5000));

        Faults falhas;
        falhas.errorProbability = 0.08;
        falhas.errorStatus = 503;
        for (Operation op : {Operation::Polling, Operation::OrderDetails, Operation::Acknowledgment})
            c.sim().setFaults(op, falhas);

        QRandomGenerator sorte(42);
        // The steps in their order: a row keeps the furthest one its events reached.
        const QStringList etapas{stageCode(OrderStage::Placed), stageCode(OrderStage::Confirmed),
                                 stageCode(OrderStage::Dispatched), stageCode(OrderStage::Concluded)};
        QHash<QString, QString> ultimoCodigo;
        QStringList pedidos;
        const OrderStage seguintes[] = {OrderStage::Confirmed, OrderStage::Dispatched, OrderStage::Concluded};
        for (int lote = 0; lote < 40; ++lote) {
            for (int i = 0; i < 25; ++i) {
                const QString id = c.novoPedido();
                pedidos << id;
                ultimoCodigo[id] = stageCode(OrderStage::Placed);
            }
            // Later events of orders already placed, some of them in the same batch.
            for (int i = 0; i < 15; ++i) {
                const QString id = pedidos.at(sorte.bounded(int(pedidos.size())));
                const OrderStage etapa = seguintes[sorte.bounded(3)];
                c.novoEvento(id, etapa);
                if (etapas.indexOf(stageCode(etapa)) > etapas.indexOf(ultimoCodigo[id]))
                    ultimoCodigo[id] = stageCode(etapa);
            }
            Faults detalhes = c.sim().faults(Operation::OrderDetails);
            detalhes.malformedNext = 2;
            detalhes.hangNext = lote % 10 == 3 ? 1 : 0;
            c.sim().setFaults(Operation::OrderDetails, detalhes);
            if (lote == 20)
                c.derrubaConexoes();
            QTest::qWait(60);
        }
        c.sim().clearFaults();

        const auto completo = [&] {
            return c.sim().pendingEventIds().isEmpty() &&
                   c.admin()
                           .scalar(
                               QStringLiteral("select count(*) from ifood_evento where processadoem is null"))
                           .toInt() == 0 &&
                   c.admin()
                           .scalar(QStringLiteral(
                               "select count(*) from polling where coalesce(pedido, '') <> ''"))
                           .toInt() == pedidos.size();
        };
        QVERIFY2(aguarda(completo, 120000),
                 qPrintable(QStringLiteral("pendentes: %1").arg(c.sim().pendingEventIds().size())));
        integracao.encerrar();

        QCOMPARE(c.admin().scalar(QStringLiteral("select count(*) from polling")).toInt(), pedidos.size());
        const QHash<QString, QVariantMap> linhas = c.polling();
        for (const QString& id : std::as_const(pedidos)) {
            const QVariantMap l = linhas.value(id);
            QCOMPARE(l["code"].toString(), ultimoCodigo.value(id));
            QCOMPARE(QJsonDocument::fromJson(l["pedido"].toString().toUtf8()).object(),
                     c.sim().orderDocument(id));
        }
        QCOMPARE(c.confirmacoesForaDeOrdem(), QString());
        QCOMPARE(c.sim().strikes(), 0);
    }
};

QTEST_GUILESS_MAIN(TestFalhasIfood)
#include "tst_falhasifood.moc"
