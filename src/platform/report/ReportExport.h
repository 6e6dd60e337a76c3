#pragma once

#include <QString>
#include <functional>

class QPagedPaintDevice;
class ReportLayout;

// Called after each page with (pages done, page count); answering false cancels.
using ReportProgress = std::function<bool(int, int)>;

// Paints every page onto `device` (a QPdfWriter or a QPrinter), set first to the layout's page
// layout, a new page between pages. Answers whether it ran to the end.
bool renderPages(const ReportLayout& layout, QPagedPaintDevice& device, const ReportProgress& progress = {});

// Writes the report as a PDF file whole or not at all: a temporary file in the same folder takes
// its place only at the end. Cancelled or failed, no file is left and `error` gets the reason.
bool exportPdf(const ReportLayout& layout, const QString& path, const ReportProgress& progress = {},
               QString* error = nullptr);
