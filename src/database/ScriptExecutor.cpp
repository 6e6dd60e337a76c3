/*
 * Sends each statement of a split script on the connection and collects the ones the server
 * refuses, then closes whatever transaction the script left. A lost connection ends the loop and
 * is reported in the outcome, not thrown.
 */
#include "database/ScriptExecutor.h"

#include "database/StatementSplitter.h"
#include "platform/data/PgSession.h"

ScriptExecutor::Outcome ScriptExecutor::run(const QString& script)
{
    Outcome outcome;
    try {
        for (const QString& statement : StatementSplitter::split(script)) {
            // Counted before exec, so a statement that lost the connection is counted too.
            ++outcome.statements;
            try {
                m_connection.exec(statement);
            } catch (const DbError& e) {
                // Rethrown so the outer handler stops the whole loop.
                if (e.connectionLost())
                    throw;
                outcome.failures.append({statement, e.message()});
            }
        }
        // Runs only when every statement was sent; after a lost connection nothing more can be
        // sent.
        closeTransaction();
    } catch (const DbError& e) {
        if (!e.connectionLost())
            throw;
        outcome.connectionLost = true;
    }
    return outcome;
}

void ScriptExecutor::closeTransaction()
{
    // An aborted PostgreSQL transaction accepts only a rollback; an open one is committed so it
    // does not carry over.
    switch (transactionState(m_connection.database())) {
    case TransactionState::Aborted:
        m_connection.exec(QStringLiteral("rollback"));
        break;
    case TransactionState::InTransaction:
        m_connection.exec(QStringLiteral("commit"));
        break;
    default:
        break;
    }
}
