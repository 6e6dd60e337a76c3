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

// Reads the command line. The server password comes from --password, else PGPASSWORD, else
// [dadosbanco] senha of defaults.ini in appDir. Throws ToolError for anything missing or bad.
CreateRequest parseCreateArguments(const QStringList& arguments, const QString& appDir);
