#pragma once

#include "platform/data/Connection.h"

#include <QString>

// The suite's base tables: what its installer leaves in a new company database before this
// program first connects. The program's own tables come from the update script list.

// The DDL and the single rows of the settings tables, as one script.
QString baseSchemaSql();

// Creates the base tables in an empty database, in one transaction: all of them or none.
// Throws DbError.
void createBaseSchema(Connection& connection);

// Adds an employee who can log in; returns its codfuncionario. Throws DbError.
int createEmployee(Connection& connection, const QString& nome, const QString& usuario, const QString& senha,
                   bool administrador);

// Records a demonstration company (São Paulo SP, "Simples Nacional") in one transaction and
// returns its codemitente. A city with the same IBGE code or a regime with the same name
// already present is used instead of a second copy. Throws DbError.
int createDemoCompany(Connection& connection);
