#pragma once

#include "CreateArguments.h"

#include <QString>

// Creates the database, its base schema, the administrator and, when asked, the demo company.
// Anything that fails after CREATE DATABASE drops the database again, so a name either stays
// free or holds a complete company database. Returns the line to print; throws ToolError.
QString createCompanyDatabase(const CreateRequest& request);
