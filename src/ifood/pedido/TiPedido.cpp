/*
 * Builds a whole order, from its text or from its object, by reading its own members and handing
 * each nested part to that part's fromJson. lerPedido is the single path for both. The first
 * ErroJson from any member or part ends it, and protegido turns that into nullopt and a message.
 * Absent optional sub-objects leave their fields at their defaults, while a present "total" must
 * carry all five of its numbers.
 */
#include "ifood/pedido/TiPedido.h"

#include "ifood/pedido/JsonLeitura.h"

using namespace JsonLeitura;

namespace {

// Trimmed and upper-cased, as iFood's codes are compared.
QString codigo(const QJsonObject& objeto, const char* nome)
{
    return texto(objeto, nome).trimmed().toUpper();
}

// An absent part stays nullopt; a present one that fails rethrows its message through construir.
template <class Parte, class Json> std::optional<Parte> parteOpcional(const std::optional<Json>& json)
{
    if (!json)
        return std::nullopt;
    return construir<Parte>(*json);
}

void lerTotal(TiPedido& pedido, const QJsonObject& total)
{
    pedido.setSubTotal(numeroObrigatorio(total, "subTotal"));
    pedido.setTaxaEntrega(numeroObrigatorio(total, "deliveryFee"));
    pedido.setAcrescimo(numeroObrigatorio(total, "additionalFees"));
    pedido.setDesconto(numeroObrigatorio(total, "benefits"));
    pedido.setTotalPedido(numeroObrigatorio(total, "orderAmount"));
}

// Only the first benefit is read; its shares of 0 or less are not coupons.
QList<TiCupom> lerCupons(const QJsonObject& vJson)
{
    QList<TiCupom> cupons;
    const std::optional<QJsonArray> beneficios = lista(vJson, "benefits");
    if (!beneficios)
        return cupons;
    // A present but empty "benefits" is an error, unlike a missing one, which simply gives no
    // coupons.
    if (beneficios->isEmpty())
        throw ErroJson(QStringLiteral("A lista \"benefits\" do pedido está vazia."));
    const QJsonObject primeiro = elementoObjeto(beneficios->first(), "benefits");
    for (const QJsonValue& elemento : lista(primeiro, "sponsorshipValues").value_or(QJsonArray())) {
        const QJsonObject patrocinio = elementoObjeto(elemento, "sponsorshipValues");
        // The value is read here only to filter; TiCupom::fromJson reads it again, so a share of 0
        // or less adds no coupon.
        if (numero(patrocinio, "value") > 0)
            cupons.append(construir<TiCupom>(patrocinio));
    }
    return cupons;
}

TiPedido lerPedido(const QJsonObject& vJson)
{
    TiPedido pedido;
    pedido.setId(texto(vJson, "id"));
    pedido.setDisplayId(texto(vJson, "displayId"));
    // Any orderType other than DELIVERY, a missing one included, is counter service. Likewise, any
    // timing other than IMMEDIATE is scheduled.
    pedido.setOrderType(codigo(vJson, "orderType") == QLatin1String("DELIVERY") ? TTipoPedido::TEntrega
                                                                                : TTipoPedido::TBalcao);
    pedido.setOrderTiming(codigo(vJson, "orderTiming") == QLatin1String("IMMEDIATE")
                              ? TTipoMomento::TImediato
                              : TTipoMomento::TAgendado);
    pedido.setCreatedAt(LerDataIso(texto(vJson, "createdAt")));
    pedido.setPreparationStart(LerDataIso(texto(vJson, "preparationStartDateTime")));
    pedido.setExtraInfo(texto(vJson, "extraInfo"));
    if (const auto total = objeto(vJson, "total"))
        lerTotal(pedido, *total);
    if (const auto retirada = objeto(vJson, "takeout")) {
        pedido.setRetirada_DataHora(LerDataIso(texto(*retirada, "takeoutDateTime")));
        pedido.setRetirada_Observacao(texto(*retirada, "observations"));
    }
    if (const auto agenda = objeto(vJson, "schedule")) {
        pedido.setDTInicioEntrega(LerDataIso(texto(*agenda, "deliveryDateTimeStart")));
        pedido.setDTFimEntrega(LerDataIso(texto(*agenda, "deliveryDateTimeEnd")));
    }
    pedido.setCliente(parteOpcional<TiCliente>(objeto(vJson, "customer")));
    pedido.setEntrega(parteOpcional<TiEntrega>(objeto(vJson, "delivery")));
    pedido.setProdutos(parteOpcional<TiItens>(lista(vJson, "items")));
    pedido.setPagamentos(parteOpcional<TiPagamentos>(objeto(vJson, "payments")));
    pedido.setCupons(lerCupons(vJson));
    return pedido;
}

} // namespace

QString TextoTipoPedido(TTipoPedido tipo)
{
    return tipo == TTipoPedido::TEntrega ? QStringLiteral("ENTREGA") : QStringLiteral("BALCAO");
}

std::optional<TiPedido> TiPedido::fromJson(const QString& strJson, QString* error)
{
    return protegido(error, [&] {
        const std::optional<QJsonValue> lido = documento(strJson, QJsonValue::Object);
        // Text that is not JSON at all yields an empty TiPedido, not a failure; JSON that is not
        // an object fails through documento.
        return lido ? lerPedido(lido->toObject()) : TiPedido();
    });
}

std::optional<TiPedido> TiPedido::fromJson(const QJsonObject& vJson, QString* error)
{
    // The object overload skips parsing but fails in the same way on any member or part.
    return protegido(error, [&] { return lerPedido(vJson); });
}
