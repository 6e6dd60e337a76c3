#pragma once

#include "platform/data/Connection.h"

#include <QString>

// The company database a report is printed from: the server of arquivo.ini and defaults.ini in
// `pastaPrograma` (empty: where AppFiles finds them), and `banco` (empty: [bd] nome). Throws ToolError when
// the settings name no database or the database is not at this program's schema version (it is never updated
// here), DbError when the server refuses.
ConnectionSettings ConexaoDoRelatorio(const QString& pastaPrograma, const QString& banco);

// The company's razaosocial, printed under the title; empty without a company record.
QString RazaoSocialEmpresa(Connection& conexao);
