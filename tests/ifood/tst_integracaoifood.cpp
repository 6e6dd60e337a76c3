// The integration as the main window uses it: the worker thread, its timers and its signals,
// the activation through the window's dialogs, closing with a request in progress.
#include "CenarioIfood.h"
#include "ScriptedDialogs.h"
#include "ifood/IntegracaoIfoodWorker.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

using namespace ifoodsim;

class TestIntegracaoIfood : public QObject
{
    Q_OBJECT

    std::unique_ptr<CenarioIfood> c;

    std::unique_ptr<IntegracaoIfoodWorker> integracao(ConnectionSettings banco = {})
    {
        if (banco.database.isEmpty())
            banco = c->banco().settings();
        ConfiguracaoIfood cfg = c->configuracao();
        cfg.relogio = {}; // the real clock: the worker runs on its own thread
        return std::make_unique<IntegracaoIfoodWorker>(banco, cfg);
    }

private slots:
    void init() { c = std::make_unique<CenarioIfood>(); }
    void cleanup() { c.reset(); }

    void naoAtivadoInsereALinha()
    {
        auto i = integracao();
        QSignalSpy nao(i.get(), &IntegracaoIfood::naoAtivado);
        i->iniciar();
        QVERIFY(nao.wait(5000));
        QCOMPARE(c->admin().scalar("select count(*) from integracao").toInt(), 1);
        QTest::qWait(300);
        QVERIFY(c->sim().requests().isEmpty()); // no iFood request at all
    }

    void falhaAoAbrir()
    {
        ConnectionSettings errado = c->banco().settings();
        errado.database = QStringLiteral("nao_existe_banco");
        auto i = integracao(errado);
        QSignalSpy falha(i.get(), &IntegracaoIfood::falhaAbertura);
        i->iniciar();
        QVERIFY(falha.wait(10000));
        QVERIFY(!falha.first().first().toString().isEmpty());
        // The window retries: the same object answers again.
        i->iniciar();
        QVERIFY(falha.wait(10000));
    }

    void ativacaoDePontaAPonta()
    {
        ScriptedDialogs dialogos;
        auto i = integracao();
        QUrl aberto;
        i->setAbreEndereco([&](const QUrl& url) {
            aberto = url;
            // The merchant reads the code on the page the address shows.
            const QString usuario = QUrlQuery(url).queryItemValue(QStringLiteral("code"));
            dialogos.answerCampo(true, c->sim().authorizationCode(usuario));
            return true;
        });
        QSignalSpy nao(i.get(), &IntegracaoIfood::naoAtivado);
        i->iniciar();
        QVERIFY(nao.wait(5000));
        QSignalSpy fim(i.get(), &IntegracaoIfoodWorker::ativacaoTerminada);
        i->ativar();
        QVERIFY(fim.wait(10000));
        QCOMPARE(fim.first().first().toBool(), true);
        QVERIFY(aberto.toString().startsWith(c->sim().baseUrl() + "/verification"));
        const ScriptedDialogs::Call pergunta = dialogos.calls().value(0);
        QCOMPARE(pergunta.campo.titulo, QStringLiteral("Ativação Ifood"));
        QCOMPARE(pergunta.campo.prompt, QStringLiteral("Informe o código de autorização gerado"));
        QCOMPARE(pergunta.campo.operacao, tcString);
        const QVariantMap linha = c->integracao();
        QVERIFY(!linha["if_accesstoken"].toString().isEmpty());
        QCOMPARE(linha["if_merchantid"].toString(), QStringLiteral("9f1c2a77-5b3e-4d8a-a6f0-2e4b7c913d55"));
        // No polling in this run.
        QTest::qWait(300);
        QCOMPARE(c->sim().requestCount(Operation::Polling), 0);
        i.reset();

        // The next start runs.
        auto depois = integracao();
        QSignalSpy rodando(depois.get(), &IntegracaoIfood::emExecucao);
        depois->iniciar();
        QVERIFY(rodando.wait(5000));
        QVERIFY(aguarda([&] { return c->sim().requestCount(Operation::Polling) >= 2; }));
    }

    void ativacaoCanceladaOuEmBranco_data()
    {
        QTest::addColumn<bool>("confirma");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QStringList>("alertas");
        QTest::newRow("cancelada") << false << QString() << QStringList();
        QTest::newRow("em branco") << true << QStringLiteral("   ")
                                   << QStringList{QStringLiteral("Codigo de autorização invalido")};
    }
    void ativacaoCanceladaOuEmBranco()
    {
        QFETCH(bool, confirma);
        QFETCH(QString, codigo);
        QFETCH(QStringList, alertas);
        ScriptedDialogs dialogos;
        dialogos.answerCampo(confirma, codigo);
        if (!alertas.isEmpty())
            dialogos.answerAlerta(true);
        auto i = integracao();
        QSignalSpy fim(i.get(), &IntegracaoIfoodWorker::ativacaoTerminada);
        i->ativar();
        QVERIFY(fim.wait(10000));
        QCOMPARE(fim.first().first().toBool(), false);
        QCOMPARE(dialogos.alertTexts(), alertas);
        QCOMPARE(c->sim().requestCount(Operation::Token), 0);
        QVERIFY(c->integracao().value("if_usercode").toString().isEmpty());
    }

    void ativacaoComErroMostraAMensagem()
    {
        ScriptedDialogs dialogos;
        dialogos.answerAlerta(true);
        Faults f;
        f.cannedNext = 1;
        f.cannedBody = "[]";
        c->sim().setFaults(Operation::UserCode, f);
        auto i = integracao();
        QSignalSpy fim(i.get(), &IntegracaoIfoodWorker::ativacaoTerminada);
        i->ativar();
        QVERIFY(fim.wait(10000));
        QVERIFY(aguarda([&] { return !dialogos.alertTexts().isEmpty(); }));
        QCOMPARE(dialogos.alertTexts(), QStringList{QStringLiteral("Erro ao Ativar API")});
    }

