/*
 * Builds the city search window over DMCidade's search query; its Novo and Alterar buttons open
 * the city register through UCCidade.
 */
#include "modules/cidade/TFPesquisaCidade.h"

#include "modules/cidade/TDMCidade.h"
#include "modules/cidade/UCCidade.h"
#include "platform/data/DataSource.h"

TFPesquisaCidade::TFPesquisaCidade(QWidget* parent) : TFPesquisaPadrao(parent)
{
    setObjectName(QStringLiteral("FPesquisaCidade"));
    setWindowTitle(QStringLiteral("Pesquisa Cidade"));
    DSPesquisa->setQuery(&DMCidade().QPesquisaCidade());
    Acoes = {.novo = UCCidade::Novo, .alterar = UCCidade::Alterar};
}
