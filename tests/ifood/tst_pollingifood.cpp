// Polling cycles against the simulator and the real database, run on the test's thread: every
// event stored in the inbox and acknowledged at once, `polling` rows written from the inbox with a
// status that only moves forward, order details fetched apart and again when they failed.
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

// Registers the enum so QTest can hold it in a data column, as primeiroEventoCriaLinha_data needs.
Q_DECLARE_METATYPE(OrderShape::Type)

namespace {
// Parses stored or simulated JSON text so that comparisons go by content and not by key order or
// spacing; text that is not a JSON object yields an empty object.
QJsonObject objeto(const QString& texto)
{
    return QJsonDocument::fromJson(texto.toUtf8()).object();
}
} // namespace

class TestPollingIfood : public QObject
{
    Q_OBJECT

    std::unique_ptr<CenarioIfood> c;
    // Built from the scenario in init and reset before it in cleanup, the reverse of construction.
    std::unique_ptr<PollingNaThread> p;
    // Points into p, so it is valid only while p lives; init sets it again for each test.
    PollingIfood* polling = nullptr;

    // One polling cycle, run to its end on the test's thread.
    void ciclo() { p->ciclo(); }
    // A missing row gives an empty map, so its columns read as empty strings in the comparisons.
    QVariantMap linha(const QString& orderId) { return c->polling().value(orderId); }
    // Reads the date as text so the placeholder stored for rows without details can be compared
    // literally, e.g. "1899-12-30 00:00:00".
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
        // The watch only fires while an event loop runs, which is while the cycle waits on the
        // network; every 2 ms it checks the condition.
        auto* vigia = new QTimer(this);
        vigia->setInterval(2);
        connect(vigia, &QTimer::timeout, this, [vigia, quando, acao] {
            if (!quando())
                return;
            // Stopped and scheduled for deletion before acao runs, so the action happens at most
            // once even if acao itself spins the event loop.
            vigia->stop();
            vigia->deleteLater();
            acao();
        });
        vigia->start();
    }

