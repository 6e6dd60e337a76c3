#include "platform/data/RowView.h"

#include "platform/data/DbError.h"

#include <QRegularExpression>
#include <algorithm>

struct RowView::FoldedKeys
{
    std::vector<std::vector<QString>> text;   // case-folded
    std::vector<std::vector<quint64>> prefix; // first characters packed; 0 for null or empty
};

namespace {
bool isText(Field::Kind kind)
{
    return kind == Field::Kind::String || kind == Field::Kind::Memo;
}
} // namespace

RowView::RowView(const RowSource& source) : m_source(source) {}

void RowView::setColumns(const QList<Column>& columns)
{
    m_columns = columns;
    m_filter = FilterExpression();
    m_sortKeys.clear();
}

FilterExpression RowView::bindFilter(const QString& text, Qt::CaseSensitivity cs) const
{
    FilterExpression filter = FilterExpression::parse(text);
    if (!filter.isEmpty())
        filter.bind(m_columns, cs);
    return filter;
}

std::vector<RowView::SortKey> RowView::parseSort(const QString& fieldNames) const
{
    static const QRegularExpression separator(QStringLiteral("[;,]"));
    std::vector<SortKey> keys;
    for (const QString& part : fieldNames.split(separator)) {
        const QString item = part.trimmed();
        if (item.isEmpty())
            continue;
        const QStringList words = item.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        int column = -1;
        for (int i = 0; i < m_columns.size() && column < 0; ++i)
            if (m_columns[i].name.compare(words.first(), Qt::CaseInsensitive) == 0)
                column = i;
        if (column < 0)
            throw DbError(QStringLiteral("Campo \"%1\" não encontrado").arg(words.first()));
        bool descending = false;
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
}

void RowView::setSortKeys(std::vector<SortKey> keys)
{
    m_sortKeys = std::move(keys);
}

bool RowView::passesFilter(int row) const
{
    return m_filter.isEmpty() || m_filter.matches(m_source.rowValues(row));
}

void RowView::rebuild()
{
    std::vector<int> rows;
    const int count = m_source.rowCount();
    rows.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        if (!m_source.isRowHidden(i) && passesFilter(i))
            rows.push_back(i);
    sortRows(rows);
    m_rows = std::move(rows);
}

void RowView::sort()
{
    sortRows(m_rows);
}

int RowView::positionOf(int row) const
{
    const auto it = std::find(m_rows.begin(), m_rows.end(), row);
    return it == m_rows.end() ? -1 : int(it - m_rows.begin());
}

void RowView::insert(int position, int row)
{
    m_rows.insert(m_rows.begin() + position, row);
}

void RowView::removeAt(int position)
{
    m_rows.erase(m_rows.begin() + position);
}

int RowView::sortedPosition(int position) const
{
    if (m_sortKeys.empty())
        return position;
    const int row = m_rows[size_t(position)];
    // Upper bound among the others: after every row that does not sort behind it.
    int low = 0, high = int(m_rows.size()) - 1;
    while (low < high) {
        const int mid = low + (high - low) / 2;
        const int other = m_rows[size_t(mid < position ? mid : mid + 1)];
        if (rowLess(row, other, nullptr))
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
    m_rows.insert(m_rows.begin() + to, row);
}

void RowView::renumber(const std::vector<int>& newNumber)
{
    std::vector<int> rows;
    rows.reserve(m_rows.size());
    for (int i : m_rows)
        if (newNumber[size_t(i)] >= 0)
            rows.push_back(newNumber[size_t(i)]);
    m_rows = std::move(rows);
}

bool RowView::rowLess(int a, int b, const FoldedKeys* folded) const
{
    // The rows' values are fetched only when the packed prefixes do not decide.
    const QList<QVariant>* ra = nullptr;
    const QList<QVariant>* rb = nullptr;
    auto compareValues = [&](int column, Field::Kind kind) {
        if (!ra) {
            ra = &m_source.rowValues(a);
            rb = &m_source.rowValues(b);
        }
        return Field::compare(kind, ra->at(column), rb->at(column), Qt::CaseInsensitive);
    };
    for (size_t k = 0; k < m_sortKeys.size(); ++k) {
        const SortKey& key = m_sortKeys[k];
        const Field::Kind kind = m_columns[key.column].kind;
        int c;
        if (isText(kind) && folded) {
            // Most pairs differ in their first characters: decide on the packed prefix alone.
            const quint64 pa = folded->prefix[k][size_t(a)], pb = folded->prefix[k][size_t(b)];
            if (pa != pb)
                return key.descending ? pa > pb : pa < pb;
            // Equal case-folded text keeps the load order (the sort is stable).
            c = pa == 0 ? compareValues(key.column, kind)
                        : QString::compare(folded->text[k][size_t(a)], folded->text[k][size_t(b)]);
        } else {
            c = compareValues(key.column, kind);
        }
        if (c != 0)
            return key.descending ? c > 0 : c < 0;
    }
    return false;
}

void RowView::sortRows(std::vector<int>& rows) const
{
    if (m_sortKeys.empty())
        return;
    // Case folding once per row, not once per comparison, keeps 100,000-row sorts quick.
    FoldedKeys folded;
    folded.text.resize(m_sortKeys.size());
    folded.prefix.resize(m_sortKeys.size());
    const size_t count = size_t(m_source.rowCount());
    for (size_t k = 0; k < m_sortKeys.size(); ++k) {
        const int column = m_sortKeys[k].column;
        if (!isText(m_columns[column].kind))
            continue;
        folded.text[k].resize(count);
        folded.prefix[k].resize(count);
        for (int i : rows) {
            const QVariant& v = m_source.rowValues(i).at(column);
            if (v.isNull())
                continue; // prefix 0: nulls first
            const QString f = v.toString().toCaseFolded();
            quint64 p = 0; // 0 also for empty text; such pairs take the full comparison
            for (int c = 0; c < 4 && c < f.size(); ++c)
                p |= quint64(f.at(c).unicode()) << (48 - 16 * c);
            folded.prefix[k][size_t(i)] = p;
            folded.text[k][size_t(i)] = f;
        }
    }
    std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return rowLess(a, b, &folded); });
}
