/*
 * Tests the report engine through its public entry points: FormatReportValue and
 * FormatReportNumber for cell text, ReportLayout for pagination, page texts and painted pages, and
 * exportPdf and printPages for output. Each case builds a ReportDefinition and a ListRows, lays
 * them out, then inspects the result in one of three ways: pageTexts, a 96-dpi image painted by
 * paintPage, or the exported PDF read back with the pdftotext, pdfinfo and pdffonts command-line
 * tools, which must be on the path. On a page's texts the page number comes last, and on the last
 * page of a summed report with rows the sum comes just before it; several cases rely on that.
 * Files are written into a QTemporaryDir, which is removed when each case ends.
 */
#include "platform/report/ReportExport.h"
#include "platform/report/ReportFormat.h"
#include "platform/report/ReportLayout.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Rows held as the caller fetched them.
class ListRows final : public ReportRows
{
public:
    // Each inner list is one row, its entries in the order of the definition's columns.
    QList<QVariantList> rows;
    int rowCount() const override { return int(rows.size()); }
    QVariant value(int row, int column) const override { return rows.at(row).at(column); }
};

// Every column in these tests gets this same font at 13 pixels.
QFont arial13()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    return font;
}

// Widths are in the same units as pageSize; sum marks the column for the totals row printed after
// the last data row.
ReportColumn column(const QString& title, double width, CellAlignment alignment = CellAlignment::Left,
                    NumberFormat format = NumberFormat::None, bool sum = false)
{
    return {title, width, alignment, format, arial13(), sum};
}

// Title, company and print time are fixed so the PDF checks can look for exact strings; columns
// and rows are left to each case.
ReportDefinition definition(ReportOrientation orientation = ReportOrientation::Portrait)
{
    ReportDefinition d;
    d.orientation = orientation;
    d.title = QStringLiteral("Relatório de Produtos");
    d.company = QStringLiteral("Mercado Boa Vista Ltda");
    d.printedAt = QDateTime(QDate(2026, 3, 14), QTime(9, 5, 7));
    return d;
}

// Five columns of a product list: text, integer, decimals, money and a date.
ReportDefinition productReport(ReportOrientation orientation = ReportOrientation::Portrait)
{
    ReportDefinition d = definition(orientation);
    // Quantidade and Valor are the summed columns, so the totals row carries two values and
    // nothing under the other three.
    d.columns = {column(QStringLiteral("Descrição"), 250),
                 column(QStringLiteral("Código"), 60, CellAlignment::Right),
                 column(QStringLiteral("Quantidade"), 90, CellAlignment::Right, NumberFormat::Fixed2, true),
                 column(QStringLiteral("Valor"), 110, CellAlignment::Right, NumberFormat::Money2, true),
                 column(QStringLiteral("Cadastro"), 80, CellAlignment::Center)};
    return d;
}

ListRows productRows(int count)
{
    ListRows rows;
    // Row i has code i*7, quantity i*1.5 and value i*1000.25, so for n rows the quantity sum is
    // 1.5*n(n+1)/2: 9,00 for 3 rows and 7575,00 for 100.
    for (int i = 1; i <= count; ++i)
        rows.rows.append({QStringLiteral("Produto %1").arg(i, 4, 10, QLatin1Char('0')), i * 7, i * 1.5,
                          i * 1000.25, QDate(2025, 1, 1).addDays(i)});
    return rows;
}

// The text of a PDF, laid out as on the page, with the no-break space after "R$" made plain.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // waitForFinished returns false when the program cannot start or runs past 30 s; either case,
    // or a non-zero exit, ends the whole test run through qFatal rather than failing one case.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput()).replace(QChar::Nbsp, QLatin1Char(' '));
}

QString pdfText(const QString& path)
{
    // -layout keeps a line's columns apart by spaces, which the regular expressions and
    // simplified() comparisons below depend on; "-" sends the text to standard output.
    return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
}

