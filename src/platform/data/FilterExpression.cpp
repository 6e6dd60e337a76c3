/*
 * Filters rows with a small text language: fields and literals compared by =, <>, <, >, <=, >= or
 * like, joined by and, or, not and parentheses. parse tokenizes the text and builds a tree of
 * Nodes. bind then resolves field names to column indexes and kinds, converts literals to those
 * kinds and prepares '%text%' searches, and evaluation relies on the columns it sets. matches
 * walks the tree once per row, taking cells from a value list or from a RowSource. A RowSource may
 * hand out a text cell's UTF-8 bytes, so a search can skip building a QString.
 */
#include "platform/data/FilterExpression.h"

#include "platform/data/FilterNode.h"
#include "platform/data/FoldedText.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <vector>

FilterError::FilterError(const QString& message, int position) : DbError(message), m_position(position) {}

namespace {

enum class Tok { End, Ident, String, Number, LParen, RParen, Op };

struct Token
{
    Tok type = Tok::End;
    QString text; // identifiers lower-cased; strings unquoted
    int pos = 0;  // 0-based offset in the filter text
};

// Takes a 0-based offset and reports it 1-based, both in the message and in the error's position.
[[noreturn]] void fail(const QString& what, int pos)
{
    throw FilterError(QStringLiteral("Filtro inválido na posição %1: %2").arg(pos + 1).arg(what), pos + 1);
}

// Splits the whole text up front and ends with an End token at the text's length, so the parser
// can always peek one token ahead without a bounds check.
std::vector<Token> tokenize(const QString& s)
{
    std::vector<Token> out;
    int i = 0;
    const int n = int(s.size());
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.pos = i;
        // After a leading letter or underscore come letters, digits and underscores; lower-casing
        // lets "AND" or "Like" match the keywords.
        if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i + 1;
            while (j < n && (s.at(j).isLetterOrNumber() || s.at(j) == QLatin1Char('_')))
                ++j;
            t.type = Tok::Ident;
            t.text = s.mid(i, j - i).toLower();
            i = j;
        } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s.at(i + 1).isDigit()) ||
                   (c == QLatin1Char('-') && i + 1 < n && (s.at(i + 1).isDigit() || s.at(i + 1) == '.'))) {
            int j = i + 1;
            while (j < n && (s.at(j).isDigit() || s.at(j) == QLatin1Char('.')))
                ++j;
            t.type = Tok::Number;
            t.text = s.mid(i, j - i);
            bool ok = false;
            // This only validates the number; numberOf reads it again and picks integer or double.
            t.text.toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("número inválido \"%1\"").arg(t.text), i);
            i = j;
        } else if (c == QLatin1Char('\'')) {
            int j = i + 1;
            // Inside quotes a doubled quote stands for one, so 'it''s' gives it's; reaching the
            // end without a closing quote is an error at the opening one.
            for (;;) {
                if (j >= n)
                    fail(QStringLiteral("texto sem aspa de fechamento"), i);
                if (s.at(j) == QLatin1Char('\'')) {
                    if (j + 1 < n && s.at(j + 1) == QLatin1Char('\'')) {
                        t.text += QLatin1Char('\'');
                        j += 2;
                        continue;
                    }
                    break;
                }
                t.text += s.at(j++);
            }
            t.type = Tok::String;
            // j is on the closing quote, so the next token starts after it.
            i = j + 1;
        } else if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
            t.type = c == QLatin1Char('(') ? Tok::LParen : Tok::RParen;
            ++i;
        } else if (c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>')) {
            t.type = Tok::Op;
            const QString two = s.mid(i, 2);
            // Two-character operators are tried first, so "<=" is not read as "<" followed by "=".
            if (two == QLatin1String("<>") || two == QLatin1String("<=") || two == QLatin1String(">=")) {
                t.text = two;
                i += 2;
            } else {
                t.text = c;
                ++i;
            }
        } else {
            fail(QStringLiteral("caractere inesperado '%1'").arg(c), i);
        }
        out.push_back(t);
    }
    Token end;
    end.pos = n;
    out.push_back(end);
    return out;
}

using Op = FilterOp;

