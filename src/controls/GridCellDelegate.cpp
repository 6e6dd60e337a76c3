/*
 * Paints one grid cell per call: the grid's background colour for the row, then either a marker
 * picture or the elided text, then the host's draw hook on top. The grid calls startPaint before
 * each paint of the view, so the flag that limits logging of hook errors resets once per paint,
 * not once per cell.
 */
#include "controls/GridCellDelegate.h"

#include "base/uFuncoesUteis.h"
#include "controls/TDBGridC.h"

#include <QPainter>
#include <algorithm>
#include <exception>

namespace {
constexpr int kTextMargin = 3;
}

GridCellDelegate::GridCellDelegate(TDBGridC* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

void GridCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const
{
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QColor background = m_grid->cellBackground(index.row(), selected);
    painter->fillRect(option.rect, background);
    // Pictures replace the text only when the column is a marker column and the grid has markers
    // on and both pictures set. Otherwise a marker column shows its value as text.
    if (m_grid->isMarkerColumn(index.column()) && m_grid->drawsMarkerPictures())
        paintMarker(painter, option.rect, index);
    else
        paintText(painter, option, index);
    if (m_grid->_OnDrawColumnCell)
        callDrawHook(painter, option.rect, index, selected);
}

void GridCellDelegate::paintText(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return;
    // The model's alignment wins. With none, the text sits left and vertically centred.
    // Single-line is forced so that a long value cannot wrap inside the fixed-height row.
    const QVariant align = index.data(Qt::TextAlignmentRole);
    const int flags =
        (align.isValid() ? align.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter)) | Qt::TextSingleLine;
    const QRect box = option.rect.adjusted(kTextMargin, 0, -kTextMargin, 0);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    painter->setPen(TDBGridC::cellForeground(selected));
    // Eliding is only computed for text that does not fit. Example: a 100-pixel cell leaves a
    // 94-pixel box after the 3-pixel margin on each side, so wider text is cut with an ellipsis at
    // 94 pixels.
    if (option.fontMetrics.horizontalAdvance(text) <= box.width())
        painter->drawText(box, flags, text);
    else
        painter->drawText(box, flags, option.fontMetrics.elidedText(text, Qt::ElideRight, box.width()));
}

void GridCellDelegate::paintMarker(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    // The cell's edit value, taken as a bool, picks the picture.
    const QPixmap& picture = index.data(Qt::EditRole).toBool() ? m_grid->_12ImgTrue() : m_grid->_13ImgFalse();
    // Both pictures are placed by the width of the true one, so they line up.
    const int left = rect.left() + std::max(0, (rect.width() - m_grid->_12ImgTrue().width()) / 2);
    painter->drawPixmap(left, rect.top(), picture);
}

void GridCellDelegate::callDrawHook(QPainter* painter, const QRect& rect, const QModelIndex& index,
                                    bool selected) const
{
    // No alert from inside a paint: it would paint again and fail again.
    QString error;
    // The painter's state is saved and restored around the hook, so pens, fonts or clipping set by
    // the host do not carry into the next cell.
    painter->save();
    try {
        m_grid->_OnDrawColumnCell(painter, rect, index.row(), index.column(), selected);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = QStringLiteral("Erro desconhecido");
    }
    painter->restore();
    // Only the first failure in a paint is logged; later cells failing in the same paint are
    // dropped without a log entry.
    if (!error.isEmpty() && !m_hookFailed) {
        m_hookFailed = true;
        GravaLogErro(QStringLiteral("TDBGridC"), QString(), false, error,
                     m_grid->objectName() + QStringLiteral("._OnDrawColumnCell"));
    }
}
