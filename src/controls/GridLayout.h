#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// One column of a data grid as the user laid it out. Sort markers are not part of it: they
// belong to the moment, not to the layout a user keeps.
struct GridColumn
{
    QString field;
    QString title; // empty: the field's display label
    int width = 0; // pixels, kept while the column is hidden
    bool visible = true;
    int order = 0;     // position on screen, 0 = leftmost
    int alignment = 0; // Qt::Alignment of the cells; 0: the field's own

    friend bool operator==(const GridColumn&, const GridColumn&) = default;
};

// The columns for a model whose fields are `fields`, in that (model) order: a field listed in
// `previous` keeps its settings and its place among the others; a field new to the list comes
// after them, made by `makeDefault`. Orders come out as 0..n-1.
QList<GridColumn> reconcileGridColumns(const QList<GridColumn>& previous, const QStringList& fields,
                                       const std::function<GridColumn(const QString& field)>& makeDefault);

// A versioned, self-checking encoding of a column list, as the form settings store it.
QByteArray encodeGridLayout(const QList<GridColumn>& columns);
// The columns, or nothing when the bytes are not a whole layout of this version; `reason`
// then says why (for the log).
std::optional<QList<GridColumn>> decodeGridLayout(const QByteArray& bytes, QString* reason = nullptr);
