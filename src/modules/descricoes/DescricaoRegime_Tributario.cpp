/*
 * Describes the tax-regime module: table regimetributario under alias rt, key codregime, three
 * captioned columns, and a lookup of code and name with no order.
 */
#include "modules/descricoes/DescricaoRegime_Tributario.h"

const DescricaoModulo& DescricaoRegime_Tributario()
{
    // modulo spells the name with its accent and nome does not, so the two are distinct strings.
    static const DescricaoModulo d{
        .nome = QStringLiteral("Regime_Tributario"),
        .tabela = QStringLiteral("regimetributario"),
        .apelido = QStringLiteral("rt"),
        .chave = QStringLiteral("codregime"),
        .colunas = QStringLiteral("rt.codregime, rt.nomeregime, rt.aliquota"),
        .rotulos = {{"codregime", "Código"}, {"nomeregime", "Regime Tributário"}, {"aliquota", "Alíquota"}},
        .lookup = QStringLiteral("select rt.codregime, rt.nomeregime from regimetributario rt"),
        .historico = {QStringLiteral("codregime"), 8, QStringLiteral("Código")},
        .modulo = QStringLiteral("Regime_Tributário"),
    };
    return d;
}
