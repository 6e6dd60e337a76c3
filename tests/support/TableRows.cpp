/*
 * Turns query results into '|'-joined text rows, one string per row, so tests can compare whole
 * tables as string lists.
 */
#include "TableRows.h"

#include "TestDatabase.h"
#include "platform/data/Connection.h"
#include "platform/data/Query.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {
QString cellText(const QVariant& value)
{
    if (value.isNull())
        return {};
    // QVariant would give "true" or "false"; t and f match what the server prints.
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("t") : QStringLiteral("f");
    return value.toString();
}
} // namespace

QStringList tableRows(Connection& connection, const QString& sql, const QVariantMap& params)
{
    QSqlQuery q = connection.query(sql, params);
    QStringList rows;
    while (q.next()) {
        QStringList cells;
        for (int column = 0; column < q.record().count(); ++column)
            cells << cellText(q.value(column));
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

QStringList tableRows(const QString& database, const QString& sql, const QVariantMap& params)
{
    // The connection lives only for this call.
    Connection connection(testServerSettings(database));
    return tableRows(connection, sql, params);
}

QStringList queryRows(const Query& query, const QStringList& fields)
{
    // Field names are turned into column indexes once, before any row is read.
    QList<int> columns;
    for (const QString& field : fields)
        columns << query.fieldByName(field).index();
    QStringList rows;
    // Cells follow the order of `fields`, not the query's own column order.
    for (int row = 0; row < query.recordCount(); ++row) {
        QStringList cells;
        for (const int column : std::as_const(columns))
            cells << query.textAt(row, column);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}
