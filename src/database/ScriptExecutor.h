#pragma once

#include "platform/data/Connection.h"

#include <QList>
#include <QString>

// Runs a script statement by statement on one connection, each statement committing by
// itself unless the script opens its own transaction. A statement that fails is skipped and
// the next one runs; a transaction that a failure aborted is rolled back at the latest when
// the script ends, and one the script left open is committed, so that nothing of a script
// hangs over the next. A lost connection stops the script, since nothing after it can run.
class ScriptExecutor
{
public:
    struct Failure
    {
        QString statement;
        QString message; // the server's
    };

    struct Outcome
    {
        int statements = 0;      // statements sent to the server
        QList<Failure> failures; // those the server refused, in order
        bool connectionLost = false;
    };

    explicit ScriptExecutor(Connection& connection) : m_connection(connection) {}

    Outcome run(const QString& script);

private:
    void closeTransaction();

    Connection& m_connection;
};
