#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class Connection;

// Whether a name may be built into SQL text: [a-z_][a-z0-9_]*.
bool isPlainIdentifier(const QString& name);

// The ":name" parameters of a statement, in order of first use, each spelling once. Text in
// quotes, comments and "::" casts is skipped.
QStringList scanParamNames(const QString& sql);
// The statement with each ":name" turned into "$n" (names in order of first use, returned in
// order) and its comments dropped, ready for positional binding.
QString toPositionalParams(const QString& sql, QStringList& order);

struct ColumnInfo
{
    bool notNull = false;
    QString defaultExpression; // as the catalog prints it, e.g. nextval('x_seq'::regclass)
};

// What the catalog says about an update table.
struct TableInfo
{
    QString table;
    QStringList columnOrder;
    QHash<QString, ColumnInfo> columns;
    QStringList primaryKey;
};

// Reads the columns, defaults and primary key of a table. Throws DbError when it does not exist.
TableInfo loadTableInfo(Connection& connection, const QString& table);
