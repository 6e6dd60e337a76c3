#pragma once

// The parsed form of a filter, shared by the files that parse, evaluate and compare filters.

#include "platform/data/FilterExpression.h"

#include <memory>
#include <vector>

enum class FilterOp { Eq, Ne, Lt, Gt, Le, Ge, Like };

struct FilterExpression::Node
{
    enum Type { And, Or, Not, Const, Compare, Truth };
    Type type = Const;
    // And/Or: every term of one chain, so "a or b or c ..." stays one level deep; Not: one.
    std::vector<std::unique_ptr<Node>> terms;
    bool constant = false;

    // Compare / Truth
    struct Operand
    {
        bool isField = false;
        bool isNull = false;
        QString name;
        int pos = 0;
        int column = -1;
        Field::Kind kind = Field::Kind::String;
        QVariant literal;
    };
    FilterOp op = FilterOp::Eq;
    Operand a, b;
    Qt::CaseSensitivity cs = Qt::CaseSensitive;
    // Set by binding for "field like '%text%'" without other wildcards: the text, case-folded
    // when case is ignored, sought as it is.
    bool seeksText = false;
    QString soughtText;
    // The sought text as ASCII bytes, with 0x20 in the mask where a letter may be in either case;
    // empty when it is not ASCII.
    QByteArray soughtBytes;
    QByteArray soughtMask;
};
