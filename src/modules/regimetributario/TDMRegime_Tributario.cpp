/*
 * Builds the tax-regime data module on the standard base with its description; DMRegime_Tributario
 * returns the instance ModuloDados holds.
 */
#include "modules/regimetributario/TDMRegime_Tributario.h"

#include "database/ModuloDados.h"
#include "modules/descricoes/DescricaoRegime_Tributario.h"

TDMRegime_Tributario::TDMRegime_Tributario(Connection& connection, QObject* parent)
    : ModuloDadosPadrao(connection, DescricaoRegime_Tributario(), parent)
{}

TDMRegime_Tributario& DMRegime_Tributario()
{
    return ModuloDados<TDMRegime_Tributario>();
}
