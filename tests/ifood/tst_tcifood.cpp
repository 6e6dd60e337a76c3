// Activation, tokens, merchant and store status of TCIfood against the simulator and the real
// database, run on the test's thread.
#include "CenarioIfood.h"
#include "FalhasSemResposta.h"
#include "ifood/TCIdHTTP.h"
#include "ifood/TCIfood.h"
#include "ifood/TDMIfood.h"

#include <QTest>

using namespace ifoodsim;

// Needed so Operation and Faults can serve as QTest data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(ifoodsim::Operation)
Q_DECLARE_METATYPE(ifoodsim::Faults)

namespace {
// The merchant id the scenario's activation and the simulator agree on; it is expected in the row
// and in the status path.
const QString kLoja = QStringLiteral("9f1c2a77-5b3e-4d8a-a6f0-2e4b7c913d55");

// Arms a single canned answer (cannedNext = 1) with the given status and body for the next request
// of an operation.
Faults resposta(int status, const QByteArray& corpo)
{
    Faults f;
    f.cannedNext = 1;
    f.cannedStatus = status;
    f.cannedBody = corpo;
    return f;
}
} // namespace

// init gives each test a fresh scenario. abre builds the client only afterwards, so anything a
// test writes to the database before abre (ativa, admin updates) is the state the client starts
// from. cleanup tears down in order: the raw pointer, then the thread wrapper, then the scenario
// it refers to.
class TestTCIfood : public QObject
{
    Q_OBJECT

    std::unique_ptr<CenarioIfood> c;
    // Built from *c, so it must be reset before c, as cleanup does.
    std::unique_ptr<IfoodNaThread> t;
    // Points into t, so it is valid only between abre and cleanup.
    TCIfood* ifood = nullptr;

    // After the test has prepared the database, as the start does.
    void abre()
    {
        // Dereferences c, so init must already have run.
        t = std::make_unique<IfoodNaThread>(*c);
        ifood = &t->ifood;
    }

private slots:
    void init() { c = std::make_unique<CenarioIfood>(); }
    void cleanup()
    {
        ifood = nullptr;
        t.reset();
        c.reset();
    }

    void ativacaoCompleta()
    {
        // Full flow: the user code is requested with clientId alone; the simulator issues an
        // authorization code for that user code; GravaCodigoAutorizacao trades it for tokens and
        // then looks up the merchant.
        abre();
        QVERIFY(!ifood->IfoodAtivo());
        const std::optional<CodigoUsuario> codigo = ifood->SolicitaCodigoUsuario();
        QVERIFY(codigo);
        QCOMPARE(c->sim().requests(Operation::UserCode).value(0).form,
                 (QList<QPair<QString, QString>>{{"clientId", CenarioIfood::kClientId}}));
        // The simulator's link is plain http on loopback, which the verification check accepts.
        QVERIFY(codigo->verificationUrlComplete.toString().startsWith(c->sim().baseUrl()));
        const QString autorizacao = c->sim().authorizationCode(codigo->userCode);
        QVERIFY(!autorizacao.isEmpty());

        // The spaces around the code are trimmed before it is stored and sent; the row below holds
        // exactly autorizacao.
        QVERIFY(
            ifood->GravaCodigoAutorizacao(*codigo, QStringLiteral("  ") + autorizacao + QStringLiteral(" ")));
        const RecordedRequest token = c->sim().requests(Operation::Token).value(0);
        // Five fields, in this order, for the first grant.
        QCOMPARE(token.formNames(), (QStringList{"grantType", "clientId", "clientSecret", "authorizationCode",
                                                 "authorizationCodeVerifier"}));
        QCOMPARE(token.formValue("grantType"), QStringLiteral("authorization_code"));
        QCOMPARE(token.status, 200);

        const QVariantMap linha = c->integracao();
        QCOMPARE(linha["if_usercode"].toString(), codigo->userCode);
        QCOMPARE(linha["if_authorizationcodeverifier"].toString(), codigo->authorizationCodeVerifier);
        QCOMPARE(linha["if_authorizationcode"].toString(), autorizacao);
        QVERIFY(!linha["if_accesstoken"].toString().isEmpty());
        QVERIFY(!linha["if_refreshtoken"].toString().isEmpty());
        // expiresIn of 21600: six hours after the reply, by the integration's clock.
        QCOMPARE(linha["if_expiresin"].toDateTime().toSecsSinceEpoch(),
                 c->agora().addSecs(21600).toSecsSinceEpoch());
        QCOMPARE(linha["if_merchantid"].toString(), kLoja);
        QCOMPARE(linha["if_nomeloja"].toString(), QStringLiteral("Lanchonete Sabor da Praça"));
        QVERIFY(ifood->IfoodAtivo());

        // Neither the client secret nor the access token may appear in the log.
        const QString log = c->textoDoLog();
        QVERIFY(!log.contains(CenarioIfood::kClientSecret));
        QVERIFY(!log.contains(linha["if_accesstoken"].toString()));
    }

