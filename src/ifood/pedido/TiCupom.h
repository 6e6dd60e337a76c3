#pragma once

#include "ifood/pedido/TiPropriedade.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// One share of an order's discount: an element of "sponsorshipValues" of its first benefit.
class TiCupom
{
public:
    // Fails (nullopt, message in *error) on a member of the wrong type.
    static std::optional<TiCupom> fromJson(const QJsonObject& vJson, QString* error = nullptr);

    // "IFOOD" when iFood pays this share ("name" in any case), "Loja" when the store does.
    TI_PROPRIEDADE(QString, Tipo);
    TI_PROPRIEDADE(double, Valor, 0);
};
