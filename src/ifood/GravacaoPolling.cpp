/*
 * Writes the polling table and fits its text to the database. le reads the server encoding,
 * whether orderid has a unique index of its own, and the widths of the sized text columns. ajusta
 * then uses these to cut and escape values, and where the encoding is neither UTF8 nor SQL_ASCII
 * it asks the server about each character once. grava upserts a row through whichever statement
 * the index allows and switches form once if the index has appeared or gone. completa fills only a
 * row still without its document, and estado reads the first row's code and whether that row has
 * one. Until le has run, ajusta leaves values as they are.
 */
#include "ifood/GravacaoPolling.h"

#include "ifood/AjusteTexto.h"
#include "platform/data/Connection.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

namespace {

// For varchar and char, atttypmod holds the declared length plus 4, so varchar(60) stores 64 and
// reports 60. Only a valid, non-partial unique index on orderid alone counts, since on conflict
// (orderid) needs one.
const QString kLeitura = QStringLiteral(
    "select current_setting('server_encoding'), "
    "exists (select 1 from pg_index i join pg_attribute a on a.attrelid = i.indrelid "
    "and a.attnum = i.indkey[0] where i.indrelid = 'polling'::regclass and i.indisunique "
    "and i.indisvalid and i.indnatts = 1 and i.indpred is null and a.attname = 'orderid'), "
    "(select json_object_agg(attname, atttypmod - 4) from pg_attribute "
    "where attrelid = 'polling'::regclass and attnum > 0 and not attisdropped and atttypmod > 4 "
    "and atttypid in ('varchar'::regtype, 'bpchar'::regtype))::text");

// The document columns change only while the row lacks the document; a null document leaves them.
const QString kUpsert = QStringLiteral(
    "insert into polling as p (orderid, code, fullcode, pedido, tipo, displayid, datahorapedido) "
    "values (:orderid, :code, :fullcode, :pedido, :tipo, :displayid, :datahorapedido) "
    "on conflict (orderid) do update set "
    "code = coalesce(excluded.code, p.code), fullcode = coalesce(excluded.fullcode, p.fullcode), "
    "pedido = case when excluded.pedido is not null and coalesce(btrim(p.pedido), '') = '' "
    "then excluded.pedido else p.pedido end, "
    "tipo = case when excluded.pedido is not null and coalesce(btrim(p.pedido), '') = '' "
    "then excluded.tipo else p.tipo end, "
    "displayid = case when excluded.pedido is not null and coalesce(btrim(p.pedido), '') = '' "
    "then excluded.displayid else p.displayid end, "
    "datahorapedido = case when excluded.pedido is not null and coalesce(btrim(p.pedido), '') = '' "
    "then excluded.datahorapedido else p.datahorapedido end "
    // A row this statement inserted has no deleting or locking transaction yet.
    "returning (p.xmax = 0)");

// Without the unique index (its update found the table holding duplicates) every row of the
// order is updated, and a row is inserted only when there was none.
const QString kSemIndice = QStringLiteral(
    "with alteradas as (update polling p set "
    "code = coalesce(:code, p.code), fullcode = coalesce(:fullcode, p.fullcode), "
    "pedido = case when :pedido::text is not null and coalesce(btrim(p.pedido), '') = '' "
    "then :pedido else p.pedido end, "
    "tipo = case when :pedido::text is not null and coalesce(btrim(p.pedido), '') = '' "
    "then :tipo else p.tipo end, "
    "displayid = case when :pedido::text is not null and coalesce(btrim(p.pedido), '') = '' "
    "then :displayid else p.displayid end, "
    "datahorapedido = case when :pedido::text is not null and coalesce(btrim(p.pedido), '') = '' "
    "then :datahorapedido else p.datahorapedido end "
    "where p.orderid = :orderid returning 1), "
    "inserida as (insert into polling (orderid, code, fullcode, pedido, tipo, displayid, datahorapedido) "
    "select :orderid, :code, :fullcode, :pedido, :tipo, :displayid, :datahorapedido "
    "where not exists (select 1 from alteradas) returning 1) "
    "select exists (select 1 from inserida)");

// This uses the same empty-document test as the upserts, so a row that already has its document is
// left alone and 0 rows are affected.
const QString kCompleta = QStringLiteral(
    "update polling set pedido = :pedido, tipo = :tipo, displayid = :displayid, "
    "datahorapedido = :datahorapedido where orderid = :orderid and coalesce(btrim(pedido), '') = ''");

// When there is no index, several rows can share an orderid; the row with the lowest codpolling
// speaks for them.
const QString kEstado =
    QStringLiteral("select code, coalesce(btrim(pedido), '') <> '' from polling where orderid = :orderid "
                   "order by codpolling limit 1");

// The server must convert the bound character into its own encoding to measure it, and the
// statement fails when it cannot.
const QString kSondagem = QStringLiteral("select length(:c)");

// SQLSTATEs that switch between the two writes: no unique index to conflict on, or one again.
const QLatin1String kSemIndiceUnico("42P10");
const QLatin1String kDuplicado("23505");

} // namespace

GravacaoPolling::GravacaoPolling(Connection& conexao) : m_conexao(conexao) {}

