#pragma once

#include "platform/report/ReportTypes.h"

#include <QString>
#include <QVariant>

// Number formats as the report prints them, pt_BR whatever the system's locale:
// 1234.5 gives "1234,50" (Fixed2) and "R$ 1.234,50" (Money2, with the no-break space pt_BR puts
// after the symbol). NumberFormat::None prints as the lists show a number: PlainNumberText.
QString FormatReportNumber(double value, NumberFormat format);

// A number rounded to 15 significant digits, written without exponent, group separators or
// trailing zeros, with a decimal comma: 0.1 * 5103403 gives "510340,3", 2e6 "2000000".
QString PlainNumberText(double value);

// A cell's text: numbers by the format, dates as DD/MM/YYYY, anything else as its text.
QString FormatReportValue(const QVariant& value, NumberFormat format);

// Whether the value counts in a sum: integers and floating point numbers.
bool IsReportNumber(const QVariant& value);
