#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

class Connection;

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
