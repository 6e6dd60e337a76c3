/*
 * Tests how a SQL script is split into statements at top-level semicolons. The cases cover
 * standard and E strings, quoted identifiers, dollar-quoted bodies with tags, and line and nested
 * block comments. Each table case checks the exact output. It also checks that joining the output
 * with ";" and splitting again gives the same list. Two generated tests follow. The first builds
 * scripts from pieces whose statements are known. The second feeds random text and checks that
 * locate's ranges are ordered, in bounds and match split's count, with only droppable text between
 * them.
 */
#include "database/StatementSplitter.h"

#include <QRandomGenerator>
#include <QTest>

class TestStatementSplitter : public QObject
{
    Q_OBJECT
private slots:
    // Qt data-driven pair: split_data adds named rows, and split runs once per row with the row's
    // script and expected statements.
    void split_data();
    void split();
    void scriptsBuiltFromTrickyPieces();
    void randomTextKeepsEveryStatement();
};

void TestStatementSplitter::split_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("statements");

    QTest::newRow("two statements") << "select 1; select 2" << QStringList{"select 1", "select 2"};
    QTest::newRow("empty script") << "" << QStringList{};
    // Blank pieces and repeated semicolons give no statement, and each statement loses its outer
    // blanks.
    QTest::newRow("blanks and stray semicolons") << "  select 1 ;\n\n ; ;\t" << QStringList{"select 1"};
    // A piece holding only comments and blanks is dropped, while a comment inside a kept statement
    // stays.
    QTest::newRow("comment-only pieces dropped")
        << "-- a;\n/* b; */ ; select 1;/**/" << QStringList{"select 1"};
    QTest::newRow("CRLF line ends") << "select 1;\r\nselect 2;\r\n" << QStringList{"select 1", "select 2"};
    QTest::newRow("semicolon in string") << "insert into t values ('a;b'); select 2"
                                         << QStringList{"insert into t values ('a;b')", "select 2"};
    QTest::newRow("doubled quote in string")
        << "select 'it''s; here'; x" << QStringList{"select 'it''s; here'", "x"};
    // In a standard string a backslash is plain, so the second quote closes the string.
    QTest::newRow("backslash is plain in standard string")
        << "select '\\'; select 2" << QStringList{"select '\\'", "select 2"};
    // With the E prefix, backslash-quote is escaped, so the string runs on to the quote after b.
    QTest::newRow("E string escapes quote") << "select E'a\\';b'; x" << QStringList{"select E'a\\';b'", "x"};
    QTest::newRow("lower-case e string") << "select e'\\\\'; x" << QStringList{"select e'\\\\'", "x"};
    QTest::newRow("E string with doubled quote")
        << "select E'a'';b'; x" << QStringList{"select E'a'';b'", "x"};
    // The e is the last letter of the word se, so it is no prefix and the string is standard.
    QTest::newRow("E ending a word is no prefix") << "select se'\\'; x" << QStringList{"select se'\\'", "x"};
    QTest::newRow("quoted identifier")
        << "select \"a;b\" from t; x" << QStringList{"select \"a;b\" from t", "x"};
    QTest::newRow("doubled quote in identifier")
        << "select \"a\"\";b\"; x" << QStringList{"select \"a\"\";b\"", "x"};
    QTest::newRow("function body")
        << "create function f() returns int as $$ begin; return 1; end $$ language plpgsql; select 1"
        << QStringList{"create function f() returns int as $$ begin; return 1; end $$ language plpgsql",
                       "select 1"};
    QTest::newRow("tagged body") << "do $body$ begin raise notice 'x;'; end $body$; select 1"
                                 << QStringList{"do $body$ begin raise notice 'x;'; end $body$", "select 1"};
    QTest::newRow("other tag inside body")
        << "select $a$ $b$ ; $b$ ; $a$;x" << QStringList{"select $a$ $b$ ; $b$ ; $a$", "x"};
    QTest::newRow("quote inside body") << "select $$ it's; $$; x" << QStringList{"select $$ it's; $$", "x"};
    // The dollars here sit inside an identifier, so they open no body.
    QTest::newRow("dollar inside identifier") << "select a$b$c; x" << QStringList{"select a$b$c", "x"};
    // Dollars that end a word open no body, so the ";" splits. After a number or a quoted
    // identifier (next rows), the same dollars do open a body.
    QTest::newRow("word ending in dollars") << "select x$$;$$" << QStringList{"select x$$", "$$"};
    QTest::newRow("number before body") << "select 1$$;$$; x" << QStringList{"select 1$$;$$", "x"};
    // A dollar followed by digits is a parameter, not a body tag.
    QTest::newRow("parameters") << "select $1; select $2" << QStringList{"select $1", "select $2"};
    QTest::newRow("quoted identifier before body")
        << "select \"a\"$$;$$; x" << QStringList{"select \"a\"$$;$$", "x"};
    QTest::newRow("line comment") << "select 1 -- a;b\n; select 2"
                                  << QStringList{"select 1 -- a;b\n", "select 2"};
    // A line comment ended by CR comes back ending in "\n".
    QTest::newRow("line comment ended by CR")
        << "select 1 -- a;b\r; select 2" << QStringList{"select 1 -- a;b\n", "select 2"};
    // A final line comment gets a "\n" appended, so a ";" joined after it is not swallowed by the
    // comment.
    QTest::newRow("line comment at the end") << "select 1 -- end" << QStringList{"select 1 -- end\n"};
    QTest::newRow("comment inside statement")
        << "select -- a;\n 1; x" << QStringList{"select -- a;\n 1", "x"};
    QTest::newRow("nested block comment") << "select /* a /* b; */ c; */ 1; select 2"
                                          << QStringList{"select /* a /* b; */ c; */ 1", "select 2"};
    QTest::newRow("leading comment kept") << "/* c */ select 1" << QStringList{"/* c */ select 1"};
    QTest::newRow("comment marks in strings")
        << "select '--;', '/*'; select 2" << QStringList{"select '--;', '/*'", "select 2"};
    QTest::newRow("dollars in comment")
        << "-- $$\nselect 1; select 2" << QStringList{"-- $$\nselect 1", "select 2"};
    QTest::newRow("operator before comment")
        << "select 2 */* c; */ 3; x" << QStringList{"select 2 */* c; */ 3", "x"};
    // Unterminated strings, bodies and identifiers keep the rest of the script as one statement.
    // An unterminated comment is dropped like any comment-only piece.
    QTest::newRow("unterminated string") << "select 'abc; select 2" << QStringList{"select 'abc; select 2"};
    QTest::newRow("unterminated body") << "select $$ abc; x" << QStringList{"select $$ abc; x"};
    QTest::newRow("unterminated comment") << "select 1; /* open; x" << QStringList{"select 1"};
    QTest::newRow("unterminated identifier") << "select \"a; x" << QStringList{"select \"a; x"};
    // A no-break space is not a blank, so it forms a statement of its own.
    QTest::newRow("no-break space is text")
        << QString::fromUtf8("select 1;\u00a0;") << QStringList{"select 1", QString::fromUtf8("\u00a0")};
    QTest::newRow("accented words") << QString::fromUtf8("select 'São Paulo'; select ção$$;$$")
                                    << QStringList{QString::fromUtf8("select 'São Paulo'"),
                                                   QString::fromUtf8("select ção$$"), "$$"};
}

