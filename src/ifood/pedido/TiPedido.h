#pragma once

#include "ifood/pedido/LerDataIso.h"
#include "ifood/pedido/TiCliente.h"
#include "ifood/pedido/TiCupom.h"
#include "ifood/pedido/TiEntrega.h"
#include "ifood/pedido/TiItem.h"
#include "ifood/pedido/TiPagamento.h"
#include "ifood/pedido/TiPropriedade.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

enum class TTipoPedido { TEntrega, TBalcao };
enum class TTipoMomento { TImediato, TAgendado };

// The order type as the suite stores it in `polling.tipo`: "ENTREGA" or "BALCAO".
QString TextoTipoPedido(TTipoPedido tipo);

// An iFood order as the order-details request answers it. Built in one step from JSON; the
// parts are values owned by the order. Missing or null members take their defaults: empty
// text, 0, false, DataHoraZero(), no part.
class TiPedido
{
public:
    // From the order's JSON text. Text that is not JSON at all (the empty text of a failed
    // request included) gives TiPedido(): a counter order, scheduled, with zero dates and no
    // parts. Fails (nullopt, message in *error) as fromJson(object), and on JSON that is not an
    // object.
    static std::optional<TiPedido> fromJson(const QString& strJson, QString* error = nullptr);
    // Fails (nullopt, message in *error) on a "total" without one of its five amounts, an empty
    // "benefits" array, a list element that is not an object, or a member of the wrong type.
    static std::optional<TiPedido> fromJson(const QJsonObject& vJson, QString* error = nullptr);

    TI_PROPRIEDADE(QString, Id);
    TI_PROPRIEDADE(QString, DisplayId);
    TI_PROPRIEDADE(TTipoPedido, OrderType, TTipoPedido::TBalcao);       // TEntrega only for "DELIVERY"
    TI_PROPRIEDADE(TTipoMomento, OrderTiming, TTipoMomento::TAgendado); // TImediato for "IMMEDIATE"
    TI_PROPRIEDADE(QDateTime, CreatedAt, DataHoraZero());
    TI_PROPRIEDADE(QDateTime, PreparationStart, DataHoraZero());
    TI_PROPRIEDADE(QString, ExtraInfo);
    // From "total".
    TI_PROPRIEDADE(double, SubTotal, 0);
    TI_PROPRIEDADE(double, TaxaEntrega, 0); // "deliveryFee"
    TI_PROPRIEDADE(double, Acrescimo, 0);   // "additionalFees"
    TI_PROPRIEDADE(double, Desconto, 0);    // "benefits"
    TI_PROPRIEDADE(double, TotalPedido, 0); // "orderAmount"
    // From "takeout".
    TI_PROPRIEDADE(QDateTime, Retirada_DataHora, DataHoraZero());
    TI_PROPRIEDADE(QString, Retirada_Observacao);
    // From "schedule".
    TI_PROPRIEDADE(QDateTime, DTInicioEntrega, DataHoraZero());
    TI_PROPRIEDADE(QDateTime, DTFimEntrega, DataHoraZero());
    TI_PROPRIEDADE(std::optional<TiCliente>, Cliente);
    TI_PROPRIEDADE(std::optional<TiEntrega>, Entrega);
    TI_PROPRIEDADE(std::optional<TiItens>, Produtos);
    TI_PROPRIEDADE(std::optional<TiPagamentos>, Pagamentos);
    // The shares above 0 of the first benefit's "sponsorshipValues", in order.
    TI_PROPRIEDADE(QList<TiCupom>, Cupons);
};
