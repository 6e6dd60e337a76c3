/*
 * The report list window over DSListaRelatorio, with the history button hidden and the report
 * button shown.
 */
#include "reports/TFListaRelatorio.h"

#include "controls/TDBGridC.h"
#include "reports/UCRelatorio.h"
#include "reports/core/TDMRelatorio.h"

#include <QPushButton>

TFListaRelatorio::TFListaRelatorio(QWidget* parent) : TFListaPadrao(parent)
{
    setObjectName(QStringLiteral("FListaRelatorio"));
    setWindowTitle(QStringLiteral("Lista Relatório"));
    Modulo = TDMRelatorio::Modulo();
    DGLista->setDataSource(DMRelatorio().DSListaRelatorio());
    BtnHistorico->hide();
    BtnRelatorio->show();
    // The lambdas read ModuloRelatorio and DGListaModulo when they run, so the caller can set both
    // after construction. Excluir needs neither and takes UCRelatorio's function directly.
    Acoes = {
        .novo =
            [this](DataSource* lista) { UCRelatorio::RelatorioNovo(lista, ModuloRelatorio, DGListaModulo); },
        .alterar = [this](DataSource* lista) { UCRelatorio::RelatorioAlterar(lista, DGListaModulo); },
        .excluir = UCRelatorio::RelatorioExcluir,
        .pesquisa =
            [this](DataSource* lista) {
                UCRelatorio::PesquisaRelatorio(lista, ModuloRelatorio, DGListaModulo);
            },
        .imprime = [this](DataSource* lista) { UCRelatorio::ImprimeSelecionado(lista, DGListaModulo); }};
}
