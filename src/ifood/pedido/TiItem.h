#pragma once

#include "ifood/pedido/TiLista.h"
#include "ifood/pedido/TiPropriedade.h"

#include <QJsonObject>
#include <QString>
#include <optional>

// One chosen option of an item ("options" of an element of "items").
class TiOpcao
{
public:
    // Fails (nullopt, message in *error) on a member of the wrong type.
    static std::optional<TiOpcao> fromJson(const QJsonObject& vJson, QString* error = nullptr);

    TI_PROPRIEDADE(QString, ID);
    TI_PROPRIEDADE(QString, Nome);
    TI_PROPRIEDADE(QString, Codigo); // "externalCode"
    TI_PROPRIEDADE(QString, Unidade);
    TI_PROPRIEDADE(double, Quantidade, 0);
    TI_PROPRIEDADE(double, Preco, 0);     // "unitPrice"
    TI_PROPRIEDADE(double, Adicional, 0); // "addition"
    TI_PROPRIEDADE(double, Total, 0);     // "price"
};

using TiOpcoes = TiLista<TiOpcao>;

// One element of the order's "items".
class TiItem
{
public:
    // Fails (nullopt, message in *error) on a member of the wrong type, an option that is not
    // an object or an option that fails.
    static std::optional<TiItem> fromJson(const QJsonObject& vJson, QString* error = nullptr);

    TI_PROPRIEDADE(QString, Id);
    TI_PROPRIEDADE(QString, Nome);
    TI_PROPRIEDADE(QString, Codigo); // "externalCode"
    TI_PROPRIEDADE(QString, Unidade);
    TI_PROPRIEDADE(double, Quantidade, 0);
    TI_PROPRIEDADE(double, Unitario, 0);  // "unitPrice"
    TI_PROPRIEDADE(double, Acrescimo, 0); // "addition"
    TI_PROPRIEDADE(double, Preco, 0);     // "price"
    TI_PROPRIEDADE(double, TotalOpcoes, 0);
    TI_PROPRIEDADE(double, PrecoTotal, 0);
    TI_PROPRIEDADE(QString, Observacoes);
    TI_PROPRIEDADE(TiOpcoes, Opcoes); // empty when the item has no "options"
};

using TiItens = TiLista<TiItem>;
