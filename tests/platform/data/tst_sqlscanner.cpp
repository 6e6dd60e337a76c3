/*
 * Tests a SQL scanner and the two functions built on it, scanParamNames and toPositionalParams.
 * The helper tokens() runs the scanner to the end, checks that the tokens cover the input with no
 * gaps, and turns each non-blank token into "kind text" so table rows can state the expected
 * split. Table rows cover quoting, escapes, comments, dollar bodies, casts and parameters. A
 * live-server test checks that the rewritten text binds the same values. A seeded random test
 * builds statements from pieces that hide ":name" and checks that neither the scanner nor a model
 * of Qt's placeholder rule finds a hidden one in the output.
 */
#include "TestDatabase.h"
#include "platform/data/Connection.h"
#include "platform/data/SqlScanner.h"
#include "platform/data/SqlText.h"

#include <QRandomGenerator>
#include <QTest>

namespace {
// Gives each kind the short label used in the expected lists below; a value that no case names
// falls out of the switch and gets an empty string.
QString kindName(SqlToken::Kind kind)
{
    using K = SqlToken::Kind;
    switch (kind) {
    case K::Blank:
        return QStringLiteral("blank");
    case K::LineComment:
        return QStringLiteral("line-comment");
    case K::BlockComment:
        return QStringLiteral("block-comment");
    case K::String:
        return QStringLiteral("string");
    case K::EscapeString:
        return QStringLiteral("e-string");
    case K::QuotedName:
        return QStringLiteral("name");
    case K::DollarQuoted:
        return QStringLiteral("dollar");
    case K::Word:
        return QStringLiteral("word");
    case K::Number:
        return QStringLiteral("number");
    case K::Parameter:
        return QStringLiteral("param");
    case K::Positional:
        return QStringLiteral("positional");
    case K::Cast:
        return QStringLiteral("cast");
    case K::Semicolon:
        return QStringLiteral("semicolon");
    case K::Other:
        return QStringLiteral("other");
    }
    return QString();
}

// Each token but blanks as "kind text".
QStringList tokens(const QString& sql)
{
    QStringList out;
    SqlScanner scanner(sql);
    qsizetype previousEnd = 0;
    while (!scanner.atEnd()) {
        const SqlToken t = scanner.next();
        // Each token must start where the previous one ended and be non-empty. On a break the
        // whole result becomes one diagnostic entry, so the comparison fails and shows the offset.
        // Returning here also stops the loop if the scanner stops advancing.
        if (t.begin != previousEnd || t.end <= t.begin)
            return {QStringLiteral("gap or empty token at %1").arg(t.begin)};
        previousEnd = t.end;
        // Blanks are checked for contiguity but left out, so expected lists need not spell out
        // whitespace.
        if (t.kind != SqlToken::Kind::Blank)
            out << kindName(t.kind) + QLatin1Char(' ') + sql.mid(t.begin, t.end - t.begin);
    }
    return out;
}
} // namespace

class TestSqlScanner : public QObject
{
    Q_OBJECT

private slots:
    void scan_data();
    void scan();
    void parameters_data();
    void parameters();
    void serverSeesTheSameParameters_data();
    void serverSeesTheSameParameters();
    void hiddenParametersStayHidden();
};

