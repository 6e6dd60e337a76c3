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
}

void TFListaCidade::BtnNovoClick()
{
    TFListaPadrao::BtnNovoClick();
    UCCidade::Novo(DGLista->dataSource());
}

void TFListaCidade::BtnAlterarClick()
{
    TFListaPadrao::BtnAlterarClick();
    UCCidade::Alterar(DGLista->dataSource());
}

void TFListaCidade::BtnApagarClick()
{
    TFListaPadrao::BtnApagarClick();
    UCCidade::Excluir(DGLista->dataSource());
}

void TFListaCidade::BtnPesquisaClick()
{
    TFListaPadrao::BtnPesquisaClick();
    UCCidade::Pesquisa(DGLista->dataSource());
}

void TFListaCidade::BtnHistoricoClick()
{
    TFListaPadrao::BtnHistoricoClick();
    UCCidade::ChamaHistorico(DGLista->dataSource());
}
