/*
 * Lays out and paints a banded A4 report. The constructor sums the summed columns once, converts
 * the paper less its margins to screen units, sizes the title band to its heading, and calls
 * paginate. paginate fixes how many rows fit on the first and the later pages, and whether the
 * footer needs a page of its own. describePage then emits each page's frames, lines, shading and
 * texts to a ReportPageSink: PainterSink draws them, and TextSink keeps only the non-empty texts.
 * Fonts live in one vector, the columns' first and then one per FontRole, reached through
 * fontIndex.
 */
#include "platform/report/ReportLayout.h"

#include "platform/report/ReportFormat.h"
#include "platform/report/ReportText.h"

#include <QPageSize>
#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace {
// 96 units to the inch over 25.4 mm to the inch gives about 3.78 units per millimetre.
constexpr double kUnitsPerMm = 96 / 25.4;
constexpr double kMarginMm = 5;
constexpr double kTitleBandHeight = 64.2519685;
constexpr double kColumnStart = 2; // the first column's left; also the gap between columns
constexpr double kNoteHeight = 19;
constexpr double kDateWidth = 100;
constexpr double kDateHeight = 16;
constexpr double kCompanyHeight = 18;
constexpr double kTopGap = 2; // between the title band's frame and its heading
constexpr double kEpsilon = 1e-6;
const QColor kShade(228, 228, 228);

QFont arial(int pixels)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    return font;
}

QSizeF paperMm(ReportOrientation orientation)
{
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    return orientation == ReportOrientation::Portrait ? a4 : a4.transposed();
}

// Whole rows that fit in `space`.
int rowsIn(double space, double rowHeight)
{
    // kEpsilon keeps floating error from losing a row: 100 units at row height 20 gives 5 even if
    // the division yields 4.9999999. Negative space gives 0.
    return std::max(0, int(std::floor(space / rowHeight + kEpsilon)));
}
} // namespace

// What a page is made of, in screen units from the top-left corner inside the margins.
class ReportPageSink
{
public:
    virtual ~ReportPageSink() = default;
    // Only text is required; the empty defaults let TextSink ignore drawing.
    virtual void fill(const QRectF& /*area*/) {}
    virtual void frame(const QRectF& /*area*/) {}
    virtual void line(const QPointF& /*from*/, const QPointF& /*to*/) {}
    virtual void text(const QRectF& cell, const QString& text, int font, CellAlignment alignment) = 0;
};

namespace {
class PainterSink final : public ReportPageSink
{
public:
    PainterSink(QPainter& painter, const std::vector<QFont>& fonts, double clipRight)
        : m_painter(painter), m_clipRight(clipRight)
    {
        // Each font is resolved for the painter's device once for each page painted, rather than
        // once per cell.
        m_fonts.reserve(fonts.size());
        for (const QFont& font : fonts)
            m_fonts.push_back(FontForDevice(font, painter.device()));
        m_painter.setPen(QPen(Qt::black, 1));
        m_painter.setBrush(Qt::NoBrush);
    }
    void fill(const QRectF& area) override { m_painter.fillRect(area, kShade); }
    void frame(const QRectF& area) override { m_painter.drawRect(area); }
    void line(const QPointF& from, const QPointF& to) override { m_painter.drawLine(from, to); }
    void text(const QRectF& cell, const QString& text, int font, CellAlignment alignment) override
    {
        // font is an index into the fonts vector: either a column's index or a role's fontIndex.
        DrawTextCell(m_painter, cell, m_clipRight, text, m_fonts[size_t(font)], alignment);
    }

private:
    QPainter& m_painter;
    double m_clipRight;
    std::vector<QFont> m_fonts;
};

class TextSink final : public ReportPageSink
{
public:
    QStringList texts;
    void text(const QRectF&, const QString& text, int, CellAlignment) override
    {
        if (!text.isEmpty())
            texts.append(text);
    }
};
} // namespace

