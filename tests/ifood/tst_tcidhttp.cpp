// The HTTP client of the iFood calls against the simulator: headers as sent, form bodies, TLS
// with and without the extra CA, the idle time-out, the total deadline, the size cap and the
// addresses it agrees to send to.
#include "IfoodSimulator.h"
#include "SelfSignedCertificate.h"
#include "ifood/ConfiguracaoIfood.h"
#include "ifood/TCIdHTTP.h"
#include "ifood/TCIfood.h"

#include <QElapsedTimer>
#include <QHostInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace ifoodsim;

// Only the certificate and key are shared between slots, written once by initTestCase. Every test
// that talks to a server starts its own simulator and builds its own environment from simulador()
// and configuracao(), so nothing recorded by one test is seen by another.
class TestTCIdHTTP : public QObject
{
    Q_OBJECT

    QTemporaryDir m_pasta;
    // The same self-signed file serves as the simulator's certificate and, in the tls row with the
    // CA, as the client's caFile. Because the certificate is its own issuer, trusting it as a CA
    // is enough for the handshake to pass.
    QString m_certificado;
    QString m_chave;

    // Shared credentials. Tests copy the result and change host or TLS files on the copy.
    static SimulatorSettings simulador()
    {
        SimulatorSettings s;
        s.clientId = QStringLiteral("cliente");
        s.clientSecret = QStringLiteral("segredo");
        return s;
    }
    static ConfiguracaoIfood configuracao(const QString& url)
    {
        ConfiguracaoIfood c;
        c.url = QUrl(url);
        // Default idle time-out of 5 s. The time-out tests lower it or set a separate deadline on
        // their own copy.
        c.timeoutHttpMs = 5000;
        return c;
    }

private slots:
    // Runs once before any test slot. If the certificate cannot be written, QVERIFY2 stops the
    // case with the reason, and the tls rows never run against missing files.
    void initTestCase()
    {
        m_certificado = m_pasta.filePath(QStringLiteral("cert.pem"));
        m_chave = m_pasta.filePath(QStringLiteral("key.pem"));
        QString erro;
        QVERIFY2(writeSelfSignedCertificate(m_certificado, m_chave, &erro), qPrintable(erro));
    }

