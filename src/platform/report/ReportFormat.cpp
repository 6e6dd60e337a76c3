/*
 * Turns cell values into the report's pt_BR text. FormatReportValue chooses between a number
 * format, a date pattern and the value's own text. Numbers go through FormatReportNumber, whose
 * None case is PlainNumberText, built from a 15-significant-digit scientific rendering.
 * IsReportNumber decides which QVariant types count as numbers, both here and for the layout's
 * sums.
 */
#include "platform/report/ReportFormat.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace {
// Built once and shared, so money cells do not each construct a locale.
const QLocale& brazil()
{
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

// Meaningful only after IsReportNumber: every number type that is not floating point counts as an
// integer.
bool isInteger(const QVariant& value)
{
    return value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Float;
}

int decimalsOf(NumberFormat format)
{
    return format == NumberFormat::Fixed4 || format == NumberFormat::Money4 ? 4 : 2;
}
} // namespace

QString FormatReportNumber(double value, NumberFormat format)
{
    switch (format) {
    case NumberFormat::None:
        return PlainNumberText(value);
    case NumberFormat::Fixed2:
    case NumberFormat::Fixed4:
        // QString::number ignores the locale, so the point is swapped by hand. For example, 1234.5
        // with Fixed4 gives 1234.5000 and then 1234,5000, with no group separators.
        return QString::number(value, 'f', decimalsOf(format)).replace(QLatin1Char('.'), QLatin1Char(','));
    case NumberFormat::Money2:
    case NumberFormat::Money4:
        return brazil().toCurrencyString(value, QStringLiteral("R$"), decimalsOf(format));
    }
    return {};
}

QString PlainNumberText(double value)
{
    // Infinity and NaN have no digits to rearrange, so they keep QString::number's own text.
    if (!std::isfinite(value))
        return QString::number(value);
    // Fifteen significant digits are what a double holds exactly: the rest is binary noise
    // (0.1 * 3 is 0.30000000000000004).
    const QString scientific = QString::number(std::abs(value), 'e', 14); // "d.dddddddddddddde+XX"
    const qsizetype e = scientific.indexOf(QLatin1Char('e'));
    QString digits = scientific.left(1) + scientific.mid(2, e - 2);
    const int exponent = scientific.mid(e + 1).toInt();
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);
    if (digits == QLatin1String("0"))
        return digits; // zero, negative zero included
    QString text;
    // For example, 0.05 is 5e-02, which gives "0," then one zero, then 5: 0,05.
    if (exponent < 0)
        text = QStringLiteral("0,") + QString(-exponent - 1, QLatin1Char('0')) + digits;
    else if (exponent + 1 >= digits.size())
        text = digits + QString(exponent + 1 - digits.size(), QLatin1Char('0'));
    else
        text = digits.left(exponent + 1) + QLatin1Char(',') + digits.mid(exponent + 1);
    // The sign is added last because the digits came from the absolute value.
    return value < 0 ? QLatin1Char('-') + text : text;
}

bool IsReportNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString FormatReportValue(const QVariant& value, NumberFormat format)
{
    if (value.isNull())
        return {};
    // Integers with format None skip the double path and print through toString, so a large 64-bit
    // value keeps every digit instead of being rounded to 15.
    if (IsReportNumber(value) && (format != NumberFormat::None || !isInteger(value)))
        return FormatReportNumber(value.toDouble(), format);
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    default:
        return value.toString();
    }
}
