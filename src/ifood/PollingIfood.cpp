/*
 * Runs one polling cycle for the worker: ready the row writer and reload older rows still lacking
 * their order, store details that arrived, poll iFood, store and acknowledge the batch, work the
 * inbox into `polling` rows, and prune the inbox once a day. GravacaoPolling fits and writes rows,
 * CaixaEventos keeps events until processed, and FilaDetalhes fetches order documents, calling
 * back ChegadaDetalhes, which only queues them for a later GravaDetalhes. Each event's row write
 * and its inbox mark share one transaction; the details it needs are requested only after the
 * commit, through m_pedir. Rows this run inserted are tracked in m_semDocumento so that, once
 * their document is stored, retiraPedidosNovos hands them out in insertion order.
 */
#include "ifood/PollingIfood.h"

#include "base/uFuncoesUteis.h"
#include "ifood/StatusPedido.h"
#include "ifood/TCIfood.h"
#include "ifood/TDMIfood.h"
#include "ifood/pedido/TiPedido.h"
#include "platform/data/DbError.h"
#include "platform/data/TransactionScope.h"

#include <QSqlQuery>
#include <algorithm>

namespace {

const QString kModulo = QStringLiteral("TDMIfood");
const QString kTabela = QStringLiteral("polling");
// Rows of an earlier run that still lack their order, newest first, tried once after a restart.
const int kLimitePendentes = 500;
// Inbox events read at a time, and reads in one cycle: a backlog is worked off over a few cycles.
const int kPendentesPorLeitura = 500;
// With 500 events per read, one cycle handles at most 2000; a backlog of 5000 takes three cycles.
const int kLeiturasPorCiclo = 4;
// Statements ended by a time-out in one cycle before the cycle gives up: one locked row costs
// one wait, a locked table no more than two.
const int kTemposEsgotadosPorCiclo = 2;
// One day in ms: LimpaCaixa prunes at most once per 24 h of the configured clock.
const qint64 kIntervaloLimpezaMs = 24LL * 3600 * 1000;

void registra(const QString& mensagem, const QString& funcao = QStringLiteral("ExecutaPolling"))
{
    GravaLogErro(kModulo, kTabela, false, mensagem, funcao);
}

bool tempoEsgotado(const DbError& e)
{
    // lock_not_available (lock_timeout) and query_canceled (statement_timeout).
    return e.sqlState() == QLatin1String("55P03") || e.sqlState() == QLatin1String("57014");
}

// A merchant id goes into a header only as the plain text iFood's ids are.
bool textoDeCabecalho(const QString& texto)
{
    // Only printable ASCII without spaces passes: an id holding a space, an accented letter or a
    // control character is left out of the header rather than sent.
    return !texto.isEmpty() && std::all_of(texto.cbegin(), texto.cend(),
                                           [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7f; });
}

// What announces a new order: its display id, and the customer and total of its document.
PedidoNovo pedidoNovo(const QString& orderId, const GravacaoPolling::Documento& documento)
{
    // A missing or unparseable document leaves cliente empty and total 0; displayId comes from the
    // stored columns either way.
    PedidoNovo novo{orderId, documento.displayId, {}, 0};
    if (const std::optional<TiPedido> pedido = TiPedido::fromJson(documento.pedido)) {
        novo.cliente = pedido->Cliente() ? pedido->Cliente()->Nome() : QString();
        novo.total = pedido->TotalPedido();
    }
    return novo;
}

} // namespace

// m_gravacao is declared before m_caixa, so it is built first and can be handed to it; the details
// callback captures this, which the member m_detalhes does not outlive.
PollingIfood::PollingIfood(TCIfood& ifood, std::function<void()> agenda)
    : m_ifood(ifood), m_agenda(std::move(agenda)), m_gravacao(ifood.dm().conexao()),
      m_caixa(ifood.dm().conexao(), m_gravacao),
      m_detalhes(std::make_unique<FilaDetalhes>(
          ifood, [this](const QString& chave, const std::optional<GravacaoPolling::Documento>& documento) {
              ChegadaDetalhes(chave, documento);
          }))
{}

PollingIfood::~PollingIfood() = default;

bool PollingIfood::cancelado() const
{
    return m_ifood.ambiente().cancelado();
}

QString PollingIfood::caminho(const char* recurso) const
{
    // The events module's own paths, or the order module's older ones while a shop checks them.
    const QString base = m_ifood.configuracao().eventosLegado ? QStringLiteral("/order/v1.0/events")
                                                              : QStringLiteral("/events/v1.0/events");
    return base + QLatin1String(recurso);
}

