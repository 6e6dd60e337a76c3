/*
 * Builds a TableInfo for one table from a single catalog query whose result the connection keeps
 * for the session, reading each column's name, not-null flag, default and position in the primary
 * key row by row.
 */
#include "platform/data/TableCatalog.h"

#include "platform/data/Connection.h"
#include "platform/data/DbError.h"
#include "platform/data/PgResult.h"

#include <QMap>

TableInfo loadTableInfo(Connection& connection, const QString& table)
{
    TableInfo info;
    info.table = table;
    // One statement, kept for the session: a list opening on a table asks for it each time.
    const std::shared_ptr<const PgResult> columns = connection.fetch(
        QStringLiteral(
            "select a.attname::text, a.attnotnull, coalesce(pg_get_expr(d.adbin, d.adrelid), ''),"
            " array_position(i.indkey::int2[], a.attnum) "
            "from pg_attribute a left join pg_attrdef d on d.adrelid = a.attrelid and d.adnum = a.attnum "
            "left join pg_index i on i.indrelid = a.attrelid and i.indisprimary "
            "where a.attrelid = to_regclass(:t) and a.attnum > 0 and not a.attisdropped "
            "order by a.attnum"),
        {{QStringLiteral("t"), table}});
    QMap<int, QString> keyColumns; // by position in the primary key
    for (int row = 0; row < columns->rowCount(); ++row) {
        const QString name = columns->value(row, 0).toString();
        info.columnOrder << name;
        info.columns.insert(name,
                            ColumnInfo{columns->value(row, 1).toBool(), columns->value(row, 2).toString()});
        const QVariant keyPosition = columns->value(row, 3);
        // Only columns with a valid key position enter keyColumns; QMap keeps them sorted by that
        // position, so values() gives the key in index order.
        if (keyPosition.isValid())
            keyColumns.insert(keyPosition.toInt(), name);
    }
    // A name that to_regclass cannot resolve returns no rows and ends here.
    if (info.columns.isEmpty())
        throw DbError(QStringLiteral("A tabela \"%1\" não existe").arg(table), QStringLiteral("42P01"));
    info.primaryKey = keyColumns.values();
    return info;
}
