// How the polling cycle writes `polling` rows, against the simulator and the real database:
// values fitted to the table and to a LATIN1 company database, documents the order model
// refuses, rows that fail or wait on another session's locks, and a table without its unique
// index on orderid. No event is acknowledged before its row is written.
#include "ApoioIfood.h"
#include "CenarioIfood.h"
#include "platform/data/DbError.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <future>
#include <memory>
#include <thread>

using namespace ifoodsim;

Q_DECLARE_METATYPE(TestDatabase::Template)

namespace {

QJsonObject objeto(const QString& texto)
{
    return QJsonDocument::fromJson(texto.toUtf8()).object();
}

// Another session of the server that runs `sql` in a transaction of its own and keeps it open
// (with its locks) until released, or for 10 s at most.
class OutraSessao
{
public:
    OutraSessao(const ConnectionSettings& banco, const QString& sql, const QVariantMap& parametros = {})
    {
        std::promise<QString> pronta;
        std::future<QString> aberta = pronta.get_future();
        m_thread = std::thread([this, banco, sql, parametros, pronta = std::move(pronta)]() mutable {
            try {
                Connection conexao(banco);
                conexao.exec(QStringLiteral("begin"));
                conexao.query(sql, parametros);
                pronta.set_value(QString());
                m_liberar.get_future().wait_for(std::chrono::seconds(10));
                conexao.exec(QStringLiteral("rollback"));
            } catch (const DbError& e) {
                pronta.set_value(e.message());
            }
        });
        const QString erro = aberta.get();
        if (!erro.isEmpty())
            qFatal("a outra sessão falhou: %s", qPrintable(erro));
    }
    ~OutraSessao() { libera(); }
    void libera()
    {
        if (!m_thread.joinable())
            return;
        m_liberar.set_value();
        m_thread.join();
    }

private:
    std::promise<void> m_liberar;
    std::thread m_thread;
};

const QString kPizza = QString::fromUtf8("\xF0\x9F\x8D\x95");

} // namespace

class TestGravacaoPolling : public QObject
{
    Q_OBJECT

    std::unique_ptr<CenarioIfood> m_cenario;

    // An activated scenario, its acknowledgements checked after the test against the inbox.
    CenarioIfood& cenario(TestDatabase::Template modelo = TestDatabase::Template::Current)
    {
        m_cenario = std::make_unique<CenarioIfood>(CenarioIfood::configuracaoSimulador(), modelo);
        m_cenario->ativa();
        return *m_cenario;
    }

    static QString dataHoraPedido(CenarioIfood& c, const QString& orderId)
    {
        return c.admin()
            .scalar(QStringLiteral("select datahorapedido::text from polling where orderid = :o"),
                    {{"o", orderId}})
            .toString();
    }

private slots:
    void cleanup()
    {
        if (m_cenario && !QTest::currentTestFailed())
            QCOMPARE(m_cenario->confirmacoesForaDeOrdem(), QString());
        m_cenario.reset();
    }

    void valoresAjustadosATabela_data()
    {
        QTest::addColumn<TestDatabase::Template>("modelo");
        QTest::addColumn<QString>("displayId");
        QTest::addColumn<QString>("fullCode");
        QTest::addColumn<QString>("pizzaNoDocumento");
        // "Pedido 🍕 " is 9 characters in UTF-8 and 20 once the pizza is escaped.
        QTest::newRow("UTF8") << TestDatabase::Template::Current
                              << "Pedido " + kPizza + " " + QString(91, 'x')
                              << QString::fromUtf8("CONFIRMAÇÃO ✓ ") + QString(16, 'y') << kPizza;
        QTest::newRow("LATIN1") << TestDatabase::Template::CurrentLatin1
                                << "Pedido \\ud83c\\udf55 " + QString(80, 'x')
                                << QString::fromUtf8("CONFIRMAÇÃO \\u2713 ") + QString(11, 'y')
                                << "\\ud83c\\udf55";
    }
    void valoresAjustadosATabela()
    {
        QFETCH(TestDatabase::Template, modelo);
        QFETCH(QString, displayId);
        QFETCH(QString, fullCode);
        QFETCH(QString, pizzaNoDocumento);
        CenarioIfood& c = cenario(modelo);
        PollingNaThread p(c);
        QJsonObject documento = objeto(textoAlterado(lerFixture("pedido_entrega_imediato.json"), "displayId",
                                                     "Pedido " + kPizza + " " + QString(120, 'x')));
        documento = alterado(documento, "customer/name", "Mariana " + kPizza + " Souza").toObject();
        const QString id = c.sim().addOrderDocument(documento);
        c.sim().addEvent(id, "CFM", QString::fromUtf8("CONFIRMAÇÃO ✓ ") + QString(40, 'y'));
        p.ciclo();
        p.ciclo();

        const QVariantMap l = c.polling().value(id);
        QCOMPARE(l["displayid"].toString(), displayId);
        QCOMPARE(l["fullcode"].toString(), fullCode);
        QCOMPARE(l["code"].toString(), QStringLiteral("CFM"));
        QCOMPARE(l["tipo"].toString(), QStringLiteral("ENTREGA"));
        const QString pedido = l["pedido"].toString();
        QCOMPARE(objeto(pedido), documento);
        QVERIFY(pedido.contains(pizzaNoDocumento));
        QVERIFY(c.sim().pendingEventIds().isEmpty());
        QCOMPARE(c.sim().acknowledgedEventIds().size(), 2);
        // The encoding is reported once, and only when it is not UTF-8.
        const bool latin1 = modelo == TestDatabase::Template::CurrentLatin1;
        QCOMPARE(c.textoDoLog().count(QStringLiteral("usa a codificação LATIN1, não UTF-8")), latin1 ? 1 : 0);
    }

