/*
 * Sets up the sort-order list as a 720×440 tool window over the calling list instead of filling
 * the work area. The status bar and the list's own sort-order entry are hidden. The list is bound
 * to the sort-order data module. Novo and Alterar pass ModuloOrigem and DGListaOrigem as they are
 * when the action runs; deleting and history go straight to UCOrdenacao.
 */
#include "modules/ordenacao/TFListaOrdenacao.h"

#include "controls/TDBGridC.h"
#include "modules/ordenacao/TDMOrdenacao.h"
#include "modules/ordenacao/UCOrdenacao.h"

#include <QAction>
#include <QStatusBar>

TFListaOrdenacao::TFListaOrdenacao(QWidget* parent) : TFListaPadrao(parent)
{
    setObjectName(QStringLiteral("FListaOrdenacao"));
    setWindowTitle(QStringLiteral("Lista Ordenação Filtro"));
    // A window of its own over the calling list, not the full-screen frameless list.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setPreencheAreaTrabalho(false);
    resize(720, 440);
    StatusBar->hide();
    // Sort orders of sort orders are not offered.
    Ordenao1->setEnabled(false);
    Ordenao1->setVisible(false);
    // The grid-layout entry is relabelled "Colunas", the sort order's columns.
    EditarLayoutdaGrida1->setText(QStringLiteral("Colunas"));
    Modulo = QStringLiteral("Ordenacao");
    DGLista->setDataSource(DMOrdenacao().DSListaOrdenacao());
    Acoes = {
        .novo = [this](DataSource* lista) { UCOrdenacao::OrdenacaoNovo(lista, ModuloOrigem, DGListaOrigem); },
        .alterar = [this](DataSource* lista) { UCOrdenacao::OrdenacaoAlterar(lista, DGListaOrigem); },
        .excluir = UCOrdenacao::OrdenacaoExcluir,
        .historico = UCOrdenacao::ChamaHistoricoOrdenacao};
}
