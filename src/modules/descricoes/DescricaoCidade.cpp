/*
 * Describes the city module for the shared module code. It gives the table cidade under alias cid,
 * the key codcidade, six captioned columns, and a lookup that shows each city as one "name - UF"
 * text.
 */
#include "modules/descricoes/DescricaoCidade.h"

// Lists show "Exterior" as "Sim"/"Não"; the record keeps the plain texts its history writes.
const DescricaoModulo& DescricaoCidade()
{
    // A function-local static is built on the first call and shared by every later caller, so the
    // returned reference stays valid until the program ends. The lookup's "order by 2" sorts on
    // the combined text, so cities with the same name fall back to UF order.
    static const DescricaoModulo d{
        .nome = QStringLiteral("Cidade"),
        .tabela = QStringLiteral("cidade"),
        .apelido = QStringLiteral("cid"),
        .chave = QStringLiteral("codcidade"),
        .colunas = QStringLiteral("cid.codcidade, cid.nomecidade, cid.uf, cid.codigomunicipio, cid.exterior, "
                                  "cid.regiao"),
        .rotulos = {{"codcidade", "Código"},
                    {"nomecidade", "Cidade"},
                    {"uf", "UF"},
                    {"codigomunicipio", "Código IBGE"},
                    {"exterior", "Exterior"},
                    {"regiao", "Região"}},
        .lookup =
            QStringLiteral("select cid.codcidade, cast(cid.nomecidade || ' - ' || cid.uf as varchar(43))"
                           " as nomecidade from cidade cid order by 2, cid.uf"),
        .historico = {QStringLiteral("codcidade"), 8, QStringLiteral("Código")},
        .campoSimNao = QStringLiteral("exterior"),
    };
    return d;
}