void TestStatementSplitter::split()
{
    QFETCH(QString, script);
    QFETCH(QStringList, statements);
    QCOMPARE(StatementSplitter::split(script), statements);
    // Joined again with ";", the statements read back unchanged.
    QCOMPARE(StatementSplitter::split(statements.join(QLatin1Char(';'))), statements);
}

namespace {
// Pieces that hold ";" or comment marks where they must not split; each may stand anywhere
// inside a statement when separated by blanks.
const QStringList kCode{"select",
                        "x1",
                        "'a;b'",
                        "'it''s;'",
                        "E'\\';--'",
                        "e'\\\\'",
                        "\"q;\"\"id\"",
                        "$$;'$$",
                        "$t$ $$; $t$",
                        "$1",
                        "a$b$c",
                        "1.5",
                        "(",
                        ")",
                        "U&'x;'",
                        "$body$ -- ; /* $body$",
                        "'/*'",
                        "'--'",
                        "\"$$\"",
                        "E'\\\\'';'",
                        "x$$",
                        QString::fromUtf8("ação"),
                        QString::fromUtf8("'ç;'")};
// The line comments end in a newline, so a piece added after them stays outside the comment.
const QStringList kComments{"/* c; /* n; */ ; */", "-- l;'\n", "/**/", "-- $$\n"};
const QStringList kBlanks{" ", "\n", "\t", "\r\n", "  \n "};

// bounded(n) yields 0 to n-1, so any entry can be chosen.
QString pick(const QStringList& list, QRandomGenerator& rng)
{
    return list.at(int(rng.bounded(list.size())));
}

// What the splitter gives back for a statement: no outer blanks, and the line break of a
// final line comment.
QString expected(QString text, bool endsInLineComment)
{
    text = text.trimmed();
    return endsInLineComment ? text + QLatin1Char('\n') : text;
}
} // namespace

