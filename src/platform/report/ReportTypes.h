#pragma once

#include <QDateTime>
#include <QFont>
#include <QList>
#include <QString>
#include <QVariant>

// What a banded report prints: its page, its columns and the rows already fetched. Lengths are
// screen units, 96 per inch, whatever device the pages go to.

enum class ReportOrientation { Portrait, Landscape };
enum class CellAlignment { Left, Center, Right };
// "%2.2f", "%2.4f", "%2.2m", "%2.4m": decimal comma, no thousands separator; money as pt_BR writes it.
enum class NumberFormat { None, Fixed2, Fixed4, Money2, Money4 };

struct ReportColumn
{
    QString title;
    double width = 0;
    CellAlignment alignment = CellAlignment::Left;
    NumberFormat format = NumberFormat::None;
    // Title and cells. A pixel size counts 96-dpi pixels (a grid's font); a point size is a point.
    QFont font;
    bool sum = false; // the footer shows the sum of the column's numbers
};

// The rows to print. A number (int, qlonglong, double QVariant) is written by its column's
// format; with NumberFormat::None an integer prints whole and a decimal as the lists show it
// ("1234,5", PlainNumberText). A date prints as DD/MM/YYYY, a date and
// time as DD/MM/YYYY HH:MM:SS; anything else prints as its text.
class ReportRows
{
public:
    virtual ~ReportRows() = default;
    virtual int rowCount() const = 0;
    virtual QVariant value(int row, int column) const = 0;
};

struct ReportDefinition
{
    ReportOrientation orientation = ReportOrientation::Portrait;
    QString title;                  // the title band's heading
    QString company;                // the company's razaosocial, below the heading
    QDateTime printedAt;            // date and time in the title band; now when not valid
    double rowHeight = 17.00787402; // h: data rows, footer and page footer; page header h + 4
    bool shading = false;           // odd lines of the whole report on a grey band
    QList<ReportColumn> columns;
    // When not empty: a framed note across the footer band (the applied filter) instead of sums.
    QString footerNote;
};

// The row height for a font size in points: 4.5 mm at 10 points, in proportion otherwise.
inline double RowHeightForFontSize(int points)
{
    return points == 10 ? 17.00787402 : 17.00787402 * points / 10;
}