Op opOf(const QString& text)
{
    if (text == QLatin1String("="))
        return Op::Eq;
    if (text == QLatin1String("<>"))
        return Op::Ne;
    if (text == QLatin1String("<"))
        return Op::Lt;
    if (text == QLatin1String(">"))
        return Op::Gt;
    if (text == QLatin1String("<="))
        return Op::Le;
    if (text == QLatin1String(">="))
        return Op::Ge;
    // Only "like" reaches the fallback, since operator tokens hold just the six texts above.
    return Op::Like;
}

bool isKeyword(const QString& word)
{
    static const QStringList words = {QStringLiteral("and"),  QStringLiteral("or"),   QStringLiteral("not"),
                                      QStringLiteral("like"), QStringLiteral("true"), QStringLiteral("false"),
                                      QStringLiteral("null")};
    // These words cannot name a field; true, false and null become literals instead.
    return words.contains(word);
}

// Case folding one UTF-16 unit at a time, as "like" compares; ASCII without a table look-up.
inline char16_t foldUnit(char16_t c)
{
    if (c < 0x80)
        return foldAscii(char(c));
    return QChar(c).toCaseFolded().unicode();
}

QString foldUnits(QStringView text)
{
    // Each input unit gives one output unit, folded by the same rule holdsText applies to the
    // row's text, so the sought text and the row's text line up unit by unit.
    QString folded(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        folded[i] = QChar(foldUnit(text[i].unicode()));
    return folded;
}

// SQL LIKE on text: % any run, _ one character.
bool likeMatch(QStringView text, QStringView pattern, Qt::CaseSensitivity cs)
{
    // starP and starT remember the last '%' and where its run began; on a mismatch the run grows
    // by one character and matching resumes after that '%'. For example, with text "abcb" and
    // pattern "%b", 'a' mismatches and the 'b' at 1 leaves 'c' unmatched, so the run grows until
    // the final 'b' matches at 3.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    auto same = [cs](QChar a, QChar b) {
        return cs == Qt::CaseSensitive ? a == b : foldUnit(a.unicode()) == foldUnit(b.unicode());
    };
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == QLatin1Char('%')) {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() && (pattern[p] == QLatin1Char('_') || same(pattern[p], text[t]))) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Trailing '%' signs match an empty run; any other pattern left over means no match.
    while (p < pattern.size() && pattern[p] == QLatin1Char('%'))
        ++p;
    return p == pattern.size();
}

// "like '%sought%'": whether the text holds the sought text, which is case-folded already when
// case is ignored.
bool holdsText(QStringView text, QStringView sought, Qt::CaseSensitivity cs)
{
    const qsizetype n = text.size(), m = sought.size();
    // A case-sensitive search is a plain substring search; otherwise only the row's units are
    // folded, since the sought text arrives folded.
    if (cs == Qt::CaseSensitive)
        return text.indexOf(sought) >= 0;
    for (qsizetype i = 0; i + m <= n; ++i) {
        qsizetype j = 0;
        while (j < m && foldUnit(text[i + j].unicode()) == sought[j].unicode())
            ++j;
        if (j == m)
            return true;
    }
    return false;
}

// holdsText() on UTF-8 bytes read as they are: none when the bytes are not all ASCII and the
// sought text was not found among them.
std::optional<bool> bytesHoldText(QByteArrayView text, const FilterExpression::Node& n)
{
    const qsizetype m = n.soughtText.size();
    // An empty sought text, from the pattern "%%", is found in any text.
    if (m == 0)
        return true;
    // A sought text that is not ASCII has no byte pattern, so only the ASCII test below decides,
    // because an ASCII text cannot hold it.
    if (!n.soughtBytes.isEmpty()) {
        const char* const sought = n.soughtBytes.constData();
        const char* const mask = n.soughtMask.constData();
        const char* const t = text.data();
        // last is negative when the text is shorter than the sought text, and the loop then does
        // not run.
        for (qsizetype i = 0, last = text.size() - m; i <= last; ++i) {
            // The mask sets bit 0x20 only where the sought byte is a letter and case is ignored,
            // which maps 'A'..'Z' onto 'a'..'z'; bytes of 0x80 and above stay above ASCII and
            // never match.
            if (char(t[i] | mask[0]) != sought[0])
                continue;
            qsizetype j = 1;
            while (j < m && char(t[i + j] | mask[j]) == sought[j])
                ++j;
            if (j == m)
                return true;
        }
    }
    // Outside ASCII a character may fold to an ASCII one (the Kelvin sign to "k"): the text then
    // takes the full reading.
    return isAscii(text) ? std::optional<bool>(false) : std::nullopt;
}

