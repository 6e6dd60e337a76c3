#pragma once

#include "platform/data/Field.h"
#include "platform/data/FilterExpression.h"
#include "platform/data/RowSource.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <vector>

// The rows of a list as the user sees them: the source rows that pass a filter, sorted by key
// columns (text as Portuguese orders it, nulls first) and among equals in the source's order, all
// in memory. The filter and the sort apply to every row when they change (a filter that only
// narrows the one before to the rows shown); an edited row is then put in its place alone.
// Positions count from 0 in the order shown.
class RowView
{
public:
    using Column = FilterExpression::Column;
    struct SortKey
    {
        int column;
        bool descending;
    };

    explicit RowView(const RowSource& source);

    // The columns the filter and sort texts name, in row order. Drops the filter and the sort.
    void setColumns(const QList<Column>& columns);
    const QList<Column>& columns() const { return m_columns; }

    // A filter text bound to the columns; blank text gives an empty expression that every row
    // passes. Throws FilterError.
    FilterExpression bindFilter(const QString& text, Qt::CaseSensitivity cs) const;
    // Sort keys such as " nomecidade DESC , uf" or "uf;nomecidade"; blank: the source's order.
    // Throws DbError for an unknown column or a word other than ASC/DESC.
    std::vector<SortKey> parseSort(const QString& fieldNames) const;

    // Both take effect at the next rebuild() (the sort also at sort()).
    void setFilter(FilterExpression filter);
    void setSortKeys(std::vector<SortKey> keys);
    bool isFiltered() const { return !m_filter.isEmpty(); }
    const std::vector<SortKey>& sortKeys() const { return m_sortKeys; }

    // Shows every source row that is not hidden and passes the filter, sorted.
    void rebuild();
    // Sorts the rows shown by the current keys without filtering them again.
    void sort();
    void clear();
    // setFilter() and rebuild() in one, looking only at the rows shown when the new filter
    // narrows the current one (FilterExpression::narrows) and they are still those a rebuild
    // would show.
    void applyFilter(FilterExpression filter);
    // The owner changed source rows in place (values, hidden or not) without putting them in
    // their place one by one: the next filter looks at every row again.
    void sourceChanged() { m_current = false; }

    int size() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    // The source row shown at a position.
    int rowAt(int position) const { return m_rows[size_t(position)]; }
    // The position of a source row, or -1 when it is not shown.
    int positionOf(int row) const;
    const std::vector<int>& rows() const { return m_rows; }

    // Keeping the view in step with edits of single rows.
    bool passesFilter(int row) const;
    void insert(int position, int row);
    void removeAt(int position);
    // Where the row shown at a position belongs by the sort, counted among the others (the view
    // without it); the position itself when there is no sort.
    int sortedPosition(int position) const;
    // Takes the row out at from and puts it back at to, counted among the others.
    void move(int from, int to);
    // After the source dropped rows: newNumber[old row] is the row's new number, or -1 when gone.
    void renumber(const std::vector<int>& newNumber);

private:
    // Orders two values of a key column, nulls first, text by comparePortuguese.
    int compareCells(int column, const QVariant& a, const QVariant& b) const;
    bool rowLess(int a, int b) const;
    // By the keys, then by row number (RowSorting.cpp).
    void sortRows(std::vector<int>& rows) const;
    void sortRun(std::vector<int>& run, size_t firstKey) const;

    const RowSource& m_source;
    QList<Column> m_columns;
    FilterExpression m_filter;
    std::vector<SortKey> m_sortKeys;
    std::vector<int> m_rows; // source rows, in the order shown
    // Whether m_rows are the rows a rebuild would show, and in its order.
    bool m_current = false;
    bool m_sorted = false;
};
