#pragma once

#include "ifood/GravacaoPolling.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TCIfood;

// The order details (GET /order/v1.0/orders/{id}) fetched apart from the polling rhythm: each
// request goes out without waiting and its answer comes back later through `chegada`, so a
// details request that hangs for its whole deadline never delays a poll. A failed fetch is tried
// again at growing waits (esperaPedidoMs, doubling) for janelaPedidoMs, then given up until the
// order's next event asks again. Worker thread only.
class FilaDetalhes : public QObject
{
    Q_OBJECT

public:
    // The document of an order, or nullopt when it could not be had this time.
    using Chegada =
        std::function<void(const QString& chave, const std::optional<GravacaoPolling::Documento>&)>;

    FilaDetalhes(TCIfood& ifood, Chegada chegada);

    // Asks for the details of an order (`chave` as the table holds it, `orderId` as iFood knows
    // it); due at once unless it waits already. `unica`: one try only (left from an earlier run).
    void pede(const QString& chave, const QString& orderId, bool unica = false);
    // Sends the requests that are due, the longest waiting first, while fewer than the limit are
    // on their way.
    void despacha();
    // The fetch of an order failed: its next try, or the end of its tries.
    void reagenda(const QString& chave);
    // The document arrived and was stored.
    void conclui(const QString& chave) { m_pedidos.remove(chave); }

    // Orders whose details are still wanted.
    QStringList aguardando() const { return m_pedidos.keys(); }
    int emCurso() const { return m_emCurso; }

private:
    struct Pedido
    {
        QString orderId; // as iFood knows it
        QDateTime primeiraFalha;
        QDateTime proxima;
        qint64 esperaMs = 0;
        bool unica = false;
        bool enviado = false; // on its way
    };
    void envia(const QString& chave);

    TCIfood& m_ifood;
    Chegada m_chegada;
    QHash<QString, Pedido> m_pedidos; // by the table's orderid
    int m_emCurso = 0;
};

// The columns of an order's document, as the polling rows keep them; nullopt when the answer is
// not a JSON object. A document the order model refuses is kept as it came, with what its members
// give, and logged.
std::optional<GravacaoPolling::Documento> DocumentoDoPedido(const QString& texto, const QString& orderId);
// The columns of a row whose details are not there yet: an order built from nothing.
GravacaoPolling::Documento DocumentoVazio();
