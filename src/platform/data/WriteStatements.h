#pragma once

#include "platform/data/Field.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

// The text of the writes a query sends for one row, with its values bound, built without a
// server. Table, column and key names go into the text and must be plain identifiers.

// One column of a row, in row order: columns[i] describes values[i].
struct WriteColumn
{
    QString name;
    Field::Kind kind = Field::Kind::String;
    bool writable = false;   // a column of the update table; joined and calculated columns are not
    bool hasDefault = false; // a null is left out of an insert so that the server fills it
};

// The key that finds the row as the server holds it.
struct WriteKey
{
    QStringList names;
    QList<QVariant> values;
};

struct WriteStatement
{
    QString sql;
    QVariantMap params; // ":p0", ":p1", ... without the colon
    // For an insert: the row positions of the columns its RETURNING lists, in that order.
    QList<int> returned;
};

// Throws DbError when the name is not [a-z_][a-z0-9_]*.
QString checkedIdentifier(const QString& name);

// The name double-quoted exactly as a field reports it, capitals kept, so it names that column
// and never a keyword or a function. Throws DbError unless it is [a-z_][a-z0-9_]* after lower-casing.
QString quotedColumn(const QString& name);

// Whether a value differs from another of the same field, as a write sees it (null differs
// from every value).
bool valueChanged(Field::Kind kind, const QVariant& before, const QVariant& after);

// Inserts the writable columns and returns them all, so that keys and defaults the server
// filled reach the row.
WriteStatement insertStatement(const QString& table, const QList<WriteColumn>& columns,
                               const QList<QVariant>& values);
// Sets only the writable columns whose value differs from before; nothing when none does.
// Throws DbError when there is something to write and the key has no columns.
std::optional<WriteStatement> updateStatement(const QString& table, const QList<WriteColumn>& columns,
                                              const QList<QVariant>& values, const QList<QVariant>& before,
                                              const WriteKey& key);
// Throws DbError when the key has no columns.
WriteStatement deleteStatement(const QString& table, const WriteKey& key);
