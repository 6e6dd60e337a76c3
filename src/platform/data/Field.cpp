/*
 * A Field keeps no values of its own: every read and write goes to its query's current row, and
 * every display setting goes to the query's per-name settings. A setting made by the program
 * overrides what the field derives from the catalog. Values entering a field pass through convert,
 * which casts them to the kind's type and checks integer ranges; setAsString first parses typed
 * text in the default locale. format and compare are static, so they also serve values outside a
 * field, such as filter literals.
 */
#include "platform/data/Field.h"

#include "platform/data/ColumnTypes.h"
#include "platform/data/DbError.h"
#include "platform/data/Query.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <optional>

// The locale's long time without the zone name ("HH:mm:ss"), as the suite shows times.
static QString longTimeFormat(const QLocale& locale)
{
    // The \b on both sides matches only a standalone run of "t", so other letters of the format
    // stay, and the spaces before it go with it.
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b"));
    return locale.timeFormat(QLocale::LongFormat).remove(zone).trimmed();
}

Field::Field(Query* query, int index, const QString& name, Kind kind)
    : m_query(query), m_index(index), m_name(name), m_kind(kind)
{}

QString Field::className(Kind kind)
{
    return fieldClassName(kind);
}

bool Field::isNumeric(Kind kind)
{
    switch (kind) {
    case Kind::Smallint:
    case Kind::Integer:
    case Kind::Largeint:
    case Kind::Float:
    case Kind::Bcd:
    case Kind::FmtBcd:
        return true;
    default:
        return false;
    }
}

QString Field::displayLabel() const
{
    const Query::FieldSettings* s = m_query->findSettings(m_name);
    // A label set to empty counts as unset, and the column name shows.
    return s && !s->label.isEmpty() ? s->label : m_name;
}

void Field::setDisplayLabel(const QString& label)
{
    m_query->setDisplayLabel(m_name, label);
}

bool Field::isVisible() const
{
    const Query::FieldSettings* s = m_query->findSettings(m_name);
    return !s || s->visible;
}

void Field::setVisible(bool visible)
{
    m_query->setFieldVisible(m_name, visible);
}

int Field::displayWidth() const
{
    const Query::FieldSettings* s = m_query->findSettings(m_name);
    if (s && s->displayWidth > 0)
        return s->displayWidth;
    // The order of choice is a positive width set on the query, then the declared size, then 10
    // characters.
    return m_size > 0 ? m_size : 10;
}

void Field::setDisplayWidth(int characters)
{
    m_query->setDisplayWidth(m_name, characters);
}

bool Field::isRequired() const
{
    const Query::FieldSettings* s = m_query->findSettings(m_name);
    // required (like readOnly below) is three-state: negative means unset, while 0 and 1 are the
    // program's choice.
    if (s && s->required >= 0)
        return s->required == 1;
    // The derived default asks for typing only on a NOT NULL column that the update writes and
    // that the server cannot fill from a default.
    return m_notNull && m_defaultExpression.isEmpty() && isWritable();
}

void Field::setRequired(bool required)
{
    m_query->settings(m_name).required = required ? 1 : 0;
}

bool Field::isReadOnly() const
{
    // Calculated fields refuse writes even when the program has set them writable.
    if (m_calculated)
        return true;
    const Query::FieldSettings* s = m_query->findSettings(m_name);
    if (s && s->readOnly >= 0)
        return s->readOnly == 1;
    // Without an update table nothing is derived read-only; with one, joined and expression
    // columns are.
    return !m_query->updateTable().isEmpty() && !m_belongsToUpdateTable;
}

bool Field::isCurrency() const
{
    const Query::FieldSettings* s = m_query->findSettings(m_name);
    return s && s->currency;
}

void Field::setCurrency(bool currency)
{
    m_query->settings(m_name).currency = currency;
}

void Field::setReadOnly(bool readOnly)
{
    m_query->setFieldReadOnly(m_name, readOnly);
}

QVariant Field::value() const
{
    const auto* row = m_query->currentRowPtr();
    // With no current row, as on an empty query, the field reads as null.
    return row ? row->values.at(m_index) : QVariant();
}

QVariant Field::oldValue() const
{
    const auto* row = m_query->currentRowPtr();
    // A row without an original value at this index yields null.
    if (!row || m_index >= row->original.size())
        return {};
    return row->original.at(m_index);
}

void Field::setValue(const QVariant& value)
{
    // The read-only check comes before conversion, so a read-only field reports that even for a
    // value that would not convert.
    if (isReadOnly())
        throw DbError(QStringLiteral("O campo \"%1\" não pode ser alterado").arg(displayLabel()));
    m_query->setFieldValue(m_index, convert(m_kind, value, m_name));
}

