/*
 * Builds the city list window: the grid reads DMCidade's list data source, and the buttons call
 * the UCCidade functions.
 */
#include "modules/cidade/TFListaCidade.h"

#include "controls/TDBGridC.h"
#include "modules/cidade/TDMCidade.h"
#include "modules/cidade/UCCidade.h"

#include <QAction>

TFListaCidade::TFListaCidade(QWidget* parent) : TFListaPadrao(parent)
{
    setObjectName(QStringLiteral("FListaCidade"));
    setWindowTitle(QStringLiteral("Lista Cidade"));
    Modulo = QStringLiteral("Cidade");
    EditarLayoutdaGrida1->setText(QStringLiteral("Colunas"));
    DGLista->setDataSource(DMCidade().DSListaCidade());
    // qOverload picks the DataSource* form of UCCidade::Pesquisa, because the lookup form has the
    // same name.
    Acoes = {.novo = UCCidade::Novo,
             .alterar = UCCidade::Alterar,
             .excluir = UCCidade::Excluir,
             .pesquisa = qOverload<DataSource*>(&UCCidade::Pesquisa),
             .historico = UCCidade::ChamaHistorico};
}
