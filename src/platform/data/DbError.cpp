#include "platform/data/DbError.h"

DbError::DbError(const QString& message, const QString& sqlState, bool connectionLost)
    : std::runtime_error(message.toStdString()), m_message(message), m_sqlState(sqlState),
      m_connectionLost(connectionLost)
{}

DbError DbError::fromSqlError(const QSqlError& error, const QString& context)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.driverText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    if (!context.isEmpty())
        text = context + QStringLiteral(": ") + text;
    return DbError(text, error.nativeErrorCode(), isConnectionLoss(error));
}

bool isConnectionLoss(const QSqlError& error)
{
    const QString state = error.nativeErrorCode();
    if (state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") ||
        state == QLatin1String("57P02") || state == QLatin1String("57P03"))
        return true;
    if (error.type() == QSqlError::ConnectionError)
        return true;
    // libpq reports a dropped socket without an SQLSTATE.
    const QString text = error.databaseText() + error.driverText();
    return state.isEmpty() && (text.contains(QLatin1String("server closed the connection")) ||
                               text.contains(QLatin1String("no connection to the server")) ||
                               text.contains(QLatin1String("terminating connection")) ||
                               text.contains(QLatin1String("could not send data")) ||
                               text.contains(QLatin1String("could not receive data")));
}
