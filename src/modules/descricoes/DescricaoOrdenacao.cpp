/*
 * Describes the sort-order module: table ordenacao under alias op, key codordenacao, four
 * captioned columns, and a lookup of code and name.
 */
#include "modules/descricoes/DescricaoOrdenacao.h"

const DescricaoModulo& DescricaoOrdenacao()
{
    // Unlike the city description, this one supplies its own list statement, bound to :modulo and
    // ordered by code, and sets pesquisa and simNaoNoRegistro explicitly. The object is built once
    // on the first call.
    static const DescricaoModulo d{
        .nome = QStringLiteral("Ordenacao"),
        .tabela = QStringLiteral("ordenacao"),
        .apelido = QStringLiteral("op"),
        .chave = QStringLiteral("codordenacao"),
        .colunas = QStringLiteral("op.codordenacao, op.modulo, op.nomeordenacao, op.posicionainiciolista"),
        .rotulos = {{"codordenacao", "Código"},
                    {"modulo", "Módulo"},
                    {"nomeordenacao", "Nome Ordenação"},
                    {"posicionainiciolista", "Posicionar no Início da Lista"}},
        .lookup = QStringLiteral("select op.codordenacao, op.nomeordenacao from ordenacao op"),
        .historico = {QStringLiteral("nomeordenacao"), 200, QStringLiteral("Nome Ordenação")},
        // Every sort order of the module, whatever its kind.
        .lista = QStringLiteral("select op.codordenacao, op.nomeordenacao, op.posicionainiciolista "
                                "from ordenacao op where op.modulo = :modulo order by op.codordenacao"),
        .pesquisa = false,
        .campoSimNao = QStringLiteral("posicionainiciolista"),
        .simNaoNoRegistro = true,
    };
    return d;
}
