/*
 * Builds the shared setup for integration tests: a local simulator, a test database, an admin
 * connection and a settings object. The settings point at the simulator, use short intervals and
 * read their clock from m_agora, which the test moves with avanca. The helpers then seed the
 * integration row, read the polling table and event inbox, drop database sessions and create
 * orders or events. Each event made through them is remembered, so that confirmacoesForaDeOrdem
 * can check every acknowledgement against when the event was stored. PollingNaThread::ciclo runs
 * one worker cycle on the test thread.
 */
#include "CenarioIfood.h"

#include "base/ErrorLog.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace ifoodsim;

const QString CenarioIfood::kClientId = QStringLiteral("cliente-teste");
const QString CenarioIfood::kClientSecret = QStringLiteral("segredo-teste-0123456789");

SimulatorSettings CenarioIfood::configuracaoSimulador()
{
    SimulatorSettings s;
    s.clientId = kClientId;
    s.clientSecret = kClientSecret;
    // A fixed seed makes the simulator's generated data repeat from run to run.
    s.seed = 11;
    return s;
}

// m_admin is built from m_banco's settings, which works because m_banco is declared, and therefore
// constructed, first.
CenarioIfood::CenarioIfood(SimulatorSettings simulador, TestDatabase::Template modelo)
    : m_sim(std::make_unique<IfoodSimulator>(std::move(simulador))), m_banco(modelo),
      m_admin(m_banco.settings()), m_agora(QDateTime::currentDateTime())
{
    QString erro;
    // A simulator that fails to start ends the whole test run, because no test in it could
    // proceed.
    if (!m_sim->start(&erro))
        qFatal("simulador não iniciou: %s", qPrintable(erro));
    ErrorLog::instance().setDirectory(m_pastaLog.path());
    m_configuracao.url = QUrl(m_sim->baseUrl());
    m_configuracao.clientId = kClientId;
    m_configuracao.clientSecret = kClientSecret;
    // Short timeouts and intervals, all in milliseconds, keep polling tests fast.
    m_configuracao.timeoutHttpMs = 3000;
    m_configuracao.intervaloPollingMs = 100;
    m_configuracao.intervaloStatusMs = 150;
    m_configuracao.intervaloTelaMs = 100;
    m_configuracao.esperaPedidoMs = 1000;
    m_configuracao.janelaPedidoMs = 10000;
    // Captures this, so the settings' clock is valid only while the scenario lives.
    m_configuracao.relogio = [this] { return m_agora; };
}

CenarioIfood::~CenarioIfood()
{
    // The simulator is stopped first, then the admin connection is closed and the log is reset.
    m_sim->stop();
    m_admin.close();
    ErrorLog::instance().reset();
}

void CenarioIfood::ativa(const QString& merchantId, const QDateTime& expira)
{
    // Tokens come from the simulator so that it accepts the stored grant.
    const IssuedTokens t = m_sim->issueTokens();
    // Cleared first so that the table holds exactly one integration row.
    m_admin.exec(QStringLiteral("delete from integracao"));
    m_admin.exec(QStringLiteral("insert into integracao (if_usercode, if_authorizationcodeverifier, "
                                "if_authorizationcode, if_accesstoken, if_refreshtoken, if_expiresin, "
                                "if_merchantid, if_nomeloja) values ('ABCD-EFGH', 'verificador', 'CODIGO', "
                                ":acesso, :refresh, :expira, :loja, 'Loja')"),
                 {{QStringLiteral("acesso"), t.accessToken},
                  {QStringLiteral("refresh"), t.refreshToken},
                  {QStringLiteral("expira"), expira},
                  {QStringLiteral("loja"), merchantId}});
}

// Maps each column name of the current row to its value.
static QVariantMap registro(const QSqlQuery& q)
{
    QVariantMap linha;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        linha.insert(r.fieldName(i), q.value(i));
    return linha;
}

QVariantMap CenarioIfood::integracao()
{
    QSqlQuery q = m_admin.query(QStringLiteral("select * from integracao order by codintegracao"));
    // Returns the first row by key, or an empty map when the table is empty.
    return q.next() ? registro(q) : QVariantMap();
}

