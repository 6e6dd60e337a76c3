#pragma once

#include "platform/data/Field.h"
#include "platform/data/FilterExpression.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <vector>

// The rows a RowView shows, kept by their owner. A row is known by its number in the owner's
// storage; when rows are dropped there, the owner renumbers the view (RowView::renumber).
class RowSource
{
public:
    virtual ~RowSource() = default;
    virtual int rowCount() const = 0;
    virtual const QList<QVariant>& rowValues(int row) const = 0;
    // A row the view leaves out whatever the filter, such as a deleted row awaiting its write.
    virtual bool isRowHidden(int row) const = 0;
};

// The rows of a list as the user sees them: the source rows that pass a filter, in a stable
// sort by key columns (text without regard to case, nulls first), all in memory. The filter and
// the sort apply to every row when they change; an edited row is then put in its place alone.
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
    void clear() { m_rows.clear(); }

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
    struct FoldedKeys; // per sort key, per row: case-folded text and its packed first characters

    bool rowLess(int a, int b, const FoldedKeys* folded) const;
    void sortRows(std::vector<int>& rows) const;

    const RowSource& m_source;
    QList<Column> m_columns;
    FilterExpression m_filter;
    std::vector<SortKey> m_sortKeys;
    std::vector<int> m_rows; // source rows, in the order shown
};
