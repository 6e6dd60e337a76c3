/*
 * Runs the iFood worker on a QThread of its own and relays the worker's signals from the window's
 * thread. Every call into the worker is posted as a queued lambda through naThread, so it runs on
 * the worker's thread in the order posted. Both sides share the m_encerrando flag, and once it is
 * set no new work is posted. Activation is a round trip: ativar asks the worker, the worker's
 * codigoUsuario comes back to perguntaCodigo, and perguntaCodigo prompts the user and posts the
 * code back. Shutdown sets the flag, posts parar, quits the thread and waits a bounded time before
 * leaving the thread behind.
 */
#include "ifood/FrenteTrabalhadorIfood.h"

#include "base/uFuncoesUteis.h"
#include "ifood/TrabalhadorIfood.h"

#include <QDeadlineTimer>
#include <QThread>

FrenteTrabalhadorIfood::FrenteTrabalhadorIfood(const ConnectionSettings& banco,
                                               const ConfiguracaoIfood& configuracao, QObject* parent)
    : IntegracaoIfood(parent), m_encerrando(std::make_shared<std::atomic<bool>>(false)),
      m_esperaEncerramentoMs(configuracao.esperaEncerramentoMs)
{
    // These types are carried by queued signals across threads, which requires them to be
    // registered with Qt's meta-type system.
    qRegisterMetaType<StatusLojaTela>();
    qRegisterMetaType<CodigoUsuario>();
    qRegisterMetaType<QList<PedidoNovo>>();
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("ifood"));
    // The worker is created without a parent so that it can move to the thread; the connection to
    // finished is what deletes it.
    m_trabalhador = new TrabalhadorIfood(banco, configuracao, m_encerrando);
    m_trabalhador->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_trabalhador, &QObject::deleteLater);

    connect(m_trabalhador, &TrabalhadorIfood::falhaAbertura, this, &IntegracaoIfood::falhaAbertura);
    connect(m_trabalhador, &TrabalhadorIfood::naoAtivado, this, &IntegracaoIfood::naoAtivado);
    connect(m_trabalhador, &TrabalhadorIfood::tokenRecusado, this, &IntegracaoIfood::tokenRecusado);
    connect(m_trabalhador, &TrabalhadorIfood::emExecucao, this, &IntegracaoIfood::emExecucao);
    connect(m_trabalhador, &TrabalhadorIfood::falhaInicio, this, &IntegracaoIfood::falhaInicio);
    connect(m_trabalhador, &TrabalhadorIfood::statusLoja, this, &IntegracaoIfood::statusLoja);
    connect(m_trabalhador, &TrabalhadorIfood::pedidosNovos, this, &IntegracaoIfood::pedidosNovos);
    connect(m_trabalhador, &TrabalhadorIfood::recebePedidos, this, &IntegracaoIfood::recebePedidos);
    connect(m_trabalhador, &TrabalhadorIfood::pollingConcluido, this,
            &FrenteTrabalhadorIfood::pollingConcluido);
    connect(m_trabalhador, &TrabalhadorIfood::aguardandoIfood, this,
            &FrenteTrabalhadorIfood::aguardandoIfood);
    connect(m_trabalhador, &TrabalhadorIfood::codigoUsuario, this, &FrenteTrabalhadorIfood::perguntaCodigo);
    // m_ativando is cleared on this object's thread, so a new ativar is accepted only after the
    // worker reports that the activation ended.
    connect(m_trabalhador, &TrabalhadorIfood::ativacaoTerminada, this, [this](bool gravada) {
        m_ativando = false;
        emit ativacaoTerminada(gravada);
    });

    m_thread->start();
    // This is posted right after start, so preparar is the first job the worker runs.
    naThread([](TrabalhadorIfood* t) { t->preparar(); });
}

FrenteTrabalhadorIfood::~FrenteTrabalhadorIfood()
{
    encerrar();
}

