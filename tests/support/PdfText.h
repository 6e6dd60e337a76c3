#pragma once

#include <QString>

// The text of a PDF as pdftotext lays it out (-layout), no-break spaces made plain; empty when
// pdftotext fails.
QString pdfText(const QString& path);

// pdfinfo's "Page size:" line, blanks simplified ("Page size: 842 x 595 pts (A4)"); empty when
// pdfinfo fails.
QString pdfPageSize(const QString& path);
