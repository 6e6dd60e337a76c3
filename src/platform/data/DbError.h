#pragma once

#include <QSqlError>
#include <QString>
#include <stdexcept>

// A failed database operation, carrying PostgreSQL's SQLSTATE and message.
class DbError : public std::runtime_error
{
public:
    DbError(const QString& message, const QString& sqlState = {}, bool connectionLost = false);
    static DbError fromSqlError(const QSqlError& error, const QString& context = {});

    const QString& message() const { return m_message; }
    const QString& sqlState() const { return m_sqlState; }
    // True when the statement failed because the server went away (class 08, 57P0x, broken socket).
    bool connectionLost() const { return m_connectionLost; }

private:
    QString m_message;
    QString m_sqlState;
    bool m_connectionLost;
};

// Whether an error means the connection itself is gone rather than the statement being wrong.
bool isConnectionLoss(const QSqlError& error);
