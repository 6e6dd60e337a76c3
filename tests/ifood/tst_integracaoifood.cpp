// The integration as the main window uses it: the worker thread, its timers and its signals,
// the activation through the window's dialogs, a start that meets iFood out of reach, an address
// refused, closing with a request in progress or a job stuck on the database.
#include "CenarioIfood.h"
#include "FalhasSemResposta.h"
#include "ScriptedDialogs.h"
#include "base/ErrorLog.h"
#include "ifood/FrenteTrabalhadorIfood.h"
#include "ifood/TravaPolling.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

using namespace ifoodsim;

Q_DECLARE_METATYPE(ifoodsim::Faults)

namespace {

const QString kLoja = QStringLiteral("9f1c2a77-5b3e-4d8a-a6f0-2e4b7c913d55");

// A statement waiting on the lock that the test holds on `integracao`.
const QString kEsperandoTrava = QStringLiteral("select count(*) from pg_locks l join pg_class t on t.oid = "
                                               "l.relation where t.relname = 'integracao' and not l.granted");

// This program started again as a child: the integration starts, its worker gets stuck on the
// lock its parent holds, and the program closes as the shell does, the worker left behind.
int encerraComTrabalhoPreso()
{
    const QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
    ErrorLog::instance().setDirectory(amb.value(QStringLiteral("QV_PRESO_LOG")));
    ConnectionSettings banco;
    banco.host = amb.value(QStringLiteral("QV_PRESO_HOST"));
    banco.port = amb.value(QStringLiteral("QV_PRESO_PORTA")).toInt();
    banco.user = amb.value(QStringLiteral("QV_PRESO_USUARIO"));
    banco.password = amb.value(QStringLiteral("QV_PRESO_SENHA"));
    banco.database = amb.value(QStringLiteral("QV_PRESO_BANCO"));
    ConfiguracaoIfood cfg;
    cfg.url = QUrl(amb.value(QStringLiteral("QV_PRESO_URL")));
    cfg.esperaEncerramentoMs = 300;
    Connection espia(banco);
    FrenteTrabalhadorIfood integracao(banco, cfg);
    integracao.iniciar();
    const QDeadlineTimer prazo(10000);
    while (espia.scalar(kEsperandoTrava).toInt() == 0) {
        if (prazo.hasExpired())
            return 2;
        QThread::msleep(10);
    }
    integracao.encerrar();
    return 0;
}

} // namespace

class TestIntegracaoIfood : public QObject
{
    Q_OBJECT

    std::unique_ptr<CenarioIfood> c;

    std::unique_ptr<FrenteTrabalhadorIfood> integracao(ConnectionSettings banco = {})
    {
        if (banco.database.isEmpty())
            banco = c->banco().settings();
        ConfiguracaoIfood cfg = c->configuracao();
        cfg.relogio = {}; // the real clock: the worker runs on its own thread
        return std::make_unique<FrenteTrabalhadorIfood>(banco, cfg);
    }

    QStringList autorizacao()
    {
        const QVariantMap l = c->integracao();
        return {l["if_authorizationcode"].toString(), l["if_accesstoken"].toString(),
                l["if_refreshtoken"].toString()};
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
        QSignalSpy rodando(i.get(), &IntegracaoIfood::emExecucao);
        i->iniciar();
        QVERIFY(nao.wait(5000));
        QSignalSpy fim(i.get(), &FrenteTrabalhadorIfood::ativacaoTerminada);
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
        // The integration starts at once: status shown, polling.
        QVERIFY(aguarda([&] { return rodando.size() == 1; }));
        QVERIFY(aguarda([&] { return c->sim().requestCount(Operation::Polling) >= 2; }));
        QVERIFY(c->sim().requestCount(Operation::StoreStatus) >= 1);
        const QString id = c->novoPedido();
        QVERIFY(aguarda([&] { return c->quantasLinhas(id) == 1; }));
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
        QSignalSpy fim(i.get(), &FrenteTrabalhadorIfood::ativacaoTerminada);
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
        QSignalSpy fim(i.get(), &FrenteTrabalhadorIfood::ativacaoTerminada);
        i->ativar();
        QVERIFY(fim.wait(10000));
        QVERIFY(aguarda([&] { return !dialogos.alertTexts().isEmpty(); }));
        QCOMPARE(dialogos.alertTexts(), QStringList{QStringLiteral("Erro ao Ativar API")});
    }

