/*
 * Reads typed members out of iFood JSON objects for the order model. Every member look-up goes
 * through presente, which turns a missing or null member into nullopt and throws ErroJson for a
 * present member of the wrong type. The typed readers then fill in their defaults, or, for
 * numeroObrigatorio, throw on absence. documento parses a whole text, accepting a lone scalar as
 * well as an object or array, and checks its kind.
 */
#include "ifood/pedido/JsonLeitura.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace JsonLeitura {

// Keeps the QString message next to the std::string given to runtime_error, so protegido reports
// it without converting back from what().
ErroJson::ErroJson(const QString& mensagem) : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem)
{}

namespace {

[[noreturn]] void tipoErrado(const char* nome, const char* esperado)
{
    throw ErroJson(QStringLiteral("O membro \"%1\" do JSON não é %2.")
                       .arg(QLatin1String(nome), QString::fromUtf8(esperado)));
}

// The member unless it is missing or null; raises when it is there but `ehDoTipo` says no.
std::optional<QJsonValue> presente(const QJsonObject& objeto, const char* nome,
                                   bool (QJsonValue::*ehDoTipo)() const, const char* esperado)
{
    const QJsonValue valor = objeto.value(QLatin1String(nome));
    if (valor.isUndefined() || valor.isNull())
        return std::nullopt;
    // Calls the given QJsonValue predicate through the member pointer, so one helper serves
    // isString, isDouble, isBool, isObject and isArray.
    if (!(valor.*ehDoTipo)())
        tipoErrado(nome, esperado);
    return valor;
}

std::optional<QJsonValue> valorDoTexto(const QString& texto)
{
    const QByteArray utf8 = texto.toUtf8();
    QJsonParseError erro;
    const QJsonDocument lido = QJsonDocument::fromJson(utf8, &erro);
    if (erro.error == QJsonParseError::NoError)
        return lido.isArray() ? QJsonValue(lido.array()) : QJsonValue(lido.object());
    // Qt's documents are objects or arrays only; a scalar parses as the one element of an array.
    const auto inicio =
        std::find_if(utf8.cbegin(), utf8.cend(), [](char c) { return !std::isspace(uchar(c)); });
    // Empty or blank text is not JSON. Text opening with a brace or bracket has already failed as
    // a document, so wrapping it cannot help.
    if (inicio == utf8.cend() || *inicio == '{' || *inicio == '[')
        return std::nullopt;
    // Wrapping turns "42" into [42], one element. "1,2" becomes [1,2] with two elements and is
    // rejected, as is any text that still fails to parse.
    const QJsonDocument envolto = QJsonDocument::fromJson('[' + utf8 + ']', &erro);
    if (erro.error != QJsonParseError::NoError || envolto.array().size() != 1)
        return std::nullopt;
    return envolto.array().first();
}

} // namespace

std::optional<QJsonValue> documento(const QString& texto, QJsonValue::Type esperado)
{
    std::optional<QJsonValue> valor = valorDoTexto(texto);
    // Text that is not JSON returns nullopt rather than throwing, so the caller decides what that
    // means. Only JSON of the wrong kind is an error here.
    if (valor && valor->type() != esperado)
        throw ErroJson(esperado == QJsonValue::Array ? QStringLiteral("O documento JSON não é uma lista.")
                                                     : QStringLiteral("O documento JSON não é um objeto."));
    return valor;
}

QString texto(const QJsonObject& objeto, const char* nome)
{
    const auto valor = presente(objeto, nome, &QJsonValue::isString, "texto");
    return valor ? valor->toString() : QString();
}

double numero(const QJsonObject& objeto, const char* nome)
{
    const auto valor = presente(objeto, nome, &QJsonValue::isDouble, "um número");
    // A missing or null number reads as 0, so a caller cannot tell it from a zero that was sent.
    return valor ? valor->toDouble() : 0;
}

double numeroObrigatorio(const QJsonObject& objeto, const char* nome)
{
    const auto valor = presente(objeto, nome, &QJsonValue::isDouble, "um número");
    if (!valor)
        throw ErroJson(QStringLiteral("Falta o membro \"%1\" no JSON.").arg(QLatin1String(nome)));
    return valor->toDouble();
}

int inteiro(const QJsonObject& objeto, const char* nome)
{
    // Reading through numero means a missing member gives 0, and a string member fails as "um
    // número" before the whole-number check is reached.
    const double valor = numero(objeto, nome);
    // Only whole numbers that fit; 2.5 or 1e12 is a type mismatch, not something to round.
    if (std::trunc(valor) != valor || valor < std::numeric_limits<int>::min() ||
        valor > std::numeric_limits<int>::max())
        tipoErrado(nome, "um número inteiro");
    return static_cast<int>(valor);
}

bool logico(const QJsonObject& objeto, const char* nome)
{
    const auto valor = presente(objeto, nome, &QJsonValue::isBool, "um valor lógico");
    return valor && valor->toBool();
}

std::optional<QJsonObject> objeto(const QJsonObject& objeto, const char* nome)
{
    const auto valor = presente(objeto, nome, &QJsonValue::isObject, "um objeto");
    return valor ? std::optional(valor->toObject()) : std::nullopt;
}

std::optional<QJsonArray> lista(const QJsonObject& objeto, const char* nome)
{
    const auto valor = presente(objeto, nome, &QJsonValue::isArray, "uma lista");
    return valor ? std::optional(valor->toArray()) : std::nullopt;
}

QJsonObject elementoObjeto(const QJsonValue& elemento, const char* nomeLista)
{
    if (elemento.isObject())
        return elemento.toObject();
    // An empty name picks the generic message; TiLista::fromJson passes "" for its unnamed arrays.
    if (*nomeLista == '\0')
        throw ErroJson(QStringLiteral("Um elemento de lista do JSON não é um objeto."));
    throw ErroJson(
        QStringLiteral("Um elemento da lista \"%1\" do JSON não é um objeto.").arg(QLatin1String(nomeLista)));
}

} // namespace JsonLeitura
