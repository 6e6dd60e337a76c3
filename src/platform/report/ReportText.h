#pragma once

#include "platform/report/ReportTypes.h"

#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;
class QPaintDevice;

// Text cells of a page. Fonts are sized in screen units (96 per inch) and the painter is scaled
// to those units, so a font is given the point size that makes it that many units high on the
// painter's device. Lines are laid out with design metrics, unhinted, so they break at the same
// words on a screen, a printer and a PDF writer, and the same layout measures and draws.

// Inner gaps of a cell between its edges and its text.
inline constexpr double kCellGapX = 2;
inline constexpr double kCellGapY = 1;

// The font's size in screen units: its pixel size, or its point size converted.
double FontUnitSize(const QFont& font);

// The font that is FontUnitSize(font) units high on a painter scaled to screen units on `device`,
// resolved for that device.
QFont FontForDevice(const QFont& font, const QPaintDevice* device);

// Height of `text` wrapped inside a cell `width` wide, gaps included, in screen units.
double TextCellHeight(const QString& text, const QFont& font, double width);

// Draws `text` inside `cell`, wrapped at its width, never outside it nor right of `clipRight`.
// `deviceFont` comes from FontForDevice for the painter's device.
void DrawTextCell(QPainter& painter, const QRectF& cell, double clipRight, const QString& text,
                  const QFont& deviceFont, CellAlignment alignment);
