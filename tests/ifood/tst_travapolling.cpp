// The polling lock on real sessions: its class and key as pg_locks shows them, apart from the
// one-bigint locks; held once however often it is checked; gone with a session that ended, and
// never taken for granted by the session opened after it. And how often a program that waits
// tries to take it.
#include "TempAppDir.h"
#include "TestDatabase.h"
#include "base/ErrorLog.h"
#include "ifood/ConfiguracaoIfood.h"
#include "ifood/TravaPolling.h"
#include "platform/data/DbError.h"

#include <QFile>
#include <QTest>

namespace {

const QString kLoja = QStringLiteral("9f1c2a77-5b3e-4d8a-a6f0-2e4b7c913d55");

qint64 pid(Connection& c)
{
    return c.scalar(QStringLiteral("select pg_backend_pid()")).toLongLong();
}

// The session's server-side keepalives: idle, interval, count, user time-out.
QString keepalives(Connection& c)
{
    return c
        .scalar(QStringLiteral("select string_agg(current_setting(n), ' ' order by o) from unnest(array["
                               "'tcp_keepalives_idle', 'tcp_keepalives_interval', 'tcp_keepalives_count', "
                               "'tcp_user_timeout']) with ordinality as s (n, o)"))
        .toString();
}

const QString kKeepalives = QStringLiteral("10 5 3 25000");

} // namespace

class TestTravaPolling : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_banco;
    std::unique_ptr<Connection> m_admin;

    std::unique_ptr<Connection> sessao() { return std::make_unique<Connection>(m_banco->settings()); }

    // Whether another session could take the lock of `loja` now (it lets it go again at once).
    bool livre(const QString& loja)
    {
        return m_admin
            ->scalar(QStringLiteral("select pg_try_advisory_lock(:c, hashtext(:l)) "
                                    "and pg_advisory_unlock(:c, hashtext(:l))"),
                     {{"c", TravaPolling::Classe}, {"l", loja}})
            .toBool();
    }

