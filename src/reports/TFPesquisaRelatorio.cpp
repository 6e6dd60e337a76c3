/*
 * The report search window over QPesquisaRelatorio. Its new, change and print actions call
 * UCRelatorio with this window's module name and module grid.
 */
#include "reports/TFPesquisaRelatorio.h"

#include "controls/TDBGridC.h"
#include "platform/data/DataSource.h"
#include "reports/UCRelatorio.h"
#include "reports/core/TDMRelatorio.h"

#include <QPushButton>

TFPesquisaRelatorio::TFPesquisaRelatorio(QWidget* parent) : TFPesquisaPadrao(parent)
{
    setObjectName(QStringLiteral("FPesquisaRelatorio"));
    setWindowTitle(QStringLiteral("Pesquisa Relatório"));
    DSPesquisa->setQuery(&DMRelatorio().QPesquisaRelatorio());
    // The fields are read when an action runs, so the caller may fill them after construction.
    Acoes = {
        .novo =
            [this](DataSource* lista) { UCRelatorio::RelatorioNovo(lista, ModuloRelatorio, DGListaModulo); },
        .alterar = [this](DataSource* lista) { UCRelatorio::RelatorioAlterar(lista, DGListaModulo); },
        // Printing a report needs no list printer registered.
        .imprime = [this](DataSource* lista) { UCRelatorio::ImprimeSelecionado(lista, DGListaModulo); }};
}