void TestSqlScanner::scan_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("expected");

    // The number token stops at the point, so "2.5" comes out as number 2, other ".", number 5.
    QTest::newRow("words and numbers")
        << "select a1, 2.5 from t" << QStringList{"word select", "word a1",  "other ,",   "number 2",
                                                  "other .",     "number 5", "word from", "word t"};
    // A doubled quote stays inside the string, so the ":x" inside it is no parameter.
    QTest::newRow("doubled quote") << "'it''s :x' :y" << QStringList{"string 'it''s :x'", "param :y"};
    // Outside an E string a backslash is ordinary, so the quote after it closes the string.
    QTest::newRow("backslash is plain in a standard string")
        << "'a\\' :y" << QStringList{"string 'a\\'", "param :y"};
    QTest::newRow("E string with escaped quote")
        << "E'it\\'s :x', :y" << QStringList{"e-string E'it\\'s :x'", "other ,", "param :y"};
    QTest::newRow("lower-case e string") << "e'\\\\' :y" << QStringList{"e-string e'\\\\'", "param :y"};
    QTest::newRow("E string with doubled quote")
        << "E'a'':x' :y" << QStringList{"e-string E'a'':x'", "param :y"};
    // E is a prefix only when it starts a word; here it ends the word "se", so a plain string
    // follows and its backslash is ordinary.
    QTest::newRow("E ending a word is no prefix")
        << "se'\\' :y" << QStringList{"word se", "string '\\'", "param :y"};
    // U& is no escape prefix: U is a word, & is other, and the string keeps its backslash as plain
    // text.
    QTest::newRow("U& string keeps backslash before quote")
        << "U&'\\' :y" << QStringList{"word U", "other &", "string '\\'", "param :y"};
    QTest::newRow("quoted name") << "\"a:b\"\"c\" :y" << QStringList{"name \"a:b\"\"c\"", "param :y"};
    QTest::newRow("dollar body") << "$$ it's :x $$ :y" << QStringList{"dollar $$ it's :x $$", "param :y"};
    // A tagged body ends only at the same tag, so an inner "$$" is just body text.
    QTest::newRow("tagged body holding another tag")
        << "$fn$ $$ :x $$ $fn$ :y" << QStringList{"dollar $fn$ $$ :x $$ $fn$", "param :y"};
    QTest::newRow("tag with digits") << "$a1$ :x $a1$" << QStringList{"dollar $a1$ :x $a1$"};
    // A dollar followed by a digit is a positional parameter, not the start of a tag.
    QTest::newRow("positional parameters are no bodies")
        << "$1 + $2 :y" << QStringList{"positional $1", "other +", "positional $2", "param :y"};
    QTest::newRow("lone dollar") << "$ :y" << QStringList{"other $", "param :y"};
    QTest::newRow("dollars inside an identifier") << "a$b$c :y" << QStringList{"word a$b$c", "param :y"};
    // Unlike the identifier row above, a number does not absorb the dollars, so a body starts
    // right after the digit.
    QTest::newRow("number before a body") << "1$$:x$$" << QStringList{"number 1", "dollar $$:x$$"};
    QTest::newRow("nested block comment")
        << "/* a /* b */ :x */ :y" << QStringList{"block-comment /* a /* b */ :x */", "param :y"};
    QTest::newRow("line comment") << "-- :x\n:y" << QStringList{"line-comment -- :x", "param :y"};
    QTest::newRow("line comment ended by CR") << "-- :x\r:y" << QStringList{"line-comment -- :x", "param :y"};
    QTest::newRow("operator before comment")
        << "2 */* c */ 3" << QStringList{"number 2", "other *", "block-comment /* c */", "number 3"};
    QTest::newRow("comment marks in strings")
        << "'--', '/*' :y" << QStringList{"string '--'", "other ,", "string '/*'", "param :y"};
    QTest::newRow("cast") << "a::text = :y"
                          << QStringList{"word a", "cast ::", "word text", "other =", "param :y"};
    QTest::newRow("parameter then cast") << ":y::int" << QStringList{"param :y", "cast ::", "word int"};
    // A colon followed by '=' is punctuation, not a parameter.
    QTest::newRow("assignment is no parameter")
        << "x := 1" << QStringList{"word x", "other :", "other =", "number 1"};
    QTest::newRow("digit after colon") << ":1" << QStringList{"other :", "number 1"};
    // Parameter names may hold non-ASCII letters and digits; the comma ends the name.
    QTest::newRow("accented parameter")
        << QString::fromUtf8(":ação_1,") << QStringList{QString::fromUtf8("param :ação_1"), "other ,"};
    QTest::newRow("semicolons") << "a;b" << QStringList{"word a", "semicolon ;", "word b"};
    // Each unterminated construct runs to the end of the input instead of failing.
    QTest::newRow("unterminated string") << "'abc :x" << QStringList{"string 'abc :x"};
    QTest::newRow("unterminated E string after backslash") << "E'\\" << QStringList{"e-string E'\\"};
    QTest::newRow("unterminated comment") << "/* /* */ :x" << QStringList{"block-comment /* /* */ :x"};
    QTest::newRow("unterminated body") << "$a$ :x $b$" << QStringList{"dollar $a$ :x $b$"};
    // The no-break space is not treated as whitespace, so it stays inside the word.
    QTest::newRow("no-break space is text")
        << QString::fromUtf8("a\u00a0b") << QStringList{QString::fromUtf8("word a\u00a0b")};
}