private slots:
    void init()
    {
        m_banco = std::make_unique<TestDatabase>(TestDatabase::Template::Empty);
        m_admin = std::make_unique<Connection>(m_banco->settings());
    }
    void cleanup()
    {
        m_admin.reset();
        m_banco.reset();
    }

    // The two-key form: class of its own, the server's hash of the merchant id, held by the
    // session that took it, with keepalives that drop a dead computer in well under a minute.
    void classeEChaveDaLoja()
    {
        auto a = sessao();
        TravaPolling trava(*a);
        QVERIFY(trava.tenta(kLoja));
        QVERIFY(trava.detem(kLoja));
        const qint64 hash =
            m_admin->scalar(QStringLiteral("select hashtext(:l)::oid::bigint"), {{"l", kLoja}}).toLongLong();
        const QVariant dono = m_admin->scalar(
            QStringLiteral("select pid from pg_locks where locktype = 'advisory' and classid = :c "
                           "and objid = :o and objsubid = 2 and granted and database = "
                           "(select oid from pg_database where datname = current_database())"),
            {{"c", qint64(TravaPolling::Classe)}, {"o", hash}});
        QCOMPARE(dono.toLongLong(), pid(*a));
        QCOMPARE(keepalives(*a), kKeepalives);

        auto b = sessao();
        TravaPolling outra(*b);
        QVERIFY(!outra.tenta(kLoja));
        QVERIFY(!outra.detem(kLoja));
        QVERIFY(outra.tenta(QStringLiteral("outra-loja")));
        // Before the first token the merchant id is unknown: the empty text still locks.
        auto c = sessao();
        TravaPolling semLoja(*c);
        QVERIFY(semLoja.tenta(QString()));
        QVERIFY(!TravaPolling(*b).tenta(QString()));
    }

    // A one-bigint lock made of the very same two numbers (as the schema update's form would
    // make it) neither blocks the polling lock nor is blocked by it.
    void formaDeDuasChavesNaoEncontraADeUma()
    {
        const qint64 hash =
            m_admin->scalar(QStringLiteral("select hashtext(:l)::oid::bigint"), {{"l", kLoja}}).toLongLong();
        const qint64 mesmaChave = (qint64(TravaPolling::Classe) << 32) | hash;
        const QVariantMap k{{"k", mesmaChave}};
        auto umaChave = sessao();
        QVERIFY(umaChave->scalar(QStringLiteral("select pg_try_advisory_lock(:k)"), k).toBool());
        auto a = sessao();
        TravaPolling trava(*a);
        QVERIFY(trava.tenta(kLoja));
        QVERIFY(umaChave->scalar(QStringLiteral("select pg_advisory_unlock(:k)"), k).toBool());
        auto outra = sessao();
        QVERIFY(outra->scalar(QStringLiteral("select pg_try_advisory_lock(:k)"), k).toBool());
        QVERIFY(trava.detem(kLoja));
    }

    // Checked at every cycle and held once: a single release frees it for the others.
    void verificadaMuitasVezesLiberadaDeUma()
    {
        auto a = sessao();
        TravaPolling trava(*a);
        for (int i = 0; i < 3; ++i)
            QVERIFY(trava.tenta(kLoja));
        QVERIFY(!livre(kLoja));
        trava.libera();
        QVERIFY(livre(kLoja));
        QVERIFY(!trava.loja());
    }

    // Another merchant id in the row (the store activated again for another one): the old lock
    // is let go when the new one is taken.
    void outraLojaSoltaAAnterior()
    {
        auto a = sessao();
        TravaPolling trava(*a);
        QVERIFY(trava.tenta(QString()));
        QVERIFY(trava.tenta(kLoja));
        QVERIFY(livre(QStringLiteral("")));
        QVERIFY(!livre(kLoja));
        QCOMPARE(trava.loja(), std::optional<QString>(kLoja));
    }

    // The session ended by the server: the statement that meets it fails, the session opened
    // after it holds nothing, and only takes the lock while no one else has.
    void sessaoReabertaNaoDetem()
    {
        auto a = sessao();
        TravaPolling trava(*a);
        QVERIFY(trava.tenta(kLoja));
        QVERIFY(m_admin->scalar(QStringLiteral("select pg_terminate_backend(:p, 10000)"), {{"p", pid(*a)}})
                    .toBool());
        try {
            trava.detem(kLoja);
            QFAIL("a sessão encerrada respondeu");
        } catch (const DbError& e) {
            QVERIFY(e.connectionLost());
        }
        QVERIFY(!trava.detem(kLoja));
        auto b = sessao();
        TravaPolling outra(*b);
        QVERIFY(outra.tenta(kLoja));
        QVERIFY(!trava.tenta(kLoja));
        QVERIFY(!trava.detem(kLoja));
        outra.libera();
        QVERIFY(trava.tenta(kLoja));
        QCOMPARE(keepalives(*a), kKeepalives);
    }

    // [ifood] intervalo of arquivo.ini: the polling interval in seconds, and the take-over
    // attempts at half of it when sooner than 15 s; a value it cannot take keeps both and is
    // logged.
    void intervaloDoArquivoIni_data()
    {
        QTest::addColumn<QString>("linha");
        QTest::addColumn<int>("polling");
        QTest::addColumn<int>("tentativa");
        QTest::addColumn<bool>("registrado");
        QTest::newRow("ausente") << QString() << 30000 << 15000 << false;
        QTest::newRow("2 s") << "intervalo=2" << 2000 << 1000 << false;
        QTest::newRow("60 s") << "intervalo= 60 " << 60000 << 15000 << false;
        QTest::newRow("zero") << "intervalo=0" << 30000 << 15000 << true;
        QTest::newRow("texto") << "intervalo=meio minuto" << 30000 << 15000 << true;
        QTest::newRow("vazio") << "intervalo=" << 30000 << 15000 << true;
    }
    void intervaloDoArquivoIni()
    {
        QFETCH(QString, linha);
        QFETCH(int, polling);
        QFETCH(int, tentativa);
        QFETCH(bool, registrado);
        TempAppDir pasta;
        ErrorLog::instance().setDirectory(pasta.path());
        pasta.write(QStringLiteral("arquivo.ini"), ("[ifood]\n" + linha + "\n").toUtf8());
        const ConfiguracaoIfood c = ConfiguracaoIfood::ler(pasta.path());
        QCOMPARE(c.intervaloPollingMs, polling);
        QCOMPARE(c.tentativaPollingMs, tentativa);
        QCOMPARE(QFile::exists(ErrorLog::instance().filePath()), registrado);
        ErrorLog::instance().reset();
    }
};

QTEST_GUILESS_MAIN(TestTravaPolling)
#include "tst_travapolling.moc"
