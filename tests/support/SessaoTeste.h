#pragma once

#include "ApoioConexao.h"
#include "TestDatabase.h"

#include <QString>
#include <memory>

// A company database of the test's own, the data modules connected to it and an employee
// logged in, as after the login window: QFuncionarioLogado open on his row.
class SessaoTeste
{
public:
    SessaoTeste();
    ~SessaoTeste();

    const QString& banco() const { return m_banco->name(); }
    AmbienteConexao& ambiente() { return *m_ambiente; }

    // Adds an employee and logs him in; answers his code.
    int entraComo(const QString& nome, const QString& usuario, const QString& senha, bool administrador);
    // Adds CAIXA (user "caixa", password "123", no administrator) and logs him in.
    int entraComoCaixa();
    // Logs a known employee in; answers his code.
    int entra(const QString& usuario, const QString& senha);
    // The code of the suite's first user, "admin" with password "admin".
    int administrador() const;

private:
    std::unique_ptr<TestDatabase> m_banco;
    std::unique_ptr<AmbienteConexao> m_ambiente;
};
