#include "ifood/TrabalhadorIfood.h"

#include "base/uFuncoesUteis.h"
#include "ifood/MontaStatusLojaTela.h"
#include "ifood/PollingIfood.h"
#include "ifood/TCIdHTTP.h"
#include "ifood/TDMIfood.h"
#include "ifood/TravaPolling.h"
#include "platform/data/DbError.h"

namespace {
const QString kModulo = QStringLiteral("TDMIfood");
const QString kTabela = QStringLiteral("integracao");
// How long stored orders wait for the details of the orders polled with them.
const qint64 kEsperaAnuncioMs = 2000;
} // namespace

TrabalhadorIfood::TrabalhadorIfood(const ConnectionSettings& banco, const ConfiguracaoIfood& configuracao,
                                   std::shared_ptr<const std::atomic<bool>> encerrando)
    : m_banco(banco), m_configuracao(configuracao), m_encerrando(std::move(encerrando))
{}

TrabalhadorIfood::~TrabalhadorIfood() = default;

void TrabalhadorIfood::preparar()
{
    m_dm = std::make_unique<TDMIfood>(TDMIfood::ConexaoTrabalhador(m_banco, m_configuracao));
    m_ambiente = std::make_unique<AmbienteHttp>(m_configuracao);
    m_ambiente->setSinalEncerramento(m_encerrando);
    m_ifood = std::make_unique<TCIfood>(*m_dm, *m_ambiente, m_configuracao);
    // Details arrive between jobs; storing them is a job of its own.
    m_polling = std::make_unique<PollingIfood>(
        *m_ifood, [this] { enfileirar(Tarefa::Detalhes, [this] { executaDetalhes(); }); });
    m_trava = std::make_unique<TravaPolling>(m_dm->conexao());

    // The polling timer is one-shot: the next cycle is counted from the end of the last one.
    m_tmPolling = new QTimer(this);
    m_tmPolling->setSingleShot(true);
    m_tmPolling->setInterval(m_configuracao.intervaloPollingMs);
    connect(m_tmPolling, &QTimer::timeout, this,
            [this] { enfileirar(Tarefa::Polling, [this] { executaPolling(); }); });
    m_tmStatusLoja = new QTimer(this);
    m_tmStatusLoja->setInterval(m_configuracao.intervaloStatusMs);
    connect(m_tmStatusLoja, &QTimer::timeout, this,
            [this] { enfileirar(Tarefa::StatusLoja, [this] { executaStatusLoja(); }); });
    m_tmTela = new QTimer(this);
    m_tmTela->setInterval(m_configuracao.intervaloTelaMs);
    connect(m_tmTela, &QTimer::timeout, this,
            [this] { enfileirar(Tarefa::Tela, [this] { executaTela(); }); });

    m_tmReinicio = new QTimer(this);
    m_tmReinicio->setSingleShot(true);
    m_tmReinicio->setTimerType(Qt::PreciseTimer);
    connect(m_tmReinicio, &QTimer::timeout, this, &TrabalhadorIfood::iniciar);
    m_esperaReinicioMs = m_configuracao.esperaReinicioMs;
}

bool TrabalhadorIfood::encerrando() const
{
    return m_parado || (m_encerrando && *m_encerrando);
}

void TrabalhadorIfood::iniciar()
{
    enfileirar(Tarefa::Inicio, [this] { executaInicio(); });
}

void TrabalhadorIfood::solicitarAtivacao()
{
    enfileirar(Tarefa::Ativacao, [this] { executaAtivacao(); });
}

void TrabalhadorIfood::gravarCodigo(const CodigoUsuario& codigo, const QString& codigoAutorizacao)
{
    enfileirar(Tarefa::Ativacao, [this, codigo, codigoAutorizacao] {
        try {
            m_ifood->GravaCodigoAutorizacao(codigo, codigoAutorizacao);
            emit ativacaoTerminada(true);
            // Activated: the integration starts now, as it would at the next program start.
            if (m_ifood->IfoodAtivo())
                iniciar();
        } catch (const DbError& e) {
            GravaLogErro(kModulo, kTabela, false, e.message(), QStringLiteral("AtivarIfood"));
        } catch (const ErroIfood& e) {
            GravaLogErro(kModulo, kTabela, true, e.mensagem(), QStringLiteral("AtivarIfood"));
            emit ativacaoTerminada(false);
        }
    });
}

void TrabalhadorIfood::parar()
{
    m_parado = true;
    m_fila.clear();
    if (m_tmPolling) {
        m_tmPolling->stop();
        m_tmStatusLoja->stop();
        m_tmTela->stop();
        m_tmReinicio->stop();
    }
    if (m_ambiente)
        m_ambiente->cancelar();
}

