#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// One plain-text mail: the sender (with its display name, when it has one), the "To" and "Cc"
// recipients, the subject and the body.
struct MailMessage
{
    QString from;
    QString fromName;
    QStringList to;
    QStringList cc;
    QString subject;
    QString body;
};

// An address that can go into a header and an SMTP command as it is: something@something,
// without blanks, control characters, angle brackets or commas.
bool isPlainMailAddress(const QString& address);

// The subject as RFC 2047 encoded words (UTF-8, base64), CR and LF removed, each word short
// enough for a header line; the words are separated by a folding CR LF and blank.
QByteArray encodeSubject(const QString& subject);

// The message as it goes over the wire: RFC 5322 headers dated `date`, MIME 1.0, the body as
// UTF-8 plain text in base64 with CR LF line ends.
QByteArray composeMail(const MailMessage& message, const QDateTime& date);
