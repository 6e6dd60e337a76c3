/*
 * Keeps one database transaction per Connection in m_transaction, shared by nested
 * TransactionScope objects. The first scope begins it on the server, and each later scope only
 * raises the depth. Scopes must end, by commit() or destruction, in reverse order of opening,
 * because each end asserts that the depth equals its own level. A failure does not end the
 * transaction at once: doomTransaction or the lost flag marks it, so the outermost scope then
 * rolls back and throws. endTransaction alone sends COMMIT or ROLLBACK, resets the state and then
 * tells the listeners registered through onTransactionEnd whether it committed.
 */
#include "platform/data/TransactionScope.h"

#include "platform/data/Connection.h"

#include <QtGlobal>
#include <optional>

namespace {
const QString kUndone = QStringLiteral("A transação foi desfeita: %1");
const QString kConnectionLost = QStringLiteral("a conexão com o banco de dados caiu");
} // namespace

// ---- the connection's side -------------------------------------------------------------------

void Connection::onTransactionEnd(QObject* context, std::function<void(bool committed)> callback)
{
    Q_ASSERT(context);
    // Listeners attach only to an open transaction. endTransaction calls each of them once and
    // then drops them.
    if (m_transaction.depth == 0)
        throw DbError(QStringLiteral("Não há transação aberta"));
    // The context is held as a QPointer in endTransaction, so a listener whose context has been
    // destroyed by then is skipped, not called.
    m_transaction.listeners.emplace_back(context, std::move(callback));
}

void Connection::doomTransaction(const QString& reason, const QString& sqlState)
{
    // Only the first reason is kept. A later failure, often a consequence of the first, does not
    // overwrite it.
    if (m_transaction.depth == 0 || m_transaction.doomed)
        return;
    m_transaction.doomed = true;
    m_transaction.doomReason = reason;
    m_transaction.doomState = sqlState;
}

void Connection::noteTransactionError(const QSqlError& error)
{
    // PostgreSQL refuses every later statement of a transaction in which one failed.
    const DbError e = DbError::fromSqlError(error);
    doomTransaction(e.message(), e.sqlState());
}

void Connection::noteSessionEnded()
{
    // This only marks the transaction. The scopes see it at commit() or destruction, and
    // endTransaction then skips the server calls.
    if (m_transaction.depth > 0)
        m_transaction.lost = true;
}

void Connection::refuseReconnectInTransaction()
{
    // A new session would run the rest of the transaction's statements on their own.
    if (m_transaction.depth == 0)
        return;
    // This is set before throwing, so the enclosing scopes treat the transaction as lost and end
    // it without touching the new session.
    m_transaction.lost = true;
    throw DbError(kUndone.arg(kConnectionLost), QStringLiteral("08006"), true);
}

void Connection::endTransaction(bool commit)
{
    // committed stays false for a lost transaction or a requested rollback, so listeners then hear
    // false.
    bool committed = false;
    QSqlError error;
    if (!m_transaction.lost) {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        committed = commit && db.commit();
        if (commit && !committed)
            error = db.lastError();
        // After a refused COMMIT the server has ended the transaction already; the ROLLBACK
        // only makes sure, whatever the driver saw.
        if (!committed && !db.rollback() && !error.isValid() &&
            DbError::fromSqlError(db.lastError(), db).connectionLost())
            error = db.lastError();
    }
    // The state is copied and the listeners moved out before the reset. A listener may then begin
    // a new transaction on this connection from a clean state.
    const bool lost = m_transaction.lost;
    std::vector<std::pair<QPointer<QObject>, std::function<void(bool)>>> listeners;
    listeners.swap(m_transaction.listeners);
    m_transaction = Transaction();
    std::optional<DbError> failure;
    if (error.isValid())
        failure = noteError(error);
    for (auto& [context, callback] : listeners) {
        if (!context)
            continue;
        // A listener that throws is logged and the rest still run. Only a refused commit makes
        // this method throw.
        try {
            callback(committed);
        } catch (const std::exception& e) {
            qCritical("A transaction listener failed: %s", e.what());
        }
    }
    // A rollback ends quietly: its error, if any, reaches only noteError.
    if (commit && !committed) {
        if (lost)
            throw DbError(kUndone.arg(kConnectionLost), QStringLiteral("08006"), true);
        // This prefers the DbError that noteError built from the refused commit.
        throw failure ? *failure : DbError::fromSqlError(error);
    }
}

// ---- the scope -----------------------------------------------------------------------------------

TransactionScope::TransactionScope(Connection& connection) : m_connection(connection)
{
    Connection::Transaction& t = connection.m_transaction;
    // Only the outermost scope begins the transaction on the server, and the scopes inside join it
    // by raising the depth. With three nested scopes the levels are 1, 2 and 3, and level 1 is the
    // outermost.
    if (t.depth == 0) {
        QSqlDatabase db = connection.database();
        if (!db.transaction()) {
            // When BEGIN fails the depth stays 0 and no destructor runs, since the constructor did
            // not finish.
            throw connection.noteError(db.lastError());
        }
    }
    m_level = ++t.depth;
}

TransactionScope::~TransactionScope()
{
    // After commit(), whether it succeeded or threw, the destructor does nothing.
    if (m_ended)
        return;
    m_ended = true;
    Connection::Transaction& t = m_connection.m_transaction;
    Q_ASSERT(t.depth == m_level);
    // An inner scope that ends without commit dooms the whole transaction and leaves the rollback
    // to the outermost scope.
    if (m_level > 1) {
        m_connection.doomTransaction(QStringLiteral("uma etapa dela não terminou"));
        --t.depth;
        return;
    }
    // A destructor must not throw, so a failed rollback is only logged.
    try {
        m_connection.endTransaction(false);
    } catch (const DbError& e) {
        qWarning("Rolling back a transaction: %s", qPrintable(e.message()));
    }
}

void TransactionScope::commit()
{
    if (m_ended)
        throw DbError(QStringLiteral("A transação já terminou"));
    m_ended = true;
    Connection::Transaction& t = m_connection.m_transaction;
    Q_ASSERT(t.depth == m_level);
    // For example, an inner scope destroyed without commit sets doomed. The outer commit() then
    // arrives here, rolls back and throws the reason inside kUndone.
    if (t.lost || t.doomed) {
        // The error is built before endTransaction resets m_transaction, which erases doomReason
        // and doomState.
        const DbError refused = t.lost ? DbError(kUndone.arg(kConnectionLost), QStringLiteral("08006"), true)
                                       : DbError(kUndone.arg(t.doomReason), t.doomState);
        if (m_level > 1)
            --t.depth;
        else
            m_connection.endTransaction(false);
        throw refused;
    }
    // An inner commit only steps back to the enclosing level. Nothing reaches the server until the
    // outermost scope commits.
    if (m_level > 1) {
        --t.depth;
        return;
    }
    m_connection.endTransaction(true);
}
