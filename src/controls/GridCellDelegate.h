#pragma once

#include <QStyledItemDelegate>

class TDBGridC;

// Paints the grid's cells: the alternating or selected background, the text, the marker
// pictures and then the host's own drawing. It draws the text itself instead of going through
// the style, so that a cell costs no more than its value's text.
class GridCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit GridCellDelegate(TDBGridC* grid);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // A host drawing hook that fails is logged once per paint of the grid.
    void startPaint() { m_hookFailed = false; }

private:
    void paintText(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    void paintMarker(QPainter* painter, const QRect& rect, const QModelIndex& index) const;
    void callDrawHook(QPainter* painter, const QRect& rect, const QModelIndex& index, bool selected) const;

    TDBGridC* m_grid;
    mutable bool m_hookFailed = false;
};
