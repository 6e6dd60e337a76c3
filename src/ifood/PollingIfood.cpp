#include "ifood/PollingIfood.h"

#include "base/uFuncoesUteis.h"
#include "ifood/TCIfood.h"
#include "ifood/TDMIfood.h"
#include "ifood/pedido/TiPedido.h"
#include "platform/data/DbError.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <tuple>
#include <vector>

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
// Statements ended by a time-out in one cycle before the cycle gives up: one locked row costs
// one wait, a locked table no more than two.
const int kTemposEsgotadosPorCiclo = 2;

void registra(const QString& mensagem, const QString& funcao)
{
    GravaLogErro(kModulo, kTabela, false, mensagem, funcao);
}

QString textoJson(const QJsonValue& valor)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray{valor}).toJson(QJsonDocument::Compact));
}

QVariant textoOpcional(const QJsonObject& objeto, const char* nome)
{
    const QJsonValue v = objeto.value(QLatin1String(nome));
    return v.isString() ? QVariant(v.toString()) : QVariant();
}

bool tempoEsgotado(const DbError& e)
{
    // lock_not_available (lock_timeout) and query_canceled (statement_timeout).
    return e.sqlState() == QLatin1String("55P03") || e.sqlState() == QLatin1String("57014");
}

// The columns of a document that the order model refuses, each member read on its own by the
// model's own rules, so one bad member does not take the others with it.
GravacaoPolling::Documento documentoRecusado(const QString& texto, const QJsonObject& objeto)
{
    const auto lido = [&objeto](const char* membro) {
        const QLatin1String nome(membro);
        QJsonObject so;
        if (objeto.contains(nome))
            so.insert(nome, objeto.value(nome));
        return TiPedido::fromJson(so).value_or(TiPedido());
    };
    return {texto, TextoTipoPedido(lido("orderType").OrderType()), lido("displayId").DisplayId(),
            lido("createdAt").CreatedAt()};
}

// What announces a new row: its display id, and the customer and total of its document.
PedidoNovo pedidoNovo(const GravacaoPolling::Linha& linha)
{
    PedidoNovo novo{linha.orderId, linha.documento->displayId, {}, 0};
    if (const std::optional<TiPedido> pedido = TiPedido::fromJson(linha.documento->pedido)) {
        novo.cliente = pedido->Cliente() ? pedido->Cliente()->Nome() : QString();
        novo.total = pedido->TotalPedido();
    }
    return novo;
}

// The row of an order whose details could not be had: an order built from nothing.
GravacaoPolling::Documento semDetalhes()
{
    const TiPedido vazio;
    return {QString(), TextoTipoPedido(vazio.OrderType()), vazio.DisplayId(), vazio.CreatedAt()};
}

} // namespace

PollingIfood::PollingIfood(TCIfood& ifood) : m_ifood(ifood), m_gravacao(ifood.dm().conexao()) {}

bool PollingIfood::cancelado() const
{
    return m_ifood.ambiente().cancelado();
}

