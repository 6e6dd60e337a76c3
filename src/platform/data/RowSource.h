#pragma once

#include <QByteArrayView>
#include <QList>
#include <QVariant>
#include <optional>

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
    // One value of a row. A source holding rows in another form answers it without building the
    // row's list, so that filtering and sorting a long list do not.
    virtual QVariant cell(int row, int column) const { return rowValues(row).at(column); }
    // The text of a text cell as UTF-8 bytes without a copy, where the source holds it so (a
    // loaded row not yet read); none else, and for null. Valid until the source changes.
    virtual std::optional<QByteArrayView> cellUtf8(int /*row*/, int /*column*/) const { return std::nullopt; }
};
