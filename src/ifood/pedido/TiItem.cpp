/*
 * Builds an order item and its options from their JSON objects. Each missing number or text keeps
 * the reader's default, 0 or empty. Any wrong-typed member ends the build, and protegido turns
 * that into nullopt with the message.
 */
#include "ifood/pedido/TiItem.h"

#include "ifood/pedido/JsonLeitura.h"

using namespace JsonLeitura;

std::optional<TiOpcao> TiOpcao::fromJson(const QJsonObject& vJson, QString* error)
{
    return protegido(error, [&] {
        TiOpcao opcao;
        opcao.setID(texto(vJson, "id"));
        opcao.setNome(texto(vJson, "name"));
        opcao.setCodigo(texto(vJson, "externalCode"));
        opcao.setUnidade(texto(vJson, "unit"));
        opcao.setQuantidade(numero(vJson, "quantity"));
        opcao.setPreco(numero(vJson, "unitPrice"));
        opcao.setAdicional(numero(vJson, "addition"));
        opcao.setTotal(numero(vJson, "price"));
        return opcao;
    });
}

std::optional<TiItem> TiItem::fromJson(const QJsonObject& vJson, QString* error)
{
    return protegido(error, [&] {
        TiItem item;
        item.setId(texto(vJson, "id"));
        item.setNome(texto(vJson, "name"));
        item.setCodigo(texto(vJson, "externalCode"));
        item.setUnidade(texto(vJson, "unit"));
        item.setQuantidade(numero(vJson, "quantity"));
        item.setUnitario(numero(vJson, "unitPrice"));
        item.setAcrescimo(numero(vJson, "addition"));
        item.setPreco(numero(vJson, "price"));
        item.setTotalOpcoes(numero(vJson, "optionsPrice"));
        item.setPrecoTotal(numero(vJson, "totalPrice"));
        item.setObservacoes(texto(vJson, "observations"));
        // Options are built through TiOpcoes::fromJson, so a bad option becomes ErroJson here and
        // fails the whole item. With no "options", the list stays empty.
        if (const auto opcoes = lista(vJson, "options"))
            item.setOpcoes(construir<TiOpcoes>(*opcoes));
        return item;
    });
}
