/*
 * Calls RegistraLista on TDMCidade, TDMRegime_Tributario and TDMOrdenacao, one after another, so
 * each module registers its list.
 */
#include "modules/ListasRegistradas.h"

#include "modules/cidade/TDMCidade.h"
#include "modules/ordenacao/TDMOrdenacao.h"
#include "modules/regimetributario/TDMRegime_Tributario.h"

void RegistraListasModulos()
{
    TDMCidade::RegistraLista();
    TDMRegime_Tributario::RegistraLista();
    TDMOrdenacao::RegistraLista();
}
