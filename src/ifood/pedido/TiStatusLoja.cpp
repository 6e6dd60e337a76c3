/*
 * Reads the store status answer into TiStatusLoja with the JsonLeitura helpers. Each fromJson runs
 * its work inside protegido, which yields nullopt with the message in *error when the work throws.
 * The text form parses with documento and falls back to an empty status when the text is not JSON;
 * otherwise it hands the array to the array form. That form reads only the first element, taking
 * its state, its message and its validations through mensagemDe.
 */
#include "ifood/pedido/TiStatusLoja.h"

#include "ifood/pedido/JsonLeitura.h"

using namespace JsonLeitura;

namespace {

// A missing "message" gives TiMensagem() instead of failing, so a status or validation without one
// reads as an empty title and subtitle.
TiMensagem mensagemDe(const QJsonObject& dono)
{
    const auto mensagem = objeto(dono, "message");
    return mensagem ? construir<TiMensagem>(*mensagem) : TiMensagem();
}

} // namespace

std::optional<TiMensagem> TiMensagem::fromJson(const QJsonObject& vJson, QString* error)
{
    return protegido(error, [&] {
        TiMensagem mensagem;
        mensagem.setTitulo(texto(vJson, "title"));
        mensagem.setSubTitulo(texto(vJson, "subtitle"));
        return mensagem;
    });
}

std::optional<TiStatusLoja> TiStatusLoja::fromJson(const QString& texto, QString* error)
{
    return protegido(error, [&] {
        const std::optional<QJsonValue> lido = documento(texto, QJsonValue::Array);
        return lido ? construir<TiStatusLoja>(lido->toArray()) : TiStatusLoja();
    });
}

std::optional<TiStatusLoja> TiStatusLoja::fromJson(const QJsonArray& vJson, QString* error)
{
    return protegido(error, [&] {
        // Checked before vJson.first(), which needs at least one element.
        if (vJson.isEmpty())
            throw ErroJson(QStringLiteral("O status da loja é uma lista vazia."));
        const QJsonObject primeiro = elementoObjeto(vJson.first(), "status");
        TiStatusLoja status;
        status.setStatus(JsonLeitura::texto(primeiro, "state"));
        const TiMensagem mensagem = mensagemDe(primeiro);
        status.setTitulo(mensagem.Titulo());
        status.setSubTitulo(mensagem.SubTitulo());
        QList<TiMensagem> mensagens;
        // A missing "validations" reads as an empty array, leaving Mensagens empty; each element
        // that is present must be an object.
        for (const QJsonValue& validacao : lista(primeiro, "validations").value_or(QJsonArray()))
            mensagens.append(mensagemDe(elementoObjeto(validacao, "validations")));
        status.setMensagens(std::move(mensagens));
        return status;
    });
}