ReportLayout::ReportLayout(ReportDefinition definition, const ReportRows& rows)
    : m_definition(std::move(definition)), m_rows(rows), m_rowCount(rows.rowCount())
{
    // A definition without a print time gets the construction time, so every page shows the same
    // date and time.
    if (!m_definition.printedAt.isValid())
        m_definition.printedAt = QDateTime::currentDateTime();
    const QList<ReportColumn>& columns = m_definition.columns;
    for (const ReportColumn& column : columns)
        m_fonts.push_back(column.font);
    // The note uses the first column's font, or Arial at 13 px when there are no columns.
    const QFont noteFont = columns.isEmpty() ? arial(13) : columns.first().font;
    // Pushed in FontRole order, title first; fontIndex depends on this order following the
    // columns.
    for (const QFont& font : {arial(19), arial(13), arial(11), arial(13), noteFont})
        m_fonts.push_back(font);

    // The sums in one pass over the rows, the only one before printing.
    m_sums.assign(size_t(columns.size()), 0.0);
    // Listing the summed columns first lets the loop skip the rows entirely when none is summed,
    // and read only those cells otherwise.
    std::vector<int> summed;
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].sum)
            summed.push_back(c);
    for (int r = 0; r < m_rowCount && !summed.empty(); ++r)
        for (int c : summed) {
            const QVariant value = m_rows.value(r, c);
            // Null and non-numeric values are left out of the sum.
            if (IsReportNumber(value))
                m_sums[size_t(c)] += value.toDouble();
        }

    // Portrait A4 is 210 by 297 mm; less 5 mm on each side it is 200 by 287 mm, about 755.9 by
    // 1084.7 units.
    const QSizeF body = paperMm(m_definition.orientation) - QSizeF(2 * kMarginMm, 2 * kMarginMm);
    m_width = body.width() * kUnitsPerMm;
    m_bodyHeight = body.height() * kUnitsPerMm;
    m_headingHeight = TextCellHeight(m_definition.title, m_fonts[size_t(fontIndex(TitleFont))], m_width);
    // The band grows by the heading's lines beyond the first.
    const double oneLine =
        TextCellHeight(QStringLiteral("X"), m_fonts[size_t(fontIndex(TitleFont))], m_width);
    // A one-line heading leaves the band at its base height; each further line adds its own
    // height.
    m_titleHeight = kTitleBandHeight + std::max(0.0, m_headingHeight - oneLine);
    paginate();
}

void ReportLayout::paginate()
{
    const double h = m_definition.rowHeight;
    // The page header band is one row plus 4 units high, and the page-number strip at the foot is
    // one row.
    const double pageSpace = m_bodyHeight - (h + 4) - h; // less the page header and footer
    // The first page also carries the title band, and it may have room for no rows at all.
    m_firstPageRows = rowsIn(pageSpace - m_titleHeight, h);
    // Forced to at least 1, so the division below never divides by zero and each later page takes
    // rows.
    m_pageRows = std::max(1, rowsIn(pageSpace, h));
    int rowPages = 1;
    // For example, with 30 first-page rows, 40 per later page and 100 rows: 1 + (70 + 39) / 40 = 3
    // pages of rows, the last holding 30.
    if (m_rowCount > m_firstPageRows)
        rowPages += (m_rowCount - m_firstPageRows + m_pageRows - 1) / m_pageRows;
    const int lastRows = m_rowCount - firstRowOfPage(rowPages - 1);
    // The space left under the last page's rows; the title band counts only when that page is also
    // the first.
    const double left = pageSpace - (rowPages == 1 ? m_titleHeight : 0) - lastRows * h;
    // A note footer is at least kNoteHeight high; the sums footer is one row.
    const double footer = m_definition.footerNote.isEmpty() ? h : std::max(h, kNoteHeight);
    // A footer that does not fit goes to a page of its own, with the column titles above it.
    m_pageCount = left + kEpsilon >= footer ? rowPages : rowPages + 1;
}

int ReportLayout::firstRowOfPage(int index) const
{
    // Clamped to the row count, so an extra footer-only page starts and ends at the end and holds
    // no rows.
    return index == 0 ? 0 : std::min(m_rowCount, m_firstPageRows + (index - 1) * m_pageRows);
}

int ReportLayout::endRowOfPage(int index) const
{
    return std::min(m_rowCount, m_firstPageRows + index * m_pageRows);
}

QPageLayout ReportLayout::pageLayout() const
{
    QPageLayout layout(QPageSize(QPageSize::A4),
                       m_definition.orientation == ReportOrientation::Portrait ? QPageLayout::Portrait
                                                                               : QPageLayout::Landscape,
                       QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm), QPageLayout::Millimeter);
    // Full-page mode puts the origin at the paper's corner, so paintPage applies the margin
    // itself.
    layout.setMode(QPageLayout::FullPageMode);
    return layout;
}

QSizeF ReportLayout::pageSize() const
{
    return paperMm(m_definition.orientation) * kUnitsPerMm;
}

void ReportLayout::paintPage(int index, QPainter& painter) const
{
    const QPaintDevice* device = painter.device();
    painter.save();
    // One unit becomes 1/96 inch on the device: at 1200 dpi that is 12.5 device pixels.
    painter.scale(device->logicalDpiX() / 96.0, device->logicalDpiY() / 96.0);
    // Moves the origin inside the margins, about 18.9 units from each edge.
    painter.translate(kMarginMm * kUnitsPerMm, kMarginMm * kUnitsPerMm);
    PainterSink sink(painter, m_fonts, m_width);
    describePage(index, sink);
    painter.restore();
}