// Once 1000 distinct messages are remembered, any further new one is not logged.
void PollingIfood::registraUmaVez(const QString& mensagem)
{
    // Something iFood sends again and again is worth one line, not one per poll.
    if (m_registrados.size() < 1000 && !m_registrados.contains(mensagem)) {
        m_registrados.insert(mensagem);
        registra(mensagem);
    }
}

QList<PedidoNovo> PollingIfood::retiraPedidosNovos()
{
    // Taking the list also empties it, so each order is handed out once; sorting by the counter
    // from m_semDocumento gives insertion order even when details arrived in another: entries
    // counted 3 then 1 come out 1, then 3.
    auto novos = std::exchange(m_novos, {});
    std::sort(novos.begin(), novos.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<PedidoNovo> pedidos;
    for (const auto& [ordem, pedido] : novos)
        pedidos << pedido;
    return pedidos;
}

QStringList PollingIfood::gravacoesAguardando() const
{
    QStringList pedidos;
    // Several failed events can share an order; each order is listed once.
    for (const Espera& e : m_esperas)
        if (!pedidos.contains(e.orderId))
            pedidos << e.orderId;
    return pedidos;
}

void PollingIfood::ExecutaPolling()
{
    // The time-out count is per cycle, so time-outs of an earlier cycle never stop this one early.
    m_tempoEsgotado = 0;
    try {
        Prepara();
        // Stored even on a cycle that sends no request, since the request is skipped while a limit
        // is awaited.
        GravaDetalhes();
        // While aguardandoLimite is true no request goes out, yet the inbox below is still worked
        // and pruned.
        if (!m_ifood.aguardandoLimite()) {
            m_ifood.VerificaExpiracaoToken();
            QList<QPair<QByteArray, QByteArray>> cabecalhos;
            const QString loja = m_ifood.dm().integracao("if_merchantid");
            if (textoDeCabecalho(loja))
                cabecalhos.append({"x-polling-merchants", loja.toLatin1()});
            else
                registraUmaVez(QStringLiteral("Loja sem identificador válido; o polling segue sem "
                                              "x-polling-merchants"));
            const RespostaHttp resposta = m_ifood.RequisicaoJson("GET", caminho(":polling"), {}, cabecalhos);
            if (resposta.sucesso()) {
                // Set on any success, also for an empty body with no events.
                m_ultimoPolling = m_ifood.configuracao().agora();
                // An empty or all-whitespace body is a success with nothing to store or
                // acknowledge.
                if (!resposta.corpo.trimmed().isEmpty())
                    RecebeLote(resposta.corpo);
            } else if (resposta.status == 400 || resposta.status == 403) {
                // A store the token does not cover, or a request iFood no longer takes.
                registraUmaVez(QStringLiteral("Polling recusado pelo iFood: HTTP %1 %2")
                                   .arg(resposta.status)
                                   .arg(resposta.texto().left(300)));
            }
        }
        // Each stage checks cancellation so closing stops between stages; once cancelled, a
        // DbError is not logged.
        if (!cancelado())
            ProcessaCaixa();
        if (!cancelado())
            LimpaCaixa();
    } catch (const DbError& e) {
        if (!cancelado())
            registra(e.message());
    } catch (const std::exception& e) {
        registra(QString::fromLocal8Bit(e.what()));
    }
    // Runs after any exception too, so queued detail requests still go out.
    if (!cancelado())
        m_detalhes->despacha();
}

void PollingIfood::Prepara()
{
    if (!m_gravacao.lida()) {
        // The encoding warning is logged once, on the cycle that reads it.
        m_gravacao.le();
        if (!m_gravacao.utf8())
            registra(
                QStringLiteral("Aviso: o banco da empresa usa a codificação %1, não UTF-8; os caracteres "
                               "que ela não tem são gravados em polling como \\uXXXX")
                    .arg(m_gravacao.codificacao()));
    }
    // If the query throws, m_pendentesCarregados stays false and the next cycle loads again.
    if (!m_pendentesCarregados)
        CarregaPendentes();
}

void PollingIfood::CarregaPendentes()
{
    // A pedido that is null, empty or only spaces counts as lacking the document; the newest 500
    // by codpolling are requested, with the stored orderid as both key and order id.
    QSqlQuery linhas = m_ifood.dm().conexao().query(
        QStringLiteral("select orderid from polling where coalesce(btrim(pedido), '') = '' and orderid <> '' "
                       "order by codpolling desc limit :limite"),
        {{QStringLiteral("limite"), kLimitePendentes}});
    while (linhas.next())
        m_detalhes->pede(linhas.value(0).toString(), linhas.value(0).toString(), true);
    m_pendentesCarregados = true;
}

void PollingIfood::RecebeLote(const QByteArray& corpo)
{
    // Problems are logged before storing, so they appear even when the store fails.
    const LoteEventos lote = LeLoteEventos(corpo);
    for (const QString& problema : lote.problemas)
        registraUmaVez(problema);
    // A batch without events, such as an object root with an id, still goes on to acknowledgement.
    if (!lote.eventos.isEmpty()) {
        try {
            m_caixa.guarda(lote.eventos);
        } catch (const DbError& e) {
            // Not stored, not acknowledged: iFood delivers the batch again.
            if (!cancelado())
                registra(
                    QStringLiteral("Eventos não guardados; o iFood os entrega de novo: %1").arg(e.message()));
            return;
        }
    }
    // Every id read is acknowledged once the events are stored, including events whose processing
    // fails later.
    if (!lote.confirmar.isEmpty() && !cancelado())
        Confirma(lote.confirmar);
}

void PollingIfood::Confirma(const QStringList& ids)
{
    const RespostaHttp resposta =
        m_ifood.RequisicaoJson("POST", caminho("/acknowledgment"), CorpoConfirmacao(ids));
    // A cancelled request is neither recorded as acknowledged nor logged.
    if (resposta.sucesso())
        m_ultimaConfirmacao = m_ifood.configuracao().agora();
    else if (!resposta.cancelada)
        // The events come back with the next poll, are found in the inbox and acknowledged again.
        registra(QStringLiteral("Confirmação de %1 eventos recusada: %2")
                     .arg(ids.size())
                     .arg(resposta.mensagemErro));
}

void PollingIfood::ProcessaCaixa()
{
    const ConfiguracaoIfood& cfg = m_ifood.configuracao();
    const QDateTime agora = cfg.agora();
    QStringList fora;
    // Events waiting for a later try are kept out of the inbox reads; the list is built once per
    // cycle.
    for (auto it = m_esperas.cbegin(); it != m_esperas.cend(); ++it)
        if (it->proxima > agora)
            fora << it.key();
    // Events that fail in this cycle join the list too, so a later read of the same cycle does not
    // return them again.
    for (int leitura = 0; leitura < kLeiturasPorCiclo; ++leitura) {
        const QList<EventoIfood> eventos =
            m_caixa.pendentes(kPendentesPorLeitura, cfg.tentativasEvento, fora);
        for (const EventoIfood& evento : eventos) {
            if (cancelado())
                return;
            const Resultado r = ProcessaEvento(evento);
            if (r == Resultado::Parar)
                return;
            if (r == Resultado::Falhou)
                fora << evento.id;
        }
        // A short read means no more pending events, so no further read is made.
        if (eventos.size() < kPendentesPorLeitura)
            return;
    }
}

PollingIfood::Resultado PollingIfood::ProcessaEvento(const EventoIfood& evento)
{
    try {
        // The row write and the inbox mark share this transaction; a DbError from either skips the
        // commit.
        TransactionScope transacao(m_ifood.dm().conexao());
        AplicaStatus(evento);
        m_caixa.processado(evento.id);
        transacao.commit();
    } catch (const DbError& e) {
        // A request noted before the failure belongs to an uncommitted write, so it is dropped.
        m_pedir.reset();
        return FalhaEvento(evento, e);
    }
    // What the committed transaction wrote asks for details.
    if (m_pedir) {
        // Only rows truly inserted get a counter, which later orders their announcement.
        if (m_pedir->nova)
            m_semDocumento.insert(m_pedir->chave, ++m_insercoes);
        m_detalhes->pede(m_pedir->chave, evento.orderId);
        m_pedir.reset();
    }
    // A success clears any wait left by earlier failures of this event.
    m_esperas.remove(evento.id);
    return Resultado::Processado;
}

void PollingIfood::AplicaStatus(const EventoIfood& evento)
{
    m_pedir.reset();
    // An event without orderId, or with a code that is not a status, writes no row and is still
    // marked processed.
    if (evento.orderId.isEmpty()) {
        registraUmaVez(QStringLiteral("Evento %1 (%2) sem orderId: fica só na caixa de entrada")
                           .arg(evento.id, evento.code));
        return;
    }
    if (!CodigoDeStatus(evento.code)) {
        // iFood's own rule: accept codes it adds later, keep processing.
        if (!CodigoConhecido(evento.code))
            registraUmaVez(QStringLiteral("Código de evento desconhecido: \"%1\" (%2)")
                               .arg(evento.code, evento.fullCode));
        return;
    }
    // Looked up and written by the fitted orderid so that a long id matches its stored, cut form.
    const QString chave = m_gravacao.ajusta(QStringLiteral("orderid"), evento.orderId);
    const std::optional<GravacaoPolling::Estado> estado = m_gravacao.estado(chave);
    if (!estado) {
        // grava may find the row already there and report it as not new; such a row is never
        // announced.
        const bool nova = m_gravacao.grava({chave, evento.code, evento.fullCode, DocumentoVazio()});
        m_pedir = Pedir{chave, nova};
        return;
    }
    // Status only moves forward: RTP after DSP leaves the row as it is, yet details are still
    // asked for below when the document is missing.
    if (StatusAvanca(estado->code, evento.code))
        m_gravacao.grava({chave, evento.code, evento.fullCode, std::nullopt});
    // An existing row without its document asks for details again, but is not announced as new.
    if (!estado->completo)
        m_pedir = Pedir{chave, false};
}

PollingIfood::Resultado PollingIfood::FalhaEvento(const EventoIfood& evento, const DbError& erro)
{
    // Once cancelled, the failure is neither logged nor counted as a try.
    if (cancelado())
        return Resultado::Parar;
    registra(QStringLiteral("Evento %1 do pedido %2 não processado: %3")
                 .arg(evento.id, evento.orderId, erro.message()));
    // The database is away: this event and the rest wait for the next cycle.
    if (erro.connectionLost())
        return Resultado::Parar;
    int tentativas = 0;
    // If recording the failure throws, the cycle stops and the event gets no wait.
    try {
        tentativas = m_caixa.falhou(evento.id, erro.message());
    } catch (const DbError& e) {
        registra(e.message());
        return Resultado::Parar;
    }
    const ConfiguracaoIfood& cfg = m_ifood.configuracao();
    // At the limit the event keeps no wait and stays in the inbox with its error.
    if (tentativas >= cfg.tentativasEvento) {
        m_esperas.remove(evento.id);
        registra(QStringLiteral("Evento %1 do pedido %2 sem novas tentativas depois de %3; fica na caixa de "
                                "entrada com o erro")
                     .arg(evento.id, evento.orderId)
                     .arg(tentativas));
    } else {
        // Growing waits, as the details: the first, then doubling, never past the window.
        const qint64 teto = std::max(cfg.esperaPedidoMs, cfg.janelaPedidoMs);
        qint64 espera = cfg.esperaPedidoMs;
        for (int i = 1; i < tentativas && espera < teto; ++i)
            espera *= 2;
        m_esperas.insert(evento.id, Espera{evento.orderId, cfg.agora().addMSecs(std::min(espera, teto))});
    }
    // The second time-out of the cycle stops it, after this event has got its wait; the remaining
    // events wait for the next cycle.
    if (tempoEsgotado(erro) && ++m_tempoEsgotado >= kTemposEsgotadosPorCiclo)
        return Resultado::Parar;
    return Resultado::Falhou;
}

void PollingIfood::ChegadaDetalhes(const QString& chave,
                                   const std::optional<GravacaoPolling::Documento>& documento)
{
    // Only queued here: rows are written by GravaDetalhes, never from inside the callback.
    m_chegados.append({chave, documento});
    if (m_agenda)
        m_agenda();
}

void PollingIfood::GravaDetalhes()
{
    // Taking the list first means arrivals during the loop wait for the next call instead of
    // growing the list being walked.
    const auto chegados = std::exchange(m_chegados, {});
    for (const auto& [chave, documento] : chegados) {
        if (cancelado())
            return;
        // nullopt means the details could not be had; the order is queued again.
        if (!documento) {
            m_detalhes->reagenda(chave);
            continue;
        }
        try {
            // Only a row this run inserted whose document is stored for the first time is
            // announced; take removes it so it is announced once.
            if (m_gravacao.completa(chave, *documento) && m_semDocumento.contains(chave)) {
                // The timer measures the oldest unannounced order, so it starts only when the list
                // goes from empty to one.
                if (m_novos.isEmpty())
                    m_primeiroNovo.start();
                m_novos.append({m_semDocumento.take(chave), pedidoNovo(chave, *documento)});
            }
            m_detalhes->conclui(chave);
        } catch (const DbError& e) {
            if (!cancelado())
                registra(QStringLiteral("Detalhes do pedido %1 não gravados: %2").arg(chave, e.message()),
                         QStringLiteral("ObterPedido"));
            m_detalhes->reagenda(chave);
        }
    }
    if (!cancelado())
        m_detalhes->despacha();
}

void PollingIfood::LimpaCaixa()
{
    const QDateTime agora = m_ifood.configuracao().agora();
    // The first cycle always prunes, since m_ultimaLimpeza starts invalid; if limpa throws the
    // time is not updated and the next cycle prunes again.
    if (m_ultimaLimpeza.isValid() && m_ultimaLimpeza.msecsTo(agora) < kIntervaloLimpezaMs)
        return;
    m_caixa.limpa(m_ifood.configuracao().diasCaixaEventos);
    m_ultimaLimpeza = agora;
}