    void respostaDoCodigoUsuario_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<QString>("erro"); // empty: no error, no code
        QTest::newRow("não é JSON") << 200 << QByteArray("<html>oi</html>") << QString();
        QTest::newRow("vazia") << 200 << QByteArray("  ") << "Erro ao Ativar API";
        QTest::newRow("lista") << 200 << QByteArray("[]") << "Erro ao Ativar API";
        QTest::newRow("sem verifier")
            << 200 << QByteArray("{\"userCode\":\"A\",\"verificationUrlComplete\":\"https://x.com/a\"}")
            << "Erro ao Ativar API";
        QTest::newRow("endereço http de fora")
            << 200
            << QByteArray("{\"userCode\":\"A\",\"authorizationCodeVerifier\":\"v\","
                          "\"verificationUrlComplete\":\"http://x.com/a\"}")
            << "Erro ao Ativar API";
        QTest::newRow("endereço file") << 200
                                       << QByteArray("{\"userCode\":\"A\",\"authorizationCodeVerifier\":"
                                                     "\"v\",\"verificationUrlComplete\":\"file:///bin/sh\"}")
                                       << "Erro ao Ativar API";
    }
    // Each row either returns no code without throwing, as the non-JSON row expects with an empty
    // erro, or throws with the row's message. In both cases no user code is stored.
    void respostaDoCodigoUsuario()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        QFETCH(QString, erro);
        abre();
        c->sim().setFaults(Operation::UserCode, resposta(status, corpo));
        try {
            const std::optional<CodigoUsuario> codigo = ifood->SolicitaCodigoUsuario();
            QVERIFY(erro.isEmpty());
            QVERIFY(!codigo);
        } catch (const ErroIfood& e) {
            QCOMPARE(e.mensagem(), erro);
        }
        QVERIFY(c->integracao().value("if_usercode").toString().isEmpty());
    }

    // A 500 must throw. errorNext is used up by the first call, so it is armed again before the
    // call whose message is inspected; that message must be specific, not the generic activation
    // text.
    void erroHttpDoCodigoUsuario()
    {
        abre();
        Faults f;
        f.errorNext = 1;
        f.errorStatus = 500;
        c->sim().setFaults(Operation::UserCode, f);
        QVERIFY_THROWS_EXCEPTION(ErroIfood, ifood->SolicitaCodigoUsuario());
        try {
            c->sim().setFaults(Operation::UserCode, f);
            ifood->SolicitaCodigoUsuario();
        } catch (const ErroIfood& e) {
            QVERIFY2(e.mensagem() != QLatin1String("Erro ao Ativar API"), qPrintable(e.mensagem()));
            QVERIFY(!e.mensagem().isEmpty());
        }
    }

    // ativa() stores tokens, the merchant id and the code "CODIGO". A refresh sends six fields in
    // this order, including the stored code and verifier, and replaces the access token.
    void renovacaoComSeisCampos()
    {
        c->ativa();
        abre();
        const QString antigo = c->integracao()["if_accesstoken"].toString();
        QVERIFY(ifood->ObterToken());
        const RecordedRequest token = c->sim().requests(Operation::Token).value(0);
        QCOMPARE(token.formNames(), (QStringList{"grantType", "refreshToken", "clientId", "clientSecret",
                                                 "authorizationCode", "authorizationCodeVerifier"}));
        QCOMPARE(token.formValue("grantType"), QStringLiteral("refresh_token"));
        QCOMPARE(token.formValue("clientSecret"), CenarioIfood::kClientSecret);
        QCOMPARE(token.formValue("authorizationCode"), QStringLiteral("CODIGO"));
        QCOMPARE(token.header("Content-Type"),
                 QByteArray("application/x-www-form-urlencoded; charset=utf-8"));
        const QString novo = c->integracao()["if_accesstoken"].toString();
        QVERIFY(!novo.isEmpty());
        QVERIFY(novo != antigo);
        // The merchant was known: no lookup.
        QCOMPARE(c->sim().requestCount(Operation::Merchants), 0);
    }

    // The token endpoint answers 401 for a revoked authorization. That clears the code and both
    // tokens, keeps the merchant id, and leaves the integration inactive.
    void token401LimpaTudo()
    {
        c->ativa();
        abre();
        c->sim().revokeAuthorization();
        QVERIFY(!ifood->ObterToken());
        QVERIFY(ifood->autorizacaoRevogada());
        const QVariantMap linha = c->integracao();
        QCOMPARE(linha["if_authorizationcode"].toString(), QString());
        QCOMPARE(linha["if_accesstoken"].toString(), QString());
        QCOMPARE(linha["if_refreshtoken"].toString(), QString());
        QCOMPARE(linha["if_merchantid"].toString(), kLoja); // the rest stays
        QVERIFY(!ifood->IfoodAtivo());
    }

    void tokenComFalhaNaoLimpa_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::newRow("500") << 500 << QByteArray("{}");
        QTest::newRow("sem accessToken") << 200 << QByteArray("{\"refreshToken\":\"r\",\"expiresIn\":10}");
        QTest::newRow("expiresIn texto")
            << 200 << QByteArray("{\"accessToken\":\"a\",\"refreshToken\":\"r\",\"expiresIn\":\"10\"}");
        QTest::newRow("não é JSON") << 200 << QByteArray("ok");
        QTest::newRow("lista") << 200 << QByteArray("[1]");
    }
    // A 500, a missing accessToken, a text expiresIn, a non-JSON body and a list each make
    // ObterToken fail while the row stays identical and revocation is not set; per the earlier
    // test, only a 401 clears.
    void tokenComFalhaNaoLimpa()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        c->ativa();
        abre();
        const QVariantMap antes = c->integracao();
        c->sim().setFaults(Operation::Token, resposta(status, corpo));
        QVERIFY(!ifood->ObterToken());
        QVERIFY(!ifood->autorizacaoRevogada());
        QCOMPARE(c->integracao(), antes);
    }

    // Only a 401 says the authorization is gone; iFood out of reach says nothing about it.
    void falhaDoTokenSemResposta_data()
    {
        QTest::addColumn<Operation>("operacao");
        QTest::addColumn<Faults>("falhas");
        QTest::addColumn<bool>("semResposta");
        // Each no-answer fault from the helper is tried both on the token call and on the merchant
        // lookup that follows a good token.
        for (const FalhaSemResposta& f : falhasSemResposta(1, 128 * 1024)) {
            QTest::newRow(qPrintable("token " + f.nome)) << Operation::Token << f.falhas << true;
            QTest::newRow(qPrintable("loja depois do token, " + f.nome))
                << Operation::Merchants << f.falhas << true;
        }
        Faults invalido;
        invalido.errorNext = 1;
        invalido.errorStatus = 400;
        // A 400 and a truncated 200 are answers that did arrive, so semResposta stays false.
        QTest::newRow("token 400") << Operation::Token << invalido << false;
        QTest::newRow("token cortado ao meio") << Operation::Token << resposta(200, "{\"accessTo") << false;
    }
    void falhaDoTokenSemResposta()
    {
        QFETCH(Operation, operacao);
        QFETCH(Faults, falhas);
        QFETCH(bool, semResposta);
        // The Merchants rows start without a merchant id, so ObterToken must reach the lookup; the
        // Token rows already have it.
        c->ativa(operacao == Operation::Merchants ? QString() : kLoja);
        // A short idle time-out and a 64 KiB cap keep each fault row quick.
        c->configuracao().timeoutHttpMs = 300;
        c->configuracao().limiteRespostaBytes = 64 * 1024;
        abre();
        c->sim().setFaults(operacao, falhas);
        QVERIFY(!ifood->ObterToken());
        QCOMPARE(ifood->semResposta(), semResposta);
        QVERIFY(!ifood->autorizacaoRevogada());
        // No row was cleared, so the integration is still active.
        QVERIFY(ifood->IfoodAtivo());
        QVERIFY(!c->textoDoLog().contains(CenarioIfood::kClientSecret));
    }

    void foraDoArSemResposta()
    {
        c->ativa();
        abre();
        const QVariantMap antes = c->integracao();
        // With the simulator stopped, nothing answers. The row stays as it was and a reason is
        // recorded. After resume, the next call succeeds and clears semResposta.
        c->sim().stop();
        QVERIFY(!ifood->ObterToken());
        QVERIFY(ifood->semResposta());
        QVERIFY(!ifood->motivoSemResposta().isEmpty());
        QCOMPARE(c->integracao(), antes);
        QVERIFY(c->sim().resume());
        QVERIFY(ifood->ObterToken());
        QVERIFY(!ifood->semResposta());
    }

    // After a refusal nothing goes to iFood, whatever asks, until the next activation.
    void revogadoSilenciaAteNovaAtivacao()
    {
        c->ativa();
        abre();
        c->sim().revokeAuthorization();
        QVERIFY(!ifood->ObterToken());
        QVERIFY(ifood->autorizacaoRevogada());
        // Only the one token request that got the 401.
        const int enviados = c->sim().requests().size();
        QCOMPARE(enviados, 1);
        // A refusal is not a missing answer.
        QVERIFY(!ifood->ObterToken());
        QVERIFY(!ifood->semResposta());
        ifood->VerificaExpiracaoToken();
        QVERIFY(!ifood->ObterStatusLoja());
        QVERIFY(!ifood->RequisicaoJson("GET", QStringLiteral("/order/v1.0/events:polling")).sucesso());
        // A day later the token would be past due, yet VerificaExpiracaoToken still sends nothing.
        c->avanca(qint64(24) * 3600 * 1000);
        ifood->VerificaExpiracaoToken();
        QCOMPARE(c->sim().requests().size(), enviados);

        // A new user code and authorization lift the silence, and store status works again.
        const std::optional<CodigoUsuario> codigo = ifood->SolicitaCodigoUsuario();
        QVERIFY(codigo);
        QVERIFY(ifood->GravaCodigoAutorizacao(*codigo, c->sim().authorizationCode(codigo->userCode)));
        QVERIFY(!ifood->autorizacaoRevogada());
        QVERIFY(ifood->IfoodAtivo());
        QVERIFY(ifood->ObterStatusLoja());
    }

    // A row cleared in an earlier run: the code is gone, so no grant can be asked for.
    void semCodigoNaoPedeToken()
    {
        c->ativa();
        // The code is emptied before abre, so the client starts from a row without it.
        c->admin().exec(QStringLiteral("update integracao set if_authorizationcode = ''"));
        abre();
        QVERIFY(!ifood->ObterToken());
        QCOMPARE(c->sim().requestCount(Operation::Token), 0);
    }

    void expiracao_data()
    {
        QTest::addColumn<int>("avancoS"); // after a renewal that stored expiresIn 21600
        QTest::addColumn<int>("renovacoes");
        QTest::newRow("5h49min") << 5 * 3600 + 49 * 60 << 0;
        QTest::newRow("5h50min") << 5 * 3600 + 50 * 60 << 0; // exactly 600 s before: not earlier
        QTest::newRow("5h50min01s") << 5 * 3600 + 50 * 60 + 1 << 1;
        QTest::newRow("expirado") << 7 * 3600 << 1;
    }
    // The token stored by ObterToken lasts 21600 s. Renewal happens only when less than 600 s
    // remain: 21600 − 600 = 21000 s, which is 5h50min. At exactly that mark nothing is sent; one
    // second later, one renewal. clearRecords leaves only requests made by VerificaExpiracaoToken
    // to be counted.
    void expiracao()
    {
        QFETCH(int, avancoS);
        QFETCH(int, renovacoes);
        c->ativa();
        abre();
        QVERIFY(ifood->ObterToken());
        c->sim().clearRecords();
        c->avanca(qint64(avancoS) * 1000);
        ifood->VerificaExpiracaoToken();
        QCOMPARE(c->sim().requestCount(Operation::Token), renovacoes);
    }

    void expiracaoVaziaRenova()
    {
        // A null expiry is treated as due, so one renewal is sent and a valid date is stored.
        c->ativa(kLoja, QDateTime());
        abre();
        ifood->VerificaExpiracaoToken();
        QCOMPARE(c->sim().requestCount(Operation::Token), 1);
        QVERIFY(c->integracao()["if_expiresin"].toDateTime().isValid());
    }

    void lojas_data()
    {
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<bool>("obtido");
        QTest::addColumn<QString>("loja");
        QTest::newRow("várias: a primeira")
            << QByteArray("[{\"id\":\"L1\",\"name\":\"Um\"},{\"id\":\"L2\",\"name\":\"Dois\"}]") << true
            << "L1";
        QTest::newRow("objeto em vez de lista")
            << QByteArray("{\"id\":\"L1\",\"name\":\"Um\"}") << false << "";
        QTest::newRow("lista vazia") << QByteArray("[]") << false << "";
        QTest::newRow("sem name") << QByteArray("[{\"id\":\"L1\"}]") << false << "";
        QTest::newRow("não é JSON: nada") << QByteArray("loja") << true << "";
    }
    // With no merchant id, ObterToken follows the token with a lookup. The first of several stores
    // is taken. An object, an empty list or an entry without a name fails with no id. A non-JSON
    // body counts as obtained but stores no id. In every row exactly one token request is made.
    void lojas()
    {
        QFETCH(QByteArray, corpo);
        QFETCH(bool, obtido);
        QFETCH(QString, loja);
        c->ativa(QString());
        abre();
        c->sim().setFaults(Operation::Merchants, resposta(200, corpo));
        QCOMPARE(ifood->ObterToken(), obtido);
        const QVariantMap linha = c->integracao();
        QCOMPARE(linha["if_merchantid"].toString(), loja);
        // The new tokens stay whatever the lookup did, and the lookup carried the new one.
        const QString acesso = linha["if_accesstoken"].toString();
        QCOMPARE(c->sim().requests(Operation::Merchants).value(0).header("Authorization"),
                 "Bearer " + acesso.toUtf8());
        QCOMPARE(c->sim().requestCount(Operation::Token), 1);
    }

    void statusLoja_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("guardado");
        const QByteArray ok = "[{\"state\":\"OK\",\"message\":{\"title\":\"Aberta\",\"subtitle\":\"\"}}]";
        const QByteArray fechada =
            "[{\"state\":\"CLOSED\",\"message\":{\"title\":\"Fechada\",\"subtitle\":\"x\"}}]";
        QTest::newRow("OK") << 200 << ok << true << QString::fromUtf8(ok);
        QTest::newRow("CLOSED") << 200 << fechada << false << QString::fromUtf8(fechada);
        QTest::newRow("não é JSON: guardado") << 200 << QByteArray("fora do ar") << false << "fora do ar";
        QTest::newRow("lista vazia: não guardado") << 200 << QByteArray("[]") << false << "anterior";
        QTest::newRow("objeto: não guardado")
            << 200 << QByteArray("{\"state\":\"OK\"}") << false << "anterior";
        QTest::newRow("vazio") << 200 << QByteArray(" ") << false << "anterior";
        QTest::newRow("500") << 500 << ok << false << "anterior";
    }
    // statusloja starts as 'anterior'. "OK" returns true and is stored. "CLOSED" is stored but
    // returns false. Non-JSON text is stored as it came. An empty list, an object, a blank body
    // and a 500 leave 'anterior' in place.
    void statusLoja()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, corpo);
        QFETCH(bool, ok);
        QFETCH(QString, guardado);
        c->ativa();
        c->admin().exec(QStringLiteral("update integracao set statusloja = 'anterior'"));
        abre();
        c->sim().setFaults(Operation::StoreStatus, resposta(status, corpo));
        QCOMPARE(ifood->ObterStatusLoja(), ok);
        QCOMPARE(c->integracao()["statusloja"].toString(), guardado);
        const RecordedRequest pedido = c->sim().requests(Operation::StoreStatus).value(0);
        // The status path carries the stored merchant id.
        QCOMPARE(pedido.path, "/merchant/v1.0/merchants/" + kLoja + "/status");
        QCOMPARE(pedido.header("Authorization"), "Bearer " + c->integracao()["if_accesstoken"].toByteArray());
    }

    // On an empty table, LimpaStatusLoja inserts one row with an empty status. A second call
    // reuses that row rather than adding another.
    void limpaStatusInsereLinha()
    {
        abre();
        QVERIFY(c->integracao().isEmpty());
        ifood->LimpaStatusLoja();
        QCOMPARE(c->admin().scalar("select count(*) from integracao").toInt(), 1);
        QCOMPARE(c->integracao()["statusloja"].toString(), QString());
        ifood->LimpaStatusLoja();
        QCOMPARE(c->admin().scalar("select count(*) from integracao").toInt(), 1);
    }

    // A 429 with Retry-After of 5 s sets aguardandoLimite. At 4000 ms on the scenario clock the
    // call fails without sending anything; at 5000 ms it sends again and succeeds.
    void limite429()
    {
        c->ativa();
        abre();
        Faults f;
        f.tooManyNext = 1;
        f.retryAfterSeconds = 5;
        c->sim().setFaults(Operation::StoreStatus, f);
        QVERIFY(!ifood->ObterStatusLoja());
        QVERIFY(ifood->aguardandoLimite());
        c->avanca(4000);
        QVERIFY(!ifood->ObterStatusLoja());
        QCOMPARE(c->sim().requestCount(Operation::StoreStatus), 1); // nothing sent while waiting
        c->avanca(1000);
        QVERIFY(ifood->ObterStatusLoja());
        QCOMPARE(c->sim().requestCount(Operation::StoreStatus), 2);
    }

    // The first status request gets 401, which triggers one renewal; the status call is then
    // retried once with the new token and gets 200.
    void tokenRecusadoAntesDaHoraRenovaUmaVez()
    {
        c->ativa();
        abre();
        c->sim().expireAccessTokens();
        QVERIFY(ifood->ObterStatusLoja());
        QCOMPARE(c->sim().requestCount(Operation::Token), 1);
        const QList<RecordedRequest> status = c->sim().requests(Operation::StoreStatus);
        QCOMPARE(status.size(), 2);
        QCOMPARE(status[0].status, 401);
        QCOMPARE(status[1].status, 200);
        QCOMPARE(status[1].header("Authorization"),
                 "Bearer " + c->integracao()["if_accesstoken"].toByteArray());
    }

    // The status 401 leads to a token 401, and nothing more is sent: one request of each kind,
    // with no repeat loop.
    void revogadoNaoRepeteEmLaco()
    {
        c->ativa();
        abre();
        c->sim().revokeAuthorization();
        QVERIFY(!ifood->ObterStatusLoja());
        QCOMPARE(c->sim().requestCount(Operation::Token), 1);
        QCOMPARE(c->sim().requestCount(Operation::StoreStatus), 1);
        QVERIFY(ifood->autorizacaoRevogada());
        QVERIFY(!c->textoDoLog().contains(CenarioIfood::kClientSecret));
    }
};

// Runs the slots under a QCoreApplication without a GUI.
QTEST_GUILESS_MAIN(TestTCIfood)
#include "tst_tcifood.moc"