    // A refusal at the start: by the renewal of a token near its expiry, or by the first call's
    // 401 and the one renewal it brings.
    void tokenRecusadoNaPartida_data()
    {
        QTest::addColumn<int>("minutos");
        QTest::addColumn<QStringList>("pedidos");
        QTest::newRow("vencendo: renovação recusada") << 5 << QStringList{"token"};
        QTest::newRow("válido: 401 e renovação recusada") << 360 << QStringList{"storeStatus", "token"};
    }
    void tokenRecusadoNaPartida()
    {
        QFETCH(int, minutos);
        QFETCH(QStringList, pedidos);
        c->ativa(kLoja, QDateTime::currentDateTime().addSecs(minutos * 60));
        c->sim().revokeAuthorization();
        auto i = integracao();
        QSignalSpy recusado(i.get(), &IntegracaoIfood::tokenRecusado);
        QSignalSpy rodando(i.get(), &IntegracaoIfood::emExecucao);
        i->iniciar();
        QVERIFY(recusado.wait(5000));
        QTest::qWait(300);
        QCOMPARE(rodando.size(), 0);
        QStringList feitos; // the refused requests, and nothing after
        for (const RecordedRequest& r : c->sim().requests())
            feitos << operationName(r.operation);
        QCOMPARE(feitos, pedidos);
        QCOMPARE(c->integracao()["if_accesstoken"].toString(), QString());
    }

    // The token is renewed at the start only when it expires within 10 minutes.
    void renovaNaPartidaSoPertoDoFim_data()
    {
        QTest::addColumn<int>("minutos");
        QTest::addColumn<int>("renovacoes");
        QTest::newRow("6 horas") << 360 << 0;
        QTest::newRow("11 minutos") << 11 << 0;
        QTest::newRow("9 minutos") << 9 << 1;
    }
    void renovaNaPartidaSoPertoDoFim()
    {
        QFETCH(int, minutos);
        QFETCH(int, renovacoes);
        c->ativa(kLoja, QDateTime::currentDateTime().addSecs(minutos * 60));
        auto i = integracao();
        QSignalSpy rodando(i.get(), &IntegracaoIfood::emExecucao);
        i->iniciar();
        QVERIFY(rodando.wait(5000));
        QVERIFY(aguarda([&] { return c->sim().requestCount(Operation::Polling) >= 2; }));
        QCOMPARE(c->sim().requestCount(Operation::Token), renovacoes);
    }

