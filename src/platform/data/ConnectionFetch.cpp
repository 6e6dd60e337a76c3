// Connection::fetch: a select run through libpq on the session of Qt's driver, so that the
// result, held whole in libpq's compact form, belongs to the reader.

#include "platform/data/Connection.h"
#include "platform/data/PgResult.h"
#include "platform/data/PgSession.h"
#include "platform/data/SqlSupport.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlField>
#include <QUuid>
#include <libpq-fe.h>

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
    ~ResultHolder() { PQclear(result); }
};
} // namespace

std::shared_ptr<const PgResult> Connection::fetch(const QString& sql, const QVariantMap& params)
{
    try {
        return runFetch(sql, params);
    } catch (const DbError& e) {
        // A table changed under a kept statement: prepared anew once.
        if (e.sqlState() != QLatin1String("0A000"))
            throw;
        return runFetch(sql, params);
    }
}

Connection::FetchStatement Connection::fetchStatement(const QString& sql, const QSqlDatabase& db)
{
    const auto found = m_fetchStatements.constFind(sql);
    if (found != m_fetchStatements.cend())
        return *found;
    PGconn* const conn = libpqConnection(db);
    if (m_fetchStatements.size() >= kMaxStatements) {
        for (const FetchStatement& s : std::as_const(m_fetchStatements))
            PQclear(PQexec(conn, ("DEALLOCATE " + s.name).toUtf8().constData()));
        m_fetchStatements.clear();
    }
    FetchStatement s;
    s.name = QStringLiteral("qv_fetch_%1").arg(++m_fetchStatementCount);
    const QString prepare = QStringLiteral("PREPARE %1 AS %2").arg(s.name, toPositionalParams(sql, s.order));
    const ResultHolder prepared{PQexec(conn, prepare.toUtf8().constData())};
    if (PQresultStatus(prepared.result) != PGRES_COMMAND_OK)
        throw noteError(errorOf(conn, prepared.result, QStringLiteral("Unable to prepare statement")));
    return *m_fetchStatements.insert(sql, s);
}

std::shared_ptr<const PgResult> Connection::runFetch(const QString& sql, const QVariantMap& params)
{
    const QSqlDatabase db = database(); // may reconnect, which forgets every kept statement
    PGconn* const conn = libpqConnection(db);
    if (!conn)
        throw DbError(QStringLiteral("A conexão não é com o PostgreSQL"));
    const FetchStatement s = fetchStatement(sql, db);
    QString execute = QStringLiteral("EXECUTE ") + s.name;
    if (!s.order.isEmpty()) {
        QStringList values;
        for (const QString& name : s.order)
            values << literal(*db.driver(), params.value(name));
        execute += QStringLiteral(" (") + values.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    PGresult* const result = PQexec(conn, execute.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(result);
    if (status == PGRES_TUPLES_OK || status == PGRES_COMMAND_OK)
        return std::make_shared<const PgResult>(result);
    const ResultHolder failed{result};
    const DbError failure = noteError(errorOf(conn, result, QStringLiteral("Unable to create query")));
    if (failure.sqlState() == QLatin1String("0A000"))
        m_fetchStatements.remove(sql);
    throw failure;
}