// The text between the percent signs of a pattern '%text%' with no other wildcard.
bool soughtTextOf(const QString& pattern, QString& sought)
{
    // At least two characters are needed, so "%" alone is not a '%text%' pattern.
    if (pattern.size() < 2 || !pattern.startsWith(QLatin1Char('%')) || !pattern.endsWith(QLatin1Char('%')))
        return false;
    sought = pattern.mid(1, pattern.size() - 2);
    // An inner wildcard needs the full likeMatch.
    return !sought.contains(QLatin1Char('%')) && !sought.contains(QLatin1Char('_'));
}

QVariant literalFor(Field::Kind kind, const QVariant& literal)
{
    // Dates are read as an ISO date-time, an ISO date, the locale's short date, then dd/MM/yyyy; a
    // date literal on a DateTime field means its start of day.
    if (kind == Field::Kind::Date || kind == Field::Kind::DateTime) {
        const QString text = literal.toString().trimmed();
        QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
        if (!dt.isValid()) {
            QDate d = QDate::fromString(text, Qt::ISODate);
            if (!d.isValid())
                d = QLocale().toDate(text, QLocale::ShortFormat);
            if (!d.isValid())
                d = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
            if (d.isValid())
                dt = d.startOfDay();
        }
        if (!dt.isValid())
            return {};
        return kind == Field::Kind::Date ? QVariant(dt.date()) : QVariant(dt);
    }
    // A true or false literal is kept for a Boolean field; text such as '1' goes through
    // Field::convert below.
    if (kind == Field::Kind::Boolean && literal.typeId() == QMetaType::Bool)
        return literal;
    if (Field::isNumeric(kind)) {
        // Compared as numbers, so "codcidade < 5.5" works on an integer field.
        bool ok = false;
        const double d = literal.toString().trimmed().toDouble(&ok);
        return ok ? QVariant(d) : QVariant();
    }
    // A literal that does not convert becomes invalid here, and fitLiteral turns that into a
    // FilterError naming the field.
    try {
        return Field::convert(kind, literal);
    } catch (const DbError&) {
        return {};
    }
}

} // namespace

namespace {

using Node = FilterExpression::Node;

// A recursive-descent parser over the token list, with m_i as its cursor: or binds loosest, then
// and, then not and parentheses, and a comparison is an operand, an operator and an operand.
class Parser
{
public:
    explicit Parser(const QString& text) : m_toks(tokenize(text)) {}

    std::unique_ptr<Node> parseAll()
    {
        auto root = parseOr();
        // Anything left over, such as the "b" in "a = 1 b", is an error at its first token.
        if (peek().type != Tok::End)
            fail(QStringLiteral("esperado o fim do filtro"), peek().pos);
        return root;
    }

private:
    const Token& peek() const { return m_toks[m_i]; }
    bool isWord(const char* word) const
    {
        return peek().type == Tok::Ident && peek().text == QLatin1String(word);
    }

    // One level: operand { word operand }, kept flat.
    std::unique_ptr<Node> chain(const char* word, Node::Type type, std::unique_ptr<Node> (Parser::*operand)())
    {
        // "a or b or c" becomes one Or node with three terms rather than nested pairs; a single
        // operand returns without a wrapper node.
        auto first = (this->*operand)();
        if (!isWord(word))
            return first;
        auto n = std::make_unique<Node>();
        n->type = type;
        n->terms.push_back(std::move(first));
        while (isWord(word)) {
            ++m_i;
            n->terms.push_back((this->*operand)());
        }
        return n;
    }
    std::unique_ptr<Node> parseOr() { return chain("or", Node::Or, &Parser::parseAnd); }
    std::unique_ptr<Node> parseAnd() { return chain("and", Node::And, &Parser::parseFactor); }

