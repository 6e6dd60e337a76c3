/*
 * Maps a PostgreSQL type OID, with its declared length and precision, to a Field::Kind, then maps
 * each kind to the field class name the suite stores and to the QMetaType its values are held in.
 * fieldKindOfColumn reads typeID, length and precision from a QSqlField and hands them to
 * fieldKindOfType, so both paths classify a column the same way. The other two functions take the
 * resulting kind. An OID not matched by the switch falls back to String, so its values are read as
 * text.
 */
#include "platform/data/ColumnTypes.h"

#include "platform/data/PgTypes.h"

#include <QSqlField>

using namespace PgType;

Field::Kind fieldKindOfType(int typeOid, int length, int precision)
{
    switch (typeOid) {
    case Bool:
        return Field::Kind::Boolean;
    case Bytea:
        return Field::Kind::Blob;
    case Int8:
    case Oid:
        return Field::Kind::Largeint;
    case Int2:
        return Field::Kind::Smallint;
    case Int4:
        return Field::Kind::Integer;
    case Text:
    case Json:
    case Jsonb:
        return Field::Kind::Memo;
    case Float4:
    case Float8:
    case Money:
        return Field::Kind::Float;
    case Varchar:
        // A declared length makes a bounded String, e.g. varchar(40) gives length 40 and String; a
        // plain varchar reports 0 or less and becomes Memo, like text.
        return length > 0 ? Field::Kind::String : Field::Kind::Memo;
    case Date:
        return Field::Kind::Date;
    case Time:
        return Field::Kind::Time;
    case Timestamp:
    case Timestamptz:
        return Field::Kind::DateTime;
    // Both bounds must hold, e.g. numeric(10,2) gives Bcd, while numeric(20,2), numeric(10,6) or a
    // numeric without declared digits (length 0 or less) gives FmtBcd.
    case Numeric:
        // Delphi's BCD holds up to 18 digits with 4 decimals; wider numerics need FMTBCD.
        return length > 0 && length <= 18 && precision <= 4 ? Field::Kind::Bcd : Field::Kind::FmtBcd;
    default:
        break;
    }
    // Reached for every OID not matched above, including types whose text form is the only one
    // this mapping knows.
    return Field::Kind::String;
}

Field::Kind fieldKindOfColumn(const QSqlField& column)
{
    return fieldKindOfType(column.typeID(), column.length(), column.precision());
}

QString fieldClassName(Field::Kind kind)
{
    switch (kind) {
    case Field::Kind::String:
        return QStringLiteral("TStringField");
    case Field::Kind::Smallint:
        return QStringLiteral("TSmallintField");
    case Field::Kind::Integer:
        return QStringLiteral("TIntegerField");
    case Field::Kind::Largeint:
        return QStringLiteral("TLargeintField");
    case Field::Kind::Float:
        return QStringLiteral("TFloatField");
    case Field::Kind::Bcd:
        return QStringLiteral("TBCDField");
    case Field::Kind::FmtBcd:
        return QStringLiteral("TFMTBCDField");
    case Field::Kind::Date:
        return QStringLiteral("TDateField");
    case Field::Kind::Time:
        return QStringLiteral("TTimeField");
    case Field::Kind::DateTime:
        return QStringLiteral("TDateTimeField");
    case Field::Kind::Boolean:
        return QStringLiteral("TBooleanField");
    case Field::Kind::Memo:
        return QStringLiteral("TMemoField");
    case Field::Kind::Blob:
        return QStringLiteral("TBlobField");
    }
    // Reached only for a Kind value outside the named enumerators; the caller then gets an empty
    // name.
    return {};
}

// Bcd and FmtBcd are held as double, the same form the queries ask the driver for with
// LowPrecisionDouble.
QMetaType::Type fieldValueType(Field::Kind kind)
{
    switch (kind) {
    case Field::Kind::String:
    case Field::Kind::Memo:
        return QMetaType::QString;
    case Field::Kind::Smallint:
    case Field::Kind::Integer:
        return QMetaType::Int;
    case Field::Kind::Largeint:
        return QMetaType::LongLong;
    case Field::Kind::Float:
    case Field::Kind::Bcd:
    case Field::Kind::FmtBcd:
        return QMetaType::Double;
    case Field::Kind::Date:
        return QMetaType::QDate;
    case Field::Kind::Time:
        return QMetaType::QTime;
    case Field::Kind::DateTime:
        return QMetaType::QDateTime;
    case Field::Kind::Boolean:
        return QMetaType::Bool;
    case Field::Kind::Blob:
        return QMetaType::QByteArray;
    }
    // Fallback for a Kind outside the named enumerators, matching the String default of
    // fieldKindOfType.
    return QMetaType::QString;
}
