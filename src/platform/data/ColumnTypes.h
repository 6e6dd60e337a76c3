#pragma once

#include "platform/data/Field.h"

#include <QMetaType>
#include <QString>

class QSqlField;

// How the server's column types become fields, in one place: the field kind of a PostgreSQL
// type, the class name the suite stores for each kind, and the Qt type its values are held in.

// typeOid: the PostgreSQL type as the driver reports it (QSqlField::typeID()); length and
// precision: the declared length of varchar/char or the digits and decimals of numeric, 0 or
// less when not declared.
Field::Kind fieldKindOfType(int typeOid, int length, int precision);
Field::Kind fieldKindOfColumn(const QSqlField& column);

// The suite's name of the field class, e.g. "TStringField", "TIntegerField".
QString fieldClassName(Field::Kind kind);

// The type a field's values are held in: QString for text, int for smallint and integer, ...
QMetaType::Type fieldValueType(Field::Kind kind);
