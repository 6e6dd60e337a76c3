#pragma once

#include <QString>

// The text of a PDF as pdftotext lays it out (-layout), no-break spaces made plain; empty when
// pdftotext fails.
QString pdfText(const QString& path);
