#include "ifood/PollingIfood.h"

#include "ifood/TCIfood.h"
#include "ifood/TDMIfood.h"
#include "platform/data/DbError.h"
#include "shell/base/uFuncoesUteis.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

namespace {

const QString kModulo = QStringLiteral("TDMIfood");
const QString kTabela = QStringLiteral("polling");
const QString kCaminhoEventos = QStringLiteral("/order/v1.0/events:polling");
const QString kCaminhoConfirmacao = QStringLiteral("/order/v1.0/events/acknowledgment");
const QString kCaminhoPedido = QStringLiteral("/order/v1.0/orders/");
// Rows of an earlier run that still lack their order, newest first, tried once after a restart.
const int kLimitePendentes = 500;
// Details fetched again in one cycle at most, so a slow iFood cannot stretch a cycle for long.
const int kReprisesPorCiclo = 20;

void registra(const QString& mensagem, const QString& funcao)
{
    GravaLogErro(kModulo, kTabela, false, mensagem, funcao);
}

bool lerEvento(const QJsonValue& valor, QString* orderId, QString* code, QString* fullCode)
{
    const QJsonObject objeto = valor.toObject();
    const QJsonValue id = objeto.value(QLatin1String("orderId"));
    const QJsonValue c = objeto.value(QLatin1String("code"));
    const QJsonValue fc = objeto.value(QLatin1String("fullCode"));
    if (!valor.isObject() || !id.isString() || id.toString().isEmpty() || !c.isString() || !fc.isString())
        return false;
    *orderId = id.toString();
    *code = c.toString();
    *fullCode = fc.toString();
    return true;
}

// A value that the table cannot take (too long, malformed): writing it again would fail again.
bool dadoInvalido(const DbError& e)
{
    return e.sqlState().startsWith(QLatin1String("22"));
}

} // namespace

PollingIfood::PollingIfood(TCIfood& ifood) : m_ifood(ifood) {}

bool PollingIfood::cancelado() const
{
    return m_ifood.ambiente().cancelado();
}

void PollingIfood::ExecutaPolling()
{
    m_semRede = false;
    try {
        if (!m_pendentesCarregados)
            CarregaPendentes();
        if (m_ifood.aguardandoLimite())
            return;
        m_ifood.VerificaExpiracaoToken();
        const RespostaHttp resposta = m_ifood.RequisicaoJson("GET", kCaminhoEventos);
        const QString texto = resposta.sucesso() ? resposta.texto() : QString();
        // After a database failure the cycle writes nothing more: the next one starts afresh.
        if (texto.trimmed().isEmpty() || ProcessaEventos(texto))
            ReprisaPedidos();
    } catch (const DbError& e) {
        registra(e.message(), QStringLiteral("ExecutaPolling"));
    } catch (const std::exception& e) {
        registra(QString::fromLocal8Bit(e.what()), QStringLiteral("ExecutaPolling"));
    }
}

void PollingIfood::CarregaPendentes()
{
    QSqlQuery linhas = m_ifood.dm().conexao().query(
        QStringLiteral("select orderid from polling where coalesce(btrim(pedido), '') = '' and orderid <> '' "
                       "order by codpolling desc limit :limite"),
        {{QStringLiteral("limite"), kLimitePendentes}});
    const QDateTime agora = m_ifood.configuracao().agora();
    while (linhas.next())
        m_reprises.insert(linhas.value(0).toString(), Reprise{agora, agora, 0, true});
    m_pendentesCarregados = true;
}

