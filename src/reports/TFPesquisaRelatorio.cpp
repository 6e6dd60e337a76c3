#include "reports/TFPesquisaRelatorio.h"

#include "controls/TDBGridC.h"
#include "platform/data/DataSource.h"
#include "reports/TDMRelatorio.h"
#include "reports/UCRelatorio.h"

#include <QPushButton>

TFPesquisaRelatorio::TFPesquisaRelatorio(QWidget* parent) : TFPesquisaPadrao(parent)
{
    setObjectName(QStringLiteral("FPesquisaRelatorio"));
    setWindowTitle(QStringLiteral("Pesquisa Relatório"));
    DSPesquisa->setQuery(&DMRelatorio().QPesquisaRelatorio());
    Acoes = {
        .novo =
            [this](DataSource* lista) { UCRelatorio::RelatorioNovo(lista, ModuloRelatorio, DGListaModulo); },
        .alterar = [this](DataSource* lista) { UCRelatorio::RelatorioAlterar(lista, DGListaModulo); }};
}

void TFPesquisaRelatorio::FormShow()
{
    TFPesquisaPadrao::FormShow();
    // Printing a report needs no list printer registered.
    BtnImprimir->show();
}

void TFPesquisaRelatorio::BtnImprimirClick()
{
    LimpaControleAtivo();
    UCRelatorio::ImprimeSelecionado(DGLista->dataSource(), DGListaModulo);
}
