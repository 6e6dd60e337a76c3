/*
 * Walks the scanner's tokens once, cutting the script at each semicolon token; quotes and comments
 * come out as whole tokens, so a semicolon inside them never cuts. For each piece it tracks
 * whether any code appeared and whether the last non-blank token was a line comment. finish trims
 * blanks and records the range. split copies each range out and restores the line break a trailing
 * line comment needs.
 */
#include "database/StatementSplitter.h"

#include "platform/data/SqlScanner.h"

QList<StatementSplitter::Range> StatementSplitter::locate(QStringView script)
{
    QList<Range> out;
    qsizetype start = 0;
    bool hasCode = false;
    bool endsInLineComment = false;
    // Trims both ends. For "  select 1 ;" the piece is [0,11), and trimming gives [2,10), just
    // "select 1".
    auto finish = [&](qsizetype end) {
        if (hasCode) {
            qsizetype begin = start;
            while (begin < end && SqlScanner::isBlank(script[begin].unicode()))
                ++begin;
            while (end > begin && SqlScanner::isBlank(script[end - 1].unicode()))
                --end;
            out.append({begin, end, endsInLineComment});
        }
        // Flags restart for each piece.
        hasCode = false;
        endsInLineComment = false;
    };
    SqlScanner scanner(script);
    while (!scanner.atEnd()) {
        const SqlToken t = scanner.next();
        switch (t.kind) {
        case SqlToken::Kind::Semicolon:
            // The piece ends where the semicolon starts, and the next begins after it, so no range
            // holds the semicolon.
            finish(t.begin);
            start = t.end;
            break;
        case SqlToken::Kind::Blank:
            // Blanks leave both flags alone, so a line comment followed by a newline still counts
            // as the piece's end.
            break;
        case SqlToken::Kind::LineComment:
            // Comments never set hasCode, so a piece of only comments is dropped.
            endsInLineComment = true;
            break;
        case SqlToken::Kind::BlockComment:
            endsInLineComment = false;
            break;
        default:
            hasCode = true;
            endsInLineComment = false;
            break;
        }
    }
    // Records a last statement with no closing semicolon; trailing blanks or comments alone add
    // nothing.
    finish(script.size());
    return out;
}

QStringList StatementSplitter::split(QStringView script)
{
    QStringList statements;
    for (const Range& r : locate(script)) {
        // The range has already been trimmed, so only the line break needs adding back.
        QString text = script.sliced(r.begin, r.end - r.begin).toString();
        // The line break that ends the comment, so that a ";" after the text stays outside it.
        if (r.endsInLineComment)
            text += QLatin1Char('\n');
        statements << text;
    }
    return statements;
}