    std::unique_ptr<Node> parseFactor()
    {
        // not applies to one factor only, so "not a = 1 and b" negates just "a = 1".
        if (isWord("not")) {
            const Nesting nesting(*this);
            ++m_i;
            auto n = std::make_unique<Node>();
            n->type = Node::Not;
            n->terms.push_back(parseFactor());
            return n;
        }
        if (peek().type == Tok::LParen) {
            const Nesting nesting(*this);
            ++m_i;
            auto n = parseOr();
            if (peek().type != Tok::RParen)
                fail(QStringLiteral("esperado \")\""), peek().pos);
            ++m_i;
            return n;
        }
        auto n = std::make_unique<Node>();
        n->a = parseOperand();
        // like arrives as a word token, not as an Op token.
        const bool hasOp = peek().type == Tok::Op || isWord("like");
        if (!hasOp) {
            // A lone field is a test of its truth and a lone true or false is a constant; a lone
            // number, text or null is an error.
            if (n->a.isField) {
                n->type = Node::Truth;
                return n;
            }
            if (n->a.literal.typeId() == QMetaType::Bool) {
                n->type = Node::Const;
                n->constant = n->a.literal.toBool();
                return n;
            }
            fail(QStringLiteral("esperado um operador de comparação"), peek().pos);
        }
        n->type = Node::Compare;
        // opOf maps "like" through its fallback.
        n->op = opOf(peek().text);
        ++m_i;
        n->b = parseOperand();
        return n;
    }

    Node::Operand parseOperand()
    {
        const Token t = peek();
        Node::Operand o;
        o.pos = t.pos;
        switch (t.type) {
        case Tok::String:
            o.literal = t.text;
            break;
        case Tok::Number:
            o.literal = numberOf(t);
            break;
        case Tok::Ident:
            if (t.text == QLatin1String("true") || t.text == QLatin1String("false")) {
                o.literal = t.text == QLatin1String("true");
            } else if (t.text == QLatin1String("null")) {
                o.isNull = true;
            } else if (isKeyword(t.text)) {
                fail(QStringLiteral("palavra \"%1\" fora de lugar").arg(t.text), t.pos);
            } else {
                o.isField = true;
                o.name = t.text;
            }
            break;
        case Tok::End:
            // fail does not return, so neither case falls through.
            fail(QStringLiteral("filtro incompleto"), t.pos);
        default:
            fail(QStringLiteral("esperado um campo ou um valor"), t.pos);
        }
        // Each path that returns consumes exactly one token.
        ++m_i;
        return o;
    }

    // Every "(" and "not" parses by recursion: the limit keeps a hostile filter off the stack's end.
    class Nesting
    {
    public:
        explicit Nesting(Parser& p) : m_p(p)
        {
            // The limit counts the levels open at once, not every parenthesis in the text, so "(a)
            // and (b)" never goes past 1; the destructor gives the level back once the factor is
            // parsed.
            if (++m_p.m_depth > FilterExpression::MaxNesting)
                fail(QStringLiteral("mais de %1 níveis de parênteses ou \"not\"")
                         .arg(FilterExpression::MaxNesting),
                     m_p.peek().pos);
        }
        ~Nesting() { --m_p.m_depth; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Parser& m_p;
    };

    static QVariant numberOf(const Token& t)
    {
        bool ok = false;
        // A dot means a double and no dot a qint64. The tokenizer has already accepted the text as
        // a number, so a failure here means out of range, such as an integer beyond qint64.
        if (t.text.contains(QLatin1Char('.'))) {
            const double d = t.text.toDouble(&ok);
            if (ok && std::isfinite(d))
                return d;
        } else {
            const qlonglong n = t.text.toLongLong(&ok);
            if (ok)
                return n;
        }
        fail(QStringLiteral("número fora do intervalo \"%1\"").arg(t.text), t.pos);
    }

