/*
 * Turns the body of a polling answer into the events to store, the ids to acknowledge and the
 * problems to log, and builds the acknowledgement body from those ids. LeLoteEventos parses the
 * body once and then sorts each element by whether it carries a string id: an element with one is
 * both kept as an event and acknowledged, and one without only becomes a problem text. The field
 * readers give an empty string for anything that is not a string, so a malformed field never stops
 * the batch.
 */
#include "ifood/LoteEventos.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// An array keeps its own document and anything else goes through toObject; both callers pass only
// objects or arrays here.
QString compacto(const QJsonValue& valor)
{
    const QJsonDocument doc =
        valor.isArray() ? QJsonDocument(valor.toArray()) : QJsonDocument(valor.toObject());
    return QString::fromUtf8(doc.toJson(QJsonDocument::Compact));
}

// A value as the log shows it: JSON text, cut so that a flood does not fill the log.
QString trecho(const QJsonValue& valor)
{
    // A scalar cannot be a QJsonDocument by itself, so it is wrapped in a one-element array and
    // the brackets are cut off: the string abc gives ["abc"], then "abc" with its quotes.
    const QString texto =
        valor.isObject() || valor.isArray()
            ? compacto(valor)
            : QString::fromUtf8(QJsonDocument(QJsonArray{valor}).toJson(QJsonDocument::Compact))
                  .chopped(1)
                  .mid(1);
    // The cut counts UTF-16 units: a 600-unit text keeps its first 500 and gets an ellipsis.
    return texto.size() > 500 ? texto.left(500) + QStringLiteral("…") : texto;
}

QString textoDe(const QJsonObject& objeto, const char* nome)
{
    const QJsonValue v = objeto.value(QLatin1String(nome));
    return v.isString() ? v.toString() : QString();
}

QString idDe(const QJsonValue& valor)
{
    // Only a string id inside an object counts: {"id": 42} or a bare string give empty and are
    // dropped as id-less.
    return valor.isObject() ? textoDe(valor.toObject(), "id") : QString();
}

EventoIfood evento(const QJsonObject& o)
{
    EventoIfood e;
    e.id = textoDe(o, "id");
    e.orderId = textoDe(o, "orderId");
    e.merchantId = textoDe(o, "merchantId");
    e.code = textoDe(o, "code");
    e.fullCode = textoDe(o, "fullCode");
    e.salesChannel = textoDe(o, "salesChannel");
    // Converted to UTC so that stored times compare alike whatever offset iFood sent; text that
    // does not parse leaves the field invalid instead of failing the event.
    const QDateTime criado = QDateTime::fromString(textoDe(o, "createdAt"), Qt::ISODateWithMs);
    if (criado.isValid())
        e.createdAt = criado.toUTC();
    const QJsonValue metadata = o.value(QLatin1String("metadata"));
    // Scalar metadata is not kept; the field stays empty.
    if (metadata.isObject() || metadata.isArray())
        e.metadata = compacto(metadata);
    return e;
}

} // namespace

LoteEventos LeLoteEventos(const QByteArray& corpo)
{
    LoteEventos lote;
    QJsonParseError erro;
    const QJsonDocument documento = QJsonDocument::fromJson(corpo, &erro);
    if (erro.error != QJsonParseError::NoError) {
        // Nothing in it can be told apart, so nothing is acknowledged: iFood sends it again.
        lote.problemas << QStringLiteral("Resposta de eventos inválida: %1").arg(erro.errorString());
        return lote;
    }
    // Parsed but not an array: the root is logged, and if it is an object with an id that id is
    // acknowledged, though no event is stored.
    if (!documento.isArray()) {
        const QJsonValue raiz(documento.object());
        lote.problemas << QStringLiteral("Resposta de eventos não é uma lista: %1").arg(trecho(raiz));
        if (const QString id = idDe(raiz); !id.isEmpty())
            lote.confirmar << id;
        return lote;
    }
    // Repeated ids are neither merged nor skipped: each occurrence goes into both lists.
    for (const QJsonValue& valor : documento.array()) {
        const QString id = idDe(valor);
        if (id.isEmpty()) {
            lote.problemas << QStringLiteral("Evento sem id descartado: %1").arg(trecho(valor));
            continue;
        }
        lote.confirmar << id;
        lote.eventos << evento(valor.toObject());
    }
    return lote;
}

// An empty list gives [].
QByteArray CorpoConfirmacao(const QStringList& ids)
{
    QJsonArray lista;
    for (const QString& id : ids)
        lista.append(QJsonObject{{QStringLiteral("id"), id}});
    return QJsonDocument(lista).toJson(QJsonDocument::Compact);
}
