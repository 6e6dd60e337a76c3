// Two real programs, as on two computers, logged in by themselves to one company database and
// polling one iFood simulator: only one polls; when it stops (killed, or its session ended by the
// server) the other takes over, and every order is stored once and acknowledged after its row.
#include "ApoioConexao.h"
#include "CenarioIfood.h"
#include "ifood/TravaPolling.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace ifoodsim;

namespace {

// The program as a shop installs it: beside its arquivo.ini, with the remembered login, and a
// runtime folder of its own (another user of the computer, as far as its one-instance lock goes).
class Programa
{
public:
    Programa(const QString& banco, const QString& urlIfood)
    {
        const QString programa = m_pasta.filePath(QStringLiteral("QuorvaneIntegracao"));
        if (!QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/QuorvaneIntegracao"),
                         programa))
            qFatal("o programa não foi copiado");
        // Polling every 2 s (take-over attempts every 1 s) instead of 30: the same code in seconds.
        m_pasta.write(
            QStringLiteral("arquivo.ini"),
            arquivoIniTeste(banco, QStringLiteral("usuario=admin\nsenha=admin\n")) +
                QStringLiteral("\n[ifood]\nurl=%1\nintervalo=2\nalerta=0\n").arg(urlIfood).toUtf8());
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        ambiente.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        m_processo.setProcessEnvironment(ambiente);
        m_processo.setWorkingDirectory(m_pasta.path());
        m_processo.setProcessChannelMode(QProcess::ForwardedChannels);
        m_processo.start(programa, {});
    }
    ~Programa() { mata(); }

    void mata()
    {
        if (m_processo.state() == QProcess::NotRunning)
            return;
        m_processo.kill(); // SIGKILL: no goodbye to the server, as a computer that dies
        m_processo.waitForFinished(10000);
    }
    bool rodando() const { return m_processo.state() == QProcess::Running; }

    // What the program wrote to its error log, for a failure's message.
    QString log() const
    {
        QString texto;
        for (const QString& nome : QDir(m_pasta.path()).entryList({QStringLiteral("*.log")})) {
            QFile f(m_pasta.filePath(nome));
            if (f.open(QIODevice::ReadOnly))
                texto += QString::fromUtf8(f.readAll());
        }
        return texto;
    }

private:
    TempAppDir m_pasta;
    QTemporaryDir m_runtime;
    QProcess m_processo;
};

SimulatorSettings simuladorDoPrograma()
{
    // The client credentials the program reads from its defaults.ini.
    SimulatorSettings s = SimulatorSettings::fromDefaultsIni(QCoreApplication::applicationDirPath());
    s.seed = 23;
    return s;
}

} // namespace

class TestPollerUnico : public QObject
{
    Q_OBJECT

    std::unique_ptr<CenarioIfood> c;
    QStringList m_pedidos;

    // The worker sessions of the programs (one per running program).
    QList<qint64> sessoesDoIfood()
    {
        QList<qint64> pids;
        QSqlQuery q = c->admin().query(
            QStringLiteral("select pid from pg_stat_activity where datname = :b and application_name = :a"),
            {{QStringLiteral("b"), c->banco().name()},
             {QStringLiteral("a"), QStringLiteral("QuorvaneIntegracao-ifood")}});
        while (q.next())
            pids << q.value(0).toLongLong();
        return pids;
    }

    // The session that holds the polling lock of the test database, 0 for none.
    qint64 detentor()
    {
        return c->admin()
            .scalar(QStringLiteral("select pid from pg_locks where locktype = 'advisory' and classid = :c "
                                   "and objsubid = 2 and granted and database = "
                                   "(select oid from pg_database where datname = current_database())"),
                    {{QStringLiteral("c"), qint64(TravaPolling::Classe)}})
            .toLongLong();
    }

    // The simulator at a host name of the program's own, so that its requests tell who sent them.
    QString endereco(const char* host) const
    {
        return QStringLiteral("http://%1:%2").arg(QLatin1String(host)).arg(c->sim().port());
    }

    // Who sent each polling request, in the order they came: the host its program was given.
    QStringList pollers() const
    {
        QStringList hosts;
        for (const RecordedRequest& r : c->sim().requests(Operation::Polling))
            hosts << QString::fromLatin1(r.header("Host")).section(QLatin1Char(':'), 0, 0);
        return hosts;
    }

