/*
 * Builds DbError values from Qt SQL errors. The message comes from the most specific text the
 * error holds, and the connection-lost flag comes from isConnectionLost, which asks the session
 * when one is given.
 */
#include "platform/data/DbError.h"

#include "platform/data/PgSession.h"

namespace {
QString messageOf(const QSqlError& error, const QString& context)
{
    // The server's own text is taken first, then the driver's, then Qt's combined text; a context,
    // when given, goes in front as "context: text".
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    if (!context.isEmpty())
        text = context + QStringLiteral(": ") + text;
    return text;
}
} // namespace

DbError::DbError(const QString& message, const QString& sqlState, bool connectionLost)
    : std::runtime_error(message.toStdString()), m_message(message), m_sqlState(sqlState),
      m_connectionLost(connectionLost)
{}

InvalidValue::InvalidValue(const QString& label, const QString& text)
    : DbError(QStringLiteral("%1: \"%2\" em \"%3\"").arg(userMessage(), text, label)), m_label(label)
{}

DbError DbError::fromSqlError(const QSqlError& error, const QString& context)
{
    return DbError(messageOf(error, context), error.nativeErrorCode(), isConnectionLost(error));
}

DbError DbError::fromSqlError(const QSqlError& error, const QSqlDatabase& session)
{
    return DbError(messageOf(error, {}), error.nativeErrorCode(), isConnectionLost(error, session));
}

bool isConnectionLost(const QSqlError& error, const QSqlDatabase& session)
{
    const QString state = error.nativeErrorCode();
    if (state.startsWith(QLatin1String("08")))
        return true;
    // With a valid session, its liveness alone decides for every code outside class 08, so a 57P01
    // on a session still alive counts as no loss.
    if (session.isValid())
        return !sessionAlive(session);
    return error.type() == QSqlError::ConnectionError || state == QLatin1String("57P01") ||
           state == QLatin1String("57P02") || state == QLatin1String("57P03");
}
