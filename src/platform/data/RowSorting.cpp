// Sorting a view's rows by its keys and, among equals, by row number: a sort gives the same
// order whatever order the rows were in, which lets a narrowing filter keep the order it finds.
//
// A long list is sorted without holding a text per row. A first pass orders the rows by the keys
// before the first text key and by the start of that one's collation weights; runs of rows equal
// so far are then ordered by the whole keys, reading their cells again.

#include "platform/data/PortugueseCollation.h"
#include "platform/data/RowView.h"

#include <algorithm>
#include <numeric>

namespace {
bool isText(Field::Kind kind)
{
    return kind == Field::Kind::String || kind == Field::Kind::Memo;
}

SortPrefix prefixOf(const RowSource& source, int row, int column)
{
    if (const std::optional<QByteArrayView> bytes = source.cellUtf8(row, column))
        if (const std::optional<SortPrefix> prefix = sortPrefix(*bytes))
            return *prefix;
    const QVariant v = source.cell(row, column);
    if (v.isNull())
        return {}; // as empty text: the second pass tells them apart
    if (v.typeId() == QMetaType::QString)
        return sortPrefix(*static_cast<const QString*>(v.constData()));
    return sortPrefix(v.toString());
}
} // namespace

void RowView::sortRows(std::vector<int>& rows) const
{
    if (m_sortKeys.empty()) {
        if (!std::is_sorted(rows.begin(), rows.end()))
            std::sort(rows.begin(), rows.end());
        return;
    }
    const size_t n = rows.size();
    size_t textKey = 0; // the first text key: its prefix ends the first pass
    while (textKey < m_sortKeys.size() && !isText(m_columns[m_sortKeys[textKey].column].kind))
        ++textKey;
    const bool hasText = textKey < m_sortKeys.size();

    std::vector<std::vector<QVariant>> values(textKey, std::vector<QVariant>(n));
    std::vector<SortPrefix> prefixes(hasText ? n : 0);
    // The cells are read in the source's order, the order they lie in memory.
    std::vector<int> positionOfRow(size_t(m_source.rowCount()), -1);
    for (size_t i = 0; i < n; ++i)
        positionOfRow[size_t(rows[i])] = int(i);
    for (int row = 0; row < m_source.rowCount(); ++row) {
        const int i = positionOfRow[size_t(row)];
        if (i < 0)
            continue;
        for (size_t k = 0; k < textKey; ++k)
            values[k][size_t(i)] = m_source.cell(row, m_sortKeys[k].column);
        if (hasText)
            prefixes[size_t(i)] = prefixOf(m_source, row, m_sortKeys[textKey].column);
    }
    auto firstLess = [&](int p, int q) {
        for (size_t k = 0; k < textKey; ++k) {
            const SortKey& key = m_sortKeys[k];
            const int c = compareCells(key.column, values[k][size_t(p)], values[k][size_t(q)]);
            if (c != 0)
                return key.descending ? c > 0 : c < 0;
        }
        if (!hasText || prefixes[size_t(p)] == prefixes[size_t(q)])
            return false;
        const bool less = prefixes[size_t(p)] < prefixes[size_t(q)];
        return m_sortKeys[textKey].descending ? !less : less;
    };
    std::vector<int> order(n); // positions in rows
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), firstLess);

    std::vector<int> sorted(n);
    std::vector<int> run;
    for (size_t start = 0; start < n;) {
        size_t end = start + 1;
        while (end < n && !firstLess(order[start], order[end]))
            ++end;
        run.clear();
        for (size_t i = start; i < end; ++i)
            run.push_back(rows[size_t(order[i])]);
        if (run.size() > 1)
            sortRun(run, textKey);
        std::copy(run.begin(), run.end(), sorted.begin() + qsizetype(start));
        start = end;
    }
    rows = std::move(sorted);
}

// Rows equal in the keys before firstKey: ordered by the keys from there, then by row number.
void RowView::sortRun(std::vector<int>& run, size_t firstKey) const
{
    const size_t keys = m_sortKeys.size() - firstKey;
    std::vector<QVariant> cells(run.size() * keys);
    for (size_t i = 0; i < run.size(); ++i)
        for (size_t k = 0; k < keys; ++k)
            cells[i * keys + k] = m_source.cell(run[i], m_sortKeys[firstKey + k].column);
    std::vector<int> order(run.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int p, int q) {
        for (size_t k = 0; k < keys; ++k) {
            const SortKey& key = m_sortKeys[firstKey + k];
            const int c = compareCells(key.column, cells[size_t(p) * keys + k], cells[size_t(q) * keys + k]);
            if (c != 0)
                return key.descending ? c > 0 : c < 0;
        }
        return run[size_t(p)] < run[size_t(q)];
    });
    std::vector<int> sorted(run.size());
    for (size_t i = 0; i < run.size(); ++i)
        sorted[i] = run[size_t(order[i])];
    run = std::move(sorted);
}
