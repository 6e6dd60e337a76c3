#pragma once

#include <QAbstractTableModel>
#include <QPointer>

class Query;

// The rows of a query (filtered and sorted in memory) for a grid: one column per visible
// field, titled with its display label. Sorting a column sets the query's index field names.
class QueryTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit QueryTableModel(Query* query = nullptr, QObject* parent = nullptr);

    Query* query() const { return m_query; }
    void setQuery(Query* query);
    // The field shown in a column, or -1.
    int fieldIndex(int column) const
    {
        return column >= 0 && column < m_columns.size() ? m_columns[column] : -1;
    }
    int columnOf(const QString& fieldName) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Moves the query to the row and writes the field (the query enters edit state).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    QList<int> visibleFields() const;
    bool isValidIndex(const QModelIndex& index) const;
    void onFieldsChanged();
    void onAboutToBeSorted();
    void onSorted();

    QPointer<Query> m_query;
    QList<int> m_columns;
    QList<QMetaObject::Connection> m_links;
    QModelIndexList m_sortPersistent;
    QList<int> m_sortRowIds;
};
