#include "CenarioIfood.h"

#include "base/ErrorLog.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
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
    s.seed = 11;
    return s;
}

CenarioIfood::CenarioIfood(SimulatorSettings simulador, TestDatabase::Template modelo)
    : m_sim(std::make_unique<IfoodSimulator>(std::move(simulador))), m_banco(modelo),
      m_admin(m_banco.settings()), m_agora(QDateTime::currentDateTime())
{
    QString erro;
    if (!m_sim->start(&erro))
        qFatal("simulador não iniciou: %s", qPrintable(erro));
    ErrorLog::instance().setDirectory(m_pastaLog.path());
    m_configuracao.url = QUrl(m_sim->baseUrl());
    m_configuracao.clientId = kClientId;
    m_configuracao.clientSecret = kClientSecret;
    m_configuracao.timeoutHttpMs = 3000;
    m_configuracao.intervaloPollingMs = 100;
    m_configuracao.intervaloStatusMs = 150;
    m_configuracao.intervaloTelaMs = 100;
    m_configuracao.esperaPedidoMs = 1000;
    m_configuracao.janelaPedidoMs = 10000;
    m_configuracao.relogio = [this] { return m_agora; };
}

CenarioIfood::~CenarioIfood()
{
    m_sim->stop();
    m_admin.close();
    ErrorLog::instance().reset();
}

void CenarioIfood::ativa(const QString& merchantId, const QDateTime& expira)
{
    const IssuedTokens t = m_sim->issueTokens();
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
    m_eventos.insert(m_sim->pendingEventIds().constLast(),
                     {id, stageCode(OrderStage::Placed), int(m_eventos.size())});
    return id;
}

QString CenarioIfood::novoEvento(const QString& orderId, OrderStage etapa)
{
    const QString evento = m_sim->addEvent(orderId, etapa);
    m_eventos.insert(evento, {orderId, stageCode(etapa), int(m_eventos.size())});
    return evento;
}

void CenarioIfood::registraEscritas()
{
    m_admin.exec(QStringLiteral("create table escrita (orderid text, code text, quando timestamptz)"));
    m_admin.exec(QStringLiteral(
        "create function registra_escrita() returns trigger language plpgsql as $$ begin "
        "insert into escrita values (new.orderid, new.code, clock_timestamp()); return new; end $$"));
    m_admin.exec(QStringLiteral("create trigger trescrita after insert or update on polling "
                                "for each row execute function registra_escrita()"));
}

QString CenarioIfood::confirmacoesForaDeOrdem()
{
    QHash<int, QDateTime> chegada;
    for (const RecordedRequest& r : m_sim->requests(Operation::Acknowledgment))
        chegada.insert(r.number, r.receivedAtUtc);
    QHash<int, QStringList> porConfirmacao; // acknowledgement request -> its events
    for (const EventLogEntry& e : m_sim->eventLog())
        if (e.kind == EventLogEntry::Acknowledged && m_eventos.contains(e.eventId))
            porConfirmacao[e.requestNumber] << e.eventId;
    for (auto lote = porConfirmacao.cbegin(); lote != porConfirmacao.cend(); ++lote) {
        for (const QString& id : lote.value()) {
            const Evento evento = m_eventos.value(id);
            // The events of one order in one batch are written as one row with the last codes:
            // a later event of the same order acknowledged together covers this one.
            QJsonArray codigos{evento.code};
            for (const QString& outro : lote.value()) {
                const Evento e = m_eventos.value(outro);
                if (e.orderId == evento.orderId && e.sequencia > evento.sequencia)
                    codigos.append(e.code);
            }
            // The simulator stamps arrivals to the millisecond: a write and its acknowledgement
            // may fall in the same one.
            const QDateTime escrito =
                m_admin
                    .scalar(QStringLiteral(
                                "select date_trunc('milliseconds', min(quando)) from escrita "
                                "where orderid = :o and code in (select json_array_elements_text(:c::json))"),
                            {{QStringLiteral("o"), evento.orderId},
                             {QStringLiteral("c"), QString::fromUtf8(QJsonDocument(codigos).toJson())}})
                    .toDateTime();
            if (!escrito.isValid())
                return QStringLiteral("evento %1 (%2 %3) confirmado sem linha")
                    .arg(id, evento.orderId, evento.code);
            if (escrito.toUTC() > chegada.value(lote.key()))
                return QStringLiteral("evento %1 (%2 %3) confirmado antes de gravado")
                    .arg(id, evento.orderId, evento.code);
        }
    }
    return {};
}

void PollingNaThread::ciclo()
{
    try {
        t.dm.VerificaSessao();
    } catch (const DbError&) {
    }
    polling.ExecutaPolling();
}
