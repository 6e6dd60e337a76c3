/*
 * Wraps a text-format libpq result and reads its cells the way Qt's PostgreSQL driver would. The
 * constructor maps each column's type oid to a Conversion once, so value() only switches on that
 * stored choice and converts a cell only when asked. Column metadata is derived on each call from
 * libpq's field size and type modifier. utf8() gives the raw bytes of text columns to callers that
 * filter without building strings, and the destructor frees the result with PQclear.
 */
#include "platform/data/PgResult.h"

#include "platform/data/PgTypes.h"

#include <QByteArray>
#include <QDateTime>
#include <charconv>
#include <cstdlib>
#include <libpq-fe.h>

namespace {
using namespace PgType;

constexpr int kVarHeaderSize = 4; // what PostgreSQL adds to a declared length in the type modifier

// Reads exactly n ASCII digits; any other character gives -1, which the year check or QDate's
// validity check rejects, so readDate falls back to Qt's parser.
int digits(const char* p, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

QVariant readDouble(const char* text, int length)
{
    double v = 0;
    // The whole text must be consumed: "1.5e3" gives 1500, while a trailing character or an
    // out-of-range value falls through to the readings below.
    const auto [end, error] = std::from_chars(text, text + length, v);
    if (error == std::errc() && end == text + length)
        return v;
    // Out of range and the server's spellings of the special values: the driver's reading.
    bool ok = false;
    v = QByteArray::fromRawData(text, length).toDouble(&ok);
    if (ok)
        return v;
    // libpq ends each value with a zero byte, so these compare the whole cell text.
    if (qstricmp(text, "NaN") == 0)
        return qQNaN();
    if (qstricmp(text, "Infinity") == 0)
        return qInf();
    if (qstricmp(text, "-Infinity") == 0)
        return -qInf();
    return {};
}

QVariant readDate(const char* text, int length)
{
    // The server's ISO style at once; other spellings (BC, infinity) as the driver reads them.
    if (length == 10 && text[4] == '-' && text[7] == '-') {
        const int y = digits(text, 4), m = digits(text + 5, 2), d = digits(text + 8, 2);
        const QDate date(y, m, d);
        if (y > 0 && date.isValid())
            return date;
    }
    return QDate::fromString(QString::fromLatin1(text, length), Qt::ISODate);
}

QVariant readBytes(const char* text)
{
    size_t length = 0;
    unsigned char* data = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
    // The bytes are copied into the QByteArray before the buffer from PQunescapeBytea is released,
    // which has to go through PQfreemem.
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(length));
    PQfreemem(data);
    return bytes;
}
} // namespace

PgResult::PgResult(pg_result* result) : m_result(result), m_rows(PQntuples(result))
{
    for (int c = 0, n = PQnfields(result); c < n; ++c) {
        // Types not listed, such as text, varchar or json, stay Text and read as UTF-8 strings.
        Conversion conversion = Conversion::Text;
        switch (PQftype(result, c)) {
        case Bool:
            conversion = Conversion::Bool;
            break;
        case Int2:
        case Int4:
        case Regproc:
        case Xid:
        case Cid:
        case Void: // the driver's list has it where oid was meant; kept as the driver reads it
            conversion = Conversion::Int;
            break;
        case Int8:
            conversion = Conversion::LongLong;
            break;
        case Numeric: // numeric as double: the precision every connection asks of the driver
        case Float4:
        case Float8:
            conversion = Conversion::Double;
            break;
        case Abstime:
        case Reltime:
        case Date:
            conversion = Conversion::Date;
            break;
        case Time:
        case Timetz:
            conversion = Conversion::Time;
            break;
        case Timestamp:
        case Timestamptz:
            conversion = Conversion::DateTime;
            break;
        case Bytea:
            conversion = Conversion::Bytes;
            break;
        default:
            break;
        }
        m_conversions.push_back(conversion);
    }
}

PgResult::~PgResult()
{
    PQclear(m_result);
}

QString PgResult::columnName(int column) const
{
    return QString::fromUtf8(PQfname(m_result, column));
}

unsigned PgResult::columnType(int column) const
{
    return PQftype(m_result, column);
}

int PgResult::columnLength(int column) const
{
    const int size = PQfsize(m_result, column), modifier = PQfmod(m_result, column);
    switch (PQftype(m_result, column)) {
    case Timestamp:
    case Timestamptz:
        return size;
    case Numeric:
        // The numeric modifier packs precision and scale above the 4-byte header: numeric(10,2)
        // gives ((10 << 16) | 2) + 4 = 655366, so this returns 10 and columnPrecision returns
        // (655366 - 4) & 0xffff = 2.
        return modifier == -1 ? size : modifier >> 16;
    case Bit:
    case Varbit:
        return modifier;
    default:
        // Variable-length types report size -1: varchar(20) has modifier 24 and gives 20, while
        // int4 has size 4 and modifier -1 and gives 4.
        return size == -1 && modifier >= kVarHeaderSize ? modifier - kVarHeaderSize : size;
    }
}

int PgResult::columnPrecision(int column) const
{
    const int size = PQfsize(m_result, column), modifier = PQfmod(m_result, column);
    switch (PQftype(m_result, column)) {
    case Timestamp:
    case Timestamptz:
        return 3; // milliseconds, all that QDateTime holds
    case Numeric:
        return modifier == -1 ? -1 : (modifier - kVarHeaderSize) & 0xffff;
    case Bit:
    case Varbit:
        return -1;
    default:
        return size == -1 && modifier >= kVarHeaderSize ? -1 : modifier;
    }
}

unsigned PgResult::columnTable(int column) const
{
    return PQftable(m_result, column);
}

QVariant PgResult::value(int row, int column) const
{
    // Null is checked first because libpq gives an empty string for a null cell, which would
    // otherwise read as empty text or zero.
    if (PQgetisnull(m_result, row, column))
        return {};
    const char* const text = PQgetvalue(m_result, row, column);
    const int length = PQgetlength(m_result, row, column);
    switch (m_conversions[size_t(column)]) {
    case Conversion::Text:
        return QString::fromUtf8(text, length);
    case Conversion::Bool:
        // PostgreSQL's text format spells booleans as t or f.
        return text[0] == 't';
    case Conversion::Int:
        return std::atoi(text);
    case Conversion::LongLong:
        // Unsigned unless negative, as the driver has it.
        if (text[0] == '-')
            return QByteArray::fromRawData(text, length).toLongLong();
        return QByteArray::fromRawData(text, length).toULongLong();
    case Conversion::Double:
        return readDouble(text, length);
    case Conversion::Date:
        return readDate(text, length);
    case Conversion::Time:
        return QTime::fromString(QString::fromLatin1(text, length), Qt::ISODate);
    case Conversion::DateTime:
        return QDateTime::fromString(QString::fromLatin1(text, length), Qt::ISODate).toLocalTime();
    case Conversion::Bytes:
        return readBytes(text);
    }
    return {};
}

std::optional<QByteArrayView> PgResult::utf8(int row, int column) const
{
    // The view points into the result's own memory, so it is valid only while this PgResult lives.
    if (m_conversions[size_t(column)] != Conversion::Text || PQgetisnull(m_result, row, column))
        return std::nullopt;
    return QByteArrayView(PQgetvalue(m_result, row, column), PQgetlength(m_result, row, column));
}
