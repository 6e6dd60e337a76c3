#pragma once

#include "platform/data/Connection.h"

#include <QString>

// Runs a script statement by statement on one connection, each statement committing by
// itself. A statement that fails is skipped and the next one runs; a lost connection
// stops the script, since nothing after it can have run.
class ScriptExecutor
{
public:
    struct Outcome
    {
        int statements = 0; // statements sent to the server
        int failed = 0;     // of those, how many the server refused
        bool connectionLost = false;
        QString lastError;
    };

    explicit ScriptExecutor(Connection& connection) : m_connection(connection) {}

    Outcome run(const QString& script);

private:
    Connection& m_connection;
};
