/*
 * Sets up the tax-regime search over its search query. Novo and Alterar call the controller
 * directly, which receives the search's data source and opens the register.
 */
#include "modules/regimetributario/TFPesquisaRegime_Tributario.h"

#include "modules/regimetributario/TDMRegime_Tributario.h"
#include "modules/regimetributario/UCRegime_Tributario.h"
#include "platform/data/DataSource.h"

TFPesquisaRegime_Tributario::TFPesquisaRegime_Tributario(QWidget* parent) : TFPesquisaPadrao(parent)
{
    setObjectName(QStringLiteral("FPesquisaRegime_Tributario"));
    setWindowTitle(QStringLiteral("Pesquisa Regime_Tributário"));
    DSPesquisa->setQuery(&DMRegime_Tributario().QPesquisaRegime_Tributario());
    Acoes = {.novo = UCRegime_Tributario::Novo, .alterar = UCRegime_Tributario::Alterar};
}