QHash<QString, QVariantMap> CenarioIfood::polling()
{
    QHash<QString, QVariantMap> linhas;
    QSqlQuery q = m_admin.query(QStringLiteral("select * from polling order by codpolling"));
    while (q.next())
        linhas.insert(q.value(QStringLiteral("orderid")).toString(), registro(q));
    return linhas;
}

int CenarioIfood::quantasLinhas(const QString& orderId)
{
    return m_admin
        .scalar(QStringLiteral("select count(*) from polling where orderid = :id"), {{"id", orderId}})
        .toInt();
}

void CenarioIfood::derrubaConexoes()
{
    // Terminates every other session on the test database while keeping the admin connection
    // itself.
    m_admin.exec(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                                "where datname = :banco and pid <> pg_backend_pid()"),
                 {{QStringLiteral("banco"), m_banco.name()}});
}

QString CenarioIfood::textoDoLog() const
{
    QFile log(ErrorLog::instance().filePath());
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

QString CenarioIfood::novoPedido(const OrderShape& forma)
{
    const QString id = m_sim->addOrder(forma);
    // Remembers the newest pending event id as the one this order produced.
    m_eventos.insert(m_sim->pendingEventIds().constLast());
    return id;
}

QString CenarioIfood::novoEvento(const QString& orderId, OrderStage etapa)
{
    const QString evento = m_sim->addEvent(orderId, etapa);
    m_eventos.insert(evento);
    return evento;
}

QString CenarioIfood::confirmacoesForaDeOrdem()
{
    // Maps each acknowledgement request number to the time the simulator received it.
    QHash<int, QDateTime> chegada;
    for (const RecordedRequest& r : m_sim->requests(Operation::Acknowledgment))
        chegada.insert(r.number, r.receivedAtUtc);
    for (const EventLogEntry& e : m_sim->eventLog()) {
        // Only acknowledgements of remembered events are checked; any other event is ignored.
        if (e.kind != EventLogEntry::Acknowledged || !m_eventos.contains(e.eventId))
            continue;
        // The simulator stamps arrivals to the millisecond: the insert and its acknowledgement
        // may fall in the same one.
        const QDateTime guardado =
            m_admin
                .scalar(QStringLiteral(
                            "select date_trunc('milliseconds', recebidoem) from ifood_evento where id = :id"),
                        {{QStringLiteral("id"), e.eventId}})
                .toDateTime();
        // No inbox row exists for the event, so it was acknowledged without being stored.
        if (!guardado.isValid())
            return QStringLiteral("evento %1 confirmado sem estar na caixa de entrada").arg(e.eventId);
        // Both times are compared in UTC at millisecond precision, and equal times pass. A row
        // stored at .123 with the acknowledgement received at .123 is accepted, while one stored
        // at .124 is reported.
        if (guardado.toUTC() > chegada.value(e.requestNumber))
            return QStringLiteral("evento %1 confirmado antes de guardado").arg(e.eventId);
    }
    // An empty string means every checked acknowledgement was in order.
    return {};
}

QHash<QString, QVariantMap> CenarioIfood::caixa()
{
    QHash<QString, QVariantMap> eventos;
    // All inbox rows, keyed by event id.
    QSqlQuery q = m_admin.query(QStringLiteral("select * from ifood_evento"));
    while (q.next())
        eventos.insert(q.value(QStringLiteral("id")).toString(), registro(q));
    return eventos;
}

void PollingNaThread::ciclo()
{
    try {
        // A failed session check is ignored so that the cycle still runs, as it would after
        // derrubaConexoes.
        t.dm.VerificaSessao();
    } catch (const DbError&) {
    }
    polling.ExecutaPolling();
    // Waits up to 30 s for the requested details to arrive, then stores them. The loop repeats
    // while storing left more details in flight.
    do {
        aguarda([this] { return polling.detalhesEmCurso() == 0; }, 30000);
        polling.GravaDetalhes();
    } while (polling.detalhesEmCurso() > 0);
}
