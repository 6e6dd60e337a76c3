/*
 * Wraps one named connection of Qt's QPSQL driver. open() builds libpq connect options from the
 * settings and sets the session time zone; database() reopens whenever the connection is closed or
 * marked broken. Statements go through run(), which uses the simple protocol without parameters
 * and a prepare with them, or through runPrepared(), which keeps prepared queries by statement
 * text for the session. Every failure passes through noteError(), which marks a lost connection
 * broken and closes it, so the next database() reconnects. Each open and close forgets kept
 * statements, since they lived in the session being ended.
 */
#include "platform/data/Connection.h"

#include "platform/data/SqlText.h"

#include <QAtomicInt>
#include <QSqlQuery>
#include <QTimeZone>

namespace {
QString nextConnectionName()
{
    static QAtomicInt counter;
    // Gives each Connection a distinct name in Qt's connection registry, e.g. "qv-connection-1"
    // for the first one; the atomic counter keeps names apart when connections are made on several
    // threads.
    return QStringLiteral("qv-connection-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

QString connectOptions(const ConnectionSettings& s)
{
    // The options are joined with ';' as QPSQL's setConnectOptions expects, e.g.
    // "application_name=x;connect_timeout=5;sslmode=prefer;keepalives=1;keepalives_idle=30;...".
    QStringList options;
    if (!s.applicationName.isEmpty()) {
        // libpq option values: a blank or quote would need escaping; the names are ours.
        QString name = s.applicationName;
        // A ';' inside the name would split it into a separate option of the driver's list.
        name.replace(QLatin1Char(';'), QLatin1Char('_'));
        options << QStringLiteral("application_name=%1").arg(name);
    }
    options << QStringLiteral("connect_timeout=%1").arg(s.connectTimeoutSeconds);
    if (!s.sslMode.isEmpty())
        options << QStringLiteral("sslmode=%1").arg(s.sslMode);
    options << QStringLiteral("keepalives=1")
            << QStringLiteral("keepalives_idle=%1").arg(s.keepalivesIdleSeconds)
            << QStringLiteral("keepalives_interval=%1").arg(s.keepalivesIntervalSeconds)
            << QStringLiteral("keepalives_count=%1").arg(s.keepalivesCount);
    // Server settings of the session, given at the start-up so they hold from the first statement.
    QStringList limits;
    if (s.lockTimeoutMs > 0)
        limits << QStringLiteral("-c lock_timeout=%1").arg(s.lockTimeoutMs);
    if (s.statementTimeoutMs > 0)
        limits << QStringLiteral("-c statement_timeout=%1").arg(s.statementTimeoutMs);
    // With lockTimeoutMs 10000 and statementTimeoutMs 60000 this adds options='-c
    // lock_timeout=10000 -c statement_timeout=60000'; with both at 0 no options entry is sent.
    if (!limits.isEmpty())
        options << QStringLiteral("options='%1'").arg(limits.join(QLatin1Char(' ')));
    return options.join(QLatin1Char(';'));
}
} // namespace

const QStringList& ConnectionSettings::sslModes()
{
    static const QStringList modes{QStringLiteral("disable"),   QStringLiteral("allow"),
                                   QStringLiteral("prefer"),    QStringLiteral("require"),
                                   QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    return modes;
}

Connection::Connection(const ConnectionSettings& settings)
    : m_name(nextConnectionName()), m_settings(settings)
{}

Connection::~Connection()
{
    forgetPrepared();
    {
        // The handle lives in its own block so it is released before removeDatabase, which Qt
        // warns about while a QSqlDatabase copy still exists.
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isValid())
            db.close();
    }
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

void Connection::setSettings(const ConnectionSettings& settings)
{
    close();
    m_settings = settings;
}

void Connection::open()
{
    // The registry entry made by the first open is reused on every reopen; only the destructor
    // removes it.
    QSqlDatabase db = QSqlDatabase::contains(m_name)
                          ? QSqlDatabase::database(m_name, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
    if (!db.isValid())
        throw DbError(QStringLiteral("O driver QPSQL do Qt não está instalado."));
    // The old session, with its transaction state and prepared statements, counts as ended from
    // here on, even if the open below fails.
    noteSessionEnded();
    forgetPrepared();
    if (db.isOpen())
        db.close();
    db.setHostName(m_settings.host);
    db.setPort(m_settings.port);
    db.setUserName(m_settings.user);
    db.setPassword(m_settings.password);
    db.setDatabaseName(m_settings.database.isEmpty() ? QStringLiteral("postgres") : m_settings.database);
    db.setConnectOptions(connectOptions(m_settings));
    if (!db.open())
        throw DbError::fromSqlError(db.lastError());
    // Cleared only after a successful open; a failed open throws and leaves a broken connection
    // still marked broken.
    m_broken = false;
    useLocalTimeZone(db);
}

void Connection::useLocalTimeZone(QSqlDatabase& db)
{
    // The driver sends date-times as instants and reads "timestamp without time zone" back as
    // local wall time; the session must share the program's zone or every stored time shifts.
    QSqlQuery q(db);
    // The false argument makes the setting last for the whole session rather than only the current
    // transaction.
    q.prepare(QStringLiteral("select set_config('TimeZone', $1, false)"));
    q.addBindValue(QString::fromLatin1(QTimeZone::systemTimeZoneId()));
    if (!q.exec()) {
        const DbError failure = DbError::fromSqlError(q.lastError(), db);
        // A lost connection is rethrown; any other failure only logs a warning, and the open still
        // succeeds.
        if (failure.connectionLost())
            throw failure;
        // A zone name the server does not know: keep the server's zone.
        qWarning("PostgreSQL does not know the time zone %s: %s", QTimeZone::systemTimeZoneId().constData(),
                 qPrintable(q.lastError().text()));
    }
}

void Connection::close()
{
    noteSessionEnded();
    forgetPrepared();
    // Closing a connection that never opened only resets the transaction and statement
    // bookkeeping.
    if (!QSqlDatabase::contains(m_name))
        return;
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    db.close();
}

bool Connection::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Connection::database()
{
    // A broken connection is reopened even when Qt still reports it open. The transaction check
    // runs before open(), which would begin a new session.
    if (m_broken || !isOpen()) {
        refuseReconnectInTransaction();
        open();
    }
    return QSqlDatabase::database(m_name, false);
}

DbError Connection::noteError(const QSqlError& error)
{
    // The database handle is passed along so the error can be judged as a lost connection;
    // noteTransactionError records the failure against the open transaction.
    DbError failure = DbError::fromSqlError(error, QSqlDatabase::database(m_name, false));
    noteTransactionError(error);
    if (failure.connectionLost()) {
        // Marked before close() so the next database() reopens, even if Qt's handle still looks
        // open.
        m_broken = true;
        close();
    }
    return failure;
}

static QSqlQuery run(Connection& c, const QString& sql, const QVariantMap& params)
{
    QSqlQuery q(c.database());
    // Numeric columns arrive as double rather than as strings.
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (params.isEmpty()) {
        // Simple protocol: utility statements and scripts need no server-side prepare.
        if (!q.exec(sql))
            throw c.noteError(q.lastError());
        return q;
    }
    // Our own scan decides what a parameter is (not inside quotes, comments or "::" casts).
    QStringList order;
    // toPositionalParams rewrites the ":name" placeholders and fills order with their names by
    // position. A name absent from params binds an invalid QVariant, which reaches the server as
    // NULL.
    if (!q.prepare(toPositionalParams(sql, order)))
        throw c.noteError(q.lastError());
    for (const QString& name : std::as_const(order))
        q.addBindValue(params.value(name));
    if (!q.exec())
        throw c.noteError(q.lastError());
    return q;
}

void Connection::exec(const QString& sql, const QVariantMap& params)
{
    run(*this, sql, params);
}

QVariant Connection::scalar(const QString& sql, const QVariantMap& params)
{
    QSqlQuery q = run(*this, sql, params);
    // A statement with no rows yields an invalid QVariant, the same value a missing row would
    // give.
    return q.next() ? q.value(0) : QVariant();
}

QSqlQuery Connection::query(const QString& sql, const QVariantMap& params)
{
    return run(*this, sql, params);
}

void Connection::forgetPrepared()
{
    m_prepared.clear();
    m_fetchStatements.clear();
}

QSqlQuery& Connection::runPrepared(const QString& sql, const QVariantMap& params)
{
    // When 200 statements are kept, the whole cache is emptied instead of dropping one entry, and
    // the count starts again from this statement.
    constexpr int kMaxPrepared = 200;
    // database() runs before the cache lookup because a reconnect there clears m_prepared, and a
    // query tied to the old session must not be found.
    const QSqlDatabase db = database(); // may reconnect, which forgets every kept statement
    std::shared_ptr<Prepared> prepared = m_prepared.value(sql);
    if (!prepared) {
        if (m_prepared.size() >= kMaxPrepared)
            m_prepared.clear();
        prepared = std::make_shared<Prepared>(Prepared{QSqlQuery(db), {}});
        prepared->query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        if (!prepared->query.prepare(toPositionalParams(sql, prepared->order)))
            throw noteError(prepared->query.lastError());
        m_prepared.insert(sql, prepared);
    }
    QSqlQuery& q = prepared->query;
    // The kept query is rebound by position on every run; the caller's reference stays valid only
    // until the same text runs again.
    for (int i = 0; i < prepared->order.size(); ++i)
        q.bindValue(i, params.value(prepared->order.at(i)));
    if (!q.exec()) {
        const DbError failure = noteError(q.lastError());
        // SQLSTATE 0A000 is the stale-plan failure. Dropping the entry lets the single retry in
        // againIfStale prepare the statement anew.
        if (failure.sqlState() == QLatin1String("0A000"))
            m_prepared.remove(sql);
        throw failure;
    }
    return q;
}

QSqlQuery& Connection::preparedQuery(const QString& sql, const QVariantMap& params)
{
    // runPrepared runs at most twice, and the second run happens only after a 0A000 failure.
    return againIfStale([&]() -> QSqlQuery& { return runPrepared(sql, params); });
}