private slots:
    // Each test starts from a new scenario and a new polling runner, so no rows, events or faults
    // carry over.
    void init()
    {
        c = std::make_unique<CenarioIfood>();
        c->ativa();
        p = std::make_unique<PollingNaThread>(*c);
        polling = &p->polling;
    }
    void cleanup()
    {
        // Checked only when the test passed, so a failed test reports its own failure and not this
        // one as well.
        if (!QTest::currentTestFailed())
            QCOMPARE(c->confirmacoesForaDeOrdem(), QString());
        p.reset();
        c.reset();
    }

    void primeiroEventoCriaLinha_data()
    {
        QTest::addColumn<OrderShape::Type>("tipo");
        QTest::addColumn<QString>("tipoGravado");
        // The order type decides the text written to the tipo column: delivery gives ENTREGA,
        // takeout gives BALCAO.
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
        // The first event writes code and fullcode from the event and every detail column from the
        // order document the simulator serves.
        QCOMPARE(l["code"].toString(), QStringLiteral("PLC"));
        QCOMPARE(l["fullcode"].toString(), QStringLiteral("PLACED"));
        QCOMPARE(objeto(l["pedido"].toString()), documento);
        QCOMPARE(l["tipo"].toString(), tipoGravado);
        QCOMPARE(l["displayid"].toString(), documento["displayId"].toString());
        QCOMPARE(l["datahorapedido"].toDateTime(), LerDataIso(documento["createdAt"].toString()));
        QCOMPARE(l["agendado"].toBool(), false);
        // By the end of the first cycle nothing is pending and one acknowledgment request has gone
        // out.
        QVERIFY(c->sim().pendingEventIds().isEmpty());
        QCOMPARE(c->sim().requestCount(Operation::Acknowledgment), 1);
    }

    void eventoPosteriorSoMudaCodigos()
    {
        const QString id = c->novoPedido();
        ciclo();
        const QVariantMap antes = linha(id);
        c->novoEvento(id, OrderStage::Confirmed);
        // Clearing the records makes the detail-request count below cover only the second cycle.
        c->sim().clearRecords();
        ciclo();
        QVariantMap depois = linha(id);
        QCOMPARE(depois["code"].toString(), QStringLiteral("CFM"));
        QCOMPARE(depois["fullcode"].toString(), QStringLiteral("CONFIRMED"));
        QCOMPARE(c->sim().requestCount(Operation::OrderDetails), 0);
        // With the old codes copied back, any other column that changed makes the whole-map
        // comparison fail.
        depois["code"] = antes["code"];
        depois["fullcode"] = antes["fullcode"];
        QCOMPARE(depois, antes);
    }

    // The row's status follows the order's steps whatever order its events come in: a table of
    // event sequences. "CODE@s" is an event created s seconds after the start, in the batch in the
    // order listed; "|" ends a batch with a cycle; "+N" delivers the Nth event (from 0) again.
    void statusSoAvanca_data()
    {
        QTest::addColumn<QString>("passos");
        QTest::addColumn<QString>("final");
        QTest::newRow("em ordem") << "PLC@0 CFM@1 SPS@2 RTP@3 DSP@4"
                                  << "DSP";
        QTest::newRow("fora de ordem no lote") << "DSP@4 PLC@0 CFM@1"
                                               << "DSP";
        QTest::newRow("anterior em outro lote") << "PLC@0 CFM@1 | PLC@0"
                                                << "CFM";
        QTest::newRow("repetido pelo id") << "PLC@0 CFM@1 +0"
                                          << "CFM";
        QTest::newRow("reentregue depois de confirmado") << "PLC@0 CFM@1 | +0"
                                                         << "CFM";
        QTest::newRow("CAN e depois um CFM atrasado") << "PLC@0 CAN@2 | CFM@1"
                                                      << "CAN";
        QTest::newRow("CAN antes do preparo") << "PLC@0 CFM@1 CAN@5"
                                              << "CAN";
        QTest::newRow("CON é final") << "PLC@0 CON@3 | CAN@4"
                                     << "CON";
        QTest::newRow("SPE e RTP são a mesma etapa") << "PLC@0 RTP@2 SPE@3"
                                                     << "RTP";
        QTest::newRow("HSD num pedido confirmado") << "PLC@0 CFM@1 HSD@2 HSS@3"
                                                   << "CFM";
        QTest::newRow("código desconhecido") << "PLC@0 XYZ@1"
                                             << "PLC";
    }
    void statusSoAvanca()
    {
        QFETCH(QString, passos);
        QFETCH(QString, final);
        // Full code for each short code; XYZ stands for a code the polling does not know.
        static const QHash<QString, QString> completos{{"PLC", "PLACED"},
                                                       {"CFM", "CONFIRMED"},
                                                       {"SPS", "SEPARATION_STARTED"},
                                                       {"SPE", "SEPARATION_ENDED"},
                                                       {"RTP", "READY_TO_PICKUP"},
                                                       {"DSP", "DISPATCHED"},
                                                       {"CON", "CONCLUDED"},
                                                       {"CAN", "CANCELLED"},
                                                       {"HSD", "HANDSHAKE_DISPUTE"},
                                                       {"HSS", "HANDSHAKE_SETTLEMENT"},
                                                       {"XYZ", "SOMETHING_NEW"}};
        // An id the simulator has no order for, so only code and fullcode are checked.
        const QString id = QStringLiteral("pedido-das-etapas"); // its details never come: no matter
        // Event times start a minute in the past, so every offset s gives a time already passed.
        const QDateTime inicio = QDateTime::currentDateTimeUtc().addSecs(-60);
        QStringList eventos;
        // Example "PLC@0 CFM@1 | PLC@0": PLC and CFM are added and a cycle runs, then a second PLC
        // with the earliest time is added; the final cycle must leave CFM.
        for (const QString& passo : passos.split(QLatin1Char(' '))) {
            if (passo == QLatin1String("|")) {
                ciclo();
            } else if (passo.startsWith(QLatin1Char('+'))) {
                // Redelivers the Nth event with its same id, so eventos does not grow and the
                // inbox size stays equal to the number of distinct events.
                c->sim().redeliverEvent(eventos.at(passo.mid(1).toInt()));
            } else {
                const QString code = passo.section(QLatin1Char('@'), 0, 0);
                eventos << c->sim().addEvent(id, code, completos.value(code),
                                             inicio.addSecs(passo.section(QLatin1Char('@'), 1).toInt()));
            }
        }
        // Processes whatever was added after the last "|", or the whole list when there was none.
        ciclo();
        QCOMPARE(linha(id)["code"].toString(), final);
        QCOMPARE(linha(id)["fullcode"].toString(), completos.value(final));
        // However many events arrive, the order has exactly one row.
        QCOMPARE(c->quantasLinhas(id), 1);
        QCOMPARE(c->caixa().size(), eventos.size());
        QVERIFY(c->sim().pendingEventIds().isEmpty());
    }

    // One request per cycle acknowledges every event received, repeated ones included, on the
    // events module's paths (or the order module's older ones), with the store in
    // x-polling-merchants.
    void confirmaTudoDeUmaVez_data()
    {
        QTest::addColumn<bool>("legado");
        QTest::newRow("/events/v1.0") << false;
        QTest::newRow("eventos=legado") << true;
    }
    void confirmaTudoDeUmaVez()
    {
        QFETCH(bool, legado);
        // Switches between the two API path bases checked below.
        c->configuracao().eventosLegado = legado;
        const QString base =
            legado ? QStringLiteral("/order/v1.0/events") : QStringLiteral("/events/v1.0/events");
        const QString a = c->novoPedido();
        const QString b = c->novoPedido();
        c->novoEvento(a, OrderStage::Confirmed);
        // Two PLC events and one CFM: three ids, the first of which is then delivered a second
        // time.
        const QStringList entregues = c->sim().pendingEventIds();
        c->sim().redeliverEvent(entregues.first());
        ciclo();
        QCOMPARE(c->sim().requestCount(base + ":polling"), 1);
        QCOMPARE(c->sim().requestCount(base + "/acknowledgment"), 1);
        QCOMPARE(c->sim().requests(Operation::Polling).first().header("x-polling-merchants"),
                 c->integracao()["if_merchantid"].toByteArray());
        QStringList confirmados = c->sim().acknowledgedEventIds();
        // Four acknowledged ids, one repeated, sent in a single request; without duplicates they
        // match what was delivered.
        QCOMPARE(confirmados.size(), 4);
        confirmados.removeDuplicates();
        QCOMPARE(confirmados, entregues);
        // The repeated event is stored once in the inbox.
        QCOMPARE(c->caixa().size(), 3);
        QCOMPARE(linha(a)["code"].toString(), QStringLiteral("CFM"));
        QCOMPARE(linha(b)["code"].toString(), QStringLiteral("PLC"));
    }

    // Processed events stay in the inbox for 7 days; the daily clean-up takes the older ones and
    // never a pending one nor a `polling` row.
    void limpezaDiariaDaCaixa()
    {
        // Inserts an inbox event created and received d days ago; processadoem is d days ago when
        // processado is true and null otherwise, since the case has no else.
        const auto evento = [this](const char* id, int dias, bool processado) {
            c->admin().exec(
                QStringLiteral("insert into ifood_evento (id, orderid, code, createdat, recebidoem, "
                               "processadoem) values (:id, 'o-velho', 'CON', now() - "
                               "make_interval(days => :d), now() - make_interval(days => :d), "
                               "case when :p then now() - make_interval(days => :d) end)"),
                {{"id", id}, {"d", dias}, {"p", processado}});
        };
        // Expected: the 8-day processed event goes, the 6-day one stays, and the 30-day pending
        // one stays because it was never processed.
        evento("velho", 8, true);
        evento("recente", 6, true);
        evento("pendente", 30, false);
        // A polling row for the same order, which the clean-up must leave.
        c->admin().exec(QStringLiteral("insert into polling (orderid, code) values ('o-velho', 'CON')"));
        ciclo();
        QStringList restam = c->caixa().keys();
        restam.sort();
        QCOMPARE(restam, (QStringList{"pendente", "recente"}));
        QCOMPARE(c->quantasLinhas(QStringLiteral("o-velho")), 1);
        // Once a day: an event grown old meanwhile waits for the next day's clean-up.
        c->admin().exec(QStringLiteral("update ifood_evento set processadoem = now() - interval '8 days' "
                                       "where id = 'recente'"));
        // One hour (3600 × 1000 ms) later the clean-up does not run again, so the now-old event
        // survives.
        c->avanca(3600 * 1000);
        ciclo();
        QCOMPARE(c->caixa().size(), 2);
        // Another 23 hours makes a full day since the first clean-up, which then removes it.
        c->avanca(23 * 3600 * 1000);
        ciclo();
        QCOMPARE(c->caixa().keys(), QStringList{"pendente"});
    }

    void semEventos()
    {
        ciclo();
        // With no events the poll answers 204, and nothing is acknowledged or written.
        QCOMPARE(c->sim().requests(Operation::Polling).value(0).status, 204);
        QCOMPARE(c->sim().requestCount(Operation::Acknowledgment), 0);
        QVERIFY(c->polling().isEmpty());
    }

    void doisEventosDoMesmoPedidoNoLote()
    {
        const QString id = c->novoPedido();
        // PLC and CFM of one order in the same batch: one row ending at CFM, one detail fetch and
        // both events acknowledged.
        c->novoEvento(id, OrderStage::Confirmed);
        ciclo();
        QCOMPARE(c->quantasLinhas(id), 1);
        QCOMPARE(linha(id)["code"].toString(), QStringLiteral("CFM"));
        QCOMPARE(c->sim().requestCount(Operation::OrderDetails), 1);
        QCOMPARE(c->sim().acknowledgedEventIds().size(), 2);
    }

    // The server drops every session while the details are on their way: the batch was already
    // stored and acknowledged, and the details that met the loss are fetched again.
    void bancoForaDuranteOsDetalhes()
    {
        const QStringList ids{c->novoPedido(), c->novoPedido(), c->novoPedido()};
        Faults lento;
        // Each detail response takes 300 ms, so the cycle is still waiting when the second detail
        // request goes out, and the connections are dropped then.
        lento.delayMs = 300;
        c->sim().setFaults(Operation::OrderDetails, lento);
        duranteOCiclo([this] { return c->sim().requestCount(Operation::OrderDetails) >= 2; },
                      [this] { c->derrubaConexoes(); });
        ciclo();
        // The rows and the acknowledgment were done before the loss, so all three rows exist and
        // nothing is pending.
        QCOMPARE(c->polling().size(), 3);
        QVERIFY(c->sim().pendingEventIds().isEmpty());
        QCOMPARE(c->sim().requestCount(Operation::Acknowledgment), 1);

        c->sim().clearFaults();
        // One second later, with the faults cleared, the next cycle fetches again the details that
        // failed.
        c->avanca(1000);
        ciclo();
        for (const QString& id : ids) {
            QCOMPARE(c->quantasLinhas(id), 1);
            QCOMPARE(objeto(linha(id)["pedido"].toString()), c->sim().orderDocument(id));
        }
    }

    void pedido404BuscadoDeNovoSemNovoEvento()
    {
        // The first two detail requests answer 404.
        c->sim().setOrderNotFoundFirst(2);
        const QString id = c->novoPedido();
        ciclo();
        QVariantMap l = linha(id);
        QCOMPARE(l["pedido"].toString(), QString());
        QCOMPARE(l["tipo"].toString(), QStringLiteral("BALCAO"));
        QCOMPARE(l["displayid"].toString(), QString());
        // Without details the row keeps empty detail columns, tipo BALCAO and the placeholder
        // date.
        QCOMPARE(dataHoraPedido(id), QStringLiteral("1899-12-30 00:00:00"));
        QVERIFY(c->sim().pendingEventIds().isEmpty()); // the row is written: acknowledged
        QCOMPARE(polling->pedidosAguardando(), QStringList{id});

        // Growing waits: 1 s, then 2 s.
        ciclo();
        // Retried right away no request goes out: the first wait of 1 s has not passed.
        QCOMPARE(c->sim().requestCount(Operation::OrderDetails), 1);
        c->avanca(1000);
        ciclo();
        QCOMPARE(c->sim().requestCount(Operation::OrderDetails), 2);
        QCOMPARE(linha(id)["pedido"].toString(), QString());
        // 1999 ms into the 2 s wait nothing goes out; 1 ms more and the third request succeeds.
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
        // Five cycles, one poll each.
        QCOMPARE(c->sim().requestCount(Operation::Polling), 5);
    }

    void desisteDepoisDaJanela()
    {
        // The details never come; the loop runs at most 20 cycles, one second apart, until nothing
        // waits.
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
        // The null array means a response cut in half; the data tag is checked too so only that
        // row takes the malformed path.
        if (corpo.isNull() && QByteArray(QTest::currentDataTag()) == "cortado ao meio") {
            f.malformedNext = 1;
        } else {
            // The other rows serve a list and an empty body, neither a usable order document.
            f.cannedNext = 1;
            f.cannedBody = corpo;
        }
        c->sim().setFaults(Operation::OrderDetails, f);
        const QString id = c->novoPedido();
        ciclo();
        // A bad document leaves the row without details, yet the event is acknowledged and the
        // fetch is made again one second later.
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
        // The poll answers 429 with a 3 s retry: at 2 s no new poll goes out, and at 3 s it does
        // and the row is written.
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
        // Detail fetches answer 429 with a 2 s retry; neither details nor polls go out at 1 s, and
        // at 2 s both orders get their documents.
        f.retryAfterSeconds = 2;
        c->sim().setFaults(Operation::OrderDetails, f);
        ciclo();
        // Both rows are written and every event acknowledged; details wait out the 429.
        QCOMPARE(c->polling().size(), 2);
        QVERIFY(c->sim().pendingEventIds().isEmpty());
        const int pedidos = c->sim().requestCount(Operation::OrderDetails);
        c->avanca(1000);
        ciclo();
        QCOMPARE(c->sim().requestCount(Operation::OrderDetails), pedidos);
        QCOMPARE(c->sim().requestCount(Operation::Polling), 1); // the 429 holds the polls too
        c->avanca(1000);
        ciclo();
        for (const QString& id : ids)
            QCOMPARE(objeto(linha(id)["pedido"].toString()), c->sim().orderDocument(id));
    }

    // Every event with an id is stored and acknowledged in one request, whatever it holds; only
    // order-status events of an order write its row.
    void loteEstranhoConfirmadoInteiro()
    {
        const QString id = c->sim().addOrder();
        // A batch of e1 without orderId, e2 with a 31-character code, e3 without codes, e4 valid,
        // an object without id and a bare number.
        const QJsonArray lote{
            QJsonObject{{"id", "e1"}, {"code", "PLC"}, {"fullCode", "PLACED"}},
            QJsonObject{
                {"id", "e2"}, {"orderId", "o-longo"}, {"code", QString(31, 'X')}, {"fullCode", "PLACED"}},
            QJsonObject{{"id", "e3"}, {"orderId", "o-sem-codigos"}},
            QJsonObject{{"id", "e4"}, {"orderId", id}, {"code", "PLC"}, {"fullCode", "PLACED"}},
            QJsonObject{{"code", "PLC"}},
            QJsonValue(5),
        };
        Faults f;
        f.cannedNext = 1;
        f.cannedBody = QJsonDocument(lote).toJson();
        c->sim().setFaults(Operation::Polling, f);
        ciclo();
        // Only e4, an order the simulator knows with a status code, writes a row.
        QCOMPARE(c->polling().keys(), QStringList{id});
        const QList<RecordedRequest> confirmacoes = c->sim().requests(Operation::Acknowledgment);
        QCOMPARE(confirmacoes.size(), 1);
        // The acknowledgment lists the four ids in batch order, each as an object holding only its
        // id.
        QCOMPARE(QJsonDocument::fromJson(confirmacoes.first().body).array(),
                 (QJsonArray{QJsonObject{{"id", "e1"}}, QJsonObject{{"id", "e2"}}, QJsonObject{{"id", "e3"}},
                             QJsonObject{{"id", "e4"}}}));
        const QHash<QString, QVariantMap> caixa = c->caixa();
        QCOMPARE(caixa.size(), 4);
        // The 31-character code is stored in the inbox unchanged.
        QCOMPARE(caixa["e2"]["code"].toString(), QString(31, 'X'));
        for (const QVariantMap& evento : caixa)
            QVERIFY(!evento["processadoem"].isNull());
        // The object without id and the number are both discarded as events without an id; e1
        // alone lacks an orderId.
        QCOMPARE(c->textoDoLog().count(QStringLiteral("Evento sem id descartado")), 2);
        QCOMPARE(c->textoDoLog().count(QStringLiteral("sem orderId")), 1);
        // e2's code and e3's missing one.
        QCOMPARE(c->textoDoLog().count(QStringLiteral("Código de evento desconhecido")), 2);
    }

    // More orders due again than go out at once: those due the longest go first.
    void reprisesMaisAntigasPrimeiro()
    {
        c->sim().setOrderNotFoundFirst(1);
        QStringList ids;
        // Orders are created and cycled 10 ms apart, so their due times follow creation order.
        for (int i = 0; i < 12; ++i) {
            ids << c->novoPedido();
            ciclo();
            c->avanca(10);
        }
        QCOMPARE(polling->pedidosAguardando().size(), 12);
        // Two seconds later all twelve are due; clearing the records leaves only this cycle's
        // requests.
        c->avanca(2000);
        c->sim().clearRecords();
        ciclo();
        QStringList buscados;
        for (const RecordedRequest& r : c->sim().requests(Operation::OrderDetails))
            buscados << r.path.section(QLatin1Char('/'), -1);
        QCOMPARE(buscados.size(), 12);
        // Four at a time: the first four out are the four oldest, in some order.
        QStringList primeiros = buscados.mid(0, 4);
        primeiros.sort();
        QStringList maisAntigos = ids.mid(0, 4);
        maisAntigos.sort();
        QCOMPARE(primeiros, maisAntigos);
        QVERIFY(polling->pedidosAguardando().isEmpty());
    }

    void respostaDeEventosRuim_data()
    {
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<int>("confirmacoes");
        // Text that is not JSON is not acknowledged; a single object with an id is acknowledged as
        // a one-element list.
        QTest::newRow("não é JSON") << QByteArray("[{\"id\":") << 0;
        QTest::newRow("objeto com id") << QByteArray(R"({"id":"e1"})") << 1;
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
            QCOMPARE(c->sim().requests(Operation::Acknowledgment).value(0).body,
                     QByteArray(R"([{"id":"e1"}])"));
    }

    void depoisDoReinicioTentaUmaVez()
    {
        const QString conhecido = c->sim().addOrder();
        c->sim().setOrderNotFoundFirst(0);
        // Rows written straight to the table with empty details; "sumiu" is an order the simulator
        // does not have.
        for (const QString& id : {conhecido, QStringLiteral("sumiu")})
            c->admin().exec(QStringLiteral("insert into polling (orderid, code, fullcode, pedido, tipo) "
                                           "values (:o, 'PLC', 'PLACED', '', 'BALCAO')"),
                            {{"o", id}});
        Faults nada;
        nada.cannedNext = 1;
        nada.cannedStatus = 204;
        // The poll brings no events, so only the rows already in the table are looked at.
        c->sim().setFaults(Operation::Polling, nada);
        ciclo();
        QCOMPARE(objeto(linha(conhecido)["pedido"].toString()), c->sim().orderDocument(conhecido));
        // The missing order is fetched once, stays without details and is not put on the waiting
        // list.
        QCOMPARE(linha(QStringLiteral("sumiu"))["pedido"].toString(), QString());
        QVERIFY(polling->pedidosAguardando().isEmpty());
        c->avanca(60000);
        ciclo();
        // A minute later neither order is fetched again: two requests in all.
        QCOMPARE(c->sim().requestCount(Operation::OrderDetails), 2);
    }
};

QV_IFOOD_TESTE_MAIN(TestPollingIfood)
#include "tst_pollingifood.moc"
