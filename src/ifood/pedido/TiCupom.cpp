/*
 * Builds one discount share from a sponsorship element, classing it by who pays.
 */
#include "ifood/pedido/TiCupom.h"

#include "ifood/pedido/JsonLeitura.h"

using namespace JsonLeitura;

std::optional<TiCupom> TiCupom::fromJson(const QJsonObject& vJson, QString* error)
{
    return protegido(error, [&] {
        TiCupom cupom;
        // Any other name, a missing one included, counts as the store's share.
        const bool doIfood = texto(vJson, "name").toUpper() == QLatin1String("IFOOD");
        cupom.setTipo(doIfood ? QStringLiteral("IFOOD") : QStringLiteral("Loja"));
        cupom.setValor(numero(vJson, "value"));
        return cupom;
    });
}