// The first needle that is missing or comes before the one listed ahead of it; empty when in order.
QString outOfOrder(const QString& text, const QStringList& needles)
{
    // Each search starts just past the end of the previous match, so a needle repeated in the list
    // must occur that many times: needles {"a", "a"} in the text "a" return "a".
    qsizetype at = 0;
    for (const QString& needle : needles) {
        const qsizetype found = text.indexOf(needle, at);
        if (found < 0)
            return needle;
        at = found + needle.size();
    }
    return {};
}

QString lineWith(const QString& text, const QString& needle)
{
    // Returns the first line that holds the needle, or an empty string if none does, so a
    // comparison against it fails with a visible difference.
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.contains(needle))
            return line;
    return {};
}

// The page as a 96-dpi image: one pixel per screen unit.
QImage pageImage(const ReportLayout& layout, int page)
{
    // pageSize is in 96-dpi units, so its rounded size gives one pixel per unit.
    const QSize size = layout.pageSize().toSize();
    QImage image(size, QImage::Format_RGB32);
    // 3780 dots per metre is 96 / 0.0254 rounded, which matches the one-pixel-per-unit size above.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    // The page starts white so that only painted pixels can read as ink in inkIn.
    image.fill(Qt::white);
    QPainter painter(&image);
    layout.paintPage(page, painter);
    return image;
}

bool inkIn(const QImage& image, const QRect& area)
{
    // Bounds are inclusive on all four sides, as QRect's right() and bottom() are; a pixel is ink
    // when its grey is below 200, so the 228 grey of shaded lines does not count.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 200)
                return true;
    return false;
}

// Page margin: 5 mm in 96-dpi units, about 18.9.
constexpr double kMargin = 5 * 96 / 25.4;
// Height of the first page's title band with a one-line heading, above the column header.
constexpr double kTitleBand = 64.2519685;
} // namespace