    void cabecalhosJson()
    {
        IfoodSimulator sim(simulador());
        QVERIFY(sim.start());
        AmbienteHttp ambiente(configuracao(sim.baseUrl()));
        const RespostaHttp r =
            CriaHttpJson(ambiente, QStringLiteral("tok-123"))->Get("/merchant/v1.0/merchants");
        QCOMPARE(r.status, 401); // the simulator knows no such token
        // value(0) gives a default RecordedRequest when nothing was recorded, so a request that
        // never arrived fails the header comparisons below instead of crashing.
        const RecordedRequest pedido = sim.requests(Operation::Merchants).value(0);
        QCOMPARE(pedido.method, QByteArray("GET"));
        QCOMPARE(pedido.header("User-Agent"), QByteArray(kUserAgentIfood));
        // The token is sent as "Bearer " followed by the token exactly as given.
        QCOMPARE(pedido.header("Authorization"), QByteArray("Bearer tok-123"));
        QCOMPARE(pedido.header("Accept"), QByteArray("application/json"));
        QCOMPARE(pedido.header("cache-control"), QByteArray("no-cache"));
        // Even a GET without a body carries the JSON content type.
        QCOMPARE(pedido.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    }

    void formularioCodificado()
    {
        IfoodSimulator sim(simulador());
        QVERIFY(sim.start());
        AmbienteHttp ambiente(configuracao(sim.baseUrl()));
        // The second value holds a space, an ampersand, an equals sign, a plus and a non-ASCII
        // letter. Left unencoded, any of these would split or change a field, so comparing
        // pedido.form to campos checks the whole round trip through corpoFormulario and the
        // simulator's decoding.
        const QList<QPair<QString, QString>> campos{
            {QStringLiteral("clientId"), QStringLiteral("cliente")},
            {QStringLiteral("estranho"), QStringLiteral("a b&c=d+é")}};
        const RespostaHttp r = CriaHttpForm(ambiente)->Post("/authentication/v1.0/oauth/userCode",
                                                            TCIdHTTP::corpoFormulario(campos));
        QCOMPARE(r.status, 200);
        const RecordedRequest pedido = sim.requests(Operation::UserCode).value(0);
        QCOMPARE(pedido.header("Content-Type"),
                 QByteArray("application/x-www-form-urlencoded; charset=utf-8"));
        QCOMPARE(pedido.header("User-Agent"), QByteArray(kUserAgentIfood));
        // The form client is created without a token, so no Authorization header goes out.
        QCOMPARE(pedido.header("Authorization"), QByteArray());
        QCOMPARE(pedido.form, campos);
    }

    void caminhoComPrefixo()
    {
        // The base ends in a slash and the path starts with one. The expected "prefixo/order"
        // shows endereco joins them with a single slash and keeps the prefix.
        AmbienteHttp ambiente(configuracao(QStringLiteral("https://api.exemplo.com/prefixo/")));
        QCOMPARE(ambiente.endereco(QStringLiteral("/order/v1.0/events:polling")).toString(),
                 QStringLiteral("https://api.exemplo.com/prefixo/order/v1.0/events:polling"));
        // The caller percent-encodes "../x y" to "..%2Fx%20y". The fully encoded result keeps %2F,
        // so the id stays one segment under /orders/ and cannot climb out of it.
        QCOMPARE(ambiente
                     .endereco(QStringLiteral("/order/v1.0/orders/") +
                               QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("../x y"))))
                     .toString(QUrl::FullyEncoded),
                 QStringLiteral("https://api.exemplo.com/prefixo/order/v1.0/orders/..%2Fx%20y"));
    }

    void tls_data()
    {
        QTest::addColumn<bool>("comCa");
        QTest::newRow("CA do arquivo cafile") << true;
        QTest::newRow("sem o CA") << false;
    }
    void tls()
    {
        QFETCH(bool, comCa);
        SimulatorSettings s = simulador();
        s.host = QStringLiteral("127.0.0.1");
        s.tlsCertificate = m_certificado;
        s.tlsKey = m_chave;
        IfoodSimulator sim(s);
        QVERIFY(sim.start());
        ConfiguracaoIfood c = configuracao(QStringLiteral("https://localhost:%1").arg(sim.port()));
        if (comCa)
            c.caFile = m_certificado;
        AmbienteHttp ambiente(c);
        const RespostaHttp r = CriaHttpForm(ambiente)->Post(
            "/authentication/v1.0/oauth/userCode",
            TCIdHTTP::corpoFormulario({{QStringLiteral("clientId"), QStringLiteral("cliente")}}));
        if (!comCa) {
            QCOMPARE(r.status, 0);
            QCOMPARE(r.erro, QNetworkReply::SslHandshakeFailedError);
            QVERIFY(sim.requests(Operation::UserCode).isEmpty());
            return;
        }
        QCOMPARE(r.status, 200);
        const RecordedRequest pedido = sim.requests(Operation::UserCode).value(0);
        QCOMPARE(pedido.tlsServerName, QStringLiteral("localhost"));
        // Either protocol version passes. On failure the message prints the version that was
        // negotiated.
        QVERIFY2(pedido.tlsVersion == QLatin1String("TLSv1.2") ||
                     pedido.tlsVersion == QLatin1String("TLSv1.3"),
                 qPrintable(pedido.tlsVersion));
    }

    // hangNext = 1 makes the next polling request get no answer. With a 300 ms idle time-out the
    // reply is flagged tempoEsgotado, not cancelada, with status 0. The 4000 ms bound shows the
    // client did not wait for the 5000 ms default.
    void tempoEsgotado()
    {
        IfoodSimulator sim(simulador());
        QVERIFY(sim.start());
        Faults f;
        f.hangNext = 1;
        sim.setFaults(Operation::Polling, f);
        ConfiguracaoIfood c = configuracao(sim.baseUrl());
        c.timeoutHttpMs = 300;
        AmbienteHttp ambiente(c);
        QElapsedTimer relogio;
        relogio.start();
        const RespostaHttp r = CriaHttpJson(ambiente, QStringLiteral("t"))->Get("/order/v1.0/events:polling");
        QVERIFY(r.tempoEsgotado);
        QVERIFY(!r.cancelada);
        QCOMPARE(r.status, 0);
        QVERIFY(relogio.elapsed() < 4000);
    }

    // A peer that sends one byte every 100 ms never trips the idle time-out; the deadline ends it.
    void prazoTotal_data()
    {
        QTest::addColumn<QByteArray>("corpo");
        QTest::addColumn<bool>("chega");
        QTest::newRow("gotejando além do prazo")
            << QByteArray("[{\"id\":\"L1\",\"name\":\"Loja gotejada\"}]") << false;
        QTest::newRow("gotejando dentro do prazo") << QByteArray("[]") << true;
    }
    // Each canned body is dripped one byte per 100 ms. The 36-byte list needs about 3.6 s, past
    // the 1000 ms deadline, while "[]" needs about 200 ms. Since a byte arrives every 100 ms, the
    // 5000 ms idle time-out is never reached, and only the total deadline can end the first row.
    void prazoTotal()
    {
        QFETCH(QByteArray, corpo);
        QFETCH(bool, chega);
        IfoodSimulator sim(simulador());
        QVERIFY(sim.start());
        Faults f;
        f.cannedNext = 1;
        f.cannedBody = corpo;
        f.trickleNext = 1;
        f.trickleIntervalMs = 100;
        sim.setFaults(Operation::Merchants, f);
        ConfiguracaoIfood c = configuracao(sim.baseUrl());
        c.timeoutHttpMs = 5000;
        c.prazoHttpMs = 1000;
        AmbienteHttp ambiente(c);
        QElapsedTimer relogio;
        relogio.start();
        const RespostaHttp r = CriaHttpJson(ambiente, QStringLiteral("t"))->Get("/merchant/v1.0/merchants");
        const qint64 levou = relogio.elapsed();
        QCOMPARE(r.sucesso(), chega);
        QCOMPARE(r.tempoEsgotado, !chega);
        if (chega) {
            QCOMPARE(r.corpo, corpo);
            return;
        }
        // Whatever part arrived before the deadline may be kept, but it is shorter than the full
        // body.
        QVERIFY(r.corpo.size() < corpo.size());
        QVERIFY(r.indisponivel());
        // The elapsed time must be at least about the 1000 ms deadline and well under the 3.6 s
        // the full body would take.
        QVERIFY2(levou >= 900 && levou < 3000, qPrintable(QString::number(levou)));
        // The simulator stopped sending once the client gave up, so fewer bytes left it than the
        // body holds.
        QVERIFY(sim.streamedBytes() < corpo.size());
    }

    // An answer larger than the cap is cut off as it arrives, not read whole first.
    void limiteDeTamanho_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("declarado");
        QTest::addColumn<qint64>("limite");
        QTest::addColumn<bool>("aceito");
        const qint64 k64 = 64 * 1024;
        const qint64 mb = 1024 * 1024;
        QTest::newRow("no limite") << k64 << true << k64 << true;
        QTest::newRow("no limite, sem tamanho") << k64 << false << k64 << true;
        QTest::newRow("um byte além") << k64 + 1 << true << k64 << false;
        QTest::newRow("um byte além, sem tamanho") << k64 + 1 << false << k64 << false;
        QTest::newRow("3 MB sob limite de 4 MB, sem tamanho") << 3 * mb << false << 4 * mb << true;
        QTest::newRow("512 MB com Content-Length") << 512 * mb << true << k64 << false;
        QTest::newRow("512 MB em partes, sem tamanho") << 512 * mb << false << k64 << false;
    }
    // Sizes are tried at exactly the cap and one byte over, with and without Content-Length. For
    // example, 65536 bytes under a 65536 cap passes and 65537 fails. The 512 MB rows show the cut
    // happens while reading, whether the size is declared up front or only discovered in chunks.
    void limiteDeTamanho()
    {
        QFETCH(qint64, bytes);
        QFETCH(bool, declarado);
        QFETCH(qint64, limite);
        QFETCH(bool, aceito);
        IfoodSimulator sim(simulador());
        QVERIFY(sim.start());
        Faults f;
        f.oversizeNext = 1;
        f.oversizeBytes = bytes;
        f.oversizeDeclared = declarado;
        sim.setFaults(Operation::OrderDetails, f);
        ConfiguracaoIfood c = configuracao(sim.baseUrl());
        c.limiteRespostaBytes = limite;
        AmbienteHttp ambiente(c);
        const RespostaHttp r = CriaHttpJson(ambiente, QStringLiteral("t"))->Get("/order/v1.0/orders/x");
        // On failure, prints the status, the numeric error and the message, to show which outcome
        // came instead.
        QVERIFY2(r.sucesso() == aceito && r.excedeuLimite == !aceito,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(r.status).arg(int(r.erro)).arg(r.mensagemErro)));
        if (aceito) {
            QCOMPARE(r.corpo.size(), bytes);
            return;
        }
        QVERIFY(r.corpo.isEmpty());
        QVERIFY(r.indisponivel());
        // The message names the cap in bytes, for example "65536".
        QVERIFY(r.mensagemErro.contains(QString::number(limite)));
        // What left the simulator before the client hung up: socket buffers, never the answer.
        QVERIFY2(sim.streamedBytes() < 16 * 1024 * 1024, qPrintable(QString::number(sim.streamedBytes())));
    }

    void enderecoBase_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("aceito");
        QTest::newRow("https") << "https://merchant-api.ifood.com.br" << true;
        QTest::newRow("https com porta") << "https://api.exemplo.com:8443/prefixo" << true;
        QTest::newRow("http 127.0.0.1") << "http://127.0.0.1:8080" << true;
        QTest::newRow("http localhost") << "http://localhost:8080" << true;
        QTest::newRow("http LOCALHOST") << "http://LOCALHOST:8080" << true;
        QTest::newRow("http ::1") << "http://[::1]:8080" << true;
        QTest::newRow("http example.com") << "http://example.com" << false;
        QTest::newRow("http merchant-api") << "http://merchant-api.ifood.com.br" << false;
        QTest::newRow("http IP da rede") << "http://192.168.0.10:8080" << false;
        QTest::newRow("http localhost.exemplo.com") << "http://localhost.exemplo.com" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/" << false;
        QTest::newRow("sem esquema") << "merchant-api.ifood.com.br" << false;
        QTest::newRow("vazio") << "" << false;
    }
    void enderecoBase()
    {
        QFETCH(QString, url);
        QFETCH(bool, aceito);
        QCOMPARE(EnderecoHttpAceito(QUrl(url)), aceito);
    }

    // Plain http to an address of the network never leaves the program, even when the name
    // leads back to this machine.
    void httpForaDoLoopbackNaoSai()
    {
        SimulatorSettings s = simulador();
        // Listening on every interface makes the simulator reachable through the host name, so a
        // request that did go out would show up in its records.
        s.host = QStringLiteral("0.0.0.0");
        IfoodSimulator sim(s);
        QVERIFY(sim.start());
        const QString nome = QHostInfo::localHostName();
        QVERIFY(!nome.isEmpty());
        // The URL uses the machine's name rather than a loopback literal, so the address check
        // refuses it before any connection is made.
        AmbienteHttp ambiente(configuracao(QStringLiteral("http://%1:%2").arg(nome).arg(sim.port())));
        const RespostaHttp r = CriaHttpForm(ambiente)->Post(
            "/authentication/v1.0/oauth/token",
            TCIdHTTP::corpoFormulario({{QStringLiteral("clientSecret"), QStringLiteral("segredo")}}));
        QVERIFY(r.enderecoRecusado);
        QVERIFY(!r.sucesso());
        // A refused address is not counted as the server being unavailable.
        QVERIFY(!r.indisponivel());
        QVERIFY(r.mensagemErro.contains(nome));
        // Gives the event loop 100 ms to deliver any stray connection before checking that the
        // simulator recorded nothing.
        QTest::qWait(100);
        QVERIFY(sim.requests().isEmpty());
    }

    void esperaRetryAfter_data()
    {
        QTest::addColumn<QByteArray>("valor");
        QTest::addColumn<int>("esperado");
        QTest::newRow("segundos") << QByteArray("7") << 7000;
        QTest::newRow("zero") << QByteArray("0") << 0;
        QTest::newRow("negativo") << QByteArray("-5") << 0;
        QTest::newRow("enorme") << QByteArray("999999") << 600000;
        QTest::newRow("ausente") << QByteArray() << 30000;
        QTest::newRow("lixo") << QByteArray("logo") << 30000;
        QTest::newRow("data HTTP") << QByteArray("Wed, 01 May 2024 12:00:40 GMT") << 40000;
    }
    // From the rows, with a 30000 ms default and a 600000 ms cap: seconds are multiplied by 1000,
    // negatives become 0, large values are capped, and a missing or unreadable value gives the
    // default. An HTTP date gives the time left until it: 12:00:40 minus 12:00:00 is 40 s, or
    // 40000 ms.
    void esperaRetryAfter()
    {
        QFETCH(QByteArray, valor);
        QFETCH(int, esperado);
        // A fixed "now" in UTC keeps the date row independent of the clock.
        const QDateTime agora(QDate(2024, 5, 1), QTime(12, 0), QTimeZone::utc());
        QCOMPARE(EsperaRetryAfter(valor, agora, 30000, 600000), esperado);
    }

    void enderecoVerificacao_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("aceito");
        QTest::newRow("https") << "https://portal.ifood.com.br/apps/code?c=ABCD" << true;
        QTest::newRow("http no loopback") << "http://127.0.0.1:8080/verification?code=X" << true;
        QTest::newRow("http localhost") << "http://localhost:8080/verification" << true;
        QTest::newRow("http ipv6 loopback") << "http://[::1]:8080/v" << true;
        QTest::newRow("http fora") << "http://portal.ifood.com.br/x" << false;
        QTest::newRow("http IP de fora") << "http://10.0.0.1/x" << false;
        QTest::newRow("arquivo") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("vazio") << "" << false;
    }
    // The same loopback rule as for the base address applies to the verification link. The rows
    // also refuse file: and javascript: URLs and an empty one.
    void enderecoVerificacao()
    {
        QFETCH(QString, url);
        QFETCH(bool, aceito);
        QCOMPARE(EnderecoVerificacaoAceito(QUrl(url)), aceito);
    }
};

// Runs the slots under a QCoreApplication without a GUI, which supplies the event loop the network
// calls and qWait rely on.
QTEST_GUILESS_MAIN(TestTCIdHTTP)
#include "tst_tcidhttp.moc"