void TrabalhadorIfood::enfileirar(Tarefa tipo, std::function<void()> trabalho)
{
    if (encerrando())
        return;
    const bool repetida =
        tipo != Tarefa::Ativacao &&
        std::any_of(m_fila.cbegin(), m_fila.cend(), [tipo](const auto& t) { return t.first == tipo; });
    if (repetida)
        return;
    m_fila.emplace_back(tipo, std::move(trabalho));
    // A job queued while another one waits for its answer runs after it, never inside it.
    if (!m_executando)
        QMetaObject::invokeMethod(this, &TrabalhadorIfood::processar, Qt::QueuedConnection);
}

void TrabalhadorIfood::processar()
{
    if (m_executando)
        return;
    m_executando = true;
    while (!m_fila.empty() && !encerrando()) {
        const std::function<void()> trabalho = std::move(m_fila.front().second);
        m_fila.pop_front();
        try {
            try {
                m_dm->VerificaSessao();
            } catch (const DbError&) {
                // The job meets the same failure and deals with it as its own.
            }
            trabalho();
        } catch (const std::exception& e) {
            GravaLogErro(kModulo, kTabela, false, QString::fromLocal8Bit(e.what()),
                         QStringLiteral("TrabalhadorIfood"));
        }
    }
    m_executando = false;
}

void TrabalhadorIfood::executaInicio()
{
    // One chain of retries: the window's own retry after a database failure replaces a waiting one.
    m_tmReinicio->stop();
    if (!enderecoAceito())
        return;
    try {
        m_ifood->AbreIntegracao();
    } catch (const DbError& e) {
        emit falhaAbertura(e.message());
        return;
    }
    try {
        // Only the holder of the lock writes the row; the others take it as the holder keeps it.
        if (assumePolling())
            m_ifood->LimpaStatusLoja();
        if (!m_ifood->IfoodAtivo()) {
            largaPolling();
            emit naoAtivado();
            return;
        }
        // A token far from its expiry is used as it is; a refusal shows at the first call.
        const bool renovar = m_ifood->TokenVencendo() || m_dm->integracao("if_merchantid").isEmpty();
        if (m_detentor && renovar && !m_ifood->ObterToken()) {
            largaPolling();
            if (encerrando())
                return;
            // Only a refusal means the authorization is gone; iFood out of reach (a shop
            // computer that starts before its network) keeps it and tries again.
            if (m_ifood->semResposta())
                agendaReinicio();
            else
                emit tokenRecusado();
            return;
        }
        m_esperaReinicioMs = m_configuracao.esperaReinicioMs;
        m_ifood->ObterStatusLoja();
        if (m_ifood->autorizacaoRevogada()) {
            largaPolling();
            emit tokenRecusado();
            return;
        }
        emit statusLoja(MontaStatusLojaTela(m_ifood->LerStatusLoja()));
        if (encerrando())
            return;
        m_tmPolling->start(m_detentor ? m_configuracao.intervaloPollingMs
                                      : m_configuracao.tentativaPollingMs);
        m_tmStatusLoja->start();
        m_tmTela->start();
        anunciaPapel();
        emit emExecucao();
    } catch (const DbError& e) {
        largaPolling();
        GravaLogErro(kModulo, kTabela, true, e.message(), QStringLiteral("tmAtivaAppTimer"));
        emit falhaInicio(e.message());
    }
}

bool TrabalhadorIfood::enderecoAceito()
{
    if (EnderecoHttpAceito(m_configuracao.url))
        return true;
    const QString mensagem = MensagemEnderecoRecusado(m_configuracao.url);
    GravaLogErro(kModulo, kTabela, true, mensagem, QStringLiteral("tmAtivaAppTimer"));
    emit falhaInicio(mensagem);
    return false;
}

void TrabalhadorIfood::agendaReinicio()
{
    // A 429 asks for its own wait; the retry honours the longer of the two.
    const int espera = int(std::max<qint64>(m_esperaReinicioMs, m_ifood->esperaLimiteMs()));
    GravaLogErro(kModulo, kTabela, false,
                 QStringLiteral("O iFood não respondeu ao iniciar a integração (%1); nova tentativa em %2 s")
                     .arg(m_ifood->motivoSemResposta())
                     .arg(espera / 1000.0),
                 QStringLiteral("tmAtivaAppTimer"));
    m_esperaReinicioMs = std::min(m_esperaReinicioMs * 2, std::max(m_configuracao.limiteReinicioMs, 1));
    m_tmReinicio->start(espera);
    emit aguardandoIfood(espera);
}

void TrabalhadorIfood::executaAtivacao()
{
    try {
        const std::optional<CodigoUsuario> codigo = m_ifood->SolicitaCodigoUsuario();
        if (codigo)
            emit codigoUsuario(*codigo);
        else
            emit ativacaoTerminada(false);
    } catch (const ErroIfood& e) {
        GravaLogErro(kModulo, kTabela, true, e.mensagem(), QStringLiteral("AtivarIfood"));
        emit ativacaoTerminada(false);
    }
}

