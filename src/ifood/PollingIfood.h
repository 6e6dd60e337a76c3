#pragma once

#include "ifood/GravacaoPolling.h"
#include "ifood/IntegracaoIfood.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QString>
#include <optional>
#include <utility>

class DbError;
class TCIfood;

// The event polling of the worker thread. A cycle stores first and acknowledges after: it
// writes the `polling` row of each order in the batch, one statement per order, then
// acknowledges exactly the events whose row was written, plus those without an order, which can
// never have one; every other event comes back. Order details that cannot be fetched yet, and
// rows that cannot be written yet, are tried again at growing intervals.
class PollingIfood
{
public:
    explicit PollingIfood(TCIfood& ifood);

    // One cycle. Never raises.
    void ExecutaPolling();
    // Posts the given events back as the acknowledgement. Failures are ignored: the events come
    // back and their rows are written again, to the same effect.
    void ConfirmaEventos(const QJsonArray& eventos);

    // The order's JSON and the columns read from it; nullopt when the details cannot be had yet
    // (a failed request, or an answer that is not a JSON object).
    std::optional<GravacaoPolling::Documento> ObterPedido(const QString& orderId);

    // The orders whose rows the cycles since the last call inserted, and forgets them.
    QList<PedidoNovo> retiraPedidosNovos() { return std::exchange(m_novos, {}); }

    // Orders whose row waits for another details request.
    QStringList pedidosAguardando() const { return m_reprises.keys(); }
    // Orders whose row could not be written; their events wait unacknowledged.
    QStringList gravacoesAguardando() const { return m_gravacoes.keys(); }

private:
    struct Reprise
    {
        QString orderId; // as iFood knows it
        QDateTime primeiraFalha;
        QDateTime proxima;
        qint64 esperaMs = 0;
        bool unica = false; // left from before the restart: one more try only
    };
    // The events of one order in a batch: its row is written once, with the last codes.
    struct EventosPedido
    {
        QString orderId; // as iFood knows it
        QString chave;   // as the table holds it
        QList<int> eventos;
        QVariant code, fullCode;
    };
    enum class Resultado { Gravado, Falhou, Parar };

    void Prepara();
    void CarregaPendentes();
    // False when the database stopped the writing.
    bool ProcessaEventos(const QString& texto);
    // The batch's events by order; those without an order are marked for acknowledgement.
    QList<EventosPedido> Agrupa(const QJsonArray& eventos, QList<bool>& confirmar);
    // Writes each order's row and marks its events for acknowledgement. False when the database
    // stopped the writing.
    bool GravaPedidos(const QList<EventosPedido>& pedidos, QList<bool>& confirmar);
    Resultado GravaPedido(const EventosPedido& pedido, bool completo);
    Resultado FalhaGravacao(const QString& chave, const DbError& erro, bool reprise);
    void ReprisaPedidos();
    void AgendaReprise(const QString& chave, const QString& orderId);
    void AgendaGravacao(const QString& chave);
    bool cancelado() const;

    TCIfood& m_ifood;
    GravacaoPolling m_gravacao;
    QHash<QString, Reprise> m_reprises;  // details to fetch again, by the table's orderid
    QHash<QString, Reprise> m_gravacoes; // rows to write again, by the table's orderid
    QList<PedidoNovo> m_novos;           // inserted, not yet announced
    bool m_pendentesCarregados = false;
    bool m_semRede = false;  // a request of this cycle got no answer (time-out, network)
    int m_tempoEsgotado = 0; // statements of this cycle ended by the lock or statement time-out
};
