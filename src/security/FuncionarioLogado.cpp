/*
 * Reads the logged-in employee from the current row of QFuncionarioLogado; both getters go through
 * logado, which throws DbError when that query is closed or empty.
 */
#include "security/FuncionarioLogado.h"

#include "database/TDMConexao.h"
#include "platform/data/DbError.h"
#include "platform/data/Query.h"

namespace {
const Query& logado()
{
    const Query& q = DMConexao().QFuncionarioLogado();
    if (!q.isActive() || q.isEmpty())
        throw DbError(QStringLiteral("Nenhum funcionário está logado"));
    return q;
}
} // namespace

int CodFuncionarioLogado()
{
    return logado().fieldByName(QStringLiteral("codfuncionario")).asInteger();
}

QString NomeFuncionarioLogado()
{
    return logado().fieldByName(QStringLiteral("nomefuncionario")).asString();
}
