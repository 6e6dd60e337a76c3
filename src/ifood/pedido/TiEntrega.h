#pragma once

#include "ifood/pedido/LerDataIso.h"
#include "ifood/pedido/TiPropriedade.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

// The order's "delivery", with its "deliveryAddress" flattened in.
class TiEntrega
{
public:
    // Fails (nullopt, message in *error) on a member of the wrong type.
    static std::optional<TiEntrega> fromJson(const QJsonObject& vJson, QString* error = nullptr);

    TI_PROPRIEDADE(QDateTime, DataHora, DataHoraZero());
    TI_PROPRIEDADE(QString, Observacao);
    TI_PROPRIEDADE(QString, Logradouro);
    TI_PROPRIEDADE(QString, Numero);
    TI_PROPRIEDADE(QString, Bairro);
    TI_PROPRIEDADE(QString, Complemento);
    TI_PROPRIEDADE(QString, Referencia);
    TI_PROPRIEDADE(QString, CEP);
    TI_PROPRIEDADE(QString, Cidade);
    TI_PROPRIEDADE(QString, UF);
};