class TestReportLayout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The report's formats are pt_BR whatever the machine says.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void formatsNumbers_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<NumberFormat>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two decimals") << QVariant(1234.5) << NumberFormat::Fixed2 << "1234,50";
        QTest::newRow("four decimals") << QVariant(1234.5) << NumberFormat::Fixed4 << "1234,5000";
        // -0.125 is exact in binary, so -0,13 shows a half rounded away from zero.
        QTest::newRow("negative, rounded") << QVariant(-0.125) << NumberFormat::Fixed2 << "-0,13";
        QTest::newRow("money") << QVariant(1234.5) << NumberFormat::Money2 << "R$ 1.234,50";
        QTest::newRow("money, four decimals")
            << QVariant(1234567.5) << NumberFormat::Money4 << "R$ 1.234.567,5000";
        QTest::newRow("integer as money") << QVariant(12) << NumberFormat::Money2 << "R$ 12,00";
        // Unformatted numbers as the lists show them: 15 significant digits, comma, no exponent.
        QTest::newRow("plain number") << QVariant(1234.5) << NumberFormat::None << "1234,5";
        // As doubles, 5103403 * 0.1 is 510340.30000000005 and 1.1 + 2.2 is 3.3000000000000003;
        // cutting to 15 significant digits drops the noise.
        QTest::newRow("plain, binary noise") << QVariant(5103403 * 0.1) << NumberFormat::None << "510340,3";
        QTest::newRow("plain, noise in a sum") << QVariant(1.1 + 2.2) << NumberFormat::None << "3,3";
        QTest::newRow("plain, no exponent") << QVariant(2e6) << NumberFormat::None << "2000000";
        QTest::newRow("plain, large") << QVariant(1e20) << NumberFormat::None << "100000000000000000000";
        QTest::newRow("plain, small") << QVariant(-0.00001) << NumberFormat::None << "-0,00001";
        // The literal has 18 significant digits; at 15 the last kept digit rounds up, giving
        // ...346.
        QTest::newRow("plain, fifteen digits")
            << QVariant(123456.789012345678) << NumberFormat::None << "123456,789012346";
        // Negative zero prints without a sign.
        QTest::newRow("plain, zero") << QVariant(-0.0) << NumberFormat::None << "0";
        // A qlonglong keeps all 19 digits, beyond the 15 kept for doubles.
        QTest::newRow("plain integer")
            << QVariant(qlonglong(1234567890123456789)) << NumberFormat::None << "1234567890123456789";
        // A string is printed as it is, even under a number format.
        QTest::newRow("text is not formatted")
            << QVariant(QStringLiteral("12,5")) << NumberFormat::Fixed2 << "12,5";
        QTest::newRow("date") << QVariant(QDate(2026, 2, 3)) << NumberFormat::None << "03/02/2026";
        // A null value yields an empty cell, even with Money2.
        QTest::newRow("null") << QVariant() << NumberFormat::Money2 << "";
    }
    void formatsNumbers()
    {
        QFETCH(QVariant, value);
        QFETCH(NumberFormat, format);
        QFETCH(QString, expected);
        // FormatReportValue may put a no-break space after R$; turning it into a plain space lets
        // the expected strings use ordinary spaces.
        QCOMPARE(FormatReportValue(value, format).replace(QChar::Nbsp, QLatin1Char(' ')), expected);
    }

    // A sum of unformatted numbers printed as its cells are.
    void sumsPlainNumbers_data()
    {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QString>("sum");
        QTest::newRow("decimals") << QVariantList{1.1, 2.2} << "3,3";
        QTest::newRow("a calculated column")
            << QVariantList{5103403 * 0.1, 5107909 * 0.1, 1100015 * 0.1, 1100205 * 0.1} << "1241153,2";
        // A value just short of a whole number rounds up to it at 15 significant digits.
        QTest::newRow("almost whole") << QVariantList{1812760242.9999986} << "1812760243";
        QTest::newRow("integers") << QVariantList{1000000, 1000000} << "2000000";
        // -0.3 + 0.1 is -0.19999999999999998 as a double, printed as -0,2.
        QTest::newRow("negative") << QVariantList{-0.3, 0.1} << "-0,2";
    }
    void sumsPlainNumbers()
    {
        QFETCH(QVariantList, values);
        QFETCH(QString, sum);
        ReportDefinition d = definition();
        // One summed column with no number format; each value becomes a row of it.
        d.columns = {column(QStringLiteral("Valor"), 100, CellAlignment::Right, NumberFormat::None, true)};
        ListRows rows;
        for (const QVariant& v : values)
            rows.rows.append({v});
        const QStringList texts = ReportLayout(d, rows).pageTexts(0);
        // On the only page the last text is the page number and the one before it is the sum.
        QCOMPARE(texts.at(texts.size() - 2), sum);
    }

    // What a user reads in the exported file: heading, company, date and time, column titles,
    // rows and sums, "1 de 1", A4 portrait, the font embedded.
    void pdfReadsBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("produtos.pdf"));
        const ListRows rows = productRows(3);
        const ReportLayout layout(productReport(), rows);
        QString error;
        // error carries the reason shown if the export fails.
        QVERIFY2(exportPdf(layout, path, {}, &error), qPrintable(error));

        const QString text = pdfText(path);
        QCOMPARE(outOfOrder(text, {QStringLiteral("Relatório de Produtos"),
                                   QStringLiteral("Mercado Boa Vista Ltda")}),
                 QString());
        QVERIFY(text.contains(QStringLiteral("14/03/2026")));
        QVERIFY(text.contains(QStringLiteral("09:05:07")));
        QVERIFY(QRegularExpression(QStringLiteral("Descrição +Código +Quantidade +Valor +Cadastro"))
                    .match(text)
                    .hasMatch());
        // Row 2 traced through productRows: code 2*7 = 14, quantity 2*1.5 = 3,00, value 2*1000.25
        // = R$ 2.000,50.
        QCOMPARE(lineWith(text, QStringLiteral("Produto 0002")).simplified(),
                 QStringLiteral("Produto 0002 14 3,00 R$ 2.000,50 03/01/2025"));
        QCOMPARE(outOfOrder(text, {QStringLiteral("Produto 0001"), QStringLiteral("Produto 0002"),
                                   QStringLiteral("Produto 0003"), QStringLiteral("9,00"),
                                   QStringLiteral("1 de 1")}),
                 QString());
        // The totals line: quantity 1.5 + 3 + 4.5 = 9,00 and value 1000.25 * 6 = R$ 6.001,50, with
        // nothing printed for the unsummed columns.
        QCOMPARE(lineWith(text, QStringLiteral("9,00")).simplified(), QStringLiteral("9,00 R$ 6.001,50"));

        const QString info = run(QStringLiteral("pdfinfo"), {path});
        // Matching the newline keeps "Pages: 1" from also matching a count such as 12.
        QVERIFY(QRegularExpression(QStringLiteral("Pages: +1\\n")).match(info).hasMatch());
        QVERIFY2(info.contains(QStringLiteral("595 x 842 pts (A4)")), qPrintable(info));
        const QString fonts = run(QStringLiteral("pdffonts"), {path});
        // pdffonts lists name, type, encoding and then the embedded flag; the Arial request must
        // come out as an embedded Liberation Sans font with Identity-H encoding.
        QVERIFY2(QRegularExpression(QStringLiteral("LiberationSans\\S* .*Identity-H +yes"))
                     .match(fonts)
                     .hasMatch(),
                 qPrintable(fonts));
    }

    // Landscape pages, rows in order over all of them, the page numbers and the sum at the end.
    void landscapePagesReadBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("paisagem.pdf"));
        const ListRows rows = productRows(100);
        const ReportLayout layout(productReport(ReportOrientation::Landscape), rows);
        QVERIFY(exportPdf(layout, path));

        const QString info = run(QStringLiteral("pdfinfo"), {path});
        QVERIFY2(info.contains(QStringLiteral("842 x 595 pts (A4)")), qPrintable(info));
        QVERIFY(QRegularExpression(QStringLiteral("Pages: +3\\n")).match(info).hasMatch());
        QStringList expected{QStringLiteral("Relatório de Produtos")};
        for (int i = 1; i <= 100; ++i) {
            expected << QStringLiteral("Produto %1").arg(i, 4, 10, QLatin1Char('0'));
            // Landscape pages hold 38 rows on page one and 42 on page two, so the page number and
            // the repeated column header come right after rows 38 and 80; rows 81 to 100 and the
            // totals fill page three.
            if (i == 38)
                expected << QStringLiteral("1 de 3") << QStringLiteral("Descrição");
            if (i == 80)
                expected << QStringLiteral("2 de 3") << QStringLiteral("Descrição");
        }
        // Totals: quantity 1.5 * 5050 = 7575,00 and value 1000.25 * 5050 = R$ 5.051.262,50, where
        // 5050 is 1 + 2 + ... + 100.
        expected << QStringLiteral("7575,00") << QStringLiteral("3 de 3");
        const QString text = pdfText(path);
        QCOMPARE(outOfOrder(text, expected), QString());
        QCOMPARE(lineWith(text, QStringLiteral("7575,00")).simplified(),
                 QStringLiteral("7575,00 R$ 5.051.262,50"));
    }

    // Page breaks as a user sees them: rows per page, where the sum goes, the header on every page.
    void paginates_data()
    {
        QTest::addColumn<ReportOrientation>("orientation");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("fontSize");
        QTest::addColumn<int>("rowCount");
        QTest::addColumn<QList<int>>("rowsPerPage");
        const auto portrait = ReportOrientation::Portrait, landscape = ReportOrientation::Landscape;
        const QString heading = QStringLiteral("Relatório de Produtos");
        // No rows still gives one page, with the title, the column titles and the page number.
        QTest::newRow("no rows: title, titles and an empty sum")
            << portrait << heading << 10 << 0 << QList<int>{0};
        QTest::newRow("one row") << portrait << heading << 10 << 1 << QList<int>{1};
        QTest::newRow("one row short of a full page") << portrait << heading << 10 << 56 << QList<int>{56};
        // 57 rows leave no room for the totals row on page one, so it moves to a second page that
        // holds only the header.
        QTest::newRow("rows fill the first page: the sum on a page of its own")
            << portrait << heading << 10 << 57 << QList<int>{57, 0};
        // Pages after the first have no title band and hold 61 rows: 57 + 61 = 118, and the totals
        // again go to a page of their own.
        QTest::newRow("rows fill the second page")
            << portrait << heading << 10 << 118 << QList<int>{57, 61, 0};
        QTest::newRow("landscape, page filled") << landscape << heading << 10 << 38 << QList<int>{38, 0};
        // 38 + 22 = 60 rows; the totals fit under the 22 rows on page two.
        QTest::newRow("landscape, two pages") << landscape << heading << 10 << 60 << QList<int>{38, 22};
        // Rows 20.409448824 high and a page header 24.409448824 high.
        QTest::newRow("font size 12") << portrait << heading << 12 << 48 << QList<int>{47, 1};
        // The title band grows by a line of its heading.
        QTest::newRow("two-line heading")
            << portrait << QStringLiteral("Relatório de Produtos Vendidos por Filial, ").repeated(3) << 10
            << 57 << QList<int>{56, 1};
        // With font size 12, page one holds 47 rows, and 47 rows push the totals to page two just
        // as 57 do at size 10.
        QTest::newRow("font size 12, first page filled")
            << portrait << heading << 12 << 47 << QList<int>{47, 0};
    }
    void paginates()
    {
        QFETCH(ReportOrientation, orientation);
        QFETCH(QString, title);
        QFETCH(int, fontSize);
        QFETCH(int, rowCount);
        QFETCH(QList<int>, rowsPerPage);

        ReportDefinition d = definition(orientation);
        d.title = title;
        // Here the font size only sets rowHeight; the columns keep their 13-pixel font.
        d.rowHeight = RowHeightForFontSize(fontSize);
        d.columns = {column(QStringLiteral("Descrição"), 200),
                     column(QStringLiteral("Valor"), 100, CellAlignment::Right, NumberFormat::Fixed2, true)};
        ListRows rows;
        // Every row's value is 1.0, so the sum equals the row count and is checked through
        // FormatReportNumber.
        for (int i = 0; i < rowCount; ++i)
            rows.rows.append({QStringLiteral("Linha %1").arg(i + 1), 1.0});
        const ReportLayout layout(d, rows);

        const int pages = int(rowsPerPage.size());
        QCOMPARE(layout.pageCount(), pages);
        for (int page = 0; page < pages; ++page) {
            const QStringList texts = layout.pageTexts(page);
            // Only data rows are counted, by their Linha prefix, so the title, header and totals
            // are left out.
            QCOMPARE(texts.filter(QRegularExpression(QStringLiteral("^Linha "))).size(), rowsPerPage[page]);
            QVERIFY(texts.contains(QStringLiteral("Descrição")));
            // The page number is the last text on every page, in the form "n de m".
            QCOMPARE(texts.last(), QStringLiteral("%1 de %2").arg(page + 1).arg(pages));
            // Only page one carries the report title.
            QCOMPARE(texts.contains(title), page == 0);
        }
        const QStringList last = layout.pageTexts(pages - 1);
        if (rowCount > 0)
            QCOMPARE(last.at(last.size() - 2), FormatReportNumber(rowCount, NumberFormat::Fixed2));
        else
            QCOMPARE(last.at(last.size() - 2), QStringLiteral("Valor")); // nothing summed
    }

    // Printing paints every page before the printer gets any: cancelled, nothing reaches it (Qt's
    // PDF and CUPS printers cannot take a painted page back); refused, it says why.
    void printingCancelledSendsNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("impresso.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        // A PDF-format QPrinter writes to a file, so whether anything reached it can be checked on
        // disk.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        const ListRows rows = productRows(200);
        const ReportLayout layout(productReport(), rows);
        // 200 rows make four portrait pages (57 + 61 + 61 + 21, then the totals), enough to cancel
        // partway.
        QVERIFY(layout.pageCount() > 2);
        int asked = 0;
        bool cancelled = false;
        QString error;
        QVERIFY(!printPages(
            layout, printer,
            [&](int page, int) {
                ++asked;
                return page < 2;
            },
            &cancelled, &error));
        QCOMPARE(asked, 2);
        QVERIFY(cancelled);
        // Nothing was sent, so no file exists and the printer is left Idle for the next run.
        QVERIFY(!QFile::exists(path));
        QCOMPARE(printer.printerState(), QPrinter::Idle);

        // The same printer prints in full without a callback, and its output reads back the same
        // as exportPdf's.
        QVERIFY(printPages(layout, printer, {}, &cancelled, &error));
        QVERIFY(!cancelled);
        QString exportError;
        QVERIFY(exportPdf(layout, dir.filePath(QStringLiteral("exportado.pdf")), {}, &exportError));
        QCOMPARE(pdfText(path), pdfText(dir.filePath(QStringLiteral("exportado.pdf"))));
    }
    void printingRefusedSaysWhy()
    {
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        // The nao-existe folder is never created, so the printer cannot open its output file.
        printer.setOutputFileName(dir.filePath(QStringLiteral("nao-existe/impresso.pdf")));
        const ListRows rows = productRows(3);
        // It starts true, so the check below shows that printPages clears it when the printer
        // refuses.
        bool cancelled = true;
        QString error;
        QVERIFY(!printPages(ReportLayout(productReport(), rows), printer, {}, &cancelled, &error));
        QVERIFY(!cancelled);
        QCOMPARE(error, QStringLiteral("a impressora não aceitou o trabalho"));
    }

    void rowHeightFollowsFontSize()
    {
        // Size 10 is compared exactly and size 12 fuzzily; adding 4 gives the column header's
        // height used by the other cases.
        QCOMPARE(RowHeightForFontSize(10), 17.00787402);
        QVERIFY(qFuzzyCompare(RowHeightForFontSize(12), 20.409448824));
        QVERIFY(qFuzzyCompare(RowHeightForFontSize(12) + 4, 24.409448824));
    }

    // Odd lines of the whole report are grey, counted on from one page to the next.
    void shadesOddLines()
    {
        ReportDefinition d = definition();
        d.shading = true;
        d.columns = {column(QStringLiteral("Descrição"), 200)};
        ListRows rows;
        for (int i = 0; i < 70; ++i)
            rows.rows.append({QStringLiteral("Linha %1").arg(i + 1)});
        const ReportLayout layout(d, rows);
        QCOMPARE(layout.endRowOfPage(0), 57); // page 2 begins with line 58, an even line

        // A row is rowHeight high, and the column header is 4 more.
        const double h = d.rowHeight, header = h + 4;
        // Samples 4 units inside the right margin, well past the 200-wide column, so its text
        // cannot cover the background read there.
        const int x = int(layout.pageSize().width() - kMargin - 4);
        auto shaded = [&](const QImage& page, double top, int line) {
            // Reads the vertical middle of the given line below top; 228 grey marks a shaded line.
            return page.pixelColor(x, int(kMargin + top + (line + 0.5) * h)) == QColor(228, 228, 228);
        };
        const QImage first = pageImage(layout, 0), second = pageImage(layout, 1);
        // Page one's rows begin below the title band and the column header; later pages start
        // right under the header.
        const double firstTop = kTitleBand + header;
        QVERIFY(shaded(first, firstTop, 0));
        QVERIFY(!shaded(first, firstTop, 1));
        QVERIFY(shaded(first, firstTop, 2));
        QVERIFY(shaded(first, firstTop, 56)); // line 57
        QVERIFY(!shaded(second, header, 0));  // line 58
        QVERIFY(shaded(second, header, 1));

        d.shading = false;
        // With shading off, the first line keeps a white background.
        QVERIFY(!shaded(pageImage(ReportLayout(d, rows), 0), firstTop, 0));
    }

    // A long text wraps inside its cell and stays in it; a column past the right margin is cut.
    void cellsStayInside()
    {
        ReportDefinition d = definition();
        // The 2000-wide second column runs far past the right margin of an A4 page.
        d.columns = {column(QStringLiteral("Observação"), 60), column(QStringLiteral("Larga"), 2000)};
        ListRows rows;
        const QString long_ = QStringLiteral("palavras demais para uma celula estreita ").repeated(4);
        // The second row is empty, so any ink in its first cell could only come from row one's
        // text spilling down.
        rows.rows = {{long_, long_}, {QString(), QString()}};
        const ReportLayout layout(d, rows);
        const QImage page = pageImage(layout, 0);

        const double h = d.rowHeight, top = kMargin + kTitleBand + h + 4;
        const int left = int(kMargin + 2);
        // The box sits inside row one's first cell, short of its edges, and must hold the wrapped
        // text.
        QVERIFY(inkIn(page, QRect(left, int(top) + 2, 58, int(h) - 4)));
        QVERIFY(!inkIn(page, QRect(left, int(top + h) + 1, 58, int(h) - 2)));
        // Everything from one unit past the right margin to the image's edge must stay white,
        // though the wide column's text would reach there.
        const int rightMargin = int(std::ceil(layout.pageSize().width() - kMargin)) + 1;
        QVERIFY(!inkIn(page, QRect(rightMargin, 0, page.width() - rightMargin, page.height())));
        // The wrapped text is still reported by pageTexts.
        QVERIFY(!layout.pageTexts(0).filter(QStringLiteral("palavras")).isEmpty());
    }

    // Cancelled after the first page, the export leaves the folder as it was.
    void cancelledExportLeavesNoFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cancelado.pdf"));
        const ListRows rows = productRows(200);
        const ReportLayout layout(productReport(), rows);
        QList<int> seen;
        QString error;
        // The callback refuses at once, so the export stops after the first page.
        QVERIFY(!exportPdf(
            layout, path,
            [&](int page, int count) {
                seen << page << count;
                return false;
            },
            &error));
        // It was asked once, with page 1 of 4: pages count from one and the total is known before
        // the first call.
        QCOMPARE(seen, (QList<int>{1, 4}));
        QVERIFY(!error.isEmpty());
        // No file, finished or partial, is left in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());

        // An earlier file of that name stays whole.
        QFile earlier(path);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("anterior");
        earlier.close();
        // A second cancelled export over that name must leave it untouched: still the only file,
        // with its eight bytes.
        QVERIFY(!exportPdf(layout, path, [](int, int) { return false; }));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("cancelado.pdf")});
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("anterior"));
    }

    void footerNoteReadsBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("lista.pdf"));
        ReportDefinition d = productReport();
        // The note is printed on the last page after the rows and before the page number.
        d.footerNote = QStringLiteral("Filtro Aplicado: Produto uf = 'MT'");
        const ListRows rows = productRows(2);
        QVERIFY(exportPdf(ReportLayout(d, rows), path));
        const QString text = pdfText(path);
        QCOMPARE(outOfOrder(text,
                            {QStringLiteral("Produto 0002"),
                             QStringLiteral("Filtro Aplicado: Produto uf = 'MT'"), QStringLiteral("1 de 1")}),
                 QString());
        // Two rows would sum to 1.5 + 3 = 4,50 in the quantity column; its absence shows the note
        // takes the totals row's place.
        QVERIFY(!text.contains(QStringLiteral("4,50"))); // the note takes the sums' place
    }
};

QTEST_MAIN(TestReportLayout)
#include "tst_reportlayout.moc"
