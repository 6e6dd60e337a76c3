#pragma once

#include "ifood/TiPedido.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QSet>
#include <QString>
#include <optional>

class Query;
class TCIfood;

// The event polling of the worker thread. A cycle stores first and acknowledges after: it
// writes the `polling` row of every event it can, then acknowledges exactly those events plus
// the ones that can never be stored, so an event whose row was not written comes back. Order
// details that cannot be fetched yet are fetched again at growing intervals.
class PollingIfood
{
public:
    explicit PollingIfood(TCIfood& ifood);

    // One cycle. Never raises.
    void ExecutaPolling();
    // Posts the given events back as the acknowledgement. Failures are ignored: the events come
    // back and their rows are written again, to the same effect.
    void ConfirmaEventos(const QJsonArray& eventos);

    // The order's JSON and the order read from it; nullopt when the details cannot be had yet
    // (a failed request, or an answer that does not read as an order).
    struct Detalhes
    {
        QString texto;
        TiPedido pedido;
    };
    std::optional<Detalhes> ObterPedido(const QString& orderId);

    // Orders waiting for another details request.
    QStringList pedidosAguardando() const { return m_reprises.keys(); }

private:
    struct Evento
    {
        QString orderId;
        QString code;
        QString fullCode;
    };
    struct Reprise
    {
        QDateTime primeiraFalha;
        QDateTime proxima;
        qint64 esperaMs = 0;
        bool unica = false; // left from before the restart: one more try only
    };

    void CarregaPendentes();
    // False when a database failure stopped the writing.
    bool ProcessaEventos(const QString& texto);
    void GravaEvento(const Evento& evento, QSet<QString>& buscados);
    void ReprisaPedidos();
    void AgendaReprise(const QString& orderId);
    void AbrePolling(const QString& orderId);
    static void PreenchePedido(Query& q, const std::optional<Detalhes>& detalhes);
    bool cancelado() const;

    TCIfood& m_ifood;
    QHash<QString, Reprise> m_reprises;
    bool m_pendentesCarregados = false;
    bool m_semRede = false; // a request of this cycle got no answer (time-out, network)
};