void TestSqlScanner::scan()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, expected);
    QCOMPARE(tokens(sql), expected);
}

void TestSqlScanner::parameters_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("positional");

    // Each name is listed once, in order of first use, and a repeated ":a" reuses $1.
    QTest::newRow("names in order of first use")
        << "where a = :a or b = :b and c = :a" << QStringList{"a", "b"}
        << "where a = $1 or b = $2 and c = $1";
    // Escaped quotes and dollar quotes go to the driver as doubled quotes, which it understands.
    QTest::newRow("E string hides its text")
        << "select E'it\\'s :x', :y" << QStringList{"y"} << "select E'it''s :x', $1";
    // Text in an E string other than an escaped quote passes through unchanged.
    QTest::newRow("E string keeps other escapes")
        << "select E'\\\\\\n''', :y" << QStringList{"y"} << "select E'\\\\\\n''', $1";
    // A comment becomes a single space: "select " + " " + " $1" gives the three spaces shown.
    QTest::newRow("nested comment hides its text")
        << "select /* a /* :b */ :x */ :y" << QStringList{"y"} << "select   $1";
    QTest::newRow("line comment dropped")
        << "select :a -- :x\n, :y" << QStringList{"a", "y"} << "select $1  \n, $2";
    // A dollar body is rewritten as an E string: its quote is doubled and its backslash doubled,
    // so the driver reads the same text.
    QTest::newRow("dollar body hides its text")
        << "select $fn$ :x 'a\\' $fn$, :y" << QStringList{"y"} << "select E' :x ''a\\\\'' ', $1";
    // A space is put between the number and the new E string, so the prefix does not touch the
    // digit.
    QTest::newRow("body glued to a number") << "select 1$$x$$, :y" << QStringList{"y"} << "select 1 E'x', $1";
    QTest::newRow("unterminated texts left as they are")
        << "select :y, E'a\\'" << QStringList{"y"} << "select $1, E'a\\'";
    // A trailing "$b$" with no closing tag is an unterminated body and is left as written.
    QTest::newRow("identifier with dollars")
        << "select a$b$c, :y, $b$" << QStringList{"y"} << "select a$b$c, $1, $b$";
    QTest::newRow("casts") << "select :a::int, x::text" << QStringList{"a"} << "select $1::int, x::text";
    QTest::newRow("no parameters") << "select 1" << QStringList{} << "select 1";
}

void TestSqlScanner::parameters()
{
    QFETCH(QString, sql);
    QFETCH(QStringList, names);
    QFETCH(QString, positional);
    // The names from scanParamNames and the order filled in by toPositionalParams must agree, and
    // both must equal the table's list.
    QCOMPARE(scanParamNames(sql), names);
    QStringList order;
    QCOMPARE(toPositionalParams(sql, order), positional);
    QCOMPARE(order, names);
}

void TestSqlScanner::serverSeesTheSameParameters_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");

    // Only y is bound, to "!". Each result therefore shows how the server read the hidden text,
    // followed by "!".
    QTest::newRow("E string") << "select E'it\\'s :x' || :y"
                              << "it's :x!";
    QTest::newRow("E string ending in a backslash") << "select E'\\\\' || ':x' || :y"
                                                    << "\\:x!";
    QTest::newRow("dollar body") << "select $$ it's :x $$ || :y"
                                 << " it's :x !";
    QTest::newRow("dollar body without quotes") << "select $$ :x $$ || :y"
                                                << " :x !";
    QTest::newRow("dollar body with backslash") << "select $$a\\b:x$$ || :y"
                                                << "a\\b:x!";
    QTest::newRow("tagged body") << "select $fn$ '$$ :x $fn$ || :y"
                                 << " '$$ :x !";
    QTest::newRow("nested comment") << "select /* a /* it's :b */ :x */ :y"
                                    << "!";
    QTest::newRow("line comment") << "select -- it's :x\n :y"
                                  << "!";
    // The quoted name is used as a column alias, so the outer select yields the inner 'q' and then
    // "!".
    QTest::newRow("quoted name") << "select \"it's :x\" || :y from (select 'q' as \"it's :x\") t"
                                 << "q!";
    QTest::newRow("doubled quotes") << "select 'it''s :x' || :y"
                                    << "it's :x!";
}

