#pragma once

#include <QSqlDatabase>

struct pg_conn;

// What libpq knows about a PostgreSQL session that Qt's driver does not tell, asked
// without a round trip to the server.

// libpq's connection under a session of Qt's PostgreSQL driver; null when the session is not open.
pg_conn* libpqConnection(const QSqlDatabase& session);

// Whether the session still has a working connection to the server.
bool sessionAlive(const QSqlDatabase& session);

enum class TransactionState {
    Idle,          // no transaction block open: each statement commits by itself
    InTransaction, // inside a block that a "commit" will commit
    Aborted,       // inside a block that a statement made fail: only a rollback ends it
    Unknown,       // no live PostgreSQL session
};
TransactionState transactionState(const QSqlDatabase& session);
