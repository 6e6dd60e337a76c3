#pragma once

#include "platform/data/DbError.h"

#include <QHash>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

class PgResult;

struct ConnectionSettings
{
    QString host = QStringLiteral("127.0.0.1");
    int port = 5432;
    QString user = QStringLiteral("postgres");
    QString password;
    QString database; // empty: the server's maintenance database "postgres"
    QString applicationName;
    int connectTimeoutSeconds = 5;
    // TCP keepalives, so that a wait on a server gone without a word (a cable pulled, a machine
    // switched off) ends in about idle + interval * count seconds.
    int keepalivesIdleSeconds = 30;
    int keepalivesIntervalSeconds = 10;
    int keepalivesCount = 3;
    // libpq's sslmode; "prefer" takes TLS whenever the server offers it.
    QString sslMode = QStringLiteral("prefer");
    // Session limits set at every (re)open; 0 keeps the server's own.
    int lockTimeoutMs = 0;
    int statementTimeoutMs = 0;

    // The bounds of a session that someone waits on (a window, the iFood worker): a row held by
    // another program fails the statement with SQLSTATE 55P03 after this instead of freezing it...
    static constexpr int BoundedLockTimeoutMs = 10000;
    // ...and no statement runs longer than this (57014).
    static constexpr int BoundedStatementTimeoutMs = 60000;
    ConnectionSettings& boundWaits(int lockMs = BoundedLockTimeoutMs,
                                   int statementMs = BoundedStatementTimeoutMs)
    {
        lockTimeoutMs = lockMs;
        statementTimeoutMs = statementMs;
        return *this;
    }

    // The values libpq takes for sslmode.
    static const QStringList& sslModes();
};

// One PostgreSQL connection, used on the thread that created it. A connection lost
// (server restart) is reopened on the next use; the statement that met the loss fails.
class Connection
{
public:
    explicit Connection(const ConnectionSettings& settings = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const ConnectionSettings& settings() const { return m_settings; }
    // Takes effect at the next open; closes the current session.
    void setSettings(const ConnectionSettings& settings);

    void open(); // throws DbError
    void close();
    bool isOpen() const;

    // The open connection, reopened first when it was closed or lost. Throws DbError.
    QSqlDatabase database();

    // Runs one statement with bound named parameters (":name" keys without the colon).
    void exec(const QString& sql, const QVariantMap& params = {});
    // First column of the first row, or an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql, const QVariantMap& params = {});
    // Runs one statement and hands back its result, positioned before the first row. The
    // result is not forward-only (the driver then reports each column's table) and numeric
    // columns arrive as double.
    QSqlQuery query(const QString& sql, const QVariantMap& params = {});
    // As query(), through a server-side prepared statement kept for the session, so a statement
    // run again costs one round trip instead of three. The result belongs to the connection and
    // is valid only until its next statement: read it at once.
    QSqlQuery& preparedQuery(const QString& sql, const QVariantMap& params);
    // As preparedQuery(), for readers that keep the rows: the whole result as libpq received it,
    // owned by the caller and valid after later statements. Parameters mean to the server what
    // the driver's binding of them means; errors are those of preparedQuery(). One statement
    // only: a second one is refused.
    std::shared_ptr<const PgResult> fetch(const QString& sql, const QVariantMap& params);

    // Called by users of database() when a statement failed: a lost connection is
    // dropped so that the next use reconnects. Hands back the error to throw.
    DbError noteError(const QSqlError& error);

    const QString& name() const { return m_name; }

    // True while a TransactionScope is open on this connection.
    bool inTransaction() const { return m_transaction.depth > 0; }
    // Calls back once when the open transaction ends, with true after its commit and false after
    // a rollback; skipped when the context is gone by then. Only inside a TransactionScope. The
    // callback must not throw.
    void onTransactionEnd(QObject* context, std::function<void(bool committed)> callback);

private:
    friend class TransactionScope;
    struct Transaction
    {
        int depth = 0;       // scopes open
        bool doomed = false; // ends in a rollback whatever the outermost scope does
        bool lost = false;   // the session that began it is gone, and the transaction with it
        QString doomReason;
        QString doomState;
        std::vector<std::pair<QPointer<QObject>, std::function<void(bool)>>> listeners;
    };

    struct Prepared
    {
        QSqlQuery query;
        QStringList order; // parameter names by position
    };

    // A statement prepared for fetch(), by its name on the server.
    struct FetchStatement
    {
        QString name;
        QStringList order; // parameter names by position
    };

    // Runs a statement again once when a table changed under a kept one ("cached plan must not
    // change result type"), which is then prepared anew.
    template <typename Run> static auto againIfStale(Run run) -> decltype(run())
    {
        try {
            return run();
        } catch (const DbError& e) {
            if (e.sqlState() != QLatin1String("0A000"))
                throw;
            return run();
        }
    }
    static void useLocalTimeZone(QSqlDatabase& db);
    void forgetPrepared();
    QSqlQuery& runPrepared(const QString& sql, const QVariantMap& params);
    std::shared_ptr<const PgResult> runFetch(const QString& sql, const QVariantMap& params);
    // fetch() through a statement prepared in SQL and run by EXECUTE with the driver's literals,
    // for values whose literal carries a type (ConnectionFetch.cpp).
    std::shared_ptr<const PgResult> runExecute(const QString& sql, const QVariantMap& params,
                                               const QSqlDatabase& db);
    // Transactions (TransactionScope.cpp).
    void doomTransaction(const QString& reason, const QString& sqlState = {});
    void noteTransactionError(const QSqlError& error);
    void noteSessionEnded();
    void refuseReconnectInTransaction();
    void endTransaction(bool commit);

    QString m_name;
    ConnectionSettings m_settings;
    bool m_broken = false;
    QHash<QString, std::shared_ptr<Prepared>> m_prepared; // by statement text, this session only
    QHash<QString, FetchStatement> m_fetchStatements;     // the same for fetch()
    int m_fetchStatementCount = 0;                        // names them, this session only
    Transaction m_transaction;
};
