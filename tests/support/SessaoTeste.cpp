/*
 * Builds a private company database from the current template and points the connection
 * environment at it. It then connects the data modules and opens their default tables. Employees
 * are created over a separate connection, then logged in through QFuncionarioLogado.
 */
#include "SessaoTeste.h"

#include "database/ModulosDados.h"
#include "database/cFuncoesConexaoBanco.h"
#include "database/schema/BaseSchema.h"
#include "platform/data/Query.h"

#include <stdexcept>

SessaoTeste::SessaoTeste()
    : m_banco(std::make_unique<TestDatabase>(TestDatabase::Template::Current)),
      m_ambiente(std::make_unique<AmbienteConexao>(arquivoIniTeste(m_banco->name())))
{
    // A failed connection throws, so no test runs against an unconnected session.
    if (!ConectarBanco())
        throw std::runtime_error("the test database is out of reach");
    SelecionaBanco(banco());
    AbrirTabelasPadrao();
}

SessaoTeste::~SessaoTeste()
{
    // The environment is released before the database it was built for.
    m_ambiente.reset();
    m_banco.reset();
}

int SessaoTeste::entraComo(const QString& nome, const QString& usuario, const QString& senha,
                           bool administrador)
{
    Connection c(m_banco->settings());
    createEmployee(c, nome, usuario, senha, administrador);
    return entra(usuario, senha);
}

int SessaoTeste::entraComoCaixa()
{
    return entraComo(QStringLiteral("CAIXA"), QStringLiteral("caixa"), QStringLiteral("123"), false);
}

int SessaoTeste::entra(const QString& usuario, const QString& senha)
{
    Query& logado = DMConexao().QFuncionarioLogado();
    // Closing first makes the new parameters take effect on the next open.
    logado.close();
    logado.setParam(QStringLiteral("usuario"), usuario);
    logado.setParam(QStringLiteral("senha"), senha);
    logado.open();
    return logado.fieldByName(QStringLiteral("codfuncionario")).asInteger();
}

int SessaoTeste::administrador() const
{
    return consulta(banco(), QStringLiteral("select codfuncionario from funcionario where usuario = 'admin'"))
        .toInt();
}
