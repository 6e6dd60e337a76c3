#pragma once

#include "ifood/ConfiguracaoIfood.h"
#include "ifood/IntegracaoIfood.h"
#include "ifood/TCIfood.h"
#include "platform/data/Connection.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class AmbienteHttp;
class PollingIfood;
class TDMIfood;
class TravaPolling;

// The iFood side of the integration, on its own thread: one queue of jobs run one at a time
// (start, activation halves, polling cycle, storing of order details that arrived, store-status
// fetch, store-status display). Timer
// ticks and the window's calls only queue jobs; a job of a kind already waiting is not queued
// twice. Created on the window's thread, then moved to the worker thread before `preparar`.
// Of the programs running on one company database only the holder of TravaPolling polls: the
// others watch the store's status and try to take over at every polling tick.
class TrabalhadorIfood : public QObject
{
    Q_OBJECT

public:
    TrabalhadorIfood(const ConnectionSettings& banco, const ConfiguracaoIfood& configuracao,
                     std::shared_ptr<const std::atomic<bool>> encerrando);
    ~TrabalhadorIfood() override;

    // Worker thread only; the window reaches these through queued calls.
    void preparar();
    void iniciar();
    void solicitarAtivacao();
    void gravarCodigo(const CodigoUsuario& codigo, const QString& codigoAutorizacao);
    void parar();

signals:
    void falhaAbertura(const QString& mensagem);
    void naoAtivado();
    void tokenRecusado();
    void emExecucao();
    void falhaInicio(const QString& mensagem);
    void statusLoja(const StatusLojaTela& tela);
    // The user code arrived: the window opens the address and asks for the code.
    void codigoUsuario(const CodigoUsuario& codigo);
    void ativacaoTerminada(bool gravada);
    void pollingConcluido();
    void pedidosNovos(const QList<PedidoNovo>& pedidos);
    // The start found iFood unreachable and runs again after `esperaMs`; the stored
    // authorization is kept.
    void aguardandoIfood(int esperaMs);
    void recebePedidos(bool esteComputador);

private:
    enum class Tarefa { Inicio, Ativacao, Polling, Detalhes, StatusLoja, Tela };
    void enfileirar(Tarefa tipo, std::function<void()> trabalho);
    void processar();
    bool encerrando() const;

    void executaInicio();
    bool enderecoAceito();
    void agendaReinicio();
    void executaAtivacao();
    void executaPolling();
    void executaDetalhes();
    // iFood refused the authorization (a token request answered 401): the holder lets the lock go,
    // stops polling and says so, once. True while the refusal stands.
    bool autorizacaoRecusada();
    void anunciaPedidosNovos();
    void executaStatusLoja();
    void executaTela();

    // Takes the polling lock at the start (or finds it held elsewhere). Throws DbError.
    bool assumePolling();
    // Before a job that polls or writes: whether this program holds the lock now; `tentar`
    // lets a program that does not hold it try to take it over.
    bool confirmaPolling(bool tentar);
    void definePapel(bool detentor);
    void anunciaPapel();
    // The program stops polling for good: the lock is let go for the others.
    void largaPolling();

    ConnectionSettings m_banco;
    ConfiguracaoIfood m_configuracao;
    std::shared_ptr<const std::atomic<bool>> m_encerrando;

    std::unique_ptr<TDMIfood> m_dm;
    std::unique_ptr<AmbienteHttp> m_ambiente;
    std::unique_ptr<TCIfood> m_ifood;
    std::unique_ptr<PollingIfood> m_polling;
    std::unique_ptr<TravaPolling> m_trava;
    bool m_detentor = false;
    std::optional<bool> m_anunciado;    // the role last told to the window
    QDeadlineTimer m_retomadaPermitida; // a holder that lost the lock lets the others try first
    QTimer* m_tmPolling = nullptr;
    QTimer* m_tmStatusLoja = nullptr;
    QTimer* m_tmTela = nullptr;
    QTimer* m_tmReinicio = nullptr;
    int m_esperaReinicioMs = 0; // the next wait of the start's retries

    std::deque<std::pair<Tarefa, std::function<void()>>> m_fila;
    bool m_executando = false;
    bool m_parado = false;
    bool m_falhaTela = false; // the display's database error was shown; shown again after a success
};
