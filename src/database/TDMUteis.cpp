/*
 * Holds three DBPostgres queries for administrator checks and the operation log. They exist only
 * after LigaConexao hands over the connection, and each accessor throws DbError before that.
 * GravaOperacaoAdm fills the insert query's parameters with the current time and runs it through
 * ExecutaComando.
 */
#include "database/TDMUteis.h"

#include "database/TDMConexao.h"
#include "platform/data/Connection.h"
#include "platform/data/DbError.h"
#include "platform/data/Query.h"

#include <QDateTime>

namespace {
// A null pointer means LigaConexao has not run yet; it is reported as DbError instead of being
// dereferenced.
Query& ligada(const std::unique_ptr<Query>& query)
{
    if (!query)
        throw DbError(QStringLiteral("TDMUteis sem conexão"));
    return *query;
}
} // namespace

TDMUteis::TDMUteis(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DMUteis"));
}

TDMUteis::~TDMUteis() = default;

// Each call replaces all three queries with new ones bound to the given connection, so references
// taken from an earlier call no longer refer to live queries.
void TDMUteis::LigaConexao(Connection& dbPostgres)
{
    m_listaUsuario = std::make_unique<Query>(dbPostgres);
    m_listaUsuario->setObjectName(QStringLiteral("QListaUsuario"));
    m_listaUsuario->setSql(QStringLiteral("select CODFUNCIONARIO, administrador from funcionario "
                                          "where CODFUNCIONARIO = :CODFUNCIONARIO and SENHA = :SENHA"));

    m_funcionarioCartao = std::make_unique<Query>(dbPostgres);
    m_funcionarioCartao->setObjectName(QStringLiteral("QFuncionarioCartao"));
    m_funcionarioCartao->setSql(QStringLiteral("select codfuncionario, usuario, senha, nome, administrador "
                                               "from funcionario where codfuncionario = :codfuncionario"));

    m_insereOperacoes = std::make_unique<Query>(dbPostgres);
    m_insereOperacoes->setObjectName(QStringLiteral("qInsereOperacoes"));
    m_insereOperacoes->setSql(
        QStringLiteral("insert into operacaoadm (formulario, codusuario, dataoperacao, tipooperacao) "
                       "values (:formulario, :codusuario, :dataoperacao, :tipooperacao)"));
}

Query& TDMUteis::QListaUsuario() const
{
    return ligada(m_listaUsuario);
}

Query& TDMUteis::QFuncionarioCartao() const
{
    return ligada(m_funcionarioCartao);
}

Query& TDMUteis::qInsereOperacoes() const
{
    return ligada(m_insereOperacoes);
}

void GravaOperacaoAdm(const QString& formulario, const QString& operacao, int codusuario)
{
    Query& q = DMUteis().qInsereOperacoes();
    q.close();
    q.setParam(QStringLiteral("formulario"), formulario);
    q.setParam(QStringLiteral("codusuario"), codusuario);
    // The operation time comes from this machine's clock, not from the server.
    q.setParam(QStringLiteral("dataoperacao"), QDateTime::currentDateTime());
    q.setParam(QStringLiteral("tipooperacao"), operacao);
    ExecutaComando(q);
}
