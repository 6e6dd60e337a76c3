/*
 * Splits PostgreSQL text into tokens one at a time. next() looks at the character at the cursor
 * m_i and the one after it, picks a kind and finds where the token ends; token() then records the
 * span and moves the cursor there. Helpers scan quoted text, nested block comments, dollar forms
 * and colon forms, each returning an end index and stopping at m_n when the text runs out. at()
 * gives NUL past the end, so looking ahead by one or two never reads outside the text.
 */
#include "platform/data/SqlScanner.h"

namespace {
bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// The server's lexer counts every non-ASCII character as a letter.
bool isIdentStart(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c >= 0x80;
}
} // namespace

SqlToken SqlScanner::token(SqlToken::Kind kind, qsizetype end)
{
    // qMin clamps ends that step past m_n, such as a backslash as the last character, which
    // scanQuoted advances by two.
    const SqlToken t{kind, m_i, qMin(end, m_n)};
    m_i = t.end;
    return t;
}

SqlToken SqlScanner::next()
{
    using K = SqlToken::Kind;
    const char16_t c = at(m_i);
    const char16_t c1 = at(m_i + 1);
    if (isBlank(c)) {
        qsizetype j = m_i + 1;
        while (j < m_n && isBlank(at(j)))
            ++j;
        return token(K::Blank, j);
    }
    if (c == u'-' && c1 == u'-') {
        qsizetype j = m_i + 2;
        while (j < m_n && at(j) != u'\n' && at(j) != u'\r')
            ++j;
        return token(K::LineComment, j);
    }
    if (c == u'/' && c1 == u'*')
        return token(K::BlockComment, scanBlockComment(m_i + 2));
    if (c == u'\'')
        return token(K::String, scanQuoted(m_i + 1, u'\'', false));
    if (c == u'"')
        return token(K::QuotedName, scanQuoted(m_i + 1, u'"', false));
    // E' is checked before the identifier rule, which would otherwise take the E as a word.
    if ((c == u'e' || c == u'E') && c1 == u'\'')
        return token(K::EscapeString, scanQuoted(m_i + 2, u'\'', true));
    if (isIdentStart(c)) {
        qsizetype j = m_i + 1;
        // '$' may continue a word but not start one, so $1 and $$ reach scanDollar.
        while (j < m_n && (isIdentStart(at(j)) || isDigit(at(j)) || at(j) == u'$'))
            ++j;
        return token(K::Word, j);
    }
    if (isDigit(c)) {
        qsizetype j = m_i + 1;
        // Letters glued to digits stay in the number, so 1e5 or 123abc is a single token.
        while (j < m_n && (isIdentStart(at(j)) || isDigit(at(j))))
            ++j;
        return token(K::Number, j);
    }
    if (c == u'$')
        return scanDollar();
    if (c == u':')
        return scanColon();
    return token(c == u';' ? K::Semicolon : K::Other, m_i + 1);
}

// Index just past the closing quote. A doubled quote stands for itself; with backslash
// escapes, a backslash also takes the next character.
qsizetype SqlScanner::scanQuoted(qsizetype from, char16_t quote, bool backslashEscapes) const
{
    qsizetype j = from;
    while (j < m_n) {
        const char16_t c = at(j);
        if (backslashEscapes && c == u'\\')
            j += 2;
        else if (c == quote && at(j + 1) == quote)
            j += 2;
        else if (c == quote)
            return j + 1;
        else
            ++j;
    }
    return m_n;
}

qsizetype SqlScanner::scanBlockComment(qsizetype from) const
{
    int depth = 1;
    qsizetype j = from;
    while (j < m_n) {
        if (at(j) == u'/' && at(j + 1) == u'*') {
            ++depth;
            j += 2;
        } else if (at(j) == u'*' && at(j + 1) == u'/') {
            j += 2;
            if (--depth == 0)
                return j;
        } else {
            ++j;
        }
    }
    return m_n;
}

SqlToken SqlScanner::scanDollar()
{
    qsizetype j = m_i + 1;
    if (isIdentStart(at(j))) {
        while (j < m_n && (isIdentStart(at(j)) || isDigit(at(j))))
            ++j;
    }
    if (at(j) == u'$') {
        const QStringView tag = m_s.sliced(m_i, j + 1 - m_i);
        // The body ends at the next occurrence of the same tag; when there is none it runs to the
        // end.
        const qsizetype close = m_s.indexOf(tag, j + 1);
        return token(SqlToken::Kind::DollarQuoted, close < 0 ? m_n : close + tag.size());
    }
    j = m_i + 1;
    while (j < m_n && isDigit(at(j)))
        ++j;
    // A $ followed by digits is a positional parameter; a lone $ is Other.
    return token(j > m_i + 1 ? SqlToken::Kind::Positional : SqlToken::Kind::Other, j);
}

SqlToken SqlScanner::scanColon()
{
    // "::" is taken first so that a cast's type name is never read as a :name parameter.
    if (at(m_i + 1) == u':')
        return token(SqlToken::Kind::Cast, m_i + 2);
    if (!isIdentStart(at(m_i + 1)))
        return token(SqlToken::Kind::Other, m_i + 1);
    qsizetype j = m_i + 2;
    while (j < m_n && (isIdentStart(at(j)) || isDigit(at(j))))
        ++j;
    return token(SqlToken::Kind::Parameter, j);
}