    void documentoForaDoModeloGravado_data()
    {
        QTest::addColumn<QString>("documento");
        QTest::addColumn<QString>("displayId");
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("dataHora");
        const QByteArray entrega = lerFixture("pedido_entrega_imediato.json");
        const QString criado = QStringLiteral("2024-05-10 19:15:31.482");
        QTest::newRow("benefits vazio") << textoAlterado(entrega, "benefits", QJsonArray()) << "7A2F"
                                        << "ENTREGA" << criado;
        QTest::newRow("total incompleto")
            << R"({"id":"p-2","displayId":"X1","orderType":"delivery","createdAt":"2024-05-10T22:15:31.482Z",)"
               R"("total":{"subTotal":1}})"
            << "X1"
            << "ENTREGA" << criado;
        QTest::newRow("orderType que não é texto")
            << textoAlterado(textoAlterado(entrega, "benefits", QJsonArray()).toUtf8(), "orderType", 5)
            << "7A2F"
            << "BALCAO" << criado;
        QTest::newRow("sem createdAt nem displayId")
            << R"({"id":"p-4","displayId":7,"orderType":"DELIVERY","items":{}})"
            << ""
            << "ENTREGA"
            << "1899-12-30 00:00:00";
    }
    void documentoForaDoModeloGravado()
    {
        QFETCH(QString, documento);
        QFETCH(QString, displayId);
        QFETCH(QString, tipo);
        QFETCH(QString, dataHora);
        CenarioIfood& c = cenario();
        PollingNaThread p(c);
        const QString id = c.sim().addOrderDocument(objeto(documento));
        p.ciclo();
        const QVariantMap l = c.polling().value(id);
        QCOMPARE(objeto(l["pedido"].toString()), objeto(documento));
        QCOMPARE(l["displayid"].toString(), displayId);
        QCOMPARE(l["tipo"].toString(), tipo);
        QCOMPARE(dataHoraPedido(c, id), dataHora);
        QVERIFY(c.sim().pendingEventIds().isEmpty());
        QVERIFY(p.polling.pedidosAguardando().isEmpty());
        // Never fetched again, neither in time nor on a later event.
        c.avanca(60000);
        c.novoEvento(id, OrderStage::Confirmed);
        p.ciclo();
        QCOMPARE(c.sim().requestCount(Operation::OrderDetails), 1);
        QCOMPARE(c.polling().value(id)["code"].toString(), QStringLiteral("CFM"));
    }

