/*
 * Creates a new company database on a PostgreSQL server and fills it. A first connection, on the
 * request's server settings, checks that the name is free and runs CREATE DATABASE. A second
 * connection, on the same settings but pointed at the new database, lays down the base schema, the
 * administrator and, when asked, the demo company. If that filling throws DbError, the first
 * connection drops the new database again, and any failure to drop is added to the error.
 */
#include "CreateCompanyDatabase.h"

#include "ToolError.h"
#include "database/schema/BaseSchema.h"

namespace {
// The name is checked against [a-z_][a-z0-9_]* first, so quoting it is all it needs.
QString quotedName(const QString& name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

void fillCompanyDatabase(const CreateRequest& request)
{
    // Host, port and credentials are copied unchanged, and only the target database becomes the
    // new name.
    ConnectionSettings settings = request.server;
    settings.database = request.databaseName;
    Connection db(settings);
    createBaseSchema(db);
    createEmployee(db, QStringLiteral("ADMINISTRADOR"), request.adminUser, request.adminPassword, true);
    if (request.demoCompany)
        createDemoCompany(db);
}

QString successLine(const CreateRequest& request)
{
    // With name "acme", host "localhost", port 5432 and user "admin", this gives: Banco de dados
    // "acme" criado em localhost:5432 com o administrador "admin".
    QString line = QStringLiteral("Banco de dados \"%1\" criado em %2:%3 com o administrador \"%4\"")
                       .arg(request.databaseName, request.server.host)
                       .arg(request.server.port)
                       .arg(request.adminUser);
    if (request.demoCompany)
        line += QStringLiteral(" e a empresa de demonstração");
    return line + QLatin1Char('.');
}
} // namespace

QString createCompanyDatabase(const CreateRequest& request)
{
    // The server is opened explicitly here so that an unreachable server gives a message naming
    // host:port rather than a bare DbError.
    Connection server(request.server);
    try {
        server.open();
    } catch (const DbError& e) {
        throw ToolError(QStringLiteral("não foi possível conectar ao servidor %1:%2: %3")
                            .arg(request.server.host)
                            .arg(request.server.port)
                            .arg(e.message()));
    }
    // The name is bound as a parameter here, but CREATE DATABASE below cannot take one, so it is
    // quoted into the SQL instead.
    const QVariantMap byName{{QStringLiteral("name"), request.databaseName}};
    // Any matching row gives a valid value, so an existing database is refused before anything is
    // created.
    if (server.scalar(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = :name"), byName).isValid())
        throw ToolError(QStringLiteral("o banco de dados \"%1\" já existe").arg(request.databaseName));
    try {
        server.exec(QStringLiteral("CREATE DATABASE %1").arg(quotedName(request.databaseName)));
    } catch (const DbError& e) {
        // Not ours (for example created meanwhile by someone else): never drop it.
        throw ToolError(QStringLiteral("não foi possível criar o banco de dados \"%1\": %2")
                            .arg(request.databaseName, e.message()));
    }
    try {
        fillCompanyDatabase(request);
    } catch (const DbError& e) {
        QString message = QStringLiteral("o banco de dados \"%1\" não foi criado: %2")
                              .arg(request.databaseName, e.message());
        try {
            // WITH (FORCE) ends other sessions still connected to the half-filled database, which
            // would otherwise block the drop.
            server.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)")
                            .arg(quotedName(request.databaseName)));
        } catch (const DbError& dropError) {
            message += QStringLiteral("; ficou incompleto no servidor, porque não pôde ser removido: %1")
                           .arg(dropError.message());
        }
        throw ToolError(message);
    }
    return successLine(request);
}
