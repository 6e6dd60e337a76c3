/*
 * Builds the order's payments. Each element of "methods" becomes a TiPagamento with its method
 * renamed, its card brand, its online or offline kind and any change owed. TiPagamentos adds the
 * object's own totals and sums that change.
 */
#include "ifood/pedido/TiPagamento.h"

#include "ifood/pedido/JsonLeitura.h"

#include <QHash>

using namespace JsonLeitura;

namespace {

QString traduzMetodo(const QString& metodo)
{
    static const QHash<QString, QString> nomes = {
        {QStringLiteral("CASH"), QStringLiteral("DINHEIRO")},
        {QStringLiteral("CREDIT"), QStringLiteral("CREDITO")},
        {QStringLiteral("DEBIT"), QStringLiteral("DEBITO")},
        {QStringLiteral("MEAL_VOUCHER"), QStringLiteral("VALE REFEICAO")},
        {QStringLiteral("FOOD_VOUCHER"), QStringLiteral("VALE ALIMENTACAO")},
        {QStringLiteral("GIFT_CARD"), QStringLiteral("GIFT CARD")},
        {QStringLiteral("DIGITAL_WALLET"), QStringLiteral("CARTEIRA DIGITAL")},
        {QStringLiteral("PIX"), QStringLiteral("PIX")},
        {QStringLiteral("OTHER"), QStringLiteral("OUTROS")},
    };
    // The code is trimmed and upper-cased before the lookup, so " cash " gives DINHEIRO and an
    // unknown "voucher" comes back as VOUCHER.
    const QString codigo = metodo.trimmed().toUpper();
    return nomes.value(codigo, codigo);
}

TTipoPagamento tipoDoPagamento(const QJsonObject& pagamento, const std::optional<QJsonObject>& cartao)
{
    // A card's non-blank "type" decides on its own. Only without a card, or with a blank type,
    // does "prepaid" count, and a missing "prepaid" means offline.
    const QString tipoCartao = cartao ? texto(*cartao, "type").trimmed() : QString();
    if (!tipoCartao.isEmpty())
        return tipoCartao == QLatin1String("ONLINE") ? TTipoPagamento::TOnline : TTipoPagamento::TOffline;
    return logico(pagamento, "prepaid") ? TTipoPagamento::TOnline : TTipoPagamento::TOffline;
}

} // namespace

std::optional<TiPagamento> TiPagamento::fromJson(const QJsonObject& vJson, QString* error)
{
    return protegido(error, [&] {
        TiPagamento pagamento;
        pagamento.setValor(numero(vJson, "value"));
        pagamento.setMetodo(traduzMetodo(texto(vJson, "method")));
        const std::optional<QJsonObject> cartao = objeto(vJson, "card");
        if (cartao)
            pagamento.setBandeira(texto(*cartao, "brand"));
        pagamento.setTipo(tipoDoPagamento(vJson, cartao));
        if (const auto dinheiro = objeto(vJson, "cash")) {
            const double trocoPara = numero(*dinheiro, "changeFor");
            // Change is owed only when "changeFor" is above 0: paying 50.00 toward a Valor of
            // 42.50 gives a Troco of 7.50.
            if (trocoPara > 0)
                pagamento.setTroco(trocoPara - pagamento.Valor());
        }
        return pagamento;
    });
}

std::optional<TiPagamentos> TiPagamentos::fromJson(const QJsonObject& vJson, QString* error)
{
    return protegido(error, [&] {
        TiPagamentos pagamentos;
        pagamentos.setPrePago(numero(vJson, "prepaid"));
        pagamentos.setPendente(numero(vJson, "pending"));
        // Passing the name "methods" makes the error for a non-object element name that list.
        if (const auto metodos = lista(vJson, "methods"))
            pagamentos.lerElementos(*metodos, "methods");
        double troco = 0;
        // The sum runs after the whole list is read, so TotalTroco covers every method.
        for (const TiPagamento& pagamento : pagamentos)
            troco += pagamento.Troco();
        pagamentos.setTotalTroco(troco);
        return pagamentos;
    });
}
