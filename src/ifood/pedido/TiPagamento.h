#pragma once

#include "ifood/pedido/TiLista.h"
#include "ifood/pedido/TiPropriedade.h"

#include <QJsonObject>
#include <QString>
#include <optional>

enum class TTipoPagamento { TOnline, TOffline };

// One element of "methods" of the order's "payments".
class TiPagamento
{
public:
    // Fails (nullopt, message in *error) on a member of the wrong type.
    static std::optional<TiPagamento> fromJson(const QJsonObject& vJson, QString* error = nullptr);

    TI_PROPRIEDADE(double, Valor, 0);
    // "method" trimmed, upper-cased and named as the suite names it ("CASH" is "DINHEIRO");
    // a code the suite does not know stays as sent, upper-cased.
    TI_PROPRIEDADE(QString, Metodo);
    TI_PROPRIEDADE(QString, Bandeira); // "brand" of "card"
    // "type" of "card" when it has one ("ONLINE" or not), else "prepaid" of the method.
    TI_PROPRIEDADE(TTipoPagamento, Tipo, TTipoPagamento::TOffline);
    // Change to hand back: "changeFor" of "cash" minus Valor, when "changeFor" is above 0.
    TI_PROPRIEDADE(double, Troco, 0);
};

// The order's "payments": its "methods" as the list, with the totals of the object.
class TiPagamentos : public TiLista<TiPagamento>
{
public:
    // Fails (nullopt, message in *error) on a member of the wrong type, a method that is not an
    // object or a method that fails. No "payments" at all: use TiPagamentos().
    static std::optional<TiPagamentos> fromJson(const QJsonObject& vJson, QString* error = nullptr);

    TI_PROPRIEDADE(double, PrePago, 0);
    TI_PROPRIEDADE(double, Pendente, 0);
    TI_PROPRIEDADE(double, TotalTroco, 0); // sum of Troco of the methods
};
