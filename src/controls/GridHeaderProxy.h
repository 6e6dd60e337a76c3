#pragma once

#include <QFont>
#include <QIdentityProxyModel>

class TDBGridC;

// The query's model as the grid shows it: titles from the grid's columns with the sort
// marker of the sorted one in bold, and the cells' alignment where a column sets its own.
// The titles the grid hands out elsewhere stay free of markers.
class GridHeaderProxy : public QIdentityProxyModel
{
    Q_OBJECT

public:
    explicit GridHeaderProxy(const TDBGridC* grid);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void setTitleFont(const QFont& font);
    void titlesChanged();

private:
    const TDBGridC* m_grid;
    QFont m_boldFont;
};
