/*
 * Keeps the list of source row numbers the view shows, filtered and sorted, with two flags that
 * say whether that list can be narrowed in place. setColumns resets the filter and the sort.
 * setFilter and setSortKeys only store their value and clear a flag; rebuild then applies both
 * over every source row. applyFilter reuses the rows shown when the new filter narrows the old one
 * and the list is both current and sorted. Single-row edits go through insert, removeAt, move and
 * renumber, and each clears m_current so the next filter scans the whole source again.
 */
#include "platform/data/RowView.h"

#include "platform/data/DbError.h"
#include "platform/data/PortugueseCollation.h"

#include <QRegularExpression>
#include <algorithm>

namespace {
bool isText(Field::Kind kind)
{
    return kind == Field::Kind::String || kind == Field::Kind::Memo;
}

QString textOf(const QVariant& v)
{
    // Uses a string variant's QString directly instead of going through toString; any other type
    // is converted.
    return v.typeId() == QMetaType::QString ? *static_cast<const QString*>(v.constData()) : v.toString();
}
} // namespace

RowView::RowView(const RowSource& source) : m_source(source) {}

void RowView::setColumns(const QList<Column>& columns)
{
    m_columns = columns;
    // The filter and the sort keys were bound to the old column list, so both are dropped.
    m_filter = FilterExpression();
    m_sortKeys.clear();
    m_current = false;
}

FilterExpression RowView::bindFilter(const QString& text, Qt::CaseSensitivity cs) const
{
    FilterExpression filter = FilterExpression::parse(text);
    // An empty expression is left unbound; passesFilter accepts every row for it without calling
    // matches.
    if (!filter.isEmpty())
        filter.bind(m_columns, cs);
    return filter;
}

std::vector<RowView::SortKey> RowView::parseSort(const QString& fieldNames) const
{
    // Items are split on ';' or ','; within an item, spaces separate the column name from an
    // optional ASC or DESC.
    static const QRegularExpression separator(QStringLiteral("[;,]"));
    std::vector<SortKey> keys;
    for (const QString& part : fieldNames.split(separator)) {
        const QString item = part.trimmed();
        if (item.isEmpty())
            continue;
        const QStringList words = item.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        int column = -1;
        // The first column whose name matches, ignoring case, wins when names repeat.
        for (int i = 0; i < m_columns.size() && column < 0; ++i)
            if (m_columns[i].name.compare(words.first(), Qt::CaseInsensitive) == 0)
                column = i;
        if (column < 0)
            throw DbError(QStringLiteral("Campo \"%1\" não encontrado").arg(words.first()));
        bool descending = false;
        // "uf desc" sorts descending, "uf" or "uf ASC" ascending, and "uf x" or "uf asc extra"
        // throw.
        if (words.size() == 2 && words[1].compare(QLatin1String("desc"), Qt::CaseInsensitive) == 0)
            descending = true;
        else if (words.size() > 2 ||
                 (words.size() == 2 && words[1].compare(QLatin1String("asc"), Qt::CaseInsensitive) != 0))
            throw DbError(QStringLiteral("Ordenação inválida: \"%1\"").arg(item));
        keys.push_back({column, descending});
    }
    return keys;
}

void RowView::setFilter(FilterExpression filter)
{
    m_filter = std::move(filter);
    m_current = false;
}

void RowView::setSortKeys(std::vector<SortKey> keys)
{
    m_sortKeys = std::move(keys);
    // Only m_sorted is cleared because the rows shown are still the filtered set; applyFilter will
    // not narrow in place until rebuild or sort orders them again.
    m_sorted = false;
}

bool RowView::passesFilter(int row) const
{
    return m_filter.isEmpty() || m_filter.matches(m_source, row);
}

void RowView::rebuild()
{
    // Rows are gathered in source order, so before sorting they already stand in ascending row
    // number, the order ties keep.
    std::vector<int> rows;
    const int count = m_source.rowCount();
    rows.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        if (!m_source.isRowHidden(i) && passesFilter(i))
            rows.push_back(i);
    sortRows(rows);
    m_rows = std::move(rows);
    // Setting both flags records that m_rows is exactly what a rebuild shows, which opens
    // applyFilter's narrowing path.
    m_current = m_sorted = true;
}

