#pragma once

#include <QList>
#include <QStringList>
#include <QStringView>

// Splits an update script into the statements the server runs one at a time. A ";" ends a
// statement only outside quoted text ('...', E'...', "..."), dollar-quoted bodies ($$...$$,
// $tag$...$tag$) and comments (-- to the line end, nested /* */), as PostgreSQL reads them.
class StatementSplitter
{
public:
    // Where one statement lies in the script: [begin, end), blanks excluded.
    struct Range
    {
        qsizetype begin = 0;
        qsizetype end = 0;
        bool endsInLineComment = false;
    };

    static QList<Range> locate(QStringView script);
    // Each statement without its ";", blanks trimmed at both ends; a statement that ends inside
    // a line comment keeps a closing line break, so joining the result with ";" reads back the
    // same list. Pieces holding only blanks and comments are dropped.
    static QStringList split(QStringView script);
};