    // A shop computer that starts before its network: the start waits for iFood at growing
    // intervals, keeps the authorization, shows nothing, then runs as usual.
    void partidaSemIfoodTentaDeNovo_data()
    {
        QTest::addColumn<QString>("falha");
        QTest::addColumn<Faults>("falhas");
        QTest::newRow("rede fora") << "rede" << Faults();
        for (const FalhaSemResposta& f : falhasSemResposta(4, 8 * 1024 * 1024))
            QTest::newRow(qPrintable(f.nome)) << "token" << f.falhas;
    }
    void partidaSemIfoodTentaDeNovo()
    {
        QFETCH(QString, falha);
        QFETCH(Faults, falhas);
        ScriptedDialogs dialogos;                                  // any alert fails the test
        c->ativa(kLoja, QDateTime::currentDateTime().addSecs(60)); // renewed at the start
        const QStringList guardada = autorizacao();
        c->configuracao().timeoutHttpMs = 300;
        c->configuracao().limiteRespostaBytes = 1024 * 1024;
        c->configuracao().esperaReinicioMs = 200;
        c->configuracao().limiteReinicioMs = 800;
        if (falha == QLatin1String("rede"))
            c->sim().stop();
        else
            c->sim().setFaults(Operation::Token, falhas);
        auto i = integracao();
        QSignalSpy espera(i.get(), &FrenteTrabalhadorIfood::aguardandoIfood);
        QSignalSpy recusado(i.get(), &IntegracaoIfood::tokenRecusado);
        QSignalSpy rodando(i.get(), &IntegracaoIfood::emExecucao);
        i->iniciar();
        QVERIFY(aguarda([&] { return espera.size() == 4; }, 15000));
        QCOMPARE(autorizacao(), guardada);
        QCOMPARE(rodando.size(), 0);
        QCOMPARE(c->sim().requestCount(Operation::Polling), 0);
        if (falha == QLatin1String("rede"))
            QVERIFY(c->sim().resume());
        QVERIFY(rodando.wait(10000));
        QCOMPARE(recusado.size(), 0);
        QCOMPARE(dialogos.calls().size(), 0);
        QList<int> esperas;
        for (const QList<QVariant>& s : std::as_const(espera))
            esperas << s.first().toInt();
        QCOMPARE(esperas, (QList<int>{200, 400, 800, 800}));
        // The attempts that reached iFood came no sooner than their waits.
        const QList<RecordedRequest> tokens = c->sim().requests(Operation::Token);
        QCOMPARE(tokens.size(), falha == QLatin1String("rede") ? 1 : 5);
        for (int k = 1; k < tokens.size(); ++k) {
            const qint64 intervalo = tokens[k - 1].receivedAtUtc.msecsTo(tokens[k].receivedAtUtc);
            QVERIFY2(intervalo >= esperas[k - 1] - 20, qPrintable(QString::number(intervalo)));
        }
        QVERIFY(aguarda([&] { return c->sim().requestCount(Operation::Polling) >= 1; }));
        QVERIFY(c->textoDoLog().contains(QStringLiteral("O iFood não respondeu ao iniciar a integração")));
        QVERIFY(!c->textoDoLog().contains(CenarioIfood::kClientSecret));
    }

