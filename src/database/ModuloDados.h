#pragma once

#include "database/TDMConexao.h"

// The module's data module T of the current connection, made on first use; it lives as long as
// the connection's data module. T is built from the connection and its owner.
template <typename T> T& ModuloDados()
{
    TDMConexao& conexao = DMConexao();
    if (auto* dm = conexao.findChild<T*>(QString(), Qt::FindDirectChildrenOnly))
        return *dm;
    return *new T(conexao.DBPostgres(), &conexao);
}
