// Database waits are bounded: every connection keeps TCP keepalives on its socket, and the iFood
// worker's session has lock and statement time-outs, set again whenever the session is reopened.
#include "CenarioIfood.h"
#include "platform/data/DbError.h"

#include <QElapsedTimer>
#include <QSqlDriver>
#include <libpq-fe.h>

#ifdef Q_OS_LINUX
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace {

// The socket's keepalive settings as the kernel holds them: on, idle, interval, count.
QList<int> keepalive(Connection& conexao)
{
    const QVariant handle = conexao.database().driver()->handle();
    if (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0)
        qFatal("o driver não é o QPSQL: %s", handle.typeName());
    PGconn* pg = *static_cast<PGconn* const*>(handle.constData());
    const int socket = PQsocket(pg);
    QList<int> valores;
#ifdef Q_OS_LINUX
    const std::pair<int, int> opcoes[] = {{SOL_SOCKET, SO_KEEPALIVE},
                                          {IPPROTO_TCP, TCP_KEEPIDLE},
                                          {IPPROTO_TCP, TCP_KEEPINTVL},
                                          {IPPROTO_TCP, TCP_KEEPCNT}};
    for (const auto& [nivel, opcao] : opcoes) {
        int valor = -1;
        socklen_t tamanho = sizeof valor;
        if (getsockopt(socket, nivel, opcao, &valor, &tamanho) != 0)
            qFatal("getsockopt falhou");
        valores << valor;
    }
#else
    Q_UNUSED(socket);
#endif
    return valores;
}

QString ajuste(Connection& conexao, const char* nome)
{
    return conexao.scalar(QStringLiteral("select current_setting(:n)"), {{"n", QString::fromLatin1(nome)}})
        .toString();
}

} // namespace

class TestSessaoBanco : public QObject
{
    Q_OBJECT

private slots:
    void todaConexaoComKeepalive()
    {
        TestDatabase banco;
        ConnectionSettings s = banco.settings();
        Connection padrao(s);
        QCOMPARE(keepalive(padrao), (QList<int>{1, 30, 10, 3}));
        // A connection not told otherwise keeps the server's own limits.
        QCOMPARE(ajuste(padrao, "lock_timeout"), QStringLiteral("0"));
        s.keepalivesIdleSeconds = 7;
        s.keepalivesIntervalSeconds = 2;
        s.keepalivesCount = 4;
        Connection ajustada(s);
        QCOMPARE(keepalive(ajustada), (QList<int>{1, 7, 2, 4}));
    }

    void sessaoDoTrabalhadorComLimites()
    {
        CenarioIfood c;
        c.configuracao().lockTimeoutMs = 1500;
        c.configuracao().statementTimeoutMs = 4000;
        IfoodNaThread t(c);
        Connection& conexao = t.dm.conexao();
        const auto limites = [&conexao] {
            return QStringList{ajuste(conexao, "lock_timeout"), ajuste(conexao, "statement_timeout"),
                               ajuste(conexao, "application_name")};
        };
        const QStringList esperados{"1500ms", "4s", "QuorvaneIntegracao-ifood"};
        QCOMPARE(limites(), esperados);
        QCOMPARE(keepalive(conexao), (QList<int>{1, 30, 10, 3}));
        // A server restart, as the session sees it: reopened with the same limits.
        c.derrubaConexoes();
        t.dm.VerificaSessao();
        QCOMPARE(limites(), esperados);
    }

    // The worker connects as the windows do: the test server offers no TLS, so a session that
    // requires it is refused by libpq, and one that does not use it runs without.
    void sessaoDoTrabalhadorComSslmode()
    {
        CenarioIfood c;
        ConnectionSettings banco = c.banco().settings();
        banco.sslMode = QStringLiteral("require");
        TDMIfood exige(TDMIfood::ConexaoTrabalhador(banco, c.configuracao()));
        try {
            exige.VerificaSessao();
            QFAIL("uma sessão sem TLS foi aceita");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("SSL")), qPrintable(e.message()));
        }
        banco.sslMode = QStringLiteral("disable");
        TDMIfood dispensa(TDMIfood::ConexaoTrabalhador(banco, c.configuracao()));
        QCOMPARE(dispensa.conexao().scalar(
                     QStringLiteral("select ssl from pg_stat_ssl where pid = pg_backend_pid()")),
                 QVariant(false));
        QVERIFY(dispensa.conexao().database().connectOptions().contains(QStringLiteral("sslmode=disable")));
    }

    void comandoLongoInterrompido()
    {
        CenarioIfood c;
        c.configuracao().statementTimeoutMs = 200;
        IfoodNaThread t(c);
        QElapsedTimer tempo;
        tempo.start();
        try {
            t.dm.conexao().exec(QStringLiteral("select pg_sleep(30)"));
            QFAIL("o comando não foi interrompido");
        } catch (const DbError& e) {
            QCOMPARE(e.sqlState(), QStringLiteral("57014"));
            QVERIFY(!e.connectionLost());
        }
        QVERIFY(tempo.elapsed() < 20000);
        QCOMPARE(t.dm.conexao().scalar(QStringLiteral("select 1")).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSessaoBanco)
#include "tst_sessaobanco.moc"
