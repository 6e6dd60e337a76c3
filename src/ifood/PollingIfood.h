#pragma once

#include "ifood/CaixaEventos.h"
#include "ifood/FilaDetalhes.h"
#include "ifood/GravacaoPolling.h"
#include "ifood/IntegracaoIfood.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class DbError;
class TCIfood;

// The event polling of the worker thread, as iFood certifies it. A cycle polls, stores the whole
// batch in the event inbox (ifood_evento) and acknowledges every event of it at once, in one
// request; only when the inbox cannot be written is nothing acknowledged. Then it processes the
// inbox: pending events in createdAt order, each in its own transaction with its `polling` row,
// whose status only moves forward. An event that fails is tried again at growing waits, up to
// its limit of tries. Order details are fetched apart (FilaDetalhes) and stored as they arrive.
class PollingIfood
{
public:
    // `agenda` queues the storing of details that arrived (the worker's job queue); without one,
    // GravaDetalhes must be called by the owner.
    explicit PollingIfood(TCIfood& ifood, std::function<void()> agenda = {});
    ~PollingIfood();

    // One cycle. Never raises.
    void ExecutaPolling();
    // Stores the order details that arrived since the last call. Never raises.
    void GravaDetalhes();

    // The orders whose rows the details stored since the last call completed for the first time
    // (rows this run inserted), and forgets them.
    // In the order their rows were inserted.
    QList<PedidoNovo> retiraPedidosNovos();
    // How long the oldest of them has waited to be announced, in ms; -1 when there is none.
    qint64 esperaPedidosNovosMs() const { return m_novos.isEmpty() ? -1 : m_primeiroNovo.elapsed(); }

    // Orders whose details are still wanted.
    QStringList pedidosAguardando() const { return m_detalhes->aguardando(); }
    // Details requests on their way.
    int detalhesEmCurso() const { return m_detalhes->emCurso(); }
    // Orders with an event that failed and waits for its next try.
    QStringList gravacoesAguardando() const;

    // When this run last polled successfully and last had its acknowledgement accepted.
    const QDateTime& ultimoPolling() const { return m_ultimoPolling; }
    const QDateTime& ultimaConfirmacao() const { return m_ultimaConfirmacao; }

private:
    struct Espera
    {
        QString orderId;
        QDateTime proxima;
    };
    enum class Resultado { Processado, Falhou, Parar };

    void Prepara();
    void CarregaPendentes();
    void RecebeLote(const QByteArray& corpo);
    void Confirma(const QStringList& ids);
    void ProcessaCaixa();
    Resultado ProcessaEvento(const EventoIfood& evento);
    // Writes the event's `polling` row, if it has one to write; notes in m_pedir the details it
    // asks for once committed.
    void AplicaStatus(const EventoIfood& evento);
    Resultado FalhaEvento(const EventoIfood& evento, const DbError& erro);
    void ChegadaDetalhes(const QString& chave, const std::optional<GravacaoPolling::Documento>& documento);
    void LimpaCaixa();
    void registraUmaVez(const QString& mensagem);
    QString caminho(const char* recurso) const;
    bool cancelado() const;

    TCIfood& m_ifood;
    std::function<void()> m_agenda;
    GravacaoPolling m_gravacao;
    CaixaEventos m_caixa;
    std::unique_ptr<FilaDetalhes> m_detalhes;
    QList<std::pair<QString, std::optional<GravacaoPolling::Documento>>> m_chegados; // not stored yet
    struct Pedir
    {
        QString chave;
        bool nova = false; // the row was inserted
    };
    std::optional<Pedir> m_pedir;
    QHash<QString, Espera> m_esperas;      // failed events by id, until their next try
    QHash<QString, qint64> m_semDocumento; // rows this run inserted that lack their document, in order
    qint64 m_insercoes = 0;
    QSet<QString> m_registrados;                  // problems already logged in this run
    QList<std::pair<qint64, PedidoNovo>> m_novos; // completed, not yet announced
    QElapsedTimer m_primeiroNovo;
    QDateTime m_ultimaLimpeza;
    QDateTime m_ultimoPolling;
    QDateTime m_ultimaConfirmacao;
    bool m_pendentesCarregados = false;
    int m_tempoEsgotado = 0; // statements of this cycle ended by the lock or statement time-out
};