    // A row the database refuses (here a trigger of another program) keeps its event in the inbox,
    // tried again at growing intervals, while every event is acknowledged at once and the other
    // orders of the batch are stored.
    void gravacaoQueFalhaNaoSeguraAsOutras()
    {
        CenarioIfood& c = cenario();
        c.admin().exec(QStringLiteral("create table recusados (orderid text)"));
        c.admin().exec(QStringLiteral("create sequence tentativas"));
        c.admin().exec(QStringLiteral(
            "create function recusa() returns trigger language plpgsql as $$ begin "
            "if exists (select 1 from recusados where orderid = new.orderid) then "
            "perform nextval('tentativas'); raise exception 'pedido recusado'; end if; return new; end $$"));
        c.admin().exec(QStringLiteral("create trigger trrecusa before insert or update on polling for each "
                                      "row execute function recusa()"));
        const auto tentativas = [&c] {
            return c.admin()
                .scalar(
                    QStringLiteral("select case when is_called then last_value else 0 end from tentativas"))
                .toInt();
        };
        PollingNaThread p(c);
        const QString recusado = c.novoPedido();
        const QString aceito = c.novoPedido();
        c.admin().exec(QStringLiteral("insert into recusados values (:o)"), {{"o", recusado}});

        p.ciclo();
        QCOMPARE(c.polling().keys(), QStringList{aceito});
        QVERIFY(c.sim().pendingEventIds().isEmpty());
        QCOMPARE(p.polling.gravacoesAguardando(), QStringList{recusado});
        QCOMPARE(tentativas(), 1);
        const QVariantMap naCaixa = c.caixa().value(c.sim().acknowledgedEventIds().constFirst());
        QCOMPARE(naCaixa["orderid"].toString(), recusado);
        QVERIFY(naCaixa["processadoem"].isNull());
        QCOMPARE(naCaixa["tentativas"].toInt(), 1);
        QVERIFY(naCaixa["erro"].toString().contains(QStringLiteral("pedido recusado")));
        // Waits of 1 s, then 2 s, as a details request that fails.
        p.ciclo();
        QCOMPARE(tentativas(), 1);
        c.avanca(1000);
        p.ciclo();
        QCOMPARE(tentativas(), 2);
        c.avanca(1999);
        c.novoPedido(); // new orders are not held back meanwhile
        p.ciclo();
        QCOMPARE(tentativas(), 2);
        QCOMPARE(c.polling().size(), 2);
        c.avanca(1);
        p.ciclo();
        QCOMPARE(tentativas(), 3);

        c.admin().exec(QStringLiteral("delete from recusados"));
        c.avanca(4000);
        p.ciclo();
        QCOMPARE(objeto(c.polling().value(recusado)["pedido"].toString()), c.sim().orderDocument(recusado));
        QVERIFY(c.sim().pendingEventIds().isEmpty());
        QVERIFY(p.polling.gravacoesAguardando().isEmpty());
        QVERIFY(c.textoDoLog().contains(QStringLiteral("pedido recusado")));
    }

    // Another session holds an order's row locked: the cycle waits no longer than the lock
    // time-out, leaves that order's event pending in the inbox and stores it once the lock is gone.
    void linhaPresaPorOutraSessao()
    {
        CenarioIfood& c = cenario();
        c.configuracao().lockTimeoutMs = 300;
        PollingNaThread p(c);
        const QString preso = c.novoPedido();
        const QString livre = c.novoPedido();
        p.ciclo();
        c.novoEvento(preso, OrderStage::Confirmed);
        c.novoEvento(livre, OrderStage::Confirmed);
        {
            OutraSessao outra(c.banco().settings(),
                              QStringLiteral("select codpolling from polling where orderid = :o for update"),
                              {{"o", preso}});
            p.ciclo();
            QVERIFY(c.sim().pendingEventIds().isEmpty());
            QCOMPARE(c.polling().value(preso)["code"].toString(), QStringLiteral("PLC"));
            QCOMPARE(c.polling().value(livre)["code"].toString(), QStringLiteral("CFM"));
            QCOMPARE(p.polling.gravacoesAguardando(), QStringList{preso});
        }
        c.avanca(c.configuracao().esperaPedidoMs);
        p.ciclo();
        QCOMPARE(c.polling().value(preso)["code"].toString(), QStringLiteral("CFM"));
        QVERIFY(p.polling.gravacoesAguardando().isEmpty());
    }

    // The whole table locked: a cycle gives up after its second time-out instead of waiting on
    // every order in turn.
    void tabelaPresaEncerraOCiclo()
    {
        CenarioIfood& c = cenario();
        c.configuracao().lockTimeoutMs = 200;
        PollingNaThread p(c);
        const QStringList ids{c.novoPedido(), c.novoPedido(), c.novoPedido()};
        {
            OutraSessao outra(c.banco().settings(), QStringLiteral("lock table polling in exclusive mode"));
            p.ciclo();
            QVERIFY(c.polling().isEmpty());
            QCOMPARE(c.sim().requestCount(Operation::Acknowledgment), 1);
            QCOMPARE(p.polling.gravacoesAguardando().size(), 2);
        }
        c.avanca(c.configuracao().esperaPedidoMs);
        p.ciclo();
        QCOMPARE(c.polling().size(), 3);
        QVERIFY(c.sim().pendingEventIds().isEmpty());
    }

