#pragma once

class Connection;

// A transaction that callers join: the first scope open on a connection begins it, scopes
// opened inside join it, and only the outermost commit() commits. A scope that ends without
// commit() (an exception, an early return) rolls back the whole transaction: an inner one
// dooms it, so that the outermost commit() then fails instead of committing half.
//
//     TransactionScope scope(connection);
//     query.applyUpdates();
//     historico.applyUpdates();
//     scope.commit();
//
// A statement failing inside the transaction dooms it too, as PostgreSQL does. Queries learn of
// the outcome through Connection::onTransactionEnd.
class TransactionScope
{
public:
    // Throws DbError when the transaction cannot begin.
    explicit TransactionScope(Connection& connection);
    ~TransactionScope();
    TransactionScope(const TransactionScope&) = delete;
    TransactionScope& operator=(const TransactionScope&) = delete;

    // Ends this scope's part. Throws DbError when the transaction is doomed or lost, or (the
    // outermost) when the server refuses the commit; the transaction is then rolled back whole.
    void commit();
    bool isOutermost() const { return m_level == 1; }

private:
    Connection& m_connection;
    int m_level;
    bool m_ended = false;
};
