/*
 * Derives a module's SQL from its description: every column over the alias, that same statement
 * ordered by the key, or the module's own list statement, which is then registered under the
 * module's name.
 */
#include "database/DescricaoModulo.h"

#include "database/ListasModulos.h"

QString SqlTodasColunas(const DescricaoModulo& d)
{
    return QStringLiteral("select %1 from %2 %3").arg(d.colunas, d.tabela, d.apelido);
}

// Example: table "cidade", alias "c" and key "id" give "select <colunas> from cidade c order by
// c.id".
QString SqlEmOrdem(const DescricaoModulo& d)
{
    return SqlTodasColunas(d) + QStringLiteral(" order by %1.%2").arg(d.apelido, d.chave);
}

QString SqlListaModulo(const DescricaoModulo& d)
{
    return d.lista.isEmpty() ? SqlEmOrdem(d) : d.lista;
}

void RegistraListaModulo(const DescricaoModulo& d)
{
    RegistraListaModulo(d.nome, SqlListaModulo(d));
}
