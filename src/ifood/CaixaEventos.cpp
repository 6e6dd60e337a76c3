/*
 * Keeps polled iFood events in the ifood_evento table as a lasting inbox. guarda stores a batch,
 * pendentes reads the unprocessed events back in order, and each event is then closed by
 * processado or counted by falhou; limpa removes old processed rows. Text values pass through the
 * shared GravacaoPolling's ajusta before binding, so they fit the database's encoding. Every
 * statement runs on the one Connection given, and only guarda opens a transaction of its own.
 */
#include "ifood/CaixaEventos.h"

#include "ifood/GravacaoPolling.h"
#include "platform/data/Connection.h"
#include "platform/data/TransactionScope.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The arrival is the statement's own moment, not the transaction's: events of one batch created
// in the same millisecond keep the order iFood listed them in.
const QString kGuarda = QStringLiteral(
    "insert into ifood_evento (id, orderid, merchantid, code, fullcode, createdat, saleschannel, metadata, "
    "recebidoem) values (:id, :orderid, :merchantid, :code, :fullcode, cast(:createdat as timestamptz), "
    ":saleschannel, :metadata, clock_timestamp()) on conflict (id) do nothing");

// The ids in `fora` arrive as one JSON array text that the server expands, so any number of ids
// binds as a single parameter; an empty list gives [], which excludes nothing.
const QString kPendentes = QStringLiteral(
    "select id, orderid, merchantid, code, fullcode, createdat, saleschannel, metadata from ifood_evento "
    "where processadoem is null and tentativas < :tentativas "
    "and id not in (select json_array_elements_text(cast(:fora as json))) "
    "order by createdat, recebidoem, id limit :limite");

// Clearing erro means an event that failed before and then succeeded keeps no stale error.
const QString kProcessado =
    QStringLiteral("update ifood_evento set processadoem = now(), erro = null where id = :id");

// The returned count already includes this increment: a row at 2 tries returns 3, and pendentes
// stops offering it once that reaches its `tentativas` argument.
const QString kFalhou = QStringLiteral(
    "update ifood_evento set tentativas = tentativas + 1, erro = :erro where id = :id returning tentativas");

// Only processed rows can match, because a null processadoem never compares less; a pending or
// failing event stays however old it is.
const QString kLimpa = QStringLiteral(
    "delete from ifood_evento where processadoem < now() - make_interval(days => cast(:dias as integer))");

// An empty text becomes a null QVariant, so an absent field is stored as SQL null rather than as
// ''.
QVariant talvez(const QString& texto)
{
    return texto.isEmpty() ? QVariant() : QVariant(texto);
}

} // namespace

CaixaEventos::CaixaEventos(Connection& conexao, GravacaoPolling& ajuste)
    : m_conexao(conexao), m_ajuste(ajuste)
{}

void CaixaEventos::guarda(const QList<EventoIfood>& eventos)
{
    // The whole batch is committed only after every insert has run; a throw from any insert skips
    // the commit.
    TransactionScope transacao(m_conexao);
    for (const EventoIfood& e : eventos) {
        // Width 0: only characters the database's encoding lacks are escaped.
        const auto texto = [this](const QString& valor) { return talvez(m_ajuste.ajusta(QString(), valor)); };
        // The id goes through ajusta but not talvez, so an empty id binds as text, not null.
        // createdAt is sent as ISO text with milliseconds and cast in SQL; an invalid one binds as
        // null.
        m_conexao.preparedQuery(
            kGuarda,
            {{QStringLiteral("id"), m_ajuste.ajusta(QString(), e.id)},
             {QStringLiteral("orderid"), texto(e.orderId)},
             {QStringLiteral("merchantid"), texto(e.merchantId)},
             {QStringLiteral("code"), texto(e.code)},
             {QStringLiteral("fullcode"), texto(e.fullCode)},
             {QStringLiteral("createdat"),
              e.createdAt.isValid() ? QVariant(e.createdAt.toString(Qt::ISODateWithMs)) : QVariant()},
             {QStringLiteral("saleschannel"), texto(e.salesChannel)},
             {QStringLiteral("metadata"), texto(e.metadata)}});
    }
    transacao.commit();
}

QList<EventoIfood> CaixaEventos::pendentes(int limite, int tentativas, const QStringList& fora)
{
    // `fora` is serialised compactly: the ids a and b become ["a","b"].
    QSqlQuery& q = m_conexao.preparedQuery(
        kPendentes, {{QStringLiteral("limite"), limite},
                     {QStringLiteral("tentativas"), tentativas},
                     {QStringLiteral("fora"),
                      QString::fromUtf8(
                          QJsonDocument(QJsonArray::fromStringList(fora)).toJson(QJsonDocument::Compact))}});
    QList<EventoIfood> eventos;
    // Columns are read by position and follow the order of kPendentes' select list.
    while (q.next()) {
        EventoIfood e;
        e.id = q.value(0).toString();
        e.orderId = q.value(1).toString();
        e.merchantId = q.value(2).toString();
        e.code = q.value(3).toString();
        e.fullCode = q.value(4).toString();
        e.createdAt = q.value(5).toDateTime();
        e.salesChannel = q.value(6).toString();
        e.metadata = q.value(7).toString();
        eventos << e;
    }
    return eventos;
}

void CaixaEventos::processado(const QString& id)
{
    m_conexao.preparedQuery(kProcessado, {{QStringLiteral("id"), id}});
}

int CaixaEventos::falhou(const QString& id, const QString& erro)
{
    QSqlQuery& q = m_conexao.preparedQuery(
        kFalhou, {{QStringLiteral("id"), id}, {QStringLiteral("erro"), m_ajuste.ajusta(QString(), erro)}});
    // No returned row means no event has that id, and 0 is reported.
    return q.next() ? q.value(0).toInt() : 0;
}

int CaixaEventos::limpa(int dias)
{
    // The count comes from the rows the delete affected.
    return m_conexao.preparedQuery(kLimpa, {{QStringLiteral("dias"), dias}}).numRowsAffected();
}