    void tokenRecusadoNaPartida()
    {
        c->ativa();
        c->sim().revokeAuthorization();
        auto i = integracao();
        QSignalSpy recusado(i.get(), &IntegracaoIfood::tokenRecusado);
        QSignalSpy rodando(i.get(), &IntegracaoIfood::emExecucao);
        i->iniciar();
        QVERIFY(recusado.wait(5000));
        QTest::qWait(300);
        QCOMPARE(rodando.size(), 0);
        QCOMPARE(c->sim().requestCount(Operation::Polling), 0);
        QCOMPARE(c->integracao()["if_accesstoken"].toString(), QString());
    }

    void emExecucaoMostraEGravaPedidos()
    {
        c->ativa();
        StoreStatus fechada;
        fechada.state = QStringLiteral("CLOSED");
        fechada.message = {QStringLiteral("Loja fechada"), QStringLiteral("Fora do horário")};
        fechada.validations = {{QStringLiteral("Horário"), QStringLiteral("Abre às 18h")}};
        c->sim().setStoreStatus(fechada);
        auto i = integracao();
        QSignalSpy telas(i.get(), &IntegracaoIfood::statusLoja);
        QSignalSpy rodando(i.get(), &IntegracaoIfood::emExecucao);
        i->iniciar();
        QVERIFY(rodando.wait(5000));
        QCOMPARE(telas.size(), 1); // shown once at the start
        StatusLojaTela tela = telas.first().first().value<StatusLojaTela>();
        QCOMPARE(tela.status, QStringLiteral("Loja fechada"));
        QCOMPARE(tela.cor, QStringLiteral("gray"));

        const QString id = c->novoPedido();
        QVERIFY(aguarda([&] { return c->quantasLinhas(id) == 1 && c->sim().pendingEventIds().isEmpty(); }));

        // The status changes on iFood; the fetch stores it, the display shows it.
        StoreStatus aberta;
        aberta.message = {QStringLiteral("Loja aberta"), QString()};
        c->sim().setStoreStatus(aberta);
        QVERIFY(aguarda([&] {
            return !telas.isEmpty() &&
                   telas.last().first().value<StatusLojaTela>().cor == QLatin1String("green");
        }));
    }

    void revogadoDuranteAExecucaoParaOPolling()
    {
        c->ativa();
        auto i = integracao();
        QSignalSpy rodando(i.get(), &IntegracaoIfood::emExecucao);
        QSignalSpy ciclos(i.get(), &IntegracaoIfoodWorker::pollingConcluido);
        i->iniciar();
        QVERIFY(rodando.wait(5000));
        QVERIFY(ciclos.wait(5000));
        c->sim().revokeAuthorization();
        QVERIFY(aguarda([&] { return c->integracao()["if_accesstoken"].toString().isEmpty(); }));
        const int feitos = ciclos.size();
        const int pedidos = c->sim().requestCount(Operation::Polling);
        QTest::qWait(600);
        QVERIFY(ciclos.size() <= feitos + 1);
        QVERIFY(c->sim().requestCount(Operation::Polling) <= pedidos + 1);
        const int depois = c->sim().requestCount(Operation::Polling);
        QTest::qWait(600);
        QCOMPARE(c->sim().requestCount(Operation::Polling), depois);
        // The store-status fetch goes on.
        QVERIFY(c->sim().requestCount(Operation::StoreStatus) > 1);
    }

    void janelaNaoEsperaOIfood()
    {
        c->ativa();
        auto i = integracao();
        QSignalSpy rodando(i.get(), &IntegracaoIfood::emExecucao);
        i->iniciar();
        QVERIFY(rodando.wait(5000));
        Faults parado;
        parado.hangNext = -1;
        c->sim().setFaults(Operation::Polling, parado);
        QVERIFY(aguarda([&] {
            const QList<RecordedRequest> feitos = c->sim().requests(Operation::Polling);
            return !feitos.isEmpty() && feitos.constLast().status == 0;
        }));
        // The window's thread keeps turning while the worker waits on iFood.
        int batidas = 0;
        QTimer relogio;
        connect(&relogio, &QTimer::timeout, [&] { ++batidas; });
        relogio.start(10);
        QTest::qWait(500);
        QVERIFY2(batidas >= 20, qPrintable(QString::number(batidas)));

        // Closing does not wait for the hung request, and leaves nothing half-done.
        QElapsedTimer fecha;
        fecha.start();
        i->encerrar();
        QVERIFY2(fecha.elapsed() < 1500, qPrintable(QString::number(fecha.elapsed())));
        const int pedidos = c->sim().requests().size();
        QTest::qWait(300);
        QCOMPARE(c->sim().requests().size(), pedidos);
    }

    void encerrarNoMeioDoCicloNaoConfirma()
    {
        c->ativa();
        const QStringList ids{c->novoPedido(), c->novoPedido()};
        Faults lento;
        lento.hangNext = -1;
        c->sim().setFaults(Operation::OrderDetails, lento);
        auto i = integracao();
        QSignalSpy rodando(i.get(), &IntegracaoIfood::emExecucao);
        i->iniciar();
        QVERIFY(rodando.wait(5000));
        QVERIFY(aguarda([&] { return c->sim().requestCount(Operation::OrderDetails) >= 1; }));
        i->encerrar();
        QCOMPARE(c->sim().requestCount(Operation::Acknowledgment), 0);
        QCOMPARE(c->sim().pendingEventIds().size(), 2);
        QVERIFY(c->polling().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestIntegracaoIfood)
#include "tst_integracaoifood.moc"
