#include "platform/report/ReportFormat.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace {
const QLocale& brazil()
{
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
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
        // A whole sum of integers reads as an integer, never with an exponent.
        if (value == std::trunc(value) && std::abs(value) < 1e15)
            return QString::number(qlonglong(value));
        return QVariant(value).toString();
    case NumberFormat::Fixed2:
    case NumberFormat::Fixed4:
        return QString::number(value, 'f', decimalsOf(format)).replace(QLatin1Char('.'), QLatin1Char(','));
    case NumberFormat::Money2:
    case NumberFormat::Money4:
        return brazil().toCurrencyString(value, QStringLiteral("R$"), decimalsOf(format));
    }
    return {};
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
    if (format != NumberFormat::None && IsReportNumber(value))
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
