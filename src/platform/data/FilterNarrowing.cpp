// Whether one bound filter narrows another, judged by the shapes of the two expressions.

#include "platform/data/FilterExpression.h"
#include "platform/data/FilterNode.h"

namespace {
using Node = FilterExpression::Node;

bool sameOperand(const Node::Operand& a, const Node::Operand& b)
{
    if (a.isField != b.isField || a.isNull != b.isNull)
        return false;
    if (a.isField)
        return a.column == b.column && a.kind == b.kind;
    return a.isNull || (a.literal.metaType() == b.literal.metaType() && a.literal == b.literal);
}

bool sameNode(const Node& a, const Node& b)
{
    if (a.type != b.type || a.cs != b.cs || a.terms.size() != b.terms.size())
        return false;
    for (size_t i = 0; i < a.terms.size(); ++i)
        if (!sameNode(*a.terms[i], *b.terms[i]))
            return false;
    switch (a.type) {
    case Node::Const:
        return a.constant == b.constant;
    case Node::Truth:
        return sameOperand(a.a, b.a);
    case Node::Compare:
        return a.op == b.op && sameOperand(a.a, b.a) && sameOperand(a.b, b.b);
    default:
        return true;
    }
}

// Every row that matches the narrow node matches the wide one.
bool nodeNarrows(const Node& narrow, const Node& wide)
{
    if (narrow.type != wide.type || narrow.cs != wide.cs || narrow.terms.size() != wide.terms.size())
        return false;
    switch (narrow.type) {
    case Node::And:
    case Node::Or:
        // Term by term: each narrower term keeps the conjunction (disjunction) within the wider.
        for (size_t i = 0; i < narrow.terms.size(); ++i)
            if (!nodeNarrows(*narrow.terms[i], *wide.terms[i]))
                return false;
        return true;
    case Node::Compare:
        // The same field holding a longer text holds the shorter one inside it.
        if (narrow.seeksText && wide.seeksText && sameOperand(narrow.a, wide.a))
            return narrow.soughtText.contains(wide.soughtText);
        return sameNode(narrow, wide);
    default:
        // Under "not" a narrower term would widen the whole: only the same node will do.
        return sameNode(narrow, wide);
    }
}
} // namespace

bool FilterExpression::narrows(const FilterExpression& wider) const
{
    if (!wider.m_root)
        return true;
    if (!m_root || m_locale != wider.m_locale)
        return false;
    return nodeNarrows(*m_root, *wider.m_root);
}