    // The inbox cannot take the batch (held by another session past the lock time-out): nothing is
    // acknowledged, and the batch delivered again is stored and acknowledged once it can be.
    void caixaPresaNaoConfirma()
    {
        CenarioIfood& c = cenario();
        c.configuracao().lockTimeoutMs = 200;
        PollingNaThread p(c);
        const QString id = c.novoPedido();
        {
            OutraSessao outra(c.banco().settings(),
                              QStringLiteral("lock table ifood_evento in exclusive mode"));
            p.ciclo();
            QCOMPARE(c.sim().requestCount(Operation::Acknowledgment), 0);
            QCOMPARE(c.sim().pendingEventIds().size(), 1);
            QVERIFY(c.polling().isEmpty());
        }
        p.ciclo();
        QVERIFY(c.sim().pendingEventIds().isEmpty());
        QCOMPARE(c.quantasLinhas(id), 1);
        QVERIFY(c.textoDoLog().contains(QStringLiteral("Eventos não guardados")));
    }

    // Whether a write inserted the order's row, which is what announces a new order, with and
    // without the unique index: a row written again, or completed with its document, is not new.
    void gravaDizSeALinhaENova_data()
    {
        QTest::addColumn<bool>("comIndice");
        QTest::newRow("com índice único") << true;
        QTest::newRow("sem índice único") << false;
    }
    void gravaDizSeALinhaENova()
    {
        QFETCH(bool, comIndice);
        CenarioIfood& c = cenario();
        if (!comIndice)
            c.admin().exec(QStringLiteral("drop index uqpolling_orderid"));
        IfoodNaThread t(c);
        GravacaoPolling gravacao(t.dm.conexao());
        gravacao.le();
        GravacaoPolling::Linha linha{QStringLiteral("p-1"), QStringLiteral("PLC"), QStringLiteral("PLACED"),
                                     GravacaoPolling::Documento{QString(), QStringLiteral("BALCAO"), {}, {}}};
        QVERIFY(gravacao.grava(linha));
        QVERIFY(!gravacao.grava(linha));
        linha.documento->pedido = QStringLiteral("{\"id\":\"p-1\"}");
        QVERIFY(!gravacao.grava(linha));
        QCOMPARE(c.quantasLinhas(QStringLiteral("p-1")), 1);
        QCOMPARE(c.polling().value(QStringLiteral("p-1"))["pedido"].toString(), linha.documento->pedido);
    }

    // A database where the unique index on orderid could not be made (the table already held
    // duplicates), or lost it while the program runs: every row of an order is updated, and a new
    // order still gets one row.
    void semIndiceUnicoDeOrderid_data()
    {
        QTest::addColumn<bool>("removidoDepois");
        QTest::newRow("desde o início") << false;
        QTest::newRow("removido depois da leitura") << true;
    }
    void semIndiceUnicoDeOrderid()
    {
        QFETCH(bool, removidoDepois);
        CenarioIfood& c = cenario();
        PollingNaThread p(c);
        if (removidoDepois) {
            c.novoPedido();
            p.ciclo();
            QCOMPARE(p.polling.retiraPedidosNovos().size(), 1);
        }
        c.admin().exec(QStringLiteral("drop index uqpolling_orderid"));
        const QString duplicado = c.novoPedido();
        for (int i = 0; i < 2; ++i)
            c.admin().exec(QStringLiteral("insert into polling (orderid, code, fullcode, pedido, tipo) "
                                          "values (:o, 'XXX', 'XXX', '{\"id\":1}', 'BALCAO')"),
                           {{"o", duplicado}});
        const QString novo = c.novoPedido();
        c.sim().clearRecords();
        p.ciclo();
        // Only the order that got a row of its own is new.
        const QList<PedidoNovo> novos = p.polling.retiraPedidosNovos();
        QCOMPARE(novos.size(), 1);
        QCOMPARE(novos.first().orderId, novo);
        QCOMPARE(novos.first().displayId, c.sim().orderDocument(novo)["displayId"].toString());
        c.novoEvento(novo, OrderStage::Confirmed);
        c.novoEvento(duplicado, OrderStage::Confirmed);
        p.ciclo();
        QVERIFY(p.polling.retiraPedidosNovos().isEmpty());
        QCOMPARE(c.quantasLinhas(novo), 1);
        QCOMPARE(objeto(c.polling().value(novo)["pedido"].toString()), c.sim().orderDocument(novo));
        QCOMPARE(c.quantasLinhas(duplicado), 2);
        QCOMPARE(c.admin()
                     .scalar(QStringLiteral(
                                 "select string_agg(distinct code, ',') from polling where orderid = :o"),
                             {{"o", duplicado}})
                     .toString(),
                 QStringLiteral("CFM"));
        QCOMPARE(c.sim().requestCount(Operation::OrderDetails), 1);
        QVERIFY(c.sim().pendingEventIds().isEmpty());
    }
};

QV_IFOOD_TESTE_MAIN(TestGravacaoPolling)
#include "tst_gravacaopolling.moc"