// The text the driver gets after the scan must bind the same parameters the scan found.
void TestSqlScanner::serverSeesTheSameParameters()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    // Needs a running server reachable through testServerSettings.
    Connection c(testServerSettings());
    QCOMPARE(c.scalar(sql, {{QStringLiteral("y"), QStringLiteral("!")}}).toString(), expected);
}

namespace {
// Where Qt's driver would take a placeholder in prepared text: ':' and a letter, digit or
// '_' outside '...' and "...", with no other notion of quoting.
int driverPlaceholders(const QString& sql)
{
    // closing holds the quote character that would end the current quoted run; it is null outside
    // quotes.
    int found = 0;
    QChar closing;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!closing.isNull()) {
            if (c == closing)
                closing = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            closing = c;
        } else if (c == QLatin1Char(':') && (i == 0 || sql.at(i - 1) != QLatin1Char(':')) &&
                   i + 1 < sql.size() &&
                   (sql.at(i + 1).isLetterOrNumber() || sql.at(i + 1) == QLatin1Char('_'))) {
            ++found;
        }
    }
    return found;
}
} // namespace

// Statements built from pieces that hide ":name" in every kind of text: only the real
// parameters are found, and the text handed to the driver shows it none of the hidden ones.
void TestSqlScanner::hiddenParametersStayHidden()
{
    // Pieces that hide ":x" or unbalanced quotes inside every kind of text the scanner knows, plus
    // casts, positional parameters and dollars in identifiers.
    const QStringList hiding{"'a :x'",     "'it''s :x'",    "E'it\\'s :x'", "E'\\\\' ",    "e'\\''' :x'",
                             "$$ :x ' $$", "$t$ $$ :x $t$", "\"q :x\"",     "\"a\"\":x\"", "/* :x /* ' */ */",
                             "-- ' :x\n",  "U&'\\' ",       "x::int",       "a$b$ ",       "$1",
                             "1$$:x$$",    "';'",           "\"'\"",        "$q$\\'$q$"};
    const QStringList names{"p", "q", QString::fromUtf8("ção")};
    // A fixed seed builds the same 5000 statements on every run, so a failure can be reproduced.
    QRandomGenerator rng(4242);
    for (int round = 0; round < 5000; ++round) {
        QString sql = QStringLiteral("select");
        QStringList used;
        // Between 1 and 7 pieces per statement; about one in three is a real parameter.
        for (int p = int(rng.bounded(1, 8)); p > 0; --p) {
            sql += QLatin1Char(' ');
            if (rng.bounded(3) == 0) {
                const QString name = names.at(int(rng.bounded(names.size())));
                sql += QLatin1Char(':') + name;
                if (!used.contains(name))
                    used << name;
            } else {
                sql += hiding.at(int(rng.bounded(hiding.size())));
            }
        }
        // used records each real name once, in order of first use, which is the order both
        // functions must report.
        QCOMPARE(scanParamNames(sql), used);
        QStringList order;
        const QString positional = toPositionalParams(sql, order);
        QCOMPARE(order, used);
        // Positional "$n" markers do not match the driver rule, so any count above zero means a
        // ":name" leaked out of hidden text.
        QVERIFY2(driverPlaceholders(positional) == 0, qPrintable(sql + QStringLiteral(" => ") + positional));
        // Scanning the rewritten text again must find no names, so it is stable under a second
        // pass.
        QVERIFY2(scanParamNames(positional).isEmpty(), qPrintable(positional));
    }
}

QTEST_GUILESS_MAIN(TestSqlScanner)
#include "tst_sqlscanner.moc"
