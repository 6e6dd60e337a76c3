#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <stdexcept>

// A failed database operation, carrying PostgreSQL's SQLSTATE and message.
class DbError : public std::runtime_error
{
public:
    DbError(const QString& message, const QString& sqlState = {}, bool connectionLost = false);
    // Judged by the error alone, for callers that no longer hold the session.
    static DbError fromSqlError(const QSqlError& error, const QString& context = {});
    // Judged by the error and the session it failed on.
    static DbError fromSqlError(const QSqlError& error, const QSqlDatabase& session);

    const QString& message() const { return m_message; }
    const QString& sqlState() const { return m_sqlState; }
    // True when the statement failed because the session is gone (see isConnectionLost).
    bool connectionLost() const { return m_connectionLost; }

private:
    QString m_message;
    QString m_sqlState;
    bool m_connectionLost;
};

// Typed text that a field cannot hold: not a number, beyond the column's range, a date that
// does not exist. The user is told only that the value is wrong; the log names the field.
class InvalidValue : public DbError
{
public:
    InvalidValue(const QString& label, const QString& text);
    static QString userMessage() { return QStringLiteral("Valor Digitado Incorretamente"); }
    const QString& label() const { return m_label; }

private:
    QString m_label;
};

// The one judgement of whether a failed statement lost the connection rather than being
// refused: a connection error (SQLSTATE class 08), or any other error on a session that the
// client library has found dead (the server ended it, the socket closed). A statement refused
// by a live server, such as one in an aborted transaction (25P02), is no loss. Without a
// session to ask, a failed connect and the codes with which the server ends a session
// (57P01 to 57P03) stand for a dead one.
bool isConnectionLost(const QSqlError& error, const QSqlDatabase& session = QSqlDatabase());
