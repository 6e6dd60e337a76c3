/*
 * Turns a MailMessage into the bytes of an RFC 5322 message. composeMail writes the headers in a
 * fixed order, each ending in CR LF, then a blank line and the body. Text that can hold non-ASCII
 * characters travels encoded: the subject and any non-ASCII display name as RFC 2047 base64 words,
 * and the body as UTF-8 in base64 lines. CR and LF are stripped from the subject and the display
 * name, so neither can start a new header line. Addresses go in unchanged; isPlainMailAddress is
 * the check they are expected to pass.
 */
#include "platform/mail/MailMessage.h"

#include <QLocale>
#include <QRegularExpression>
#include <QUuid>

namespace {
// 45 bytes make 60 base64 characters: with "=?UTF-8?B?" and "?=" a word stays within the
// 75 characters RFC 2047 allows.
constexpr qsizetype kBytesPerWord = 45;
// Body lines of base64 are cut at 76 characters, the MIME line limit.
constexpr qsizetype kBase64LineLength = 76;

QByteArray encodedWord(const QByteArray& utf8)
{
    return "=?UTF-8?B?" + utf8.toBase64() + "?=";
}

QString withoutLineBreaks(QString text)
{
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

QByteArray crlfLines(const QString& text)
{
    QString normalized = text;
    normalized.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalized.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Every line end (CR LF, lone CR or lone LF) becomes LF first and then CR LF. For example, a
    // CR LF b CR c becomes a CR LF b CR LF c, with no line end doubled.
    return normalized.toUtf8().replace("\n", "\r\n");
}

QByteArray wrappedBase64(const QByteArray& data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < encoded.size(); i += kBase64LineLength)
        out += encoded.mid(i, kBase64LineLength) + "\r\n";
    return out;
}

QByteArray addressList(const QStringList& addresses)
{
    return addresses.join(QStringLiteral(", ")).toUtf8();
}

// RFC 5322 dates are English whatever the user's language.
QByteArray rfc5322Date(const QDateTime& date)
{
    // The time is shifted to UTC, so the fixed +0000 zone is correct.
    return QLocale::c().toString(date.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")).toLatin1() +
           " +0000";
}

// A quoted string when the name is printable ASCII (an address as a name needs the quotes),
// else an RFC 2047 encoded word.
QByteArray displayName(const QString& name)
{
    const QString line = withoutLineBreaks(name);
    // Any character outside printable ASCII sends the whole name to encodeSubject.
    for (const QChar c : line)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return encodeSubject(line);
    QByteArray quoted = line.toLatin1();
    // Backslashes are escaped first, so the ones added before quotes are not doubled again.
    quoted.replace("\\", "\\\\").replace("\"", "\\\"");
    return '"' + quoted + '"';
}

QByteArray mailbox(const QString& name, const QString& address)
{
    if (name.isEmpty())
        return address.toUtf8();
    return displayName(name) + " <" + address.toUtf8() + ">";
}

QByteArray domainOf(const QString& address)
{
    // section(-1) takes the text after the last @; an address without one gives the whole address.
    return address.section(QLatin1Char('@'), -1).toUtf8();
}
} // namespace

bool isPlainMailAddress(const QString& address)
{
    static const QRegularExpression plain(
        QStringLiteral("^[^\\s<>,@\\x00-\\x1f\\x7f]+@[^\\s<>,@\\x00-\\x1f\\x7f]+$"));
    return plain.match(address).hasMatch();
}

QByteArray encodeSubject(const QString& subject)
{
    QList<QByteArray> words;
    QByteArray chunk;
    // Whole characters only: a word must decode on its own.
    for (const char32_t c : withoutLineBreaks(subject).toUcs4()) {
        // For example, a subject of 30 é (2 bytes each) puts 22 of them, 44 bytes, in the first
        // word. The 23rd would make 46 bytes, over 45, so it starts the second word.
        const QByteArray character = QString::fromUcs4(&c, 1).toUtf8();
        if (chunk.size() + character.size() > kBytesPerWord) {
            words << encodedWord(chunk);
            chunk.clear();
        }
        chunk += character;
    }
    // An empty subject still yields one encoded word, empty inside.
    if (!chunk.isEmpty() || words.isEmpty())
        words << encodedWord(chunk);
    return words.join("\r\n ");
}

QByteArray composeMail(const MailMessage& message, const QDateTime& date)
{
    QByteArray mail;
    mail += "Date: " + rfc5322Date(date) + "\r\n";
    mail += "From: " + mailbox(message.fromName, message.from) + "\r\n";
    mail += "To: " + addressList(message.to) + "\r\n";
    if (!message.cc.isEmpty())
        mail += "Cc: " + addressList(message.cc) + "\r\n";
    mail += "Subject: " + encodeSubject(message.subject) + "\r\n";
    // The Message-ID is a new UUID at the sender's domain, so each call gives a different ID, even
    // for the same message and date.
    mail += "Message-ID: <" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + "@" +
            domainOf(message.from) + ">\r\n";
    mail += "MIME-Version: 1.0\r\n";
    mail += "Content-Type: text/plain; charset=UTF-8\r\n";
    mail += "Content-Transfer-Encoding: base64\r\n";
    mail += "\r\n";
    mail += wrappedBase64(crlfLines(message.body));
    return mail;
}