bool PollingIfood::ProcessaEventos(const QString& texto)
{
    QJsonParseError erro;
    const QJsonDocument documento = QJsonDocument::fromJson(texto.toUtf8(), &erro);
    if (erro.error != QJsonParseError::NoError) {
        // Nothing in it can be told apart, so nothing is acknowledged: iFood sends it again.
        registra(QStringLiteral("Resposta de eventos inválida: %1").arg(erro.errorString()),
                 QStringLiteral("ExecutaPolling"));
        return true;
    }
    if (!documento.isArray()) {
        registra(QStringLiteral("Resposta de eventos não é uma lista"), QStringLiteral("ExecutaPolling"));
        m_ifood.RequisicaoJson("POST", kCaminhoConfirmacao, texto.toUtf8());
        return true;
    }
    bool bancoOk = true;
    QJsonArray confirmar;
    QSet<QString> buscados;
    for (const QJsonValue& valor : documento.array()) {
        if (cancelado())
            break;
        Evento evento;
        if (!lerEvento(valor, &evento.orderId, &evento.code, &evento.fullCode)) {
            registra(
                QStringLiteral("Evento sem orderId, code ou fullCode descartado: %1")
                    .arg(QString::fromUtf8(QJsonDocument(QJsonArray{valor}).toJson(QJsonDocument::Compact))),
                QStringLiteral("ExecutaPolling"));
            confirmar.append(valor);
            continue;
        }
        try {
            GravaEvento(evento, buscados);
            confirmar.append(valor);
        } catch (const DbError& e) {
            if (!dadoInvalido(e)) {
                // The database is away (or the program closing): this event and the rest stay
                // unacknowledged.
                if (!cancelado())
                    registra(e.message(), QStringLiteral("ExecutaPolling"));
                bancoOk = false;
                break;
            }
            registra(QStringLiteral("Pedido %1 não gravado: %2").arg(evento.orderId, e.message()),
                     QStringLiteral("ExecutaPolling"));
            confirmar.append(valor);
        }
    }
    if (!confirmar.isEmpty() && !cancelado())
        ConfirmaEventos(confirmar);
    return bancoOk;
}

void PollingIfood::AbrePolling(const QString& orderId)
{
    Query& q = m_ifood.dm().TabPolling();
    q.close();
    q.setParam(QStringLiteral("orderid"), orderId);
    q.open();
}

void PollingIfood::GravaEvento(const Evento& evento, QSet<QString>& buscados)
{
    Query& q = m_ifood.dm().TabPolling();
    std::optional<std::optional<Detalhes>> detalhes; // fetched at most once for this event
    for (int tentativa = 0;; ++tentativa) {
        AbrePolling(evento.orderId);
        if (!q.isEmpty() && q.fieldByName(QStringLiteral("codpolling")).asInteger() > 0)
            q.edit();
        else
            q.append();
        q.fieldByName(QStringLiteral("code")).setValue(evento.code);
        q.fieldByName(QStringLiteral("fullcode")).setValue(evento.fullCode);
        q.fieldByName(QStringLiteral("orderid")).setValue(evento.orderId);
        const bool semPedido = q.fieldByName(QStringLiteral("pedido")).asString().trimmed().isEmpty();
        if (semPedido && (detalhes || !buscados.contains(evento.orderId))) {
            if (!detalhes) {
                buscados.insert(evento.orderId);
                detalhes = ObterPedido(evento.orderId);
                if (*detalhes)
                    m_reprises.remove(evento.orderId);
                else
                    AgendaReprise(evento.orderId);
            }
            PreenchePedido(q, *detalhes);
        }
        if (cancelado()) {
            q.cancelUpdates();
            throw DbError(QStringLiteral("Integração encerrada"));
        }
        try {
            q.applyUpdates();
            return;
        } catch (const DbError& e) {
            q.cancelUpdates();
            // Another writer inserted the order meanwhile: its row is updated instead.
            if (e.sqlState() != QLatin1String("23505") || tentativa > 0)
                throw;
        }
    }
}

void PollingIfood::PreenchePedido(Query& q, const std::optional<Detalhes>& detalhes)
{
    // Details not had yet leave the row as an order built from nothing: "BALCAO", zero date.
    const TiPedido pedido = detalhes ? detalhes->pedido : TiPedido();
    q.fieldByName(QStringLiteral("pedido")).setValue(detalhes ? detalhes->texto : QString());
    q.fieldByName(QStringLiteral("tipo")).setValue(TextoTipoPedido(pedido.OrderType()));
    q.fieldByName(QStringLiteral("displayid")).setValue(pedido.DisplayId());
    q.fieldByName(QStringLiteral("datahorapedido")).setValue(pedido.CreatedAt());
}

