#include "platform/report/ReportText.h"

#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace {
constexpr double kUnitsPerInch = 96;
constexpr double kPointsPerInch = 72;

Qt::Alignment alignmentFlag(CellAlignment alignment)
{
    switch (alignment) {
    case CellAlignment::Center:
        return Qt::AlignHCenter;
    case CellAlignment::Right:
        return Qt::AlignRight;
    case CellAlignment::Left:
        break;
    }
    return Qt::AlignLeft;
}

// QTextLayout breaks lines at the line separator only.
QString withLineSeparators(QString text)
{
    text.remove(QLatin1Char('\r'));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

struct Laid
{
    double height = 0;
    bool wider = false; // a word longer than the line
};

Laid layOut(QTextLayout& layout, double width, CellAlignment alignment)
{
    QTextOption option(alignmentFlag(alignment));
    option.setWrapMode(QTextOption::WordWrap);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.setCacheEnabled(true); // else drawing shapes the text a second time
    Laid laid;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, laid.height));
        laid.height += line.height();
        laid.wider = laid.wider || line.naturalTextWidth() > width;
    }
    layout.endLayout();
    return laid;
}

// A device whose logical resolution is 96 dpi, where measuring needs no painter.
const QPaintDevice* unitDevice()
{
    static const QImage image = [] {
        QImage i(1, 1, QImage::Format_Mono);
        i.setDotsPerMeterX(3780); // 96.012 dpi, which the image reports rounded: 96
        i.setDotsPerMeterY(3780);
        return i;
    }();
    return &image;
}
} // namespace

double FontUnitSize(const QFont& font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * kUnitsPerInch / kPointsPerInch;
}

QFont FontForDevice(const QFont& font, const QPaintDevice* device)
{
    QFont sized(font);
    sized.setPointSizeF(FontUnitSize(font) * kPointsPerInch / device->logicalDpiY());
    sized.setHintingPreference(QFont::PreferNoHinting);
    // Resolved once for the device, so that each cell's layout shares its font engine.
    return QFont(sized, device);
}

double TextCellHeight(const QString& text, const QFont& font, double width)
{
    const QPaintDevice* device = unitDevice();
    QTextLayout layout(withLineSeparators(text), FontForDevice(font, device));
    return layOut(layout, width - 2 * kCellGapX, CellAlignment::Left).height + 2 * kCellGapY;
}

void DrawTextCell(QPainter& painter, const QRectF& cell, double clipRight, const QString& text,
                  const QFont& deviceFont, CellAlignment alignment)
{
    if (text.isEmpty() || cell.left() >= clipRight)
        return;
    QTextLayout layout(withLineSeparators(text), deviceFont);
    const Laid laid = layOut(layout, cell.width() - 2 * kCellGapX, alignment);
    QRectF visible = cell;
    visible.setRight(std::min(cell.right(), clipRight));
    // Clipping costs a state change in a PDF: only for text that would leave its cell.
    const bool clip = laid.wider || laid.height + kCellGapY > cell.height() || visible.right() < cell.right();
    if (clip) {
        painter.save();
        painter.setClipRect(visible, Qt::IntersectClip);
    }
    layout.draw(&painter, cell.topLeft() + QPointF(kCellGapX, kCellGapY));
    if (clip)
        painter.restore();
}
