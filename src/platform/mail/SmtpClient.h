#pragma once

#include "platform/mail/MailMessage.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

// Where and how a mail goes: the server speaks TLS from its first byte (SMTPS), its
// certificate and host name are verified against the system's authorities plus those of
// `caFile` (PEM, for a server with a private authority).
struct SmtpSettings
{
    QString host;
    int port = 465;
    QString user;
    QString password;
    QString caFile;
    int deadlineMs = 30000; // the whole send, connection included
};

struct SmtpResult
{
    bool ok = false;
    QString error; // why it failed; never holds the password
};

// Sends `message` and waits for the server's answer, at most the deadline. Only to
// `settings.host`: no proxy, no plain-text fallback. `cancel`, when given, ends it early.
SmtpResult sendMail(const SmtpSettings& settings, const MailMessage& message,
                    const std::atomic_bool* cancel = nullptr);

// One send on a worker thread, so a window does not freeze meanwhile. finished() comes on the
// user-interface thread; the object belongs to the application and deletes itself after it, so
// whoever started it may go away first. The application's end cancels it.
class SmtpSend : public QObject
{
    Q_OBJECT

public:
    static SmtpSend* start(const SmtpSettings& settings, const MailMessage& message);
    void cancel() { m_cancel->store(true); }

signals:
    void finished(const SmtpResult& result);

private:
    SmtpSend();

    std::shared_ptr<std::atomic_bool> m_cancel;
};