    // An address that would carry the secret and the tokens in clear text keeps everything off.
    void enderecoInseguroDesligaAIntegracao()
    {
        ScriptedDialogs dialogos;
        dialogos.answerAlerta(true).answerAlerta(true);
        c->ativa();
        const QStringList guardada = autorizacao();
        c->configuracao().url = QUrl(QStringLiteral("http://example.com"));
        auto i = integracao();
        QSignalSpy falhou(i.get(), &IntegracaoIfood::falhaInicio);
        i->iniciar();
        QVERIFY(falhou.wait(5000));
        const QString mensagem = falhou.first().first().toString();
        QVERIFY(mensagem.contains(QLatin1String("http://example.com")));
        QVERIFY(aguarda([&] { return dialogos.alertTexts().size() == 1; }));
        QCOMPARE(dialogos.alertTexts().first(), mensagem);
        QVERIFY(c->textoDoLog().contains(QStringLiteral("Endereço do iFood recusado")));

        // The activation is refused the same way, before anything is sent.
        QSignalSpy fim(i.get(), &FrenteTrabalhadorIfood::ativacaoTerminada);
        i->ativar();
        QVERIFY(fim.wait(5000));
        QCOMPARE(fim.first().first().toBool(), false);
        QVERIFY(aguarda([&] { return dialogos.alertTexts().size() == 2; }));
        QCOMPARE(dialogos.alertTexts().last(), mensagem);
        QTest::qWait(200);
        QVERIFY(c->sim().requests().isEmpty());
        QCOMPARE(autorizacao(), guardada);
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

    // Once iFood refused the token, the program sends nothing more: no token request with an
    // empty code, no polling, no store status.
    // The holder also lets the polling lock go at once and says so, so that another computer
    // activated again takes the orders over.
    void revogadoDuranteAExecucaoSilencia()
    {
        c->ativa(kLoja);
        auto i = integracao();
        QSignalSpy rodando(i.get(), &IntegracaoIfood::emExecucao);
        QSignalSpy recusado(i.get(), &IntegracaoIfood::tokenRecusado);
        QSignalSpy ciclos(i.get(), &FrenteTrabalhadorIfood::pollingConcluido);
        i->iniciar();
        QVERIFY(rodando.wait(5000));
        QVERIFY(ciclos.wait(5000));
        QVERIFY(c->sim().requestCount(Operation::StoreStatus) >= 1);
        c->sim().clearRecords();
        c->sim().revokeAuthorization();
        QVERIFY(aguarda([&] { return c->integracao()["if_accesstoken"].toString().isEmpty(); }));
        QTest::qWait(100); // the job that met the refusal ends
        const QList<RecordedRequest> ate = c->sim().requests();
        // Many store-status and polling intervals.
        QTest::qWait(1500);
        QCOMPARE(c->sim().requests().size(), ate.size());
        QCOMPARE(c->sim().requestCount(Operation::Token), 1);
        QCOMPARE(c->sim().requests(Operation::Token).constFirst().status, 401);
        QCOMPARE(c->integracao()["if_authorizationcode"].toString(), QString());
        QCOMPARE(recusado.size(), 1);
        Connection outroPrograma(c->banco().settings());
        TravaPolling trava(outroPrograma);
        QVERIFY(trava.tenta(kLoja));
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
        // A request is cancelled, not waited for: the worker ended in time.
        QVERIFY(!c->textoDoLog().contains(QStringLiteral("não terminou")));
    }

    // A job stuck where no cancel reaches it (a statement waiting on a lock) holds the close
    // only as long as the bound; the thread left behind ends on its own later.
    void encerrarComTrabalhoPresoTemLimite()
    {
        c->ativa();
        c->configuracao().esperaEncerramentoMs = 300;
        QSqlDatabase admin = c->admin().database();
        QVERIFY(admin.transaction());
        QVERIFY(QSqlQuery(admin).exec(QStringLiteral("lock table integracao in access exclusive mode")));
        auto i = integracao();
        i->iniciar();
        // pg_locks, not pg_stat_activity: the latter is a snapshot inside the admin's transaction.
        QVERIFY(aguarda([&] {
            QSqlQuery q(admin);
            return q.exec(kEsperandoTrava) && q.next() && q.value(0).toInt() == 1;
        }));
        QPointer<QThread> thread = i->findChild<QThread*>();
        QVERIFY(thread);
        QElapsedTimer fecha;
        fecha.start();
        i->encerrar();
        const qint64 levou = fecha.elapsed();
        QVERIFY2(levou >= 250 && levou < 2000, qPrintable(QString::number(levou)));
        QVERIFY(c->textoDoLog().contains(QStringLiteral("A integração iFood não terminou em 0.3 s")));
        i.reset(); // a running QThread destroyed here would end the process
        QVERIFY(thread);
        QVERIFY(admin.rollback());
        QVERIFY(aguarda([&] { return thread.isNull(); }));
        QVERIFY(c->sim().requests().isEmpty());
    }

    // The same, as a whole process: it ends at once and normally, the worker still stuck.
    void processoTerminaComTrabalhoPreso()
    {
        c->ativa();
        QSqlDatabase admin = c->admin().database();
        QVERIFY(admin.transaction());
        QVERIFY(QSqlQuery(admin).exec(QStringLiteral("lock table integracao in access exclusive mode")));
        QTemporaryDir pastaLog;
        const ConnectionSettings b = c->banco().settings();
        QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
        amb.insert(QStringLiteral("QV_PRESO_LOG"), pastaLog.path());
        amb.insert(QStringLiteral("QV_PRESO_HOST"), b.host);
        amb.insert(QStringLiteral("QV_PRESO_PORTA"), QString::number(b.port));
        amb.insert(QStringLiteral("QV_PRESO_USUARIO"), b.user);
        amb.insert(QStringLiteral("QV_PRESO_SENHA"), b.password);
        amb.insert(QStringLiteral("QV_PRESO_BANCO"), b.database);
        amb.insert(QStringLiteral("QV_PRESO_URL"), c->sim().baseUrl());
        QProcess filho;
        filho.setProcessEnvironment(amb);
        filho.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        filho.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--encerra-com-trabalho-preso")});
        const bool terminou = filho.waitForFinished(20000);
        QVERIFY(admin.rollback());
        QVERIFY(terminou);
        QCOMPARE(filho.exitStatus(), QProcess::NormalExit);
        QCOMPARE(filho.exitCode(), 0);
        QFile log(QDir(pastaLog.path()).filePath(QFileInfo(ErrorLog::instance().filePath()).fileName()));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(log.readAll()).contains(QStringLiteral("A integração iFood não terminou")));
    }