template <class F> void FrenteTrabalhadorIfood::naThread(F&& f)
{
    TrabalhadorIfood* t = m_trabalhador;
    // The lambda runs in the event loop of t's thread; f is moved into it, so the values it
    // captured travel with the call.
    QMetaObject::invokeMethod(
        t, [t, f = std::forward<F>(f)] { f(t); }, Qt::QueuedConnection);
}

void FrenteTrabalhadorIfood::iniciar()
{
    // Once closing has begun, start requests are dropped instead of being queued behind parar.
    if (!*m_encerrando)
        naThread([](TrabalhadorIfood* t) { t->iniciar(); });
}

void FrenteTrabalhadorIfood::ativar()
{
    // A second ativar while one is still running is ignored.
    if (m_ativando || *m_encerrando)
        return;
    m_ativando = true;
    naThread([](TrabalhadorIfood* t) { t->solicitarAtivacao(); });
}

void FrenteTrabalhadorIfood::perguntaCodigo(const CodigoUsuario& codigo)
{
    if (m_abreEndereco)
        m_abreEndereco(codigo.verificationUrlComplete);
    else
        GravaLogErro(
            QStringLiteral("TCIfood"), QString(), false,
            QStringLiteral("Endereço de ativação: %1").arg(codigo.verificationUrlComplete.toString()),
            QStringLiteral("AtivarIfood"));
    QString codigoAutorizacao;
    const bool confirmado =
        ObterCampo(QStringLiteral("Ativação Ifood"), QStringLiteral("Informe o código de autorização gerado"),
                   tcString, 0, 0, codigoAutorizacao);
    // A confirmed but empty code gets an alert; a cancelled prompt gets none.
    if (confirmado && codigoAutorizacao.trimmed().isEmpty())
        ExibeAlerta(QStringLiteral("Codigo de autorização invalido"), TAPressioneESC);
    // Every ending path here clears m_ativando and emits false, so the window does not stay in the
    // activating state.
    if (!confirmado || codigoAutorizacao.trimmed().isEmpty() || *m_encerrando) {
        m_ativando = false;
        emit ativacaoTerminada(false);
        return;
    }
    naThread(
        [codigo, codigoAutorizacao](TrabalhadorIfood* t) { t->gravarCodigo(codigo, codigoAutorizacao); });
}

void FrenteTrabalhadorIfood::encerrar()
{
    // A later call, such as the destructor's after an explicit encerrar, returns at once, because
    // the thread has either stopped or been let go.
    if (!m_thread || !m_thread->isRunning())
        return;
    // The flag first, so that a request in progress ends as cancelled and the job writes nothing
    // more; then the timers and the queue; then the thread.
    *m_encerrando = true;
    naThread([](TrabalhadorIfood* t) { t->parar(); });
    m_thread->quit();
    // A job stuck where no cancel reaches it (a statement waiting on the database) must not keep
    // the program from closing.
    if (!m_thread->wait(QDeadlineTimer(m_esperaEncerramentoMs)))
        abandonaThread();
}

void FrenteTrabalhadorIfood::abandonaThread()
{
    GravaLogErro(QStringLiteral("TDMIfood"), QString(), false,
                 QStringLiteral("A integração iFood não terminou em %1 s ao fechar; o programa segue sem ela")
                     .arg(m_esperaEncerramentoMs / 1000.0),
                 QStringLiteral("encerrar"));
    // Destroying a running QThread ends the process: the thread goes on alone and deletes itself
    // when its job returns (the worker object is already deleted by its own thread's end).
    QThread* thread = m_thread;
    // Clearing the members makes later encerrar calls and the destructor skip this thread.
    m_thread = nullptr;
    m_trabalhador = nullptr;
    // With no parent, destroying this object no longer destroys the thread.
    thread->setParent(nullptr);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // The thread may have finished between the timed-out wait and the connect, so its finished
    // signal may already have fired; in that case it is deleted here.
    if (thread->wait(0))
        delete thread;
}
