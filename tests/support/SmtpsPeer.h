#pragma once

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>

// A local SMTP server for the mail tests: tests/support/smtps_peer.py run by Debian's python3
// with its ssl, asyncio and email packages (no third-party module), so the message is decoded
// by a parser other than ours. It listens on a free port of `host` until the peer goes away.
class SmtpsPeer
{
public:
    enum class Mode {
        Accept,      // TLS from the first byte, any login accepted
        RefuseLogin, // TLS, every login refused
        Silent,      // takes the connection and never answers
        PlainText,   // SMTP without TLS
    };

    // `certFile` and `keyFile`: PEM, for the TLS modes.
    SmtpsPeer(Mode mode, const QString& certFile, const QString& keyFile,
              const QString& host = QStringLiteral("127.0.0.1"));
    ~SmtpsPeer();
    SmtpsPeer(const SmtpsPeer&) = delete;
    SmtpsPeer& operator=(const SmtpsPeer&) = delete;

    // Empty when it listens, else why not.
    QString startError() const { return m_error; }
    int port() const { return m_port; }

    // What happened so far, one object an event: "auth" (user, password), "message" (sender,
    // recipients, from, to, cc, subject, raw_subject, content_type, charset, body), "command".
    QList<QJsonObject> events();
    QList<QJsonObject> events(const QString& kind);

private:
    QProcess m_process;
    QByteArray m_pending;
    QList<QJsonObject> m_events;
    QString m_error;
    int m_port = 0;
};