std::optional<PollingIfood::Detalhes> PollingIfood::ObterPedido(const QString& orderId)
{
    // After a request of this cycle got no answer at all, the others would only wait as long.
    if (m_semRede)
        return std::nullopt;
    m_ifood.VerificaExpiracaoToken();
    const RespostaHttp resposta =
        m_ifood.RequisicaoJson("GET", kCaminhoPedido + QString::fromLatin1(QUrl::toPercentEncoding(orderId)));
    if (resposta.status == 0)
        m_semRede = true;
    if (!resposta.sucesso())
        return std::nullopt;
    const QString texto = resposta.texto();
    const QJsonDocument documento = QJsonDocument::fromJson(texto.toUtf8());
    QString erro = QStringLiteral("não é um objeto JSON");
    const std::optional<TiPedido> pedido =
        documento.isObject() ? TiPedido::fromJson(documento.object(), &erro) : std::nullopt;
    if (!pedido) {
        registra(QStringLiteral("Pedido %1 ilegível: %2").arg(orderId, erro), QStringLiteral("ObterPedido"));
        return std::nullopt;
    }
    return Detalhes{texto, *pedido};
}

void PollingIfood::AgendaReprise(const QString& orderId)
{
    const ConfiguracaoIfood& cfg = m_ifood.configuracao();
    const QDateTime agora = cfg.agora();
    auto it = m_reprises.find(orderId);
    if (it == m_reprises.end()) {
        m_reprises.insert(orderId,
                          Reprise{agora, agora.addMSecs(cfg.esperaPedidoMs), cfg.esperaPedidoMs, false});
        return;
    }
    if (it->unica || it->primeiraFalha.msecsTo(agora) >= cfg.janelaPedidoMs) {
        registra(QStringLiteral("Pedido %1 sem detalhes; tentado de novo no próximo evento").arg(orderId),
                 QStringLiteral("ObterPedido"));
        m_reprises.erase(it);
        return;
    }
    it->esperaMs = std::max<qint64>(it->esperaMs * 2, cfg.esperaPedidoMs);
    it->proxima = agora.addMSecs(it->esperaMs);
}

void PollingIfood::ReprisaPedidos()
{
    Query& q = m_ifood.dm().TabPolling();
    const QStringList devidos = [&] {
        QStringList ids;
        const QDateTime agora = m_ifood.configuracao().agora();
        for (auto it = m_reprises.cbegin(); it != m_reprises.cend() && ids.size() < kReprisesPorCiclo; ++it) {
            if (it->proxima <= agora)
                ids << it.key();
        }
        return ids;
    }();
    for (const QString& orderId : devidos) {
        if (cancelado() || m_ifood.aguardandoLimite() || m_semRede)
            return;
        const std::optional<Detalhes> detalhes = ObterPedido(orderId);
        if (!detalhes) {
            AgendaReprise(orderId);
            continue;
        }
        AbrePolling(orderId);
        if (q.isEmpty() || !q.fieldByName(QStringLiteral("pedido")).asString().trimmed().isEmpty()) {
            m_reprises.remove(orderId);
            continue;
        }
        q.edit();
        PreenchePedido(q, detalhes);
        if (cancelado()) {
            q.cancelUpdates();
            return;
        }
        try {
            q.applyUpdates();
        } catch (...) {
            q.cancelUpdates();
            throw;
        }
        m_reprises.remove(orderId);
    }
}

void PollingIfood::ConfirmaEventos(const QJsonArray& eventos)
{
    m_ifood.RequisicaoJson("POST", kCaminhoConfirmacao,
                           QJsonDocument(eventos).toJson(QJsonDocument::Compact));
}