namespace {
// The ranges of the columns behind the integer kinds.
bool fitsIntegerKind(Field::Kind kind, qint64 n)
{
    // Largeint takes every qint64, so only the two narrower kinds are checked.
    if (kind == Field::Kind::Smallint)
        return n >= std::numeric_limits<qint16>::min() && n <= std::numeric_limits<qint16>::max();
    if (kind == Field::Kind::Integer)
        return n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max();
    return true;
}

bool fitsIntegerKind(Field::Kind kind, double d)
{
    // 2^63 is the first double above qint64's maximum.
    constexpr double limit = 9223372036854775808.0;
    // floor rules out fractions (3.5 fails) and NaN, since NaN never equals itself. The range test
    // runs before the cast so that no double outside qint64 is cast. For example, 40000.0 is whole
    // but fails for Smallint.
    return std::floor(d) == d && d >= -limit && d < limit && fitsIntegerKind(kind, qint64(d));
}

// Whether a value, before its conversion, is a whole number that the integer column can hold;
// values that are not numbers are left to the conversion.
bool fitsIntegerKind(Field::Kind kind, const QVariant& value)
{
    // Doubles go through the whole-number test; anything else is read as a qint64.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return fitsIntegerKind(kind, value.toDouble());
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    // Text such as "1,5" or "abc" does not read as a qint64, so it passes here and the conversion
    // decides.
    return !ok || fitsIntegerKind(kind, n);
}

bool isIntegerKind(Field::Kind kind)
{
    return kind == Field::Kind::Smallint || kind == Field::Kind::Integer || kind == Field::Kind::Largeint;
}

// Whole numbers as typed ("3550308", "-12", "1.000" with the locale's grouping); nothing else.
std::optional<qint64> readInteger(const QLocale& locale, const QString& t)
{
    bool ok = false;
    // The default locale is tried first, then the C locale, so text written in either form is
    // read.
    qint64 n = locale.toLongLong(t, &ok);
    if (!ok)
        n = QLocale::c().toLongLong(t, &ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<double> readDecimal(const QLocale& locale, const QString& t)
{
    bool ok = false;
    double d = locale.toDouble(t, &ok);
    if (!ok)
        d = QLocale::c().toDouble(t, &ok);
    // Infinity and NaN count as unreadable, so they raise InvalidValue instead of reaching the
    // column.
    return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

QVariant readDateTime(const QLocale& locale, const QString& t)
{
    // Three tries in turn: the locale's short date-time, then the short date plus the long time
    // without zone, then the short date alone at the start of the day.
    QDateTime dt = locale.toDateTime(t, locale.dateTimeFormat(QLocale::ShortFormat));
    if (!dt.isValid())
        dt = locale.toDateTime(t, locale.dateFormat(QLocale::ShortFormat) + QLatin1Char(' ') +
                                      longTimeFormat(locale));
    if (!dt.isValid())
        dt = locale.toDate(t, QLocale::ShortFormat).startOfDay();
    return dt.isValid() ? QVariant(dt) : QVariant();
}

QVariant readBoolean(const QString& t)
{
    // Case is ignored for the words; any other text, "yes" included, is invalid.
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0 || t == QLatin1String("1"))
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0 || t == QLatin1String("0"))
        return false;
    return {};
}

// The typed text as a value of `kind`; invalid when the text does not hold one.
QVariant readTyped(Field::Kind kind, const QString& t)
{
    // This is the default locale, the same one format() writes with.
    const QLocale locale;
    if (kind == Field::Kind::Date || kind == Field::Kind::DateTime)
        return readDateTime(locale, t);
    if (kind == Field::Kind::Time) {
        const QTime tm = locale.toTime(t, longTimeFormat(locale));
        return tm.isValid() ? QVariant(tm) : QVariant();
    }
    if (isIntegerKind(kind)) {
        const std::optional<qint64> n = readInteger(locale, t);
        // Out-of-range integers read as invalid, so "40000" on a Smallint is reported as
        // InvalidValue rather than as a conversion error.
        return n && fitsIntegerKind(kind, *n) ? QVariant(*n) : QVariant();
    }
    if (Field::isNumeric(kind)) {
        const std::optional<double> d = readDecimal(locale, t);
        return d ? QVariant(*d) : QVariant();
    }
    if (kind == Field::Kind::Boolean)
        return readBoolean(t);
    // String, Memo and Blob never reach here from setAsString; for other kinds the text is kept as
    // typed.
    return t;
}
} // namespace

void Field::setAsString(const QString& text)
{
    // Text kinds take the text untouched, spaces included, and an empty text stays an empty string
    // rather than null.
    if (m_kind == Kind::String || m_kind == Kind::Memo || m_kind == Kind::Blob) {
        setValue(text);
        return;
    }
    // Other kinds ignore surrounding spaces, and a blank text clears the field.
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        setValue(QVariant());
        return;
    }
    const QVariant v = readTyped(m_kind, t);
    // The message carries the text exactly as typed, untrimmed.
    if (!v.isValid())
        throw InvalidValue(displayLabel(), text);
    setValue(v);
}

