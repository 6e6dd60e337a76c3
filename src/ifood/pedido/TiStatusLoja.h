#pragma once

#include "ifood/pedido/TiPropriedade.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// A "message" of the store status: its title and subtitle. TiMensagem() is the one built
// from no message, both texts empty.
class TiMensagem
{
public:
    // Fails (nullopt, message in *error) on a member of the wrong type.
    static std::optional<TiMensagem> fromJson(const QJsonObject& vJson, QString* error = nullptr);

    TI_PROPRIEDADE(QString, Titulo);    // "title"
    TI_PROPRIEDADE(QString, SubTitulo); // "subtitle"
};

// The store status as the merchant status request answers it: only the first element of the
// answer array is read. TiStatusLoja() is the status built from nothing: all empty.
class TiStatusLoja
{
public:
    // From the answer text. Text that is not JSON (empty text included) gives TiStatusLoja();
    // fails (nullopt, message in *error) on JSON that is not an array and as fromJson(array).
    static std::optional<TiStatusLoja> fromJson(const QString& texto, QString* error = nullptr);
    // From the answer array. Fails on an empty array, a first element or validation that is not
    // an object, or a member of the wrong type.
    static std::optional<TiStatusLoja> fromJson(const QJsonArray& vJson, QString* error = nullptr);

    TI_PROPRIEDADE(QString, Status);    // "state": "OK", "WARNING", "CLOSED", "ERROR"...
    TI_PROPRIEDADE(QString, Titulo);    // "title" of "message"
    TI_PROPRIEDADE(QString, SubTitulo); // "subtitle" of "message"
    // The "message" of each of the "validations", in order.
    TI_PROPRIEDADE(QList<TiMensagem>, Mensagens);
};
