#include "platform/data/PgSession.h"

#include <QSqlDriver>
#include <QVariant>
#include <libpq-fe.h>

PGconn* libpqConnection(const QSqlDatabase& session)
{
    if (!session.isValid() || !session.isOpen())
        return nullptr;
    // Qt's driver hands libpq's connection out under the struct's own name.
    const QVariant handle = session.driver()->handle();
    const char* const type = handle.typeName();
    if (qstrcmp(type, "pg_conn*") != 0 && qstrcmp(type, "PGconn*") != 0)
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

bool sessionAlive(const QSqlDatabase& session)
{
    // Qt marks the database open until it is closed; libpq knows when the server went away.
    PGconn* const connection = libpqConnection(session);
    return connection && PQstatus(connection) == CONNECTION_OK;
}

TransactionState transactionState(const QSqlDatabase& session)
{
    PGconn* const connection = libpqConnection(session);
    if (!connection || PQstatus(connection) != CONNECTION_OK)
        return TransactionState::Unknown;
    switch (PQtransactionStatus(connection)) {
    case PQTRANS_IDLE:
        return TransactionState::Idle;
    case PQTRANS_INTRANS:
        return TransactionState::InTransaction;
    case PQTRANS_INERROR:
        return TransactionState::Aborted;
    default:
        return TransactionState::Unknown;
    }
}
