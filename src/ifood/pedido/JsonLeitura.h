#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>
#include <stdexcept>

// Member look-ups shared by the iFood model: members by name, JSON null taken as missing,
// a present member of another type is an error. Used inside the ifood target only.
namespace JsonLeitura {

// Raised by the look-ups below. Every public `fromJson` of the model catches it and reports
// through its `error` argument, so it never leaves the model.
class ErroJson : public std::runtime_error
{
public:
    explicit ErroJson(const QString& mensagem);
    const QString& mensagem() const { return m_mensagem; }

private:
    QString m_mensagem;
};

// The JSON value of a whole text, or nullopt when the text is not JSON at all (a lone number,
// string, boolean or null is JSON too). Raises ErroJson when it is JSON of another kind than
// `esperado`.
std::optional<QJsonValue> documento(const QString& texto, QJsonValue::Type esperado);

// Optional members with their defaults: empty text, 0, false.
QString texto(const QJsonObject& objeto, const char* nome);
double numero(const QJsonObject& objeto, const char* nome);
int inteiro(const QJsonObject& objeto, const char* nome);
bool logico(const QJsonObject& objeto, const char* nome);
std::optional<QJsonObject> objeto(const QJsonObject& objeto, const char* nome);
std::optional<QJsonArray> lista(const QJsonObject& objeto, const char* nome);

// A number that must be there.
double numeroObrigatorio(const QJsonObject& objeto, const char* nome);

// An element of the array `nomeLista` (empty when unnamed), which must be an object.
QJsonObject elementoObjeto(const QJsonValue& elemento, const char* nomeLista);

// Runs a throwing construction and turns ErroJson into nullopt plus the message in *error.
template <class Construcao>
auto protegido(QString* error, Construcao&& construcao) -> std::optional<decltype(construcao())>
{
    try {
        return construcao();
    } catch (const ErroJson& e) {
        if (error)
            *error = e.mensagem();
        return std::nullopt;
    }
}

// Builds a nested part through its public fromJson, passing its failure on to the caller.
template <class Tipo, class Json> Tipo construir(const Json& json)
{
    QString erro;
    std::optional<Tipo> parte = Tipo::fromJson(json, &erro);
    if (!parte)
        throw ErroJson(erro);
    return std::move(*parte);
}

} // namespace JsonLeitura
