#include "database/StatementSplitter.h"

namespace {
// PostgreSQL's own classes: its lexer counts every non-ASCII character as a letter and
// only these as blanks, so trimming must not use Unicode's wider notion of space.
bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

bool isDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

bool isIdentStart(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c >= 0x80;
}

class Scanner
{
public:
    explicit Scanner(QStringView s) : m_s(s), m_n(s.size()) {}

    QList<StatementSplitter::Range> run()
    {
        while (m_i < m_n)
            step();
        finishStatement(m_n);
        return m_out;
    }

private:
    enum class Word { None, Ident, Number };

    char16_t at(qsizetype i) const { return i < m_n ? m_s[i].unicode() : u'\0'; }

    void step()
    {
        const char16_t c = at(m_i);
        if (c == u';') {
            finishStatement(m_i);
            m_start = ++m_i;
            m_word = Word::None;
        } else if (isBlank(c)) {
            m_word = Word::None;
            ++m_i;
        } else if (c == u'-' && at(m_i + 1) == u'-') {
            skipLineComment();
        } else if (c == u'/' && at(m_i + 1) == u'*') {
            skipBlockComment();
        } else {
            m_hasCode = true;
            m_endsInLineComment = false;
            scanCode(c);
        }
    }

    void scanCode(char16_t c)
    {
        if (c == u'\'') {
            // E'...' only when the E stands alone as a token, not as the end of a word.
            const bool escapes = m_word == Word::Ident && m_i - m_wordStart == 1 &&
                                 (at(m_wordStart) == u'e' || at(m_wordStart) == u'E');
            skipQuoted(u'\'', escapes);
        } else if (c == u'"') {
            skipQuoted(u'"', false);
        } else if (c == u'$' && m_word != Word::Ident) {
            scanDollar();
        } else if (isIdentStart(c) || c == u'$') {
            startWord(Word::Ident);
        } else if (isDigit(c)) {
            startWord(Word::Number);
        } else {
            m_word = Word::None;
            ++m_i;
        }
    }

    void startWord(Word kind)
    {
        if (m_word == Word::None) {
            m_word = kind;
            m_wordStart = m_i;
        }
        ++m_i;
    }

    void skipLineComment()
    {
        m_i += 2;
        while (m_i < m_n && at(m_i) != u'\n' && at(m_i) != u'\r')
            ++m_i;
        m_word = Word::None;
        m_endsInLineComment = true;
    }

    void skipBlockComment()
    {
        int depth = 1;
        m_i += 2;
        while (m_i < m_n && depth > 0) {
            if (at(m_i) == u'/' && at(m_i + 1) == u'*') {
                ++depth;
                m_i += 2;
            } else if (at(m_i) == u'*' && at(m_i + 1) == u'/') {
                --depth;
                m_i += 2;
            } else {
                ++m_i;
            }
        }
        m_word = Word::None;
        m_endsInLineComment = false;
    }

    // A doubled quote stands for itself; in E'...' a backslash also escapes the next character.
    void skipQuoted(char16_t quote, bool backslashEscapes)
    {
        ++m_i;
        while (m_i < m_n) {
            const char16_t c = at(m_i);
            if (backslashEscapes && c == u'\\') {
                m_i += 2;
            } else if (c == quote && at(m_i + 1) == quote) {
                m_i += 2;
            } else if (c == quote) {
                ++m_i;
                break;
            } else {
                ++m_i;
            }
        }
        m_i = qMin(m_i, m_n);
        m_word = Word::None;
    }

    void scanDollar()
    {
        qsizetype j = m_i + 1;
        if (isIdentStart(at(j))) {
            while (j < m_n && (isIdentStart(at(j)) || isDigit(at(j))))
                ++j;
        }
        m_word = Word::None;
        if (at(j) != u'$') {
            // A parameter such as $1, or a stray dollar sign.
            m_i = m_i + 1;
            while (m_i < m_n && isDigit(at(m_i)))
                ++m_i;
            return;
        }
        const QStringView tag = m_s.sliced(m_i, j + 1 - m_i);
        const qsizetype close = m_s.indexOf(tag, j + 1);
        m_i = close < 0 ? m_n : close + tag.size();
    }

    void finishStatement(qsizetype end)
    {
        if (m_hasCode) {
            qsizetype begin = m_start;
            while (begin < end && isBlank(at(begin)))
                ++begin;
            while (end > begin && isBlank(at(end - 1)))
                --end;
            m_out.append({begin, end, m_endsInLineComment});
        }
        m_hasCode = false;
        m_endsInLineComment = false;
    }

    QStringView m_s;
    qsizetype m_n;
    qsizetype m_i = 0;
    qsizetype m_start = 0;
    bool m_hasCode = false;
    bool m_endsInLineComment = false;
    Word m_word = Word::None;
    qsizetype m_wordStart = 0;
    QList<StatementSplitter::Range> m_out;
};
} // namespace

QList<StatementSplitter::Range> StatementSplitter::locate(QStringView script)
{
    return Scanner(script).run();
}

QStringList StatementSplitter::split(QStringView script)
{
    QStringList statements;
    for (const Range& r : locate(script)) {
        QString text = script.sliced(r.begin, r.end - r.begin).toString();
        // The line break that ends the comment, so that a ";" after the text stays outside it.
        if (r.endsInLineComment)
            text += QLatin1Char('\n');
        statements << text;
    }
    return statements;
}