QDate Field::asDate() const
{
    const QVariant v = value();
    // A date-time cell yields its date; asDateTime below likewise turns a plain date into its
    // start of day.
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    return v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
}

QString Field::format(Kind kind, const QVariant& value)
{
    if (value.isNull())
        return {};
    QLocale locale;
    // Without grouping, the text written here reads back through setAsString. The 'g' format with
    // 15 keeps at most 15 significant digits.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    switch (kind) {
    case Kind::Date:
        return locale.toString(value.toDate(), QLocale::ShortFormat);
    case Kind::Time:
        return locale.toString(value.toTime(), longTimeFormat(locale));
    case Kind::DateTime: {
        const QDateTime dt = value.toDateTime();
        return locale.toString(dt.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
               locale.toString(dt.time(), longTimeFormat(locale));
    }
    case Kind::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Smallint:
    case Kind::Integer:
    case Kind::Largeint:
        // Integers are written without the locale, so no separator ever appears.
        return QString::number(value.toLongLong());
    case Kind::Float:
    case Kind::Bcd:
    case Kind::FmtBcd:
        return locale.toString(value.toDouble(), 'g', 15);
    case Kind::Blob:
        // Blobs show their bytes read as UTF-8.
        return QString::fromUtf8(value.toByteArray());
    case Kind::String:
    case Kind::Memo:
        break;
    }
    return value.toString();
}

QVariant Field::convert(Kind kind, const QVariant& value, const QString& fieldName)
{
    if (value.isNull())
        return {};
    const QMetaType::Type target = fieldValueType(kind);
    // A value already of the target type passes unchanged, unless it is an integer beyond the
    // kind's range.
    if (value.typeId() == target && (!isIntegerKind(kind) || fitsIntegerKind(kind, value)))
        return value;
    // Blank text means null for every target that is not text.
    if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty() &&
        target != QMetaType::QString)
        return {};
    if (kind == Kind::DateTime && value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    if (kind == Kind::Date && value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    QVariant v = value;
    // Text is trimmed for all but text and byte targets, so " 12 " converts to 12.
    if (value.typeId() == QMetaType::QString && target != QMetaType::QString &&
        target != QMetaType::QByteArray)
        v = value.toString().trimmed();
    bool ok = v.convert(QMetaType(target));
    if (ok && isIntegerKind(kind))
        ok = fitsIntegerKind(kind, value);
    // A conversion that reports success but yields null is also refused.
    if (!ok || v.isNull())
        throw DbError(
            QStringLiteral("Valor \"%1\" inválido para o campo \"%2\"").arg(value.toString(), fieldName));
    return v;
}

template <typename T> static int cmp(const T& a, const T& b)
{
    // Only operator< is needed, so dates, times and byte arrays order through it.
    return a < b ? -1 : (b < a ? 1 : 0);
}

static const QString& stringRef(const QVariant& v, QString& holder)
{
    // A QString is read in place without a copy; other types are converted into the caller's
    // holder, which keeps the text alive for the comparison.
    if (v.typeId() == QMetaType::QString)
        return *static_cast<const QString*>(v.constData());
    holder = v.toString();
    return holder;
}

int Field::compare(Kind kind, const QVariant& a, const QVariant& b, Qt::CaseSensitivity cs)
{
    const bool an = a.isNull(), bn = b.isNull();
    // Nulls sort before every value, and two nulls compare equal.
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    switch (kind) {
    case Kind::String:
    case Kind::Memo: {
        QString ha, hb;
        return QString::compare(stringRef(a, ha), stringRef(b, hb), cs);
    }
    case Kind::Smallint:
    case Kind::Integer:
    case Kind::Largeint:
        // A double on either side, such as a filter literal 5.5, moves the comparison to doubles
        // so the fraction is not cut off.
        if (a.typeId() != QMetaType::Double && b.typeId() != QMetaType::Double)
            return cmp(a.toLongLong(), b.toLongLong());
        return cmp(a.toDouble(), b.toDouble());
    case Kind::Float:
    case Kind::Bcd:
    case Kind::FmtBcd:
        return cmp(a.toDouble(), b.toDouble());
    case Kind::Date:
        return cmp(a.toDate(), b.toDate());
    case Kind::Time:
        return cmp(a.toTime(), b.toTime());
    case Kind::DateTime:
        return cmp(a.toDateTime(), b.toDateTime());
    case Kind::Boolean:
        // false orders before true.
        return cmp(int(a.toBool()), int(b.toBool()));
    case Kind::Blob:
        return cmp(a.toByteArray(), b.toByteArray());
    }
    return 0;
}
