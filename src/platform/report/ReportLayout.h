#pragma once

#include "platform/report/ReportTypes.h"

#include <QFont>
#include <QPageLayout>
#include <QStringList>
#include <vector>

class QPainter;
class ReportPageSink;

// The pages of a banded report: a title band on the first page, the column titles on every page,
// one data line per row, the footer with the sums (or the applied-filter note) after the last row
// and "X de N" at the foot of every page. Band heights are fixed, so a row's page is arithmetic:
// nothing is kept per page, and painting a page reads only that page's rows.
//
// The rows must outlive the layout and stay unchanged while it is used.
class ReportLayout
{
public:
    // One pass over the rows, for the sums.
    ReportLayout(ReportDefinition definition, const ReportRows& rows);

    int pageCount() const { return m_pageCount; }
    // A4 in the definition's orientation, 5 mm margins, in full-page mode: a device set to it
    // puts the painter's origin at the paper's corner.
    QPageLayout pageLayout() const;
    // The paper's size in screen units.
    QSizeF pageSize() const;

    // Paints page `index` (from 0) onto a painter of any device (screen widget, QImage,
    // QPdfWriter, QPrinter), origin at the paper's corner. The page's scale, one screen unit to
    // 1/96 inch of the device, comes on top of the painter's transform, so a preview may zoom
    // and move it first. The painter's state is left as it was.
    void paintPage(int index, QPainter& painter) const;
    // The texts of a page's cells, top to bottom and left to right, for a preview's search.
    QStringList pageTexts(int index) const;

    const ReportDefinition& definition() const { return m_definition; }
    // The rows printed on page `index`: [first, end).
    int firstRowOfPage(int index) const;
    int endRowOfPage(int index) const;

private:
    enum FontRole { TitleFont, CompanyFont, DateFont, PageNumberFont, NoteFont, RoleCount };

    void paginate();
    void describePage(int index, ReportPageSink& sink) const;
    void describeTitle(ReportPageSink& sink) const;
    void describeHeader(double y, ReportPageSink& sink) const;
    void describeRow(int row, double y, ReportPageSink& sink) const;
    void describeFooter(double y, ReportPageSink& sink) const;
    // Calls cell(index, column, rect) for each printed column of a band at `y`.
    template <typename F> void forEachCell(double y, double height, F&& cell) const;
    int fontIndex(FontRole role) const { return int(m_definition.columns.size()) + role; }

    ReportDefinition m_definition;
    const ReportRows& m_rows;
    int m_rowCount = 0;
    std::vector<double> m_sums; // per column; summed columns only
    std::vector<QFont> m_fonts; // the columns', then one per FontRole
    double m_width = 0;         // of every band
    double m_bodyHeight = 0;    // inside the margins
    double m_titleHeight = 0;   // the title band's, grown with its heading
    double m_headingHeight = 0; // the heading's cell
    int m_firstPageRows = 0;
    int m_pageRows = 0;
    int m_pageCount = 1;
};
