#include "modules/regimetributario/TDMRegime_Tributario.h"

#include "modules/ModuloDados.h"

namespace {
const DescricaoModulo kRegime{
    .nome = QStringLiteral("Regime_Tributario"),
    .tabela = QStringLiteral("regimetributario"),
    .apelido = QStringLiteral("rt"),
    .chave = QStringLiteral("codregime"),
    .colunas = QStringLiteral("rt.codregime, rt.nomeregime, rt.aliquota"),
    .rotulos = {{"codregime", "Código"}, {"nomeregime", "Regime Tributário"}, {"aliquota", "Alíquota"}},
    .lookup = QStringLiteral("select rt.codregime, rt.nomeregime from regimetributario rt"),
    .historico = {QStringLiteral("codregime"), 8, QStringLiteral("Código")},
};
} // namespace

TDMRegime_Tributario::TDMRegime_Tributario(Connection& connection, QObject* parent)
    : ModuloDadosPadrao(connection, kRegime, parent)
{}

void TDMRegime_Tributario::RegistraLista()
{
    RegistraListaModulo(kRegime);
}

TDMRegime_Tributario& DMRegime_Tributario()
{
    return ModuloDados<TDMRegime_Tributario>();
}
