#pragma once

#include "platform/report/ReportTypes.h"

#include <QString>
#include <QVariant>

// Number formats as the report prints them, pt_BR whatever the system's locale:
// 1234.5 gives "1234,50" (Fixed2) and "R$ 1.234,50" (Money2, with the no-break space pt_BR puts
// after the symbol). NumberFormat::None gives the shortest exact form with a point ("1234.5").
QString FormatReportNumber(double value, NumberFormat format);

// A cell's text: numbers by the format, dates as DD/MM/YYYY, anything else as its text.
QString FormatReportValue(const QVariant& value, NumberFormat format);

// Whether the value counts in a sum: integers and floating point numbers.
bool IsReportNumber(const QVariant& value);
