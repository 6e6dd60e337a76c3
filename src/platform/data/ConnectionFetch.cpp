// Connection::fetch: a select run through libpq on the session of Qt's driver, so that the
// result, held whole in libpq's compact form, belongs to the reader.

#include "platform/data/Connection.h"
#include "platform/data/PgResult.h"
#include "platform/data/PgSession.h"
#include "platform/data/SqlScanner.h"
#include "platform/data/SqlText.h"

#include <QDateTime>
#include <QLocale>
#include <QSqlDriver>
#include <QSqlField>
#include <QUuid>
#include <libpq-fe.h>
#include <optional>
#include <utility>
#include <vector>

namespace {
constexpr int kMaxStatements = 200;

// Qt's test of a bound value that its driver sends as NULL.
bool sentAsNull(const QVariant& v)
{
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString().isNull();
    case QMetaType::QByteArray:
        return v.toByteArray().isNull();
    case QMetaType::QDate:
        return v.toDate().isNull();
    case QMetaType::QTime:
        return v.toTime().isNull();
    case QMetaType::QDateTime:
        return v.toDateTime().isNull();
    case QMetaType::QUuid:
        return v.toUuid().isNull();
    default:
        return false;
    }
}

// The value as a literal in the driver's own words, so that it reaches the server exactly as
// a bound value of the driver does.
QString literal(const QSqlDriver& driver, const QVariant& value)
{
    QSqlField field;
    field.setMetaType(value.metaType());
    if (sentAsNull(value))
        field.clear();
    else
        field.setValue(value);
    return driver.formatValue(field);
}

// A bound value as text that the server reads as it reads the driver's literal for it: for
// the driver's quoted literals and bare whole numbers. None for the values whose literal carries
// a type of its own (a date-time, a decimal number), which must go as the driver writes them.
struct TextParameter
{
    bool null = false;
    QByteArray text;
};
std::optional<TextParameter> asText(const QVariant& value, PGconn* conn)
{
    if (sentAsNull(value))
        return TextParameter{true, {}};
    switch (value.typeId()) {
    case QMetaType::QString:
        return TextParameter{false, value.toString().toUtf8()};
    case QMetaType::QByteArray: {
        // The escaped form that the driver quotes, read by whatever type the parameter has.
        const QByteArray bytes = value.toByteArray();
        size_t length = 0;
        unsigned char* escaped = PQescapeByteaConn(
            conn, reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()), &length);
        if (!escaped)
            return std::nullopt;
        TextParameter p{false, QByteArray(reinterpret_cast<const char*>(escaped))};
        PQfreemem(escaped);
        return p;
    }
    case QMetaType::QDate:
        return TextParameter{false, value.toDate().toString(Qt::ISODate).toLatin1()};
    case QMetaType::QTime:
        return TextParameter{false, QLocale::c().toString(value.toTime(), u"hh:mm:ss.zzz").toLatin1()};
    case QMetaType::QUuid:
        return TextParameter{false, value.toUuid().toString().toLatin1()};
    case QMetaType::Bool:
        return TextParameter{false, value.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false")};
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return TextParameter{false, QByteArray::number(value.toLongLong())};
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return TextParameter{false, QByteArray::number(value.toULongLong())};
    default:
        return std::nullopt;
    }
}

// An error as the driver reports it: libpq's message with the SQLSTATE appended.
QSqlError errorOf(PGconn* conn, const PGresult* result, const QString& what)
{
    QString message = QString::fromUtf8(PQerrorMessage(conn));
    QString state;
    if (result) {
        state = QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE));
        message += QStringLiteral("(%1)").arg(state);
    }
    return QSqlError(QStringLiteral("QPSQL: ") + what, message, QSqlError::StatementError, state);
}

struct ResultHolder
{
    PGresult* result;
    ResultHolder(PGresult* r) : result(r) {}
    ResultHolder(ResultHolder&& other) noexcept : result(std::exchange(other.result, nullptr)) {}
    ResultHolder(const ResultHolder&) = delete;
    ~ResultHolder() { PQclear(result); }
};

// The statement without the separators that may close it; refused when another follows, which
// would run on its own, outside the prepared statement.
QString singleStatement(const QString& sql)
{
    SqlScanner scanner(sql);
    qsizetype end = -1;
    while (!scanner.atEnd()) {
        const SqlToken t = scanner.next();
        if (t.kind == SqlToken::Kind::Semicolon) {
            if (end < 0)
                end = t.begin;
        } else if (end >= 0 && t.kind != SqlToken::Kind::Blank && !t.isComment()) {
            throw DbError(QStringLiteral("A consulta tem mais de um comando: \"%1\"").arg(sql.trimmed()),
                          QStringLiteral("42601"));
        }
    }
    return end < 0 ? sql : sql.left(end);
}

