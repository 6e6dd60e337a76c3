/*
 * Builds a TiCliente from the order's "customer", flattening its "phone" sub-object into Codigo
 * and N0800.
 */
#include "ifood/pedido/TiCliente.h"

#include "ifood/pedido/JsonLeitura.h"

using namespace JsonLeitura;

std::optional<TiCliente> TiCliente::fromJson(const QJsonObject& vJson, QString* error)
{
    return protegido(error, [&] {
        TiCliente cliente;
        // A missing or null "phone" becomes an empty object, so its members read as empty text
        // instead of failing.
        const QJsonObject telefone = objeto(vJson, "phone").value_or(QJsonObject());
        cliente.setID(texto(vJson, "id"));
        cliente.setCodigo(texto(telefone, "localizer"));
        cliente.setNome(texto(vJson, "name"));
        cliente.setDocumento(texto(vJson, "documentNumber"));
        cliente.setQtdPedidos(inteiro(vJson, "ordersCountOnMerchant"));
        cliente.setN0800(texto(telefone, "number"));
        return cliente;
    });
}