    bool todosGravados()
    {
        for (const QString& id : std::as_const(m_pedidos))
            if (c->quantasLinhas(id) == 0)
                return false;
        return c->sim().pendingEventIds().isEmpty();
    }

private slots:
    void init()
    {
        c = std::make_unique<CenarioIfood>(simuladorDoPrograma());
        c->ativa();
        m_pedidos.clear();
    }
    void cleanup() { c.reset(); }

    void outroProgramaAssume_data()
    {
        QTest::addColumn<bool>("mata");
        QTest::newRow("programa morto (SIGKILL)") << true;
        QTest::newRow("sessão encerrada pelo servidor") << false;
    }
    void outroProgramaAssume()
    {
        QFETCH(bool, mata);
        m_pedidos << c->novoPedido() << c->novoPedido();
        Programa a(c->banco().name(), endereco("127.0.0.1"));
        QVERIFY2(aguarda([&] { return detentor() != 0 && todosGravados(); }, 60000), qPrintable(a.log()));
        const qint64 sessaoA = detentor();
        QCOMPARE(sessoesDoIfood(), QList<qint64>{sessaoA});

        // B starts while A polls: it finds the lock taken and only watches the store.
        const int status = c->sim().requestCount(Operation::StoreStatus);
        Programa b(c->banco().name(), endereco("localhost"));
        QVERIFY2(aguarda(
                     [&] {
                         return sessoesDoIfood().size() == 2 &&
                                c->sim().requestCount(Operation::StoreStatus) > status;
                     },
                     60000),
                 qPrintable(b.log()));
        qint64 sessaoB = 0;
        for (qint64 pid : sessoesDoIfood())
            if (pid != sessaoA)
                sessaoB = pid;
        // An order stored meanwhile, and two more cycles of A: A still polls, and B, trying the lock
        // every second, never did.
        const qsizetype ciclosA = pollers().size();
        m_pedidos << c->novoPedido();
        QVERIFY(aguarda([&] { return todosGravados() && pollers().size() >= ciclosA + 2; }, 30000));
        QCOMPARE(detentor(), sessaoA);
        const QStringList antes = pollers();
        QCOMPARE(QSet<QString>(antes.cbegin(), antes.cend()), QSet<QString>{QStringLiteral("127.0.0.1")});

        if (mata) {
            // A dies with an order's event in the inbox and its acknowledgement on the way: iFood
            // never hears it, and B gets the event again.
            Faults preso;
            preso.hangNext = 1;
            c->sim().setFaults(Operation::Acknowledgment, preso);
            m_pedidos << c->novoPedido();
            QVERIFY(aguarda([&] {
                const QList<RecordedRequest> confirmacoes = c->sim().requests(Operation::Acknowledgment);
                return c->admin()
                               .scalar(QStringLiteral("select count(*) from ifood_evento where orderid = :o"),
                                       {{QStringLiteral("o"), m_pedidos.last()}})
                               .toInt() == 1 &&
                       confirmacoes.constLast().status == 0;
            }));
            a.mata();
        } else {
            m_pedidos << c->novoPedido();
            QVERIFY(c->admin()
                        .scalar(QStringLiteral("select pg_terminate_backend(:p, 10000)"),
                                {{QStringLiteral("p"), sessaoA}})
                        .toBool());
        }
        m_pedidos << c->novoPedido();
        QVERIFY2(aguarda([&] { return detentor() == sessaoB && todosGravados(); }, 60000),
                 qPrintable(b.log()));
        if (!mata) {
            // A goes on, with a session of its own again, but leaves the orders to B.
            QVERIFY(a.rodando());
            QVERIFY(aguarda([&] { return sessoesDoIfood().size() == 2; }, 30000));
            m_pedidos << c->novoPedido();
            QVERIFY(aguarda([&] { return todosGravados(); }, 30000));
            QCOMPARE(detentor(), sessaoB);
        }

        // Once B polled, A never did again.
        const QStringList quem = pollers();
        QVERIFY(quem.contains(QStringLiteral("localhost")));
        QVERIFY(!quem.mid(quem.indexOf(QStringLiteral("localhost"))).contains(QStringLiteral("127.0.0.1")));
        for (const QString& id : std::as_const(m_pedidos))
            QCOMPARE(c->quantasLinhas(id), 1);
        QCOMPARE(c->polling().size(), m_pedidos.size());
        QCOMPARE(c->confirmacoesForaDeOrdem(), QString());
    }
};

QTEST_GUILESS_MAIN(TestPollerUnico)
#include "tst_pollerunico.moc"