void TrabalhadorIfood::executaPolling()
{
    if (!confirmaPolling(true)) {
        if (!encerrando())
            m_tmPolling->start(m_configuracao.tentativaPollingMs);
        emit pollingConcluido();
        return;
    }
    m_polling->ExecutaPolling();
    anunciaPedidosNovos();
    // A refused token stops polling until the next activation.
    if (!autorizacaoRecusada() && !encerrando())
        m_tmPolling->start(m_configuracao.intervaloPollingMs);
    emit pollingConcluido();
}

void TrabalhadorIfood::executaDetalhes()
{
    // Only the holder writes: details that arrive after the lock went are fetched again later.
    if (!confirmaPolling(false))
        return;
    m_polling->GravaDetalhes();
    anunciaPedidosNovos();
}

void TrabalhadorIfood::anunciaPedidosNovos()
{
    // Orders polled together are announced together: while details are on their way, the ones
    // stored wait for them, a little.
    const qint64 espera = m_polling->esperaPedidosNovosMs();
    if (espera < 0 || (m_polling->detalhesEmCurso() > 0 && espera < kEsperaAnuncioMs))
        return;
    const QList<PedidoNovo> novos = m_polling->retiraPedidosNovos();
    if (!novos.isEmpty())
        emit pedidosNovos(novos);
}

void TrabalhadorIfood::executaStatusLoja()
{
    // A holder whose session ended under it writes nothing more; it fetches again as a watcher.
    if (m_detentor && !confirmaPolling(false))
        return;
    m_ifood->ObterStatusLoja();
    autorizacaoRecusada();
}

bool TrabalhadorIfood::autorizacaoRecusada()
{
    if (!m_ifood->autorizacaoRevogada())
        return false;
    if (m_detentor) {
        // At once, so that another computer activated again takes the orders over.
        GravaLogErro(kModulo, kTabela, false,
                     QStringLiteral("O iFood recusou a autorização; a trava do polling foi liberada"),
                     QStringLiteral("TravaPolling"));
        largaPolling();
        m_tmPolling->stop();
        emit tokenRecusado();
    }
    return true;
}

bool TrabalhadorIfood::assumePolling()
{
    // The row was just read: its merchant id keys the lock.
    definePapel(m_trava->tenta(m_dm->integracao("if_merchantid")));
    return m_detentor;
}

bool TrabalhadorIfood::confirmaPolling(bool tentar)
{
    const auto perdida = [this] {
        GravaLogErro(kModulo, kTabela, false,
                     QStringLiteral("A sessão do banco de dados terminou e com ela a trava do polling; "
                                    "outro computador pode assumir os pedidos do iFood"),
                     QStringLiteral("TravaPolling"));
        // Another program that waits gets the first chance: this computer's link may be the trouble.
        m_retomadaPermitida.setRemainingTime(m_configuracao.intervaloPollingMs);
        definePapel(false);
    };
    bool confirmado = false;
    try {
        // Re-read before each use: the holder may have renewed the token or changed the store.
        m_dm->AtualizaIntegracao();
        const QString loja = m_dm->integracao("if_merchantid");
        if (m_detentor && m_trava->loja() == loja) {
            if (!m_trava->detem(loja))
                perdida();
        } else if (m_detentor || (tentar && m_retomadaPermitida.hasExpired())) {
            const bool antes = m_detentor;
            definePapel(m_trava->tenta(loja));
            if (m_detentor && !antes)
                GravaLogErro(kModulo, kTabela, false,
                             QStringLiteral("Este computador assumiu o recebimento dos pedidos do iFood"),
                             QStringLiteral("TravaPolling"));
        }
        confirmado = m_detentor;
    } catch (const DbError& e) {
        GravaLogErro(kModulo, kTabela, false, e.message(), QStringLiteral("TravaPolling"));
        // A session gone takes the lock with it; any other failure leaves the job undone.
        if (m_detentor && e.connectionLost())
            perdida();
    }
    anunciaPapel();
    return confirmado;
}

void TrabalhadorIfood::definePapel(bool detentor)
{
    m_detentor = detentor;
    m_ifood->setDetentor(detentor);
}

void TrabalhadorIfood::anunciaPapel()
{
    if (m_anunciado == m_detentor)
        return;
    m_anunciado = m_detentor;
    emit recebePedidos(m_detentor);
}

void TrabalhadorIfood::largaPolling()
{
    m_trava->libera();
    definePapel(false);
    m_anunciado.reset();
}

void TrabalhadorIfood::executaTela()
{
    anunciaPedidosNovos();
    try {
        emit statusLoja(MontaStatusLojaTela(m_ifood->LerStatusLoja()));
        m_falhaTela = false;
    } catch (const DbError& e) {
        // Shown once per run of failures: a tick every 10 s would stack one alert on another.
        GravaLogErro(kModulo, kTabela, !m_falhaTela, e.message(), QStringLiteral("ExibeStatusLoja"));
        m_falhaTela = true;
    }
}
