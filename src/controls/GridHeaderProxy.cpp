/*
 * Passes the query model through unchanged except for the cells' alignment and the horizontal
 * titles' text and font. Those are read from the grid each time the view asks for them.
 * titlesChanged makes the view re-read every horizontal title.
 */
#include "controls/GridHeaderProxy.h"

#include "controls/TDBGridC.h"

GridHeaderProxy::GridHeaderProxy(const TDBGridC* grid) : m_grid(grid) {}

QVariant GridHeaderProxy::data(const QModelIndex& index, int role) const
{
    if (role == Qt::TextAlignmentRole && index.isValid()) {
        // A column alignment of zero means the field's own, so the source model's alignment is
        // returned instead.
        if (const Qt::Alignment own = m_grid->columnAlignment(index.column()))
            return QVariant(int(own));
    }
    return QIdentityProxyModel::data(index, role);
}

QVariant GridHeaderProxy::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and sections outside the grid's columns go to the source untouched.
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QIdentityProxyModel::headerData(section, orientation, role);
    const TDBGridC::SortMark mark = m_grid->sortMark(section);
    switch (role) {
    case Qt::DisplayRole:
        switch (mark) {
        case TDBGridC::SortMark::Ascending:
            return m_grid->columnTitle(section) + TDBGridC::kMarcaCrescente;
        case TDBGridC::SortMark::Descending:
            return m_grid->columnTitle(section) + TDBGridC::kMarcaDecrescente;
        case TDBGridC::SortMark::None:
            break;
        }
        return m_grid->columnTitle(section);
    case Qt::FontRole:
        // Only the marked column's title turns bold; the others get an empty variant and keep the
        // header's default font.
        return mark == TDBGridC::SortMark::None ? QVariant() : QVariant(m_boldFont);
    default:
        return QIdentityProxyModel::headerData(section, orientation, role);
    }
}

void GridHeaderProxy::setTitleFont(const QFont& font)
{
    m_boldFont = font;
    m_boldFont.setBold(true);
    titlesChanged();
}

void GridHeaderProxy::titlesChanged()
{
    // With no columns there is no valid range to announce.
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}
