#include "database/ScriptExecutor.h"

#include "database/StatementSplitter.h"

#include <QSqlQuery>

namespace {
// The driver does not always say that the server went away (a statement sent on a dead
// session fails without any error text), so a failure is followed by a look at the session.
bool sessionAlive(const QSqlDatabase& db)
{
    if (!db.isOpen())
        return false;
    QSqlQuery probe(db);
    return probe.exec(QStringLiteral("select 1"));
}
} // namespace

ScriptExecutor::Outcome ScriptExecutor::run(const QString& script)
{
    Outcome outcome;
    const QStringList statements = StatementSplitter::split(script);
    if (statements.isEmpty())
        return outcome;
    QSqlDatabase db;
    try {
        db = m_connection.database();
    } catch (const DbError& e) {
        outcome.connectionLost = true;
        outcome.lastError = e.message();
        return outcome;
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    for (const QString& statement : statements) {
        ++outcome.statements;
        if (query.exec(statement))
            continue;
        const QSqlError error = query.lastError();
        ++outcome.failed;
        outcome.lastError = DbError::fromSqlError(error).message();
        if (isConnectionLoss(error) || !sessionAlive(db)) {
            m_connection.noteError(error);
            m_connection.close();
            outcome.connectionLost = true;
            break;
        }
    }
    return outcome;
}
