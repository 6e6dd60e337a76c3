#pragma once

#include "ifood/pedido/TiPropriedade.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// The order's "customer".
class TiCliente
{
public:
    // Fails (nullopt, message in *error) on a member of the wrong type.
    static std::optional<TiCliente> fromJson(const QJsonObject& vJson, QString* error = nullptr);

    TI_PROPRIEDADE(QString, ID);
    TI_PROPRIEDADE(QString, Codigo); // "localizer" of "phone"
    TI_PROPRIEDADE(QString, Nome);
    TI_PROPRIEDADE(QString, Documento);
    TI_PROPRIEDADE(int, QtdPedidos, 0);
    TI_PROPRIEDADE(QString, N0800); // "number" of "phone"
};