    std::vector<Token> m_toks;
    size_t m_i = 0;
    int m_depth = 0;
};

void bindOperand(Node::Operand& o, const QList<FilterExpression::Column>& columns)
{
    if (!o.isField)
        return;
    for (int i = 0; i < columns.size(); ++i) {
        // Names match regardless of case, and the first matching column wins when names repeat.
        if (columns[i].name.compare(o.name, Qt::CaseInsensitive) == 0) {
            o.column = i;
            o.kind = columns[i].kind;
            return;
        }
    }
    // An unknown field fails at bind, not at parse, with the field's 1-based position.
    throw FilterError(QStringLiteral("Filtro inválido: o campo \"%1\" não existe").arg(o.name), o.pos + 1);
}

void fitLiteral(Node::Operand& lit, const Node::Operand& field, Op op)
{
    // Only a literal set against a field is converted; null and literal-to-literal sides stay as
    // parsed.
    if (lit.isField || lit.isNull || !field.isField)
        return;
    if (op == Op::Like) {
        // A like pattern is always text, whatever the field kind; evaluation formats the field as
        // text to match it.
        lit.literal = lit.literal.toString();
        return;
    }
    const QVariant converted = literalFor(field.kind, lit.literal);
    if (!converted.isValid())
        throw FilterError(QStringLiteral("Filtro inválido: o valor \"%1\" não serve para o campo \"%2\"")
                              .arg(lit.literal.toString(), field.name),
                          lit.pos + 1);
    lit.literal = converted;
    // The literal takes the field's kind, which textOf and evalCompare read later.
    lit.kind = field.kind;
}

void bindNode(Node& n, const QList<FilterExpression::Column>& columns, Qt::CaseSensitivity cs)
{
    // Every node records the case sensitivity, which Compare nodes use during evaluation.
    n.cs = cs;
    for (const auto& term : n.terms)
        bindNode(*term, columns, cs);
    if (n.type != Node::Compare && n.type != Node::Truth)
        return;
    bindOperand(n.a, columns);
    bindOperand(n.b, columns);
    if (n.type == Node::Compare) {
        // Conversion runs in both directions, so "5 = codcidade" converts the same way as
        // "codcidade = 5".
        fitLiteral(n.b, n.a, n.op);
        fitLiteral(n.a, n.b, n.op);
        // For example, 5 = '5' becomes "5" = "5" and holds.
        if (!n.a.isField && !n.b.isField && n.a.literal.typeId() != n.b.literal.typeId()) {
            // Two literals of different types compare as text.
            n.a.literal = n.a.literal.toString();
            n.b.literal = n.b.literal.toString();
        }
        // The search state is reset on each bind, so binding again with other columns or another
        // case mode leaves no stale search text.
        n.seeksText = false;
        if (n.op == Op::Like && n.a.isField && !n.b.isField && !n.b.isNull) {
            QString sought;
            n.seeksText = soughtTextOf(n.b.literal.toString(), sought);
            // The sought text is folded once here, so evaluation folds only the row's text.
            n.soughtText = cs == Qt::CaseInsensitive ? foldUnits(sought) : sought;
            n.soughtBytes.clear();
            n.soughtMask.clear();
            // A byte pattern is built only for an ASCII sought text; otherwise bytesHoldText
            // relies on its ASCII test of the row.
            if (isAscii(n.soughtText)) {
                for (const QChar c : std::as_const(n.soughtText)) {
                    const bool letter = c >= u'a' && c <= u'z';
                    n.soughtBytes += char(c.unicode());
                    n.soughtMask += char(letter && cs == Qt::CaseInsensitive ? 0x20 : 0);
                }
            }
        }
    }
}

// A row's cells by column: from a list, or from a source that may not hold the row as one.
struct ListCells
{
    const QList<QVariant>& row;
    const QVariant& operator()(int column) const { return row.at(column); }
    // A list row holds values, not bytes, so every search on it takes the QString path.
    std::optional<QByteArrayView> utf8(int) const { return std::nullopt; }
};
struct SourceCells
{
    const RowSource& source;
    int row;
    // Returned by value, as the source produces each cell on request.
    QVariant operator()(int column) const { return source.cell(row, column); }
    std::optional<QByteArrayView> utf8(int column) const { return source.cellUtf8(row, column); }
};

template <typename Cells> QVariant valueOf(const Node::Operand& o, const Cells& cells)
{
    return o.isField ? QVariant(cells(o.column)) : o.literal;
}

QString textOf(const Node::Operand& o, const QVariant& v)
{
    // Text fields are matched as stored, and literals by their plain text. Other field kinds use
    // Field::format, so like on a date field matches the text the user sees.
    if (!o.isField || o.kind == Field::Kind::String || o.kind == Field::Kind::Memo)
        return v.toString();
    return Field::format(o.kind, v);
}

template <typename Cells> bool evalCompare(const Node& n, const Cells& cells)
{
    // The fast path runs only for a text field on the left. With no byte view or an undecided
    // search, it falls through to the full reading below.
    if (n.seeksText && (n.a.kind == Field::Kind::String || n.a.kind == Field::Kind::Memo)) {
        if (const std::optional<QByteArrayView> bytes = cells.utf8(n.a.column))
            if (const std::optional<bool> holds = bytesHoldText(*bytes, n))
                return *holds;
    }
    const QVariant a = valueOf(n.a, cells);
    const QVariant b = valueOf(n.b, cells);
    // An explicit null literal only answers = and <>: "x = null" holds for a null cell and "x <>
    // null" for any other, while every other operator is false.
    if (n.a.isNull || n.b.isNull) {
        const bool otherNull = n.a.isNull ? b.isNull() : a.isNull();
        return n.op == Op::Eq ? otherNull : n.op == Op::Ne ? !otherNull : false;
    }
    // Any other comparison involving a null cell is false, <> included.
    if (a.isNull() || b.isNull())
        return false;
    if (n.seeksText)
        return holdsText(textOf(n.a, a), n.soughtText, n.cs);
    if (n.op == Op::Like)
        return likeMatch(textOf(n.a, a), textOf(n.b, b), n.cs);
    // The field's kind decides. Two fields of different kinds that are not both numeric compare as
    // text. Two literals compare as text when the first is text and as doubles otherwise.
    Field::Kind kind = n.a.isField ? n.a.kind : n.b.isField ? n.b.kind : n.a.kind;
    if (!n.a.isField && !n.b.isField)
        kind = a.typeId() == QMetaType::QString ? Field::Kind::String : Field::Kind::Float;
    else if (n.a.isField && n.b.isField && n.a.kind != n.b.kind &&
             !(Field::isNumeric(n.a.kind) && Field::isNumeric(n.b.kind)))
        kind = Field::Kind::String;
    const int c = Field::compare(kind, a, b, n.cs);
    switch (n.op) {
    case Op::Eq:
        return c == 0;
    case Op::Ne:
        return c != 0;
    case Op::Lt:
        return c < 0;
    case Op::Gt:
        return c > 0;
    case Op::Le:
        return c <= 0;
    case Op::Ge:
        return c >= 0;
    case Op::Like:
        break;
    }
    return false;
}

template <typename Cells> bool evalNode(const Node& n, const Cells& cells)
{
    switch (n.type) {
    case Node::And:
        // all_of and any_of stop at the first false or true term.
        return std::all_of(n.terms.begin(), n.terms.end(),
                           [&cells](const auto& t) { return evalNode(*t, cells); });
    case Node::Or:
        return std::any_of(n.terms.begin(), n.terms.end(),
                           [&cells](const auto& t) { return evalNode(*t, cells); });
    case Node::Not:
        return !evalNode(*n.terms.front(), cells);
    case Node::Const:
        return n.constant;
    case Node::Truth:
        // A null cell reads as false.
        return QVariant(cells(n.a.column)).toBool();
    case Node::Compare:
        return evalCompare(n, cells);
    }
    return false;
}

} // namespace

FilterExpression::FilterExpression() = default;
FilterExpression::~FilterExpression() = default;
FilterExpression::FilterExpression(FilterExpression&&) noexcept = default;
FilterExpression& FilterExpression::operator=(FilterExpression&&) noexcept = default;

FilterExpression FilterExpression::parse(const QString& text)
{
    FilterExpression e;
    // A blank filter leaves no root, and matches then accepts every row.
    if (!text.trimmed().isEmpty())
        e.m_root = Parser(text).parseAll();
    return e;
}

void FilterExpression::bind(const QList<Column>& columns, Qt::CaseSensitivity cs)
{
    // An empty filter has nothing to resolve.
    if (m_root)
        bindNode(*m_root, columns, cs);
    m_locale = QLocale();
}

bool FilterExpression::matches(const QList<QVariant>& row) const
{
    return !m_root || evalNode(*m_root, ListCells{row});
}

bool FilterExpression::matches(const RowSource& source, int row) const
{
    return !m_root || evalNode(*m_root, SourceCells{source, row});
}
