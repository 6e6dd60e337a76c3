/*
 * Prints a saved report definition over a module's list: the definition is loaded, its filter
 * values are asked, dm.QImprimeRelatorio() is opened on the list, and the rows are assembled into
 * a layout for the preview. ListaDaGrade takes a grid's statement and parameters so the report can
 * run the same list again.
 */
#include "reports/ImprimeRelatorio.h"

#include "base/uFuncoesUteis.h"
#include "controls/TDBGridC.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/report/ReportLayout.h"
#include "reports/ImprimeLista.h"
#include "reports/ReportPreview.h"
#include "reports/TFFiltroRelatorio.h"
#include "reports/core/RelatorioDefinido.h"
#include "reports/core/TDMRelatorio.h"

#include <QApplication>
#include <QScopeGuard>

ListaModulo ListaDaGrade(const TDBGridC* grade)
{
    // A null grid or a grid without a query gives an empty ListaModulo.
    const Query* q = grade ? grade->query() : nullptr;
    if (!q)
        return {};
    return {q->sql(), q->params()};
}

bool PreparaConsultaRelatorio(TDMRelatorio& dm, const DefinicaoRelatorio& definicao, const ListaModulo& lista)
{
    QStringList valores;
    if (!definicao.filtros.isEmpty()) {
        TFFiltroRelatorio janela(definicao.filtros, QApplication::activeWindow());
        janela.exec();
        // On cancel the report query is not opened, so nothing is read.
        if (!janela.Confirmou)
            return false;
        valores = janela.Valores();
    }
    AbreConsultaRelatorio(dm.QImprimeRelatorio(), definicao, lista, valores);
    return true;
}

void ImprimeRelatorio(int codrelatorio, const ListaModulo& lista)
{
    TDMRelatorio& dm = DMRelatorio();
    // The code is checked before the definition is loaded.
    if (codrelatorio <= 0) {
        ExibeAlerta(QStringLiteral("Não Existe Relatório Para Ser Impresso!"), TAPressioneESC);
        return;
    }
    const DefinicaoRelatorio definicao = CarregaRelatorio(dm, codrelatorio);
    if (!PreparaConsultaRelatorio(dm, definicao, lista))
        return;
    const RelatorioMontado relatorio(definicao, dm.QImprimeRelatorio(), RazaoSocialRelatorio(),
                                     RelogioRelatorio()());
    const ReportLayout layout(relatorio.definicao(), relatorio.linhas());
    // The rows stay as printed while the preview is open.
    DataSource* fonte = dm.DSImprimeRelatorio();
    const bool ativa = fonte->isEnabled();
    fonte->setEnabled(false);
    // Puts back the enabled state found before the preview, even when the preview throws.
    const auto reativa = qScopeGuard([fonte, ativa] { fonte->setEnabled(ativa); });
    ReportPreview previa(layout, QApplication::activeWindow());
    previa.exec();
}
