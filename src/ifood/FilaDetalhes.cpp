/*
 * Fetches order documents apart from the polling rhythm and turns them into the columns the
 * polling rows keep. pede records an order under its key. despacha picks the orders that are due
 * and sends them through envia while fewer than kSimultaneos are on their way, and each answer
 * reaches the Chegada callback. conclui or reagenda then settles the entry, and reagenda either
 * backs off or drops it. DocumentoDoPedido parses an answer through TiPedido and falls back to
 * reading member by member when the model refuses the whole document.
 */
#include "ifood/FilaDetalhes.h"

#include "base/uFuncoesUteis.h"
#include "ifood/TCIfood.h"
#include "ifood/pedido/TiPedido.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <algorithm>
#include <tuple>
#include <vector>

namespace {

const QString kCaminhoPedido = QStringLiteral("/order/v1.0/orders/");
// Details requests on their way at once: a few hanging ones do not keep the others waiting.
const int kSimultaneos = 4;

void registra(const QString& mensagem)
{
    GravaLogErro(QStringLiteral("TDMIfood"), QStringLiteral("polling"), false, mensagem,
                 QStringLiteral("ObterPedido"));
}

// The columns of a document that the order model refuses, each member read on its own by the
// model's own rules, so one bad member does not take the others with it.
GravacaoPolling::Documento documentoRecusado(const QString& texto, const QJsonObject& objeto)
{
    // Each member is wrapped alone in an object, so when the model refuses that member only its
    // own value falls back to an empty order's. A bad createdAt gives the default CreatedAt while
    // orderType is still read.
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

} // namespace

std::optional<GravacaoPolling::Documento> DocumentoDoPedido(const QString& texto, const QString& orderId)
{
    QJsonParseError erro;
    const QJsonDocument documento = QJsonDocument::fromJson(texto.toUtf8(), &erro);
    // Both a parse error and valid JSON that is not an object, such as an array, land here; erro
    // decides which reason is logged.
    if (!documento.isObject()) {
        registra(QStringLiteral("Pedido %1 ilegível: %2")
                     .arg(orderId, erro.error != QJsonParseError::NoError
                                       ? erro.errorString()
                                       : QStringLiteral("não é um objeto JSON")));
        return std::nullopt;
    }
    QString recusa;
    // The raw text is kept in both outcomes; only where tipo, displayId and the date come from
    // differs.
    if (const std::optional<TiPedido> pedido = TiPedido::fromJson(documento.object(), &recusa))
        return GravacaoPolling::Documento{texto, TextoTipoPedido(pedido->OrderType()), pedido->DisplayId(),
                                          pedido->CreatedAt()};
    // Fetching it again would bring the same document: it is kept as it came.
    registra(QStringLiteral("Pedido %1 gravado como veio, fora do modelo: %2").arg(orderId, recusa));
    return documentoRecusado(texto, documento.object());
}

GravacaoPolling::Documento DocumentoVazio()
{
    const TiPedido vazio;
    return {QString(), TextoTipoPedido(vazio.OrderType()), vazio.DisplayId(), vazio.CreatedAt()};
}

FilaDetalhes::FilaDetalhes(TCIfood& ifood, Chegada chegada) : m_ifood(ifood), m_chegada(std::move(chegada)) {}

void FilaDetalhes::pede(const QString& chave, const QString& orderId, bool unica)
{
    // A key already waiting or in flight is not reset, so repeated events neither restart its
    // backoff nor send a second request.
    if (m_pedidos.contains(chave))
        return;
    const QDateTime agora = m_ifood.configuracao().agora();
    // With proxima set to now, the order is due at the next despacha. primeiraFalha stays invalid
    // until the first failure.
    m_pedidos.insert(chave, Pedido{orderId, QDateTime(), agora, 0, unica, false});
}

void FilaDetalhes::despacha()
{
    // While the work is cancelled, held by a rate limit or without authorisation, nothing is sent;
    // the entries stay and go out on a later call.
    if (m_ifood.ambiente().cancelado() || m_ifood.aguardandoLimite() || m_ifood.autorizacaoRevogada())
        return;
    // The orders due, the longest waiting first, so one that keeps failing cannot keep others out.
    std::vector<std::tuple<QDateTime, QDateTime, QString>> devidos;
    const QDateTime agora = m_ifood.configuracao().agora();
    for (auto it = m_pedidos.cbegin(); it != m_pedidos.cend(); ++it)
        if (!it->enviado && it->proxima <= agora)
            devidos.emplace_back(it->proxima, it->primeiraFalha, it.key());
    // Tuples sort by proxima first, so the earliest due goes first; primeiraFalha and then the key
    // break ties.
    std::sort(devidos.begin(), devidos.end());
    for (const auto& devido : devidos) {
        // m_emCurso also counts requests from earlier calls, so the limit holds across calls.
        if (m_emCurso >= kSimultaneos)
            return;
        envia(std::get<2>(devido));
    }
}

void FilaDetalhes::envia(const QString& chave)
{
    Pedido& pedido = m_pedidos[chave];
    // The entry is marked before the request, so a despacha run while it is out skips it.
    pedido.enviado = true;
    ++m_emCurso;
    const QString orderId = pedido.orderId;
    m_ifood.RequisicaoJsonAssincrona(
        "GET", kCaminhoPedido + QString::fromLatin1(QUrl::toPercentEncoding(orderId)), this,
        [this, chave, orderId](const RespostaHttp& resposta) {
            // The count drops for every answer, cancelled ones too, so the slot is freed.
            --m_emCurso;
            if (resposta.cancelada)
                return;
            // A failed HTTP answer and an unreadable body both reach the callback as nullopt.
            m_chegada(chave,
                      resposta.sucesso() ? DocumentoDoPedido(resposta.texto(), orderId) : std::nullopt);
        });
}

void FilaDetalhes::reagenda(const QString& chave)
{
    auto it = m_pedidos.find(chave);
    if (it == m_pedidos.end())
        return;
    const ConfiguracaoIfood& cfg = m_ifood.configuracao();
    const QDateTime agora = cfg.agora();
    it->enviado = false;
    // The retry window is measured from the first failure, not from the first request.
    if (!it->primeiraFalha.isValid())
        it->primeiraFalha = agora;
    // A one-try entry, or one past janelaPedidoMs, is logged and erased; the next pede for that
    // key starts again from scratch.
    if (it->unica || it->primeiraFalha.msecsTo(agora) >= cfg.janelaPedidoMs) {
        registra(QStringLiteral("Pedido %1 sem detalhes; tentado de novo no próximo evento").arg(chave));
        m_pedidos.erase(it);
        return;
    }
    // The wait doubles, with esperaPedidoMs as the floor. With 15000, the waits run 15000, 30000,
    // 60000 ms and onward until the 600000 ms window closes.
    it->esperaMs = std::max<qint64>(it->esperaMs * 2, cfg.esperaPedidoMs);
    it->proxima = agora.addMSecs(it->esperaMs);
}
