#pragma once

#include <QStringView>

// One piece of PostgreSQL text: [begin, end) of the scanned text.
struct SqlToken
{
    enum class Kind {
        Blank,        // space, tab, line breaks, form feed, vertical tab
        LineComment,  // "--" up to, not including, the line break
        BlockComment, // "/* ... */", nested as the server nests them
        String,       // '...' with '' for a quote; also B'', X'', N'', U&''
        EscapeString, // E'...': a backslash also escapes the next character
        QuotedName,   // "..." with "" for a quote
        DollarQuoted, // $$...$$ or $tag$...$tag$
        Word,         // key word or identifier; '$' may follow its first character
        Number,       // digits, with any letters glued to them
        Parameter,    // ":name"
        Positional,   // "$1"
        Cast,         // "::"
        Semicolon,
        Other, // any other single character
    };

    Kind kind = Kind::Other;
    qsizetype begin = 0;
    qsizetype end = 0;

    bool isComment() const { return kind == Kind::LineComment || kind == Kind::BlockComment; }
};

// Reads PostgreSQL text as the server's lexer does (standard_conforming_strings on), so that
// quoted text, dollar-quoted bodies and comments are never taken for code. Text left
// unterminated at the end (a quote, a body, a comment) runs to the end.
class SqlScanner
{
public:
    explicit SqlScanner(QStringView sql) : m_s(sql), m_n(sql.size()) {}

    bool atEnd() const { return m_i >= m_n; }
    SqlToken next();

    // Blanks as PostgreSQL counts them; Unicode's wider spaces are text to the server.
    static bool isBlank(char16_t c)
    {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
    }

private:
    char16_t at(qsizetype i) const { return i < m_n ? m_s[i].unicode() : u'\0'; }
    qsizetype scanQuoted(qsizetype from, char16_t quote, bool backslashEscapes) const;
    qsizetype scanBlockComment(qsizetype from) const;
    SqlToken scanDollar();
    SqlToken scanColon();
    SqlToken token(SqlToken::Kind kind, qsizetype end);

    QStringView m_s;
    qsizetype m_n;
    qsizetype m_i = 0;
};