    // Another program polls the store (it holds the lock): this one shows the store's status
    // fetched with the token that program keeps in the row, read again before each request, and
    // neither polls nor writes; once the lock is free it takes over, renews the token and stores
    // the orders that waited.
    void outroProgramaRecebeOsPedidos()
    {
        c->ativa(kLoja, QDateTime::currentDateTime().addSecs(120));
        c->configuracao().tentativaPollingMs = 100;
        Connection outroPrograma(c->banco().settings());
        TravaPolling trava(outroPrograma);
        QVERIFY(trava.tenta(kLoja));
        const QVariantMap linha = c->integracao();
        auto i = integracao();
        QSignalSpy papel(i.get(), &IntegracaoIfood::recebePedidos);
        QSignalSpy telas(i.get(), &IntegracaoIfood::statusLoja);
        QSignalSpy ciclos(i.get(), &FrenteTrabalhadorIfood::pollingConcluido);
        i->iniciar();
        QVERIFY(aguarda([&] { return papel.size() == 1; }));
        QCOMPARE(papel.first().first().toBool(), false);
        QCOMPARE(telas.first().first().value<StatusLojaTela>().cor, QStringLiteral("green"));
        const QString id = c->novoPedido();
        QVERIFY(aguarda(
            [&] { return ciclos.size() >= 5 && c->sim().requestCount(Operation::StoreStatus) >= 3; }));
        QCOMPARE(c->sim().requestCount(Operation::Polling), 0);
        QCOMPARE(c->sim().requestCount(Operation::Token), 0);
        QCOMPARE(c->integracao(), linha);

        const IssuedTokens renovado = c->sim().issueTokens();
        c->admin().exec(QStringLiteral("update integracao set if_accesstoken = :a, if_refreshtoken = :r"),
                        {{"a", renovado.accessToken}, {"r", renovado.refreshToken}});
        QVERIFY(aguarda([&] {
            return c->sim().requests(Operation::StoreStatus).constLast().header("Authorization") ==
                   "Bearer " + renovado.accessToken.toUtf8();
        }));

        trava.libera();
        QVERIFY(aguarda([&] { return papel.size() == 2; }));
        QCOMPARE(papel.last().first().toBool(), true);
        QVERIFY(aguarda([&] { return c->quantasLinhas(id) == 1 && c->sim().pendingEventIds().isEmpty(); }));
        QCOMPARE(c->sim().requestCount(Operation::Token), 1);
        QVERIFY(c->integracao()["if_accesstoken"].toString() != renovado.accessToken);
        QVERIFY(c->textoDoLog().contains(QStringLiteral("Este computador assumiu o recebimento")));
    }

