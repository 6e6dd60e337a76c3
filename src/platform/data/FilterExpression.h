#pragma once

#include "platform/data/DbError.h"
#include "platform/data/Field.h"
#include "platform/data/RowSource.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QVariant>
#include <memory>

// A filter text that does not parse, or names a field the query lacks. position() is the
// 1-based character where the fault was found (0 when it is not about one place).
class FilterError : public DbError
{
public:
    FilterError(const QString& message, int position);
    int position() const { return m_position; }

private:
    int m_position;
};

// The dataset filter language, parsed into a tree and evaluated on rows; never run as code.
//   expr       := term { "or" term }
//   term       := factor { "and" factor }
//   factor     := "not" factor | "(" expr ")" | "true" | "false" | operand [ op operand ]
//   op         := "=" | "<>" | "<" | ">" | "<=" | ">=" | "like"
//   operand    := field name | 'text' ('' for a quote) | number | true | false | null
// A whole number must fit in 64 bits, or the filter does not parse.
// "like" takes % (any run) and _ (one character). Names and keywords ignore case. A bare
// field name tests a boolean field.
class FilterExpression
{
public:
    // Deeper nesting of parentheses and "not" is a parse error.
    static constexpr int MaxNesting = 256;

    struct Column
    {
        QString name;
        Field::Kind kind;
    };

    FilterExpression();
    ~FilterExpression();
    FilterExpression(FilterExpression&&) noexcept;
    FilterExpression& operator=(FilterExpression&&) noexcept;

    // Blank text gives an empty expression, which every row matches. Throws FilterError.
    static FilterExpression parse(const QString& text);
    bool isEmpty() const { return !m_root; }

    // Resolves field names against the row layout and converts literals to the fields' types.
    // Throws FilterError for an unknown field or a literal that does not fit its field.
    void bind(const QList<Column>& columns, Qt::CaseSensitivity cs);
    bool matches(const QList<QVariant>& row) const;
    // A row of a source, read cell by cell.
    bool matches(const RowSource& source, int row) const;

    // Whether every row this expression matches is sure to match the wider one too, as their
    // shapes tell: the same expression, bound alike, but where "like" patterns of the form
    // '%text%' may hold a longer text containing the wider one's. An empty wider expression
    // matches every row. A list filtered by the wider expression need then only be filtered again.
    bool narrows(const FilterExpression& wider) const;

    struct Node;

private:
    std::unique_ptr<Node> m_root;
    QLocale m_locale; // at binding: "like" on a date or a number compares the text it formats
};
