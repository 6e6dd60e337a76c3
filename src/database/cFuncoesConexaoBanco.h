#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class Connection;

// Connecting to the server, the company list of the login, and switching DBPostgres to the
// chosen company. All of it runs on the user-interface thread, on the global data modules.

// Reads arquivo.ini (in PastaModulosDados()), connects DBPostgres to the server, and fills
// DMListaBancos().QListaEmpresas() with one row per company database, the database of
// [bd] nome made current when listed. On a failure outside the per-database look it shows
// the database name DBLogin holds and "Não foi possivel Conectar ao Banco de Dados." and
// answers false: the login then ends as cancelled.
bool ConectarBanco();

// The server's databases that may hold a company, in name order: templates, unnamed ones and
// the system databases (postgres, template0, template1 in any letter case) left out.
QStringList ListaBancosServidor(Connection& servidor);

// Points DBPostgres at a company database; the session opens on the next use.
void SelecionaBanco(const QString& banco);

// After a successful login: brings the database DBPostgres points at up to date, reopens the
// shared tables and, when the database has no company record, calls ChamaEmitente. Raises
// nothing: a failure is written to the error log and the login goes on.
void AtivarDB();

// Closes and reopens QConfiguracao, QConfiguracaoNFCe and TabEmitente. Throws DbError.
void AbrirTabelasPadrao();

// The company module registers how to open the company register (ChamaEmitente); nullptr
// removes it. Without it, a database without a company is only logged.
void RegistraChamaEmitente(std::function<void()> chamaEmitente);