void RowView::applyFilter(FilterExpression filter)
{
    // Narrowing in place needs m_rows to be exactly a rebuild's result; after an insert or
    // sourceChanged, rows missing from the view could pass the new filter.
    if (!m_current || !m_sorted || !filter.narrows(m_filter)) {
        setFilter(std::move(filter));
        rebuild();
        return;
    }
    // Every row the new filter lets through is shown already, in its place.
    m_filter = std::move(filter);
    // An empty filter passes every row, so none of those shown can be dropped.
    if (m_filter.isEmpty())
        return;
    // The rows are read in the source's order, which is the order they lie in memory: on a long
    // list several times faster than in the order shown.
    const int count = m_source.rowCount();
    // keep marks the shown rows by source number, is refiltered in ascending row order, and then
    // removes the rest while the display order stays as it was.
    std::vector<bool> keep(size_t(count), false);
    for (int row : m_rows)
        keep[size_t(row)] = true;
    for (int row = 0; row < count; ++row)
        if (keep[size_t(row)])
            keep[size_t(row)] = passesFilter(row);
    m_rows.erase(
        std::remove_if(m_rows.begin(), m_rows.end(), [&keep](int row) { return !keep[size_t(row)]; }),
        m_rows.end());
}

void RowView::sort()
{
    sortRows(m_rows);
    m_sorted = true;
}

void RowView::clear()
{
    m_rows.clear();
    // The empty list is not what a rebuild would show, so the next applyFilter rebuilds.
    m_current = false;
}

int RowView::positionOf(int row) const
{
    const auto it = std::find(m_rows.begin(), m_rows.end(), row);
    // This is a linear search over the positions shown.
    return it == m_rows.end() ? -1 : int(it - m_rows.begin());
}

void RowView::insert(int position, int row)
{
    m_rows.insert(m_rows.begin() + position, row);
    // An edit clears m_current but leaves m_sorted; callers place rows with sortedPosition to keep
    // the order.
    m_current = false;
}

void RowView::removeAt(int position)
{
    m_rows.erase(m_rows.begin() + position);
    m_current = false;
}

int RowView::sortedPosition(int position) const
{
    if (m_sortKeys.empty())
        return position;
    // The search runs over the size() - 1 other rows: index mid maps to mid + 1 once it reaches
    // position, which skips the row itself. For example, with keys 1, 3, 5, 7, 9 and the 5 at
    // position 2, mid 2 reads key 7 (high = 2), then mid 1 reads key 3 (low = 2), and the result
    // is 2.
    const int row = m_rows[size_t(position)];
    // Upper bound among the others: after every row that does not sort behind it.
    int low = 0, high = int(m_rows.size()) - 1;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        const int other = m_rows[size_t(mid < position ? mid : mid + 1)];
        // Equal rows do not sort behind it, so an edited row lands after its equals.
        if (rowLess(row, other))
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

void RowView::move(int from, int to)
{
    const int row = m_rows[size_t(from)];
    m_rows.erase(m_rows.begin() + from);
    // to counts among the others because the row is erased before it is inserted, which matches
    // sortedPosition's result.
    m_rows.insert(m_rows.begin() + to, row);
    m_current = false;
}

void RowView::renumber(const std::vector<int>& newNumber)
{
    std::vector<int> rows;
    rows.reserve(m_rows.size());
    // Rows whose new number is -1 are dropped; the rest keep their place and take their new
    // numbers.
    for (int i : m_rows)
        if (newNumber[size_t(i)] >= 0)
            rows.push_back(newNumber[size_t(i)]);
    m_rows = std::move(rows);
    m_current = false;
}

int RowView::compareCells(int column, const QVariant& a, const QVariant& b) const
{
    const Field::Kind kind = m_columns[column].kind;
    // Non-text kinds and pairs with a null go to Field::compare; only two non-null text values are
    // compared by comparePortuguese.
    if (!isText(kind) || a.isNull() || b.isNull())
        return Field::compare(kind, a, b, Qt::CaseInsensitive);
    return comparePortuguese(textOf(a), textOf(b));
}

bool RowView::rowLess(int a, int b) const
{
    // Keys are tried in order, and the first unequal pair decides, reversed for a descending key.
    for (const SortKey& key : m_sortKeys) {
        const int c = compareCells(key.column, m_source.cell(a, key.column), m_source.cell(b, key.column));
        if (c != 0)
            return key.descending ? c > 0 : c < 0;
    }
    // Rows equal on every key are not less in either direction.
    return false;
}