void PollingIfood::ExecutaPolling()
{
    m_semRede = false;
    m_tempoEsgotado = 0;
    try {
        Prepara();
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

void PollingIfood::Prepara()
{
    if (!m_gravacao.lida()) {
        m_gravacao.le();
        if (!m_gravacao.utf8())
            registra(
                QStringLiteral("Aviso: o banco da empresa usa a codificação %1, não UTF-8; os caracteres "
                               "que ela não tem são gravados em polling como \\uXXXX")
                    .arg(m_gravacao.codificacao()),
                QStringLiteral("ExecutaPolling"));
    }
    if (!m_pendentesCarregados)
        CarregaPendentes();
}

void PollingIfood::CarregaPendentes()
{
    QSqlQuery linhas = m_ifood.dm().conexao().query(
        QStringLiteral("select orderid from polling where coalesce(btrim(pedido), '') = '' and orderid <> '' "
                       "order by codpolling desc limit :limite"),
        {{QStringLiteral("limite"), kLimitePendentes}});
    const QDateTime agora = m_ifood.configuracao().agora();
    while (linhas.next()) {
        const QString orderId = linhas.value(0).toString();
        m_reprises.insert(orderId, Reprise{orderId, agora, agora, 0, true});
    }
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
    const QJsonArray eventos = documento.array();
    QList<bool> confirmar(eventos.size(), false);
    const QList<EventosPedido> pedidos = Agrupa(eventos, confirmar);
    const bool bancoOk = GravaPedidos(pedidos, confirmar);
    QJsonArray confirmados;
    for (qsizetype i = 0; i < eventos.size(); ++i)
        if (confirmar[i])
            confirmados.append(eventos.at(i));
    if (!confirmados.isEmpty() && !cancelado())
        ConfirmaEventos(confirmados);
    return bancoOk;
}

QList<PollingIfood::EventosPedido> PollingIfood::Agrupa(const QJsonArray& eventos, QList<bool>& confirmar)
{
    // The orders in the order they first appear; their events in array order, so the last one's
    // codes remain.
    QList<EventosPedido> pedidos;
    QHash<QString, qsizetype> posicao;
    for (qsizetype i = 0; i < eventos.size(); ++i) {
        const QJsonObject evento = eventos.at(i).toObject();
        const QJsonValue id = evento.value(QLatin1String("orderId"));
        if (!id.isString() || id.toString().isEmpty()) {
            // The one event acknowledged without a row: there is no order to give it one.
            registra(QStringLiteral("Evento sem orderId descartado: %1").arg(textoJson(eventos.at(i))),
                     QStringLiteral("ExecutaPolling"));
            confirmar[i] = true;
            continue;
        }
        const QString chave = m_gravacao.ajusta(QStringLiteral("orderid"), id.toString());
        auto p = posicao.constFind(chave);
        if (p == posicao.cend()) {
            p = posicao.insert(chave, pedidos.size());
            pedidos.append({id.toString(), chave, {}, {}, {}});
        }
        EventosPedido& pedido = pedidos[*p];
        pedido.eventos << int(i);
        for (auto [membro, destino] : {std::pair{"code", &pedido.code}, {"fullCode", &pedido.fullCode}}) {
            const QVariant v = textoOpcional(evento, membro);
            if (!v.isNull())
                *destino = v;
        }
    }
    return pedidos;
}

bool PollingIfood::GravaPedidos(const QList<EventosPedido>& pedidos, QList<bool>& confirmar)
{
    bool bancoOk = true;
    const QDateTime agora = m_ifood.configuracao().agora();
    QSet<QString> chaves;
    try {
        for (const EventosPedido& pedido : pedidos)
            chaves.insert(pedido.chave);
        const QHash<QString, bool> completos = m_gravacao.situacao(chaves.values());
        for (const EventosPedido& pedido : pedidos) {
            if (cancelado())
                break;
            const auto espera = m_gravacoes.constFind(pedido.chave);
            if (espera != m_gravacoes.cend() && espera->proxima > agora)
                continue; // its row failed lately: its events wait for their turn
            const Resultado r = GravaPedido(pedido, completos.value(pedido.chave, false));
            if (r == Resultado::Parar) {
                bancoOk = false;
                break;
            }
            if (r == Resultado::Gravado)
                for (int i : pedido.eventos)
                    confirmar[i] = true;
        }
    } catch (const DbError& e) {
        if (!cancelado())
            registra(e.message(), QStringLiteral("ExecutaPolling"));
        bancoOk = false;
    }
    // A failed row whose events no longer come back has nothing left to write.
    m_gravacoes.removeIf([&](const auto& it) { return it->proxima <= agora && !chaves.contains(it.key()); });
    return bancoOk;
}

PollingIfood::Resultado PollingIfood::GravaPedido(const EventosPedido& pedido, bool completo)
{
    GravacaoPolling::Linha linha{pedido.chave, pedido.code, pedido.fullCode, std::nullopt};
    std::optional<GravacaoPolling::Documento> detalhes;
    if (!completo) {
        detalhes = ObterPedido(pedido.orderId);
        linha.documento = detalhes ? *detalhes : semDetalhes();
    }
    if (cancelado())
        return Resultado::Parar;
    try {
        // Only a row the database took is announced, never the event alone.
        if (m_gravacao.grava(linha) && linha.documento)
            m_novos.append(pedidoNovo(linha));
    } catch (const DbError& e) {
        return FalhaGravacao(pedido.chave, e, false);
    }
    m_gravacoes.remove(pedido.chave);
    if (detalhes)
        m_reprises.remove(pedido.chave);
    else if (!completo)
        AgendaReprise(pedido.chave, pedido.orderId);
    return Resultado::Gravado;
}

PollingIfood::Resultado PollingIfood::FalhaGravacao(const QString& chave, const DbError& erro, bool reprise)
{
    if (cancelado())
        return Resultado::Parar;
    registra(QStringLiteral("Pedido %1 não gravado: %2").arg(chave, erro.message()),
             QStringLiteral("ExecutaPolling"));
    // The database is away: this order and the rest wait for the next cycle.
    if (erro.connectionLost())
        return Resultado::Parar;
    if (reprise)
        AgendaReprise(chave, m_reprises.value(chave).orderId);
    else
        AgendaGravacao(chave);
    if (tempoEsgotado(erro) && ++m_tempoEsgotado >= kTemposEsgotadosPorCiclo)
        return Resultado::Parar;
    return Resultado::Falhou;
}

std::optional<GravacaoPolling::Documento> PollingIfood::ObterPedido(const QString& orderId)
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
    QJsonParseError erro;
    const QJsonDocument documento = QJsonDocument::fromJson(texto.toUtf8(), &erro);
    if (!documento.isObject()) {
        registra(QStringLiteral("Pedido %1 ilegível: %2")
                     .arg(orderId, erro.error != QJsonParseError::NoError
                                       ? erro.errorString()
                                       : QStringLiteral("não é um objeto JSON")),
                 QStringLiteral("ObterPedido"));
        return std::nullopt;
    }
    QString recusa;
    if (const std::optional<TiPedido> pedido = TiPedido::fromJson(documento.object(), &recusa))
        return GravacaoPolling::Documento{texto, TextoTipoPedido(pedido->OrderType()), pedido->DisplayId(),
                                          pedido->CreatedAt()};
    // Fetching it again would bring the same document: it is kept as it came.
    registra(QStringLiteral("Pedido %1 gravado como veio, fora do modelo: %2").arg(orderId, recusa),
             QStringLiteral("ObterPedido"));
    return documentoRecusado(texto, documento.object());
}

void PollingIfood::AgendaReprise(const QString& chave, const QString& orderId)
{
    const ConfiguracaoIfood& cfg = m_ifood.configuracao();
    const QDateTime agora = cfg.agora();
    auto it = m_reprises.find(chave);
    if (it == m_reprises.end()) {
        m_reprises.insert(
            chave, Reprise{orderId, agora, agora.addMSecs(cfg.esperaPedidoMs), cfg.esperaPedidoMs, false});
        return;
    }
    if (it->unica || it->primeiraFalha.msecsTo(agora) >= cfg.janelaPedidoMs) {
        registra(QStringLiteral("Pedido %1 sem detalhes; tentado de novo no próximo evento").arg(chave),
                 QStringLiteral("ObterPedido"));
        m_reprises.erase(it);
        return;
    }
    it->esperaMs = std::max<qint64>(it->esperaMs * 2, cfg.esperaPedidoMs);
    it->proxima = agora.addMSecs(it->esperaMs);
}

void PollingIfood::AgendaGravacao(const QString& chave)
{
    // The same growing waits as the details; the events cannot be dropped, so past the window the
    // wait stops growing instead of giving up.
    const ConfiguracaoIfood& cfg = m_ifood.configuracao();
    const QDateTime agora = cfg.agora();
    auto it = m_gravacoes.find(chave);
    if (it == m_gravacoes.end())
        it = m_gravacoes.insert(chave, Reprise{chave, agora, agora, 0, false});
    it->esperaMs = std::clamp<qint64>(it->esperaMs * 2, cfg.esperaPedidoMs,
                                      std::max(cfg.esperaPedidoMs, cfg.janelaPedidoMs));
    it->proxima = agora.addMSecs(it->esperaMs);
}

void PollingIfood::ReprisaPedidos()
{
    // The orders due, the longest waiting first, so one that keeps failing cannot keep others out.
    std::vector<std::tuple<QDateTime, QDateTime, QString>> devidos;
    const QDateTime agora = m_ifood.configuracao().agora();
    for (auto it = m_reprises.cbegin(); it != m_reprises.cend(); ++it)
        if (it->proxima <= agora)
            devidos.emplace_back(it->proxima, it->primeiraFalha, it.key());
    std::sort(devidos.begin(), devidos.end());
    if (devidos.size() > size_t(kReprisesPorCiclo))
        devidos.resize(size_t(kReprisesPorCiclo));
    for (const auto& devido : devidos) {
        const QString& chave = std::get<2>(devido);
        if (cancelado() || m_ifood.aguardandoLimite() || m_semRede)
            return;
        const std::optional<GravacaoPolling::Documento> detalhes =
            ObterPedido(m_reprises.value(chave).orderId);
        if (!detalhes) {
            AgendaReprise(chave, m_reprises.value(chave).orderId);
            continue;
        }
        if (cancelado())
            return;
        try {
            m_gravacao.completa(chave, *detalhes);
        } catch (const DbError& e) {
            if (FalhaGravacao(chave, e, true) == Resultado::Parar)
                return;
            continue;
        }
        m_reprises.remove(chave);
    }
}

void PollingIfood::ConfirmaEventos(const QJsonArray& eventos)
{
    m_ifood.RequisicaoJson("POST", kCaminhoConfirmacao,
                           QJsonDocument(eventos).toJson(QJsonDocument::Compact));
}
