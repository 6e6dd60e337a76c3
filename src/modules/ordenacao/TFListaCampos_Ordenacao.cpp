/*
 * Shows the columns of one sort order in a grid whose title-click sorting is off, fed by the
 * columns data module's list. A side panel holds "Subir" and "Descer", which move the grid's
 * current row through the controller. The Novo, Alterar and Excluir actions hand CodigoPai and
 * DGListaOrigem to UCCampos_Ordenacao. These values are read only when an action runs, so the
 * caller sets them after construction, as ChamaListaCampos_Ordenacao does.
 */
#include "modules/ordenacao/TFListaCampos_Ordenacao.h"

#include "controls/TDBGridC.h"
#include "modules/ordenacao/TDMCampos_Ordenacao.h"
#include "modules/ordenacao/UCCampos_Ordenacao.h"

#include <QPushButton>
#include <QVBoxLayout>

TFListaCampos_Ordenacao::TFListaCampos_Ordenacao(QWidget* parent) : TFListaBasicoPadrao(parent)
{
    setObjectName(QStringLiteral("FListaCampos_Ordenacao"));
    setWindowTitle(QStringLiteral("Campos Ordenação"));
    // The sequence is the order; a title click would only hide it.
    DGLista->set_01OrdenaPorTitulo(false);
    // The grid and the move buttons work on this same data source, so a move acts on the row the
    // user sees selected.
    DGLista->setDataSource(DMCampos_Ordenacao().DSListaCampos_Ordenacao());

    PainelOrdem = new QWidget(PainelLista);
    PainelOrdem->setObjectName(QStringLiteral("PainelOrdem"));
    auto* ordem = new QVBoxLayout(PainelOrdem);
    ordem->setContentsMargins(0, 0, 0, 0);
    BtnSubir = new QPushButton(QStringLiteral("Subir"), PainelOrdem);
    BtnSubir->setObjectName(QStringLiteral("BtnSubir"));
    BtnSubir->setToolTip(QStringLiteral("Sobe a coluna selecionada"));
    BtnDescer = new QPushButton(QStringLiteral("Descer"), PainelOrdem);
    BtnDescer->setObjectName(QStringLiteral("BtnDescer"));
    BtnDescer->setToolTip(QStringLiteral("Desce a coluna selecionada"));
    ordem->addWidget(BtnSubir);
    ordem->addStretch(1);
    ordem->addWidget(BtnDescer);
    // Relies on PainelLista already having a layout; the order panel sits beside the grid in it.
    PainelLista->layout()->addWidget(PainelOrdem);
    connect(BtnSubir, &QPushButton::clicked, this, [this] { BtnSubirClick(); });
    connect(BtnDescer, &QPushButton::clicked, this, [this] { BtnDescerClick(); });
    // The lambdas capture this rather than copying the fields, so a CodigoPai or DGListaOrigem set
    // after the constructor is the one used.
    Acoes = {
        .novo =
            [this](DataSource* lista) {
                UCCampos_Ordenacao::Campos_OrdenacaoNovo(lista, CodigoPai, DGListaOrigem);
            },
        .alterar =
            [this](DataSource* lista) {
                UCCampos_Ordenacao::Campos_OrdenacaoAlterar(lista, CodigoPai, DGListaOrigem);
            },
        .excluir =
            [this](DataSource* lista) { UCCampos_Ordenacao::Campos_OrdenacaoExcluir(lista, CodigoPai); }};
}

void TFListaCampos_Ordenacao::BtnSubirClick()
{
    // The handler's name goes to guarded together with the work, which runs on the grid's current
    // data source at click time.
    guarded(QStringLiteral("BtnSubirClick"),
            [this] { UCCampos_Ordenacao::SobeCampoOrdenacao(DGLista->dataSource()); });
}

void TFListaCampos_Ordenacao::BtnDescerClick()
{
    guarded(QStringLiteral("BtnDescerClick"),
            [this] { UCCampos_Ordenacao::DesceCampoOrdenacao(DGLista->dataSource()); });
}
