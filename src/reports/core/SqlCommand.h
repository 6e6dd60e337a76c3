#pragma once

#include <QString>
#include <QVariantMap>

class Connection;

// A statement that changes rows (delete, update), kept with its parameters and run on demand:
// the parameters are set by name and always bound, as a query's are.
class SqlCommand
{
public:
    SqlCommand(Connection& connection, QString sql) : m_connection(&connection), m_sql(std::move(sql)) {}

    const QString& sql() const { return m_sql; }
    void setParam(const QString& name, const QVariant& value) { m_params.insert(name, value); }
    QVariant param(const QString& name) const { return m_params.value(name); }
    // Throws DbError.
    void exec();

private:
    Connection* m_connection;
    QString m_sql;
    QVariantMap m_params;
};