void TestStatementSplitter::scriptsBuiltFromTrickyPieces()
{
    // A fixed seed makes every round, and so any failure, repeat exactly.
    QRandomGenerator rng(20240611);
    for (int round = 0; round < 3000; ++round) {
        QStringList want;
        QString script;
        // The upper bound is exclusive, so each script has 1 to 5 statements.
        const int count = int(rng.bounded(1, 6));
        for (int s = 0; s < count; ++s) {
            // One time in four, a comment-only piece with its own ";" goes before the statement.
            // It must vanish from the output.
            if (rng.bounded(4) == 0)
                script += pick(kComments, rng) + pick(kBlanks, rng) + QLatin1Char(';'); // dropped
            QString statement = pick(kCode, rng);
            bool lineComment = false;
            // Adds 0 to 4 more pieces, each after a blank.
            for (int p = int(rng.bounded(5)); p > 0; --p) {
                const bool comment = rng.bounded(3) == 0;
                const QString piece = comment ? pick(kComments, rng) : pick(kCode, rng);
                statement += pick(kBlanks, rng) + piece;
                // Only the last piece counts. For "select -- l;'\n x1" a code piece follows, so no
                // "\n" is expected.
                lineComment = piece.startsWith(QLatin1String("--"));
            }
            want << expected(statement, lineComment);
            // The blanks around each statement are the ones expected() trims away.
            script += pick(kBlanks, rng) + statement + pick(kBlanks, rng) + QLatin1Char(';');
        }
        // Half the scripts end without the final ";".
        if (rng.bounded(2) == 0)
            script.chop(1); // the last ";" is optional
        QCOMPARE(StatementSplitter::split(script), want);
    }
}

void TestStatementSplitter::randomTextKeepsEveryStatement()
{
    // Characters that matter to the splitter are repeated so they come up more often.
    const QString alphabet = QString::fromUtf8(";;;'''\"\"$$$$--//**\\\\EeUx1 _\n\r\t()&a0ç\u00a0");
    QRandomGenerator rng(77);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        // Text is 0 to 59 characters long, so empty text is tested too.
        const int length = int(rng.bounded(60));
        for (int i = 0; i < length; ++i) {
            // One character in twenty is drawn below the surrogate range, so the text stays valid
            // UTF-16.
            if (rng.bounded(20) == 0)
                text += QChar(char16_t(rng.bounded(1, 0xD7FF))); // any character of the BMP
            else
                text += alphabet.at(int(rng.bounded(alphabet.size())));
        }
        // locate returns a range per statement, and split returns its text, so the counts must
        // agree.
        const QList<StatementSplitter::Range> ranges = StatementSplitter::locate(text);
        const QStringList statements = StatementSplitter::split(text);
        QCOMPARE(statements.size(), ranges.size());
        qsizetype previousEnd = 0;
        for (const StatementSplitter::Range& r : ranges) {
            // Ranges must not overlap, must not be empty and must lie within the text.
            QVERIFY2(r.begin >= previousEnd && r.end > r.begin && r.end <= text.size(), qPrintable(text));
            // Between statements only blanks, ";" and comments: nothing a server would run.
            const QString gap = text.mid(previousEnd, r.begin - previousEnd);
            QVERIFY2(StatementSplitter::split(gap).isEmpty(), qPrintable(text));
            previousEnd = r.end;
        }
        // Text after the last range must also split to nothing.
        QVERIFY2(StatementSplitter::split(text.mid(previousEnd)).isEmpty(), qPrintable(text));
        // The round trip through ";" must hold for arbitrary text as well.
        QCOMPARE(StatementSplitter::split(statements.join(QLatin1Char(';'))), statements);
    }
}

QTEST_GUILESS_MAIN(TestStatementSplitter)
#include "tst_statementsplitter.moc"
