#pragma once

#include "platform/data/Connection.h"

#include <QString>
#include <QStringList>

// What `quorvane-db create NAME ...` was asked to do.
struct CreateRequest
{
    bool helpRequested = false;
    QString helpText;
    QString databaseName;
    QString adminUser;
    QString adminPassword;
    bool demoCompany = false;
    ConnectionSettings server; // database left empty: the server's maintenance database
};

// A database name that needs no quoting and that PostgreSQL keeps whole.
bool isValidDatabaseName(const QString& name);

// Reads the command line; passwords never come from it. The server password comes from
// --password-file, else PGPASSWORD, else [dadosbanco] senha of defaults.ini in appDir; the
// administrator's from --admin-password-file, else QV_ADMIN_PASSWORD. Throws ToolError for
// anything missing or bad, and for --password or --admin-password.
CreateRequest parseCreateArguments(const QStringList& arguments, const QString& appDir);
