/*
 * Builds a TiEntrega from the order's "delivery", copying the address members into flat fields.
 */
#include "ifood/pedido/TiEntrega.h"

#include "ifood/pedido/JsonLeitura.h"

using namespace JsonLeitura;

std::optional<TiEntrega> TiEntrega::fromJson(const QJsonObject& vJson, QString* error)
{
    return protegido(error, [&] {
        TiEntrega entrega;
        // A missing "deliveryDateTime" reads as empty text, which LerDataIso turns into
        // DataHoraZero().
        entrega.setDataHora(LerDataIso(texto(vJson, "deliveryDateTime")));
        entrega.setObservacao(texto(vJson, "observations"));
        // Without "deliveryAddress" every address field stays empty; a present one of another type
        // still fails the whole delivery.
        const QJsonObject endereco = objeto(vJson, "deliveryAddress").value_or(QJsonObject());
        entrega.setLogradouro(texto(endereco, "streetName"));
        entrega.setNumero(texto(endereco, "streetNumber"));
        entrega.setBairro(texto(endereco, "neighborhood"));
        entrega.setComplemento(texto(endereco, "complement"));
        entrega.setReferencia(texto(endereco, "reference"));
        entrega.setCEP(texto(endereco, "postalCode"));
        entrega.setCidade(texto(endereco, "city"));
        entrega.setUF(texto(endereco, "state"));
        return entrega;
    });
}