void GravacaoPolling::le()
{
    QSqlQuery q = m_conexao.query(kLeitura);
    if (!q.next())
        throw DbError(QStringLiteral("A tabela polling não pôde ser lida"));
    // The name is upper-cased so that guarda's comparisons do not depend on how the server spells
    // it.
    m_codificacao = q.value(0).toString().toUpper();
    m_orderIdUnico = q.value(1).toBool();
    m_larguras.clear();
    // With no sized text columns, json_object_agg gives null; its text is empty and parses to an
    // empty object, so every width stays 0.
    const QJsonObject larguras = QJsonDocument::fromJson(q.value(2).toString().toUtf8()).object();
    for (auto it = larguras.begin(); it != larguras.end(); ++it)
        m_larguras.insert(it.key(), it.value().toInt());
    // Cached answers belong to the previous encoding and are dropped in case it changed.
    m_guardados.clear();
    m_lida = true;
}

bool GravacaoPolling::guarda(char32_t ponto)
{
    if (m_codificacao == QLatin1String("UTF8"))
        return true;
    // SQL_ASCII takes any byte but counts widths in bytes: only ASCII is safe there.
    if (m_codificacao == QLatin1String("SQL_ASCII"))
        return false;
    // Each code point is sent to the server at most once per le.
    const auto conhecido = m_guardados.constFind(ponto);
    if (conhecido != m_guardados.cend())
        return *conhecido;
    // The server itself says whether its encoding has the character: a statement carrying it
    // fails to convert when it has not.
    bool guardado = true;
    try {
        m_conexao.preparedQuery(kSondagem, {{QStringLiteral("c"), QString::fromUcs4(&ponto, 1)}});
    } catch (const DbError& e) {
        // Only a data exception (SQLSTATE class 22), which is what a failed conversion raises,
        // marks the character as missing. A lost connection or any other error propagates.
        if (e.connectionLost() || !e.sqlState().startsWith(QLatin1String("22")))
            throw;
        guardado = false;
    }
    m_guardados.insert(ponto, guardado);
    return guardado;
}

QString GravacaoPolling::ajusta(const QString& coluna, const QString& valor)
{
    if (!m_lida)
        return valor;
    // A column that is not in m_larguras, such as the empty name CaixaEventos passes, gets width
    // 0.
    return AjustaTexto(valor, m_larguras.value(coluna, 0), [this](char32_t c) { return guarda(c); });
}

std::optional<GravacaoPolling::Estado> GravacaoPolling::estado(const QString& orderId)
{
    QSqlQuery& q = m_conexao.preparedQuery(kEstado, {{QStringLiteral("orderid"), orderId}});
    if (!q.next())
        return std::nullopt;
    return Estado{q.value(0).toString(), q.value(1).toBool()};
}

QVariantMap GravacaoPolling::parametros(const Linha& linha)
{
    const auto texto = [this](const char* coluna, const QVariant& valor) {
        // A null value stays null, so the statements' coalesce keeps the stored code and fullcode.
        return valor.isNull() ? QVariant() : QVariant(ajusta(QLatin1String(coluna), valor.toString()));
    };
    QVariantMap p{{QStringLiteral("orderid"), linha.orderId},
                  {QStringLiteral("code"), texto("code", linha.code)},
                  {QStringLiteral("fullcode"), texto("fullcode", linha.fullCode)}};
    // Without a document, only orderid, code and fullcode are placed in the map.
    if (const auto& d = linha.documento) {
        // Empty, not null: the details were asked for and the row shows it.
        p.insert(QStringLiteral("pedido"),
                 d->pedido.isEmpty() ? QStringLiteral("") : ajusta(QStringLiteral("pedido"), d->pedido));
        p.insert(QStringLiteral("tipo"), ajusta(QStringLiteral("tipo"), d->tipo));
        p.insert(QStringLiteral("displayid"), ajusta(QStringLiteral("displayid"), d->displayId));
        p.insert(QStringLiteral("datahorapedido"), d->dataHoraPedido);
    }
    return p;
}

bool GravacaoPolling::grava(const Linha& linha)
{
    const QVariantMap p = parametros(linha);
    // There are at most two tries. A first failure carrying the other form's SQLSTATE flips
    // m_orderIdUnico and runs again: an upsert that meets 42P10 reruns as kSemIndice. Any second
    // failure is rethrown.
    for (int tentativa = 0;; ++tentativa) {
        try {
            QSqlQuery& q = m_conexao.preparedQuery(m_orderIdUnico ? kUpsert : kSemIndice, p);
            // The result is true only when this call inserted the row: xmax = 0 for the upsert,
            // and the inserida check for the form without the index.
            return q.next() && q.value(0).toBool();
        } catch (const DbError& e) {
            // The index was dropped, or made again, since it was looked up.
            const bool outraForma = e.sqlState() == (m_orderIdUnico ? kSemIndiceUnico : kDuplicado);
            if (!outraForma || tentativa > 0)
                throw;
            // The flip stays in place for later calls, not just for this retry.
            m_orderIdUnico = !m_orderIdUnico;
        }
    }
}

bool GravacaoPolling::completa(const QString& orderId, const Documento& documento)
{
    // code and fullcode start empty and are then removed, because kCompleta touches only the
    // document columns.
    Linha linha{orderId, {}, {}, documento};
    QVariantMap p = parametros(linha);
    p.remove(QStringLiteral("code"));
    p.remove(QStringLiteral("fullcode"));
    // True when a row that lacked its document was filled; false when there is no such row or it
    // already had a document.
    return m_conexao.preparedQuery(kCompleta, p).numRowsAffected() > 0;
}
