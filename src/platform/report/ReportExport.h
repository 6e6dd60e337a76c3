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

// What exportPdf does with a symbolic link at the path: Follow writes the file it names, as a
// user who chose that name expects; Refuse leaves the link and the file it names untouched and
// fails, for a command that others may have laid a link in front of.
enum class LinkAtPath { Follow, Refuse };

// Prints the report on `device` (a QPrinter) so that a cancel sends nothing: every page is painted
// into memory first, `progress` called after each, and only when all are painted does the device
// get them, in one go. Qt's PDF and CUPS printers cannot take back a page once painted
// (QPrinter::abort() does nothing there), so this is what keeps "Cancelar" honest. False when
// cancelled (`cancelled` set) or when the device refused the job (`error`: why, in words).
bool printPages(const ReportLayout& layout, QPagedPaintDevice& device, const ReportProgress& progress,
                bool* cancelled, QString* error);

// Writes the report as a PDF file whole or not at all: a temporary file in the same folder takes
// its place only at the end. Cancelled or failed, no file is left and `error` gets the reason.
bool exportPdf(const ReportLayout& layout, const QString& path, const ReportProgress& progress = {},
               QString* error = nullptr, LinkAtPath link = LinkAtPath::Follow);