QStringList ReportLayout::pageTexts(int index) const
{
    TextSink sink;
    describePage(index, sink);
    return sink.texts;
}

void ReportLayout::describePage(int index, ReportPageSink& sink) const
{
    // An out-of-range index describes nothing at all.
    if (index < 0 || index >= m_pageCount)
        return;
    const double h = m_definition.rowHeight;
    double y = 0;
    if (index == 0) {
        describeTitle(sink);
        y = m_titleHeight;
    }
    describeHeader(y, sink);
    y += h + 4;
    for (int row = firstRowOfPage(index), end = endRowOfPage(index); row < end; ++row, y += h)
        describeRow(row, y, sink);
    // Only the last page gets the footer. On an extra footer page the row loop runs zero times, so
    // the footer sits right under the column titles.
    if (index == m_pageCount - 1)
        describeFooter(y, sink);
    // The page number fills the one-row strip at the body's foot that paginate kept free.
    sink.text(QRectF(0, m_bodyHeight - h, m_width, h),
              QStringLiteral("%1 de %2").arg(index + 1).arg(m_pageCount), fontIndex(PageNumberFont),
              CellAlignment::Right);
}

void ReportLayout::describeTitle(ReportPageSink& sink) const
{
    const double companyTop = kTopGap + m_headingHeight;
    sink.frame(QRectF(0, 0, m_width, m_titleHeight));
    sink.text(QRectF(0, kTopGap, m_width, m_headingHeight), m_definition.title, fontIndex(TitleFont),
              CellAlignment::Center);
    sink.text(QRectF(0, companyTop, m_width, kCompanyHeight), m_definition.company, fontIndex(CompanyFont),
              CellAlignment::Center);
    // The date and time stack in the band's bottom-right corner, kTopGap inside the frame, with
    // the time one kDateHeight below the date.
    const QRectF date(m_width - kDateWidth - kTopGap, m_titleHeight - 2 * kDateHeight - kTopGap, kDateWidth,
                      kDateHeight);
    sink.text(date, m_definition.printedAt.toString(QStringLiteral("dd/MM/yyyy")), fontIndex(DateFont),
              CellAlignment::Right);
    sink.text(date.translated(0, kDateHeight), m_definition.printedAt.toString(QStringLiteral("HH:mm:ss")),
              fontIndex(DateFont), CellAlignment::Right);
}

template <typename F> void ReportLayout::forEachCell(double y, double height, F&& cell) const
{
    // Columns start 2 units from the left and 2 apart; one that starts past the margin is not printed.
    double x = kColumnStart;
    // A column is skipped only when it starts at or past the right edge. One that starts inside
    // but runs past it is still passed, and DrawTextCell clips it at m_width.
    for (int c = 0; c < m_definition.columns.size() && x < m_width; ++c) {
        const ReportColumn& column = m_definition.columns[c];
        cell(c, column, QRectF(x, y, column.width, height));
        x += column.width + kColumnStart;
    }
}

void ReportLayout::describeHeader(double y, ReportPageSink& sink) const
{
    const double height = m_definition.rowHeight + 4;
    sink.frame(QRectF(0, y, m_width, height - 1));
    forEachCell(y, height, [&](int c, const ReportColumn& column, const QRectF& cell) {
        sink.text(cell, column.title, c, CellAlignment::Left);
    });
}

void ReportLayout::describeRow(int row, double y, ReportPageSink& sink) const
{
    const double h = m_definition.rowHeight;
    // Lines count from 1 over the whole report: odd lines are the even rows.
    if (m_definition.shading && row % 2 == 0)
        sink.fill(QRectF(0, y, m_width, h));
    forEachCell(y, h, [&](int c, const ReportColumn& column, const QRectF& cell) {
        sink.text(cell, FormatReportValue(m_rows.value(row, c), column.format), c, column.alignment);
    });
}

void ReportLayout::describeFooter(double y, ReportPageSink& sink) const
{
    // A footer note replaces the sums entirely: a page shows one or the other.
    if (!m_definition.footerNote.isEmpty()) {
        const QRectF note(0, y, m_width, kNoteHeight);
        sink.frame(note);
        sink.text(note, m_definition.footerNote, fontIndex(NoteFont), CellAlignment::Left);
        return;
    }
    const double h = m_definition.rowHeight;
    sink.line(QPointF(0, y), QPointF(m_width, y));
    if (m_rowCount == 0)
        return; // nothing was summed
    // Sums print on the line's own y, in their column's format and alignment; unsummed columns
    // stay empty.
    forEachCell(y, h, [&](int c, const ReportColumn& column, const QRectF& cell) {
        if (column.sum)
            sink.text(cell, FormatReportNumber(m_sums[size_t(c)], column.format), c, column.alignment);
    });
}
