#include "platform/data/SqlText.h"

#include "platform/data/SqlScanner.h"

#include <QRegularExpression>

bool isPlainIdentifier(const QString& name)
{
    // \z, not $: $ also matches before a final line break.
    static const QRegularExpression re(QStringLiteral("\\A[a-z_][a-z0-9_]*\\z"));
    return re.match(name).hasMatch();
}

namespace {
// The text of E'...' with each quote doubled and other escapes kept; false when unterminated.
bool escapeStringBody(QStringView text, QString& body)
{
    qsizetype i = 2; // past E'
    while (i < text.size()) {
        const QChar c = text[i];
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        if (c == QLatin1Char('\\') && !next.isNull()) {
            body += next == QLatin1Char('\'') ? QStringView(u"''") : text.sliced(i, 2);
            i += 2;
        } else if (c == QLatin1Char('\'') && next == QLatin1Char('\'')) {
            body += QLatin1String("''");
            i += 2;
        } else if (c == QLatin1Char('\'')) {
            return i == text.size() - 1;
        } else {
            body += c;
            ++i;
        }
    }
    return false;
}

// The text of $tag$...$tag$ as the body of an E'...'; false when unterminated.
bool dollarQuotedBody(QStringView text, QString& body)
{
    const qsizetype tagSize = text.indexOf(QLatin1Char('$'), 1) + 1;
    const QStringView tag = text.first(tagSize);
    if (text.size() < 2 * tagSize || !text.endsWith(tag))
        return false;
    for (const QChar c : text.sliced(tagSize, text.size() - 2 * tagSize)) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('\''))
            body += c;
        body += c;
    }
    return true;
}

// Qt's driver scans a prepared statement once more for ":name" and "?", and it knows quoted
// text only as '...' and "...": a backslash-escaped quote or a dollar-quoted body would let
// it find parameters inside text. Both go as E'...' with doubled quotes instead, the same
// text to the server. Unterminated text is left for the server to refuse.
void appendAsPlainQuotes(QString& out, SqlToken::Kind kind, QStringView text)
{
    QString body;
    const bool terminated =
        kind == SqlToken::Kind::EscapeString ? escapeStringBody(text, body) : dollarQuotedBody(text, body);
    if (!terminated) {
        out += text;
        return;
    }
    // "1$$x$$" must not turn into the number "1E".
    const char16_t last = out.isEmpty() ? u' ' : out.back().unicode();
    if (QChar(last).isLetterOrNumber() || last == u'_' || last == u'$' || last >= 0x80)
        out += QLatin1Char(' ');
    out += QLatin1String("E'") + body + QLatin1Char('\'');
}
} // namespace

QStringList scanParamNames(const QString& sql)
{
    QStringList names;
    SqlScanner scanner(sql);
    while (!scanner.atEnd()) {
        const SqlToken t = scanner.next();
        if (t.kind != SqlToken::Kind::Parameter)
            continue;
        const QString name = sql.mid(t.begin + 1, t.end - t.begin - 1);
        if (!names.contains(name))
            names << name;
    }
    return names;
}

QString toPositionalParams(const QString& sql, QStringList& order)
{
    order.clear();
    QString out;
    out.reserve(sql.size());
    SqlScanner scanner(sql);
    while (!scanner.atEnd()) {
        const SqlToken t = scanner.next();
        const QStringView text = QStringView(sql).sliced(t.begin, t.end - t.begin);
        if (t.kind == SqlToken::Kind::Parameter) {
            const QString name = text.sliced(1).toString();
            qsizetype k = order.indexOf(name);
            if (k < 0) {
                k = order.size();
                order << name;
            }
            out += QLatin1Char('$') + QString::number(k + 1);
        } else if (t.isComment()) {
            // Comments go: the driver would otherwise take a ":word" in them for a parameter.
            out += QLatin1Char(' ');
        } else if (t.kind == SqlToken::Kind::EscapeString || t.kind == SqlToken::Kind::DollarQuoted) {
            appendAsPlainQuotes(out, t.kind, text);
        } else {
            out += text;
        }
    }
    return out;
}
