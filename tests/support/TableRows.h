#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

class Connection;
class Query;

// The rows a statement reads from a test database, in the order it reads them, each as its
// columns joined by '|': a null as nothing and a boolean as t or f, as the server writes them;
// other values as QVariant gives them as text (cast in the statement for the server's own text).
QStringList tableRows(Connection& connection, const QString& sql, const QVariantMap& params = {});
// The same on a connection of its own to the test database `database`.
QStringList tableRows(const QString& database, const QString& sql, const QVariantMap& params = {});

// The rows an open query holds, in its order, each as the texts of `fields` as the grids show them,
// joined by '|'.
QStringList queryRows(const Query& query, const QStringList& fields);