    // The poller's session ended by the server (an administrator, a network gone for a while):
    // the worker finds the lock gone at its next job, lets a program that waits take it first,
    // and while that one holds it never polls again.
    void sessaoEncerradaNaoPollaSemATrava()
    {
        c->ativa(kLoja);
        c->configuracao().tentativaPollingMs = 100;
        // The other program's first chance lasts one polling interval: long enough for this
        // test's statements on a loaded machine.
        c->configuracao().intervaloPollingMs = 1000;
        auto i = integracao();
        QSignalSpy papel(i.get(), &IntegracaoIfood::recebePedidos);
        QSignalSpy ciclos(i.get(), &FrenteTrabalhadorIfood::pollingConcluido);
        i->iniciar();
        QVERIFY(aguarda([&] { return ciclos.size() >= 2; }));
        QCOMPARE(papel.size(), 1);
        QCOMPARE(papel.first().first().toBool(), true);
        Connection outroPrograma(c->banco().settings());
        outroPrograma.open();
        const QVariant sessao = c->admin().scalar(
            QStringLiteral("select pid from pg_stat_activity where datname = :b and application_name = :a"),
            {{"b", c->banco().name()}, {"a", QStringLiteral("QuorvaneIntegracao-ifood")}});
        QVERIFY(c->admin()
                    .scalar(QStringLiteral("select pg_terminate_backend(:p, 10000)"), {{"p", sessao}})
                    .toBool());
        TravaPolling trava(outroPrograma);
        QVERIFY(trava.tenta(kLoja));
        QVERIFY(aguarda([&] { return papel.size() == 2; }));
        QCOMPARE(papel.last().first().toBool(), false);

        const int polls = c->sim().requestCount(Operation::Polling);
        const QString id = c->novoPedido();
        const qsizetype ate = ciclos.size();
        QVERIFY(aguarda([&] { return ciclos.size() >= ate + 5; }));
        QCOMPARE(c->sim().requestCount(Operation::Polling), polls);
        QCOMPARE(c->quantasLinhas(id), 0);
        QVERIFY(c->textoDoLog().contains(QStringLiteral("a trava do polling")));
    }

    // Order details that hang never hold the polls: the batch is acknowledged at once and polls
    // keep coming while the details request waits; the details come on a later try.
    void detalhesParadosNaoAtrasamOPolling()
    {
        c->ativa();
        c->configuracao().timeoutHttpMs = 4000;
        c->configuracao().prazoHttpMs = 4000;
        Faults parado;
        parado.hangNext = 2;
        c->sim().setFaults(Operation::OrderDetails, parado);
        const QString id = c->novoPedido();
        auto i = integracao();
        QSignalSpy rodando(i.get(), &IntegracaoIfood::emExecucao);
        i->iniciar();
        QVERIFY(rodando.wait(5000));
        QVERIFY(aguarda([&] { return c->sim().requestCount(Operation::OrderDetails) == 1; }));
        const int antes = c->sim().requestCount(Operation::Polling);
        QVERIFY(aguarda([&] {
            return c->sim().pendingEventIds().isEmpty() &&
                   c->sim().requestCount(Operation::Polling) >= antes + 5;
        }));
        QCOMPARE(c->sim().requests(Operation::OrderDetails).first().status, 0); // still hanging
        QVERIFY(aguarda([&] { return !c->polling().value(id)["pedido"].toString().isEmpty(); }, 30000));
        QCOMPARE(c->sim().requestCount(Operation::OrderDetails), 3);
    }

    // Closing while details are on their way: what was polled is stored and acknowledged already,
    // and the close does not wait for the details.
    void encerrarComDetalhesPendentes()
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
        QVERIFY(aguarda([&] { return c->sim().requestCount(Operation::OrderDetails) >= 2; }));
        i->encerrar();
        QCOMPARE(c->sim().requestCount(Operation::Acknowledgment), 1);
        QVERIFY(c->sim().pendingEventIds().isEmpty());
        for (const QString& id : ids)
            QCOMPARE(c->polling().value(id)["pedido"].toString(), QString());
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], "--encerra-com-trabalho-preso") == 0)
        return encerraComTrabalhoPreso();
    TestIntegracaoIfood teste;
    return QTest::qExec(&teste, argc, argv);
}
#include "tst_integracaoifood.moc"