// Sends the text and collects a result per statement; libpq stops at the first that fails.
std::vector<PGresult*> run(PGconn* conn, const QString& text)
{
    std::vector<PGresult*> results;
    // As libpq's own PQexec: what an earlier statement left unread goes first.
    while (PGresult* r = PQgetResult(conn))
        PQclear(r);
    if (!PQsendQuery(conn, text.toUtf8().constData()))
        return results;
    while (PGresult* r = PQgetResult(conn))
        results.push_back(r);
    return results;
}
} // namespace

std::shared_ptr<const PgResult> Connection::fetch(const QString& sql, const QVariantMap& params)
{
    return againIfStale([&] { return runFetch(sql, params); });
}

std::shared_ptr<const PgResult> Connection::runFetch(const QString& sql, const QVariantMap& params)
{
    const QSqlDatabase db = database(); // may reconnect, which forgets every kept statement
    PGconn* const conn = libpqConnection(db);
    if (!conn)
        throw DbError(QStringLiteral("A conexão não é com o PostgreSQL"));
    QStringList order;
    const QByteArray statement = singleStatement(toPositionalParams(sql, order)).toUtf8();
    std::vector<TextParameter> values;
    for (const QString& name : std::as_const(order)) {
        std::optional<TextParameter> value = asText(params.value(name), conn);
        if (!value)
            return runExecute(sql, params, db);
        values.push_back(std::move(*value));
    }
    // One round trip, parsed anew each time (cheap beside reading a list), and the server sends
    // the rows as it reads them; an EXECUTE in SQL would gather them first.
    std::vector<const char*> texts;
    for (const TextParameter& v : values)
        texts.push_back(v.null ? nullptr : v.text.constData());
    PGresult* const result = PQexecParams(conn, statement.constData(), int(texts.size()), nullptr,
                                          texts.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK)
        return std::make_shared<const PgResult>(result);
    const ResultHolder failed{result};
    throw noteError(errorOf(conn, result, QStringLiteral("Unable to create query")));
}

std::shared_ptr<const PgResult> Connection::runExecute(const QString& sql, const QVariantMap& params,
                                                       const QSqlDatabase& db)
{
    PGconn* const conn = libpqConnection(db);
    if (m_fetchStatements.size() >= kMaxStatements) {
        for (const FetchStatement& s : std::as_const(m_fetchStatements))
            PQclear(PQexec(conn, ("DEALLOCATE " + s.name).toUtf8().constData()));
        m_fetchStatements.clear();
    }
    auto found = m_fetchStatements.constFind(sql);
    const bool kept = found != m_fetchStatements.cend();
    FetchStatement s = kept ? *found : FetchStatement();
    QString text;
    if (!kept) {
        // Prepared in the same round trip as its first run.
        s.name = QStringLiteral("qv_fetch_%1").arg(++m_fetchStatementCount);
        text = QStringLiteral("PREPARE %1 AS %2; ")
                   .arg(s.name, singleStatement(toPositionalParams(sql, s.order)));
    }
    text += QStringLiteral("EXECUTE ") + s.name;
    if (!s.order.isEmpty()) {
        QStringList values;
        for (const QString& name : std::as_const(s.order))
            values << literal(*db.driver(), params.value(name));
        text += QStringLiteral(" (") + values.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    std::vector<PGresult*> results = run(conn, text);
    if (!kept && !results.empty() && PQresultStatus(results.front()) == PGRES_COMMAND_OK)
        m_fetchStatements.insert(sql, s);
    PGresult* const last = results.empty() ? nullptr : results.back();
    const ExecStatusType status = PQresultStatus(last);
    if (results.size() == (kept ? 1u : 2u) && (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK)) {
        for (size_t i = 0; i + 1 < results.size(); ++i)
            PQclear(results[i]);
        return std::make_shared<const PgResult>(last);
    }
    std::vector<ResultHolder> failed;
    for (PGresult* r : results)
        failed.push_back({r});
    const bool preparing = !kept && results.size() < 2;
    const DbError failure = noteError(errorOf(conn, last,
                                              preparing ? QStringLiteral("Unable to prepare statement")
                                                        : QStringLiteral("Unable to create query")));
    if (failure.sqlState() == QLatin1String("0A000"))
        m_fetchStatements.remove(sql);
    throw failure;
}
