/*
 * Presents a Query to Qt views as a flat table, with one column per visible field and one row per
 * row of the query's view. setQuery forwards the query's insert, remove, move, reset and change
 * signals to the matching begin/end model calls, so views see fine-grained changes. Around a sort,
 * persistent indexes are carried to their rows' new positions through row ids. Edits go back
 * through the query: setData moves its cursor, enters edit and sets the field, and sort sets the
 * query's index field names.
 */
#include "platform/data/QueryTableModel.h"

#include "platform/data/DbError.h"
#include "platform/data/Query.h"

#include <QHash>

QueryTableModel::QueryTableModel(Query* query, QObject* parent) : QAbstractTableModel(parent)
{
    setQuery(query);
}

void QueryTableModel::setQuery(Query* query)
{
    beginResetModel();
    // The old query's connections are dropped first, so its signals no longer reach this model.
    for (const auto& link : std::as_const(m_links))
        disconnect(link);
    m_links.clear();
    m_query = query;
    m_columns = visibleFields();
    if (query) {
        m_links << connect(query, &Query::viewAboutToBeReset, this, [this] { beginResetModel(); });
        m_links << connect(query, &Query::viewReset, this, [this] {
            // The columns are read again on reset, because the query's fields may have changed.
            m_columns = visibleFields();
            endResetModel();
        });
        m_links << connect(query, &Query::rowAboutToBeInserted, this,
                           [this](int row) { beginInsertRows({}, row, row); });
        m_links << connect(query, &Query::rowInserted, this, [this](int) { endInsertRows(); });
        m_links << connect(query, &Query::rowAboutToBeRemoved, this,
                           [this](int row) { beginRemoveRows({}, row, row); });
        m_links << connect(query, &Query::rowRemoved, this, [this](int) { endRemoveRows(); });
        m_links << connect(query, &Query::rowAboutToBeMoved, this, [this](int from, int to) {
            // Qt takes the destination as the row to insert before, counted before the removal, so
            // moving down needs to + 1: row 2 to 5 gives 6, row 5 to 1 gives 1.
            beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
        });
        m_links << connect(query, &Query::rowMoved, this, [this](int, int) { endMoveRows(); });
        m_links << connect(query, &Query::rowChanged, this, [this](int row) {
            // The whole row is refreshed; with no columns there would be no valid index to name.
            if (!m_columns.isEmpty())
                emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
        });
        m_links << connect(query, &Query::viewAboutToBeSorted, this, &QueryTableModel::onAboutToBeSorted);
        m_links << connect(query, &Query::viewSorted, this, &QueryTableModel::onSorted);
        m_links << connect(query, &Query::fieldsChanged, this, &QueryTableModel::onFieldsChanged);
        m_links << connect(query, &QObject::destroyed, this, [this] {
            // On destruction the model resets to no columns; the QPointer m_query then reads null,
            // so rowCount answers 0.
            beginResetModel();
            m_columns.clear();
            endResetModel();
        });
    }
    endResetModel();
}

QList<int> QueryTableModel::visibleFields() const
{
    QList<int> out;
    if (!m_query)
        return out;
    for (const auto& f : m_query->fields())
        if (f->isVisible())
            out << f->index();
    return out;
}

void QueryTableModel::onFieldsChanged()
{
    const QList<int> now = visibleFields();
    // Only a change in which fields are visible, or their order, needs a reset; otherwise only the
    // labels may differ, so just the header is refreshed.
    if (now != m_columns) {
        beginResetModel();
        m_columns = now;
        endResetModel();
    } else if (!m_columns.isEmpty()) {
        emit headerDataChanged(Qt::Horizontal, 0, int(m_columns.size()) - 1);
    }
}

void QueryTableModel::onAboutToBeSorted()
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Persistent indexes (selection, current item) are saved with the ids of their rows, since
    // positions change in a sort but ids do not.
    m_sortPersistent = persistentIndexList();
    m_sortRowIds.clear();
    for (const QModelIndex& i : std::as_const(m_sortPersistent))
        m_sortRowIds << m_query->rowIdAt(i.row());
}

void QueryTableModel::onSorted()
{
    QHash<int, int> rowOfId;
    for (int id : std::as_const(m_sortRowIds))
        rowOfId.insert(id, -1);
    // Each saved row id is mapped to its new position; an id not found keeps -1.
    for (int row = 0, n = m_query->recordCount(); row < n && !rowOfId.isEmpty(); ++row) {
        auto it = rowOfId.find(m_query->rowIdAt(row));
        if (it != rowOfId.end())
            *it = row;
    }
    QModelIndexList to;
    for (int i = 0; i < m_sortPersistent.size(); ++i)
        to << index(rowOfId.value(m_sortRowIds[i], -1), m_sortPersistent[i].column());
    changePersistentIndexList(m_sortPersistent, to);
    m_sortPersistent.clear();
    m_sortRowIds.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

bool QueryTableModel::isValidIndex(const QModelIndex& index) const
{
    // Indexes from another model are rejected, as are rows and columns past the current counts.
    return index.isValid() && index.model() == this && index.row() < rowCount() &&
           index.column() < columnCount();
}

int QueryTableModel::columnOf(const QString& fieldName) const
{
    if (!m_query)
        return -1;
    const Field* f = m_query->findField(fieldName);
    // Answers -1 when no field has that name or the field is not visible.
    return f ? int(m_columns.indexOf(f->index())) : -1;
}

int QueryTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_query ? 0 : m_query->recordCount();
}

int QueryTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant QueryTableModel::data(const QModelIndex& index, int role) const
{
    if (!m_query || !isValidIndex(index))
        return {};
    const int field = m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        // Display shows the query's text for the cell; Edit gives the raw value.
        return m_query->textAt(index.row(), field);
    case Qt::EditRole:
        return m_query->valueAt(index.row(), field);
    case Qt::TextAlignmentRole:
        return m_query->field(field).isNumeric() ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                                                 : QVariant();
    default:
        return {};
    }
}

QVariant QueryTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (!m_query || section < 0 || section >= m_columns.size())
        return {};
    return m_query->field(m_columns[section]).displayLabel();
}

Qt::ItemFlags QueryTableModel::flags(const QModelIndex& index) const
{
    if (!m_query || !isValidIndex(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    if (!m_query->field(m_columns[index.column()]).isReadOnly())
        f |= Qt::ItemIsEditable;
    return f;
}

bool QueryTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !m_query || !isValidIndex(index))
        return false;
    try {
        // recNo is 1-based, so model row 0 is record 1; the cursor moves only when it is
        // elsewhere.
        if (m_query->recNo() != index.row() + 1)
            m_query->moveTo(index.row() + 1);
        m_query->edit();
        m_query->field(m_columns[index.column()]).setValue(value);
        return true;
    } catch (const DbError&) {
        return false;
    }
}

void QueryTableModel::sort(int column, Qt::SortOrder order)
{
    if (!m_query || column < 0 || column >= m_columns.size())
        return;
    const QString name = m_query->field(m_columns[column]).name();
    try {
        // A descending sort on a field named price sets "price DESC".
        m_query->setIndexFieldNames(
            name + (order == Qt::DescendingOrder ? QStringLiteral(" DESC") : QStringLiteral(" ASC")));
    } catch (const DbError&) {
        // A grid sort that cannot apply leaves the order as it was.
    }
}
