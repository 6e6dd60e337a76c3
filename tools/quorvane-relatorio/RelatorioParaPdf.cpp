/*
 * Prints one stored report to PDF without its window. The code loads the definition by code, then
 * requires that the definition's module has a registered list whose SQL needs no parameters.
 * Filter values start from the defaults, are overridden by each --filtro, and are then all
 * checked. The report is assembled with the company name and the given time, laid out, and
 * exported. Every refusal is thrown as a one-line ToolError.
 */
#include "RelatorioParaPdf.h"

#include "BancoRelatorio.h"
#include "ToolError.h"
#include "platform/data/Query.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportLayout.h"
#include "reports/core/RelatorioDefinido.h"
#include "reports/core/TDMRelatorio.h"

namespace {
// The module's list as its window reads it; one that needs values from a window cannot print here.
ListaModulo listaDoRelatorio(Connection& conexao, const DefinicaoRelatorio& definicao)
{
    // The lookup only finds lists registered beforehand, and main calls RegistraListasModulos
    // before printing.
    const std::optional<ListaModulo> lista = ListaDoModulo(definicao.modulo);
    if (!lista)
        throw ToolError(QStringLiteral("o relatório %1 é do módulo \"%2\", que não tem lista para imprimir")
                            .arg(definicao.codrelatorio)
                            .arg(definicao.modulo));
    // The SQL is only prepared so its parameter names can be read; it is not run here.
    Query consulta(conexao);
    consulta.setSql(lista->sql);
    if (!consulta.paramNames().isEmpty())
        throw ToolError(
            QStringLiteral("a lista do módulo \"%1\" depende da janela que a abre (parâmetro :%2)")
                .arg(definicao.modulo, consulta.paramNames().first()));
    return *lista;
}

QStringList valoresDosFiltros(const DefinicaoRelatorio& definicao, const PedidoRelatorio& pedido)
{
    // There is one default per definition filter, at the same index, which is what the check loop
    // below relies on.
    QStringList valores = ValoresPadrao(definicao);
    for (const FiltroPedido& filtro : pedido.filtros) {
        try {
            // Overrides apply in command-line order, and an unknown field or order arrives as
            // std::invalid_argument.
            SubstituiValorFiltro(definicao, valores, filtro.campo, filtro.ordem, filtro.valor);
        } catch (const std::invalid_argument& e) {
            throw ToolError(QStringLiteral("relatório %1: %2")
                                .arg(QString::number(definicao.codrelatorio), QString::fromUtf8(e.what())));
        }
    }
    // Every value is checked after all overrides, so an untouched default that is not accepted
    // also stops the print.
    for (qsizetype i = 0; i < definicao.filtros.size(); ++i) {
        if (!ValorAceito(definicao.filtros[i], valores[i]))
            throw ToolError(QString::fromUtf8(FiltroRecusado(definicao.filtros[i], valores[i]).what()));
    }
    return valores;
}
} // namespace

void RelatorioParaPdf(Connection& conexao, const PedidoRelatorio& pedido, const QDateTime& quando)
{
    TDMRelatorio dm(conexao);
    DefinicaoRelatorio definicao;
    try {
        definicao = CarregaRelatorio(dm, pedido.codigo);
    } catch (const RelatorioInexistente& e) {
        throw ToolError(QString::fromUtf8(e.what()));
    }
    const ListaModulo lista = listaDoRelatorio(conexao, definicao);
    const QStringList valores = valoresDosFiltros(definicao, pedido);
    // The company name is read on the same connection. `quando` comes from the caller, which keeps
    // the title time chosen in one place.
    const auto montado = MontaRelatorio(dm, definicao, lista, valores, RazaoSocialEmpresa(conexao), quando);
    const ReportLayout layout(montado->definicao(), montado->linhas());
    QString erro;
    // Run from cron, perhaps as another user than the one who owns the folder: a link laid at the
    // name must not send the report over a file it names.
    if (!exportPdf(layout, pedido.saida, {}, &erro, LinkAtPath::Refuse))
        throw ToolError(erro);
}
