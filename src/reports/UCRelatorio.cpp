/*
 * Implements the UCRelatorio operations by building four ControladorCadastro instances on first
 * use, one for reports and one each for calculated columns, filters and orderings, and handing
 * Novo, Alterar, Excluir, Gravar and Cancelar to them. The public entry points and the
 * controllers' callbacks share one static Contexto. It holds the module and grid set by the list
 * and search calls, the report code set by paraRelatorio before a detail window is built, and the
 * filter value set just before the filter is saved. Bulk column edits and moves first post any
 * pending edit, then run statements on the detail tables and refresh. Printing goes through a
 * replaceable function whose default is ImprimeRelatorio.
 */
#include "reports/UCRelatorio.h"

#include "base/GuardedRunner.h"
#include "base/uFuncoesUteis.h"
#include "controls/TDBGridC.h"
#include "controls/TDBLookupComboBoxC.h"
#include "forms/AcoesLista.h"
#include "forms/MovePosicao.h"
#include "forms/cadastro/ControladorCadastro.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "reports/ImprimeRelatorio.h"
#include "reports/TFCadastroCampoCalculado.h"
#include "reports/TFCadastroFiltro.h"
#include "reports/TFCadastroOrdenacaoRelatorio.h"
#include "reports/TFCadastroRelatorio.h"
#include "reports/TFListaRelatorio.h"
#include "reports/TFPesquisaRelatorio.h"
#include "reports/core/TDMRelatorio.h"

#include <QPointer>

namespace {
// Used both as the key field of the report table and as the parameter name of every detail query
// and delete statement, so one name ties a report to its rows.
const QString kPai = QStringLiteral("codrelatorio");
const QString kTabRelatorio = QStringLiteral("relatorio");
const QString kFabricante =
    QStringLiteral("Relatório Elaborado Pela Veltrisa, Caso Seja Necessário Altera-lo "
                   "Entre em Contato Com o Suporte!");
const QString kFalhaDetalhe = QStringLiteral("Não Foi Possível Excluir O Registro Selecionado!");

// The module and grid of the report windows being opened, and the report being edited.
struct Contexto
{
    // Written only by ChamaListaRelatorio and PesquisaRelatorio. RelatorioNovo does not change it;
    // it writes its module straight into the new row.
    QString modulo;
    // A QPointer, so a grid destroyed after it was stored reads as null instead of dangling.
    QPointer<TDBGridC> grade;
    // Set by paraRelatorio. The windows built by janelaDetalhe read it when they are created.
    int codigo = 0;
    QString valorPadrao; // the filter window's value edit, at its "Confirmar"
};

Contexto& contexto()
{
    // A function-local static, made on first use and shared by every call in the process. There is
    // a single context, so opening the reports of a second module overwrites the first module's
    // values.
    static Contexto c;
    return c;
}

void registra(const QString& funcao, const QString& tabela, const std::function<void()>& trabalho)
{
    // Runs the work under the report module, with `funcao` and `tabela` as its labels and
    // ShowError::Yes, so a failure is handled there instead of reaching the caller. Code called
    // without this wrapper lets its errors propagate.
    runGuarded(TDMRelatorio::Modulo(), funcao, trabalho, ShowError::Yes, tabela);
}

bool editando(const Query& q)
{
    // Insert counts as well as Edit, so a freshly appended row that has not been posted is also
    // treated as pending.
    return q.state() == Query::State::Edit || q.state() == Query::State::Insert;
}

// A marker click or an edited column waits for a move; statements on the table come after it.
void assenta(Query& q)
{
    // A closed query or one in browse state is left as it is, so calling this twice in a row is
    // harmless.
    if (q.isActive() && editando(q))
        q.post();
}

void reabre(Query& q, const QVariant& codigo)
{
    // The close comes first so the new parameter value takes effect when the query is opened
    // again, which reads the rows of report `codigo`.
    q.close();
    q.setParam(kPai, codigo);
    q.open();
}

bool doFabricante(Query& lista)
{
    // A value of 1 or more marks the report as refused: the alert is shown and true blocks the
    // operation. A value below 1 lets the operation go ahead.
    if (lista.fieldByName(QStringLiteral("numerorelatorio")).asInteger() < 1)
        return false;
    ExibeAlerta(kFabricante, TAPressioneESC);
    return true;
}

void executa(SqlCommand& comando, const QVariant& codigo)
{
    comando.setParam(kPai, codigo);
    comando.exec();
}

// Every row that belongs to report `codigo`. Failures reach the caller's transaction.
void excluiFilhos(const QVariant& codigo)
{
    // Deletes columns, filters and orderings, in that order, with the same code. Nothing here
    // catches errors, so a failing statement stops the ones after it and the exception reaches the
    // enclosing transaction.
    TDMRelatorio& dm = DMRelatorio();
    for (SqlCommand* comando : {&dm.QDeletaCampos(), &dm.QDeletaFiltros(), &dm.QDeletaOrdenacao()})
        executa(*comando, codigo);
}

// A report list or search window of the module in context.
template <typename Janela> Janela* doModulo(Janela* janela)
{
    // The window gets the module three ways: as the named pair in Parametros slot 1, as
    // ModuloRelatorio, and through the module's grid.
    janela->Parametros[1] = {QStringLiteral("modulo"), contexto().modulo};
    janela->ModuloRelatorio = contexto().modulo;
    janela->DGListaModulo = contexto().grade;
    return janela;
}

ControladorCadastro& ctlRelatorio()
{
    // Built on the first call only. Its callbacks read contexto() when they run, not when they are
    // built, so later changes to the module, grid or code still reach them. The same check refuses
    // both changes and deletions of the maker's reports.
    static ControladorCadastro c({
        .constantes = {.modulo = TDMRelatorio::Modulo(),
                       .tabela = kTabRelatorio,
                       .chave = kPai,
                       .nomeNasFuncoes = QStringLiteral("Relatorio")},
        .registro = []() -> Query& { return DMRelatorio().TabRelatorio(); },
        .janela =
            [] {
                // The grid is read from the context when each window is built, so every new window
                // gets the most recent one.
                auto* janela = new TFCadastroRelatorio;
                janela->DGListaModulo = contexto().grade;
                return janela;
            },
        .lista = [] { return doModulo(new TFListaRelatorio); },
        .pesquisa = [] { return doModulo(new TFPesquisaRelatorio); },
        .recusaAlterar = doFabricante,
        .recusaExcluir = doFabricante,
        .gravaJunto = [](const QVariant&) { assenta(DMRelatorio().TabCampo()); },
        .excluiJunto = excluiFilhos,
        .cancelaNovo =
            [](const QVariant& codigo) {
                // An unposted column row is discarded first so that nothing posts it afterwards.
                // Then every child row stored under the code is deleted, which leaves the
                // cancelled code with no rows.
                Query& campos = DMRelatorio().TabCampo();
                if (campos.isActive() && editando(campos))
                    campos.cancel();
                excluiFilhos(codigo);
            },
    });
    return c;
}

// The constants of a report's detail rows (columns, filters, orderings): unique values and
// positions are kept within the report.
ConstantesModulo detalhe(const char* tabela, const char* chave, const char* nome,
                         QHash<QString, QString> tabelaNoLog = {})
{
    // Every detail table uses the report's code as its parent field and shows the same message
    // when a delete fails. Only the table, key, name and log map differ.
    return {.modulo = TDMRelatorio::Modulo(),
            .tabela = QString::fromLatin1(tabela),
            .chave = QString::fromLatin1(chave),
            .campoPai = kPai,
            .nomeNasFuncoes = QString::fromLatin1(nome),
            .falhaExclusao = kFalhaDetalhe,
            .tabelaNoLog = std::move(tabelaNoLog)};
}

// A detail's register window, made once the list it chooses its column from is read for the report.
template <typename Janela>
std::function<RegisterDialog*()> janelaDetalhe(Query& (TDMRelatorio::*escolhas)() const)
{
    // Each time a window is built, the query that lists the choosable columns is first reopened
    // for contexto().codigo. The window's column choices therefore belong to the report being
    // edited.
    return [escolhas] {
        reabre((DMRelatorio().*escolhas)(), contexto().codigo);
        auto* janela = new Janela;
        janela->CodigoPai = contexto().codigo;
        janela->CampoPai = kPai;
        return janela;
    };
}

// The caption (and for a filter the kind) of the report column chosen in `escolhas`.
void copiaDaColuna(Query& registro, Query& escolhas, const QStringList& campos)
{
    // Finds the chosen column in `escolhas` by its field name. If it is not there, the record
    // keeps whatever caption and kind it already had. For example, a row with campo "preco" gets
    // the caption that "preco" has in the list.
    if (!escolhas.locate(QStringLiteral("campo"), registro.fieldByName(QStringLiteral("campo")).value()))
        return;
    for (const QString& campo : campos)
        registro.fieldByName(campo).setValue(escolhas.fieldByName(campo).value());
}

ControladorCadastro& ctlCampoCalculado()
{
    // The error log names the table as the operations always did, in mixed case.
    const QString log = QStringLiteral("RelatorioCampo");
    // The map sets the table name that each operation writes to the error log. Operations not
    // listed use the default, and ChamaCadastro is logged under the report table.
    static ControladorCadastro c({
        .constantes = detalhe("relatoriocampo", "codrelatoriocampo", "CampoCalculado",
                              {{QStringLiteral("Novo"), log},
                               {QStringLiteral("Alterar"), log},
                               {QStringLiteral("Excluir"), log},
                               {QStringLiteral("Gravar"), log},
                               {QStringLiteral("ChamaCadastro"), kTabRelatorio}}),
        .registro = []() -> Query& { return DMRelatorio().TabCampoCalculado(); },
        .janela = janelaDetalhe<TFCadastroCampoCalculado>(&TDMRelatorio::QListaCampoCalcular),
        .recusaAlterar =
            [](Query& campos) {
                // Only a row whose tipocampo is exactly "Calculado" may be edited. Columns loaded
                // from the grid hold a field class name there, so they are refused with an alert.
                if (campos.fieldByName(QStringLiteral("tipocampo")).asString() == QLatin1String("Calculado"))
                    return false;
                ExibeAlerta(QStringLiteral("Apenas Campo Calculado Pode Ser Alterado!"), TAPressioneESC);
                return true;
            },
        .detalhe = true,
    });
    return c;
}

ControladorCadastro& ctlFiltro()
{
    const QString log = QStringLiteral("RelatorioFiltro");
    // Only Novo, Alterar and Gravar get their own log table names here; every other filter
    // operation uses the default.
    static ControladorCadastro c({
        .constantes = detalhe("relatoriofiltro", "codrelatoriofiltro", "Filtro",
                              {{QStringLiteral("Novo"), log},
                               {QStringLiteral("Alterar"), log},
                               {QStringLiteral("Gravar"), kTabRelatorio}}),
        .registro = []() -> Query& { return DMRelatorio().TabFiltro(); },
        .janela = janelaDetalhe<TFCadastroFiltro>(&TDMRelatorio::QListaCamposFiltro),
        .antesDeGravar =
            [](Query& registro) {
                copiaDaColuna(registro, DMRelatorio().QListaCamposFiltro(),
                              {QStringLiteral("caption"), QStringLiteral("tipocampo")});
                // The value comes from the context, which FiltroGravar fills right before it
                // saves. A save that does not go through FiltroGravar writes whatever value was
                // stored last.
                registro.fieldByName(QStringLiteral("valorpadrao")).setValue(contexto().valorPadrao);
            },
        .detalhe = true,
    });
    return c;
}

ControladorCadastro& ctlOrdenacao()
{
    static ControladorCadastro c({
        .constantes = detalhe("relatorioordenacao", "codrelatorioordenacao", "OrdenacaoRelatorio"),
        .registro = []() -> Query& { return DMRelatorio().TabOrdenacaoRelatorio(); },
        .janela = janelaDetalhe<TFCadastroOrdenacaoRelatorio>(&TDMRelatorio::QListaCamposOrdenacao),
        // Without a field every print of the report would fail: refused here, where it can be mended.
        .verificacao =
            [](RegisterDialog& janela) {
                // Reads the ordering row being edited. A blank or whitespace-only field is refused
                // and focus moves to dblCampo. The cast relies on the window being the
                // TFCadastroOrdenacaoRelatorio that janelaDetalhe builds for this controller.
                const Field& campo =
                    DMRelatorio().TabOrdenacaoRelatorio().fieldByName(QStringLiteral("campo"));
                if (!campo.asString().trimmed().isEmpty())
                    return true;
                ExibeAlerta(QStringLiteral("Informe o campo da ordenação"), TAPressioneESC);
                static_cast<TFCadastroOrdenacaoRelatorio&>(janela).dblCampo->setFocus();
                return false;
            },
        .antesDeGravar =
            [](Query& registro) {
                copiaDaColuna(registro, DMRelatorio().QListaCamposOrdenacao(), {QStringLiteral("caption")});
            },
        .detalhe = true,
    });
    return c;
}

// The detail's record query follows report `codigo`, which the window is opened for.
ControladorCadastro& paraRelatorio(ControladorCadastro& c, int codigo)
{
    // Must run before the controller builds its window, because janelaDetalhe reads
    // contexto().codigo at that moment.
    contexto().codigo = codigo;
    c.registro().setParam(kPai, codigo);
    return c;
}

// A new detail row of report `codigo`, with the values `preenche` adds.
void novoDetalhe(ControladorCadastro& c, DataSource* lista, int codigo,
                 const std::function<void(Query&)>& preenche = {})
{
    // The parent code is set first, so `preenche` can rely on it being there.
    paraRelatorio(c, codigo).Novo(lista, [&](Query& registro) {
        registro.fieldByName(kPai).setValue(codigo);
        if (preenche)
            preenche(registro);
    });
}

int proxima(Query& posicao, int codigo)
{
    // The query is reopened for the report, and the value in its current row's posicao field is
    // used as the new row's position without change.
    reabre(posicao, codigo);
    return posicao.fieldByName(QStringLiteral("posicao")).asInteger();
}

void marca(SqlCommand& comando, DataSource* campos)
{
    // Posts any pending edit so the statement sees it. The statement then runs for the report of
    // the current row, and refresh brings the result into the list.
    Query& q = *campos->query();
    assenta(q);
    executa(comando, q.fieldByName(kPai).value());
    q.refresh();
}

// Both tables are moved within the rows of one report, as named by the codrelatorio column.
const TabelaPosicoes kPosicoesCampo{"relatoriocampo", "codrelatoriocampo", "codrelatorio", 0};
const TabelaPosicoes kPosicoesOrdenacao{"relatorioordenacao", "codrelatorioordenacao", "codrelatorio", 1};

void moveCampo(DataSource* campos, int passo)
{
    // Posts any pending edit first, so the move works on stored rows and does not lose the edit.
    assenta(*campos->query());
    MovePosicao(kPosicoesCampo, campos, passo);
}

UCRelatorio::ImpressaoRelatorio& impressao()
{
    // A static function object that holds ImprimeRelatorio from first use until
    // TrocaImpressaoRelatorio replaces it.
    static UCRelatorio::ImpressaoRelatorio imprime = ImprimeRelatorio;
    return imprime;
}
} // namespace

namespace UCRelatorio {

void ChamaListaRelatorio(const QString& modulo, TDBGridC* grade)
{
    // The context is set before ChamaLista, so the list and search windows that the controller
    // builds get this module and this grid.
    contexto().modulo = modulo;
    contexto().grade = grade;
    ctlRelatorio().ChamaLista();
}

void PesquisaRelatorio(DataSource* lista, const QString& modulo, TDBGridC* grade)
{
    contexto().modulo = modulo;
    contexto().grade = grade;
    ctlRelatorio().Pesquisa(lista);
}

void RelatorioNovo(DataSource* lista, const QString& modulo, TDBGridC* grade)
{
    contexto().grade = grade;
    // The callback writes the module, then reads the code the new row already holds in
    // codrelatorio. With that code it deletes leftover rows, opens the lists and loads the grid's
    // columns.
    ctlRelatorio().Novo(lista, [&](Query& registro) {
        registro.fieldByName(QStringLiteral("modulo")).setValue(modulo);
        const int codigo = registro.fieldByName(kPai).asInteger();
        // A code given back after a crash may still own the rows of the report abandoned then.
        excluiFilhos(codigo);
        // The filter and ordering lists open empty for the new code. The column list is then
        // refilled from the grid.
        AbreListasRelatorio(codigo);
        CarregaCamposRelatorio(codigo, grade);
    });
}

void RelatorioAlterar(DataSource* lista, TDBGridC* grade)
{
    contexto().grade = grade;
    // Opens the column, filter and ordering lists of the chosen report, so its window shows them.
    ctlRelatorio().Alterar(
        lista, [](Query& registro) { AbreListasRelatorio(registro.fieldByName(kPai).asInteger()); });
}

void RelatorioExcluir(DataSource* lista)
{
    ctlRelatorio().Excluir(lista);
}

bool RelatorioGravar()
{
    // The controller's result is returned, so the caller can tell whether the save failed.
    return ctlRelatorio().Gravar(AposGravar::Fechar);
}

void RelatorioCancelar()
{
    ctlRelatorio().Cancelar();
}

void AbreListasRelatorio(int codigo)
{
    TDMRelatorio& dm = DMRelatorio();
    // All three lists are reopened for the same code. Errors from these calls are not caught here.
    for (Query* q : {&dm.TabCampo(), &dm.QListaFiltro(), &dm.QListaOrdenacao()})
        reabre(*q, codigo);
}

void CarregaCamposRelatorio(int codigo, const TDBGridC* grade)
{
    Query& campos = DMRelatorio().TabCampo();
    // A column row still in edit or insert is cancelled, so the close inside reabre does not run
    // into pending changes.
    if (campos.isActive() && editando(campos))
        campos.cancel();
    // Runs through registra, so a failed delete is logged and shown, and loading then goes on
    // while the old rows are still there.
    ExcluirCampos(codigo);
    reabre(campos, codigo);
    // A null grid or a grid without a query leaves the report with no columns.
    const Query* origem = grade ? grade->query() : nullptr;
    // `ordem` is the visual order and columnAtOrder maps it to the logical column. If logical
    // columns A, B, C are shown as C, A, B, then C gets posicao 0, A gets 1 and B gets 2.
    for (int ordem = 0; origem && ordem < grade->columnCount(); ++ordem) {
        const int coluna = grade->columnAtOrder(ordem);
        const Field* campo = origem->findField(grade->columnField(coluna));
        campos.append();
        const auto grava = [&](const char* nome, const QVariant& valor) {
            campos.fieldByName(QString::fromLatin1(nome)).setValue(valor);
        };
        grava("codrelatorio", codigo);
        grava("campo", grade->columnField(coluna));
        grava("caption", grade->columnTitle(coluna));
        grava("posicao", ordem);
        grava("visivel", grade->isColumnVisible(coluna));
        grava("largura", grade->columnWidth(coluna));
        // A grid column whose field the query lacks gets an empty kind.
        grava("tipocampo", campo ? campo->className() : QString());
        // Only float fields marked as currency get the money format; every other column keeps the
        // formato it had after append.
        if (campo && campo->kind() == Field::Kind::Float && campo->isCurrency())
            grava("formato", QStringLiteral("R$ 2 Casas Decimais"));
        campos.post();
    }
    // The loop leaves the cursor on the last appended row, so the list is moved back to the first.
    campos.first();
}

void MarcarTodos(DataSource* campos)
{
    marca(DMRelatorio().QMarcarTodos(), campos);
}

void DesmarcarTodos(DataSource* campos)
{
    registra(QStringLiteral("DesmarcarTodos"), kTabRelatorio,
             [&] { marca(DMRelatorio().QDesmarcarTodos(), campos); });
}

void ExcluirNaoMarcados(DataSource* campos)
{
    registra(QStringLiteral("ExcluirNaoMarcados"), kTabRelatorio,
             [&] { marca(DMRelatorio().QDeletaNaoMarcados(), campos); });
}

void SobeCampo(DataSource* campos)
{
    moveCampo(campos, -1);
}

void DesceCampo(DataSource* campos)
{
    registra(QStringLiteral("DesceCampo"), kTabRelatorio, [&] { moveCampo(campos, +1); });
}

void ExcluirCampos(int codigo)
{
    registra(QStringLiteral("ExcluirCampos"), kTabRelatorio,
             [&] { executa(DMRelatorio().QDeletaCampos(), codigo); });
}

void ExcluirFiltros(int codigo)
{
    registra(QStringLiteral("ExcluirFiltros"), kTabRelatorio,
             [&] { executa(DMRelatorio().QDeletaFiltros(), codigo); });
}

void ExcluirOrdenacoes(int codigo)
{
    registra(QStringLiteral("ExcluirOrdenacoes"), kTabRelatorio,
             [&] { executa(DMRelatorio().QDeletaOrdenacao(), codigo); });
}

void CampoCalculadoNovo(DataSource* campos, int codigo)
{
    // A new calculated column gets the kind "Calculado", a width of 64 and the position taken from
    // QUltimaPosicao for this report.
    novoDetalhe(ctlCampoCalculado(), campos, codigo, [codigo](Query& registro) {
        registro.fieldByName(QStringLiteral("tipocampo")).setValue(QStringLiteral("Calculado"));
        registro.fieldByName(QStringLiteral("largura")).setValue(64);
        registro.fieldByName(QStringLiteral("posicao"))
            .setValue(proxima(DMRelatorio().QUltimaPosicao(), codigo));
    });
}

void CampoCalculadoAlterar(DataSource* campos, int codigo)
{
    paraRelatorio(ctlCampoCalculado(), codigo).Alterar(campos);
}

void CampoCalculadoExcluir(DataSource* campos, int codigo)
{
    // The pending edit is posted in its own guarded call, so a failed post is reported under
    // RelatorioCampo and the delete still runs.
    if (campos && campos->query())
        registra(QStringLiteral("CampoCalculadoExcluir"), QStringLiteral("RelatorioCampo"),
                 [&] { assenta(*campos->query()); });
    paraRelatorio(ctlCampoCalculado(), codigo).Excluir(campos);
}

bool CampoCalculadoGravar()
{
    return ctlCampoCalculado().Gravar(AposGravar::Fechar);
}

void CampoCalculadoCancelar()
{
    ctlCampoCalculado().Cancelar();
}

void FiltroNovo(DataSource* filtros, int codigo)
{
    novoDetalhe(ctlFiltro(), filtros, codigo);
}

void FiltroAlterar(DataSource* filtros, int codigo)
{
    paraRelatorio(ctlFiltro(), codigo).Alterar(filtros);
}

void FiltroExcluir(DataSource* filtros, int codigo)
{
    paraRelatorio(ctlFiltro(), codigo).Excluir(filtros);
}

bool FiltroGravar(const QString& valorPadrao)
{
    // Must come before Gravar, because the filter controller's antesDeGravar reads this value from
    // the context.
    contexto().valorPadrao = valorPadrao;
    return ctlFiltro().Gravar(AposGravar::Fechar);
}

void FiltroCancelar()
{
    ctlFiltro().Cancelar();
}

void OrdenacaoRelatorioNovo(DataSource* lista, int codigo)
{
    // Only the position is filled in; it comes from QUltimaPosicaoOrdenacao for this report.
    novoDetalhe(ctlOrdenacao(), lista, codigo, [codigo](Query& registro) {
        registro.fieldByName(QStringLiteral("posicao"))
            .setValue(proxima(DMRelatorio().QUltimaPosicaoOrdenacao(), codigo));
    });
}

void OrdenacaoRelatorioAlterar(DataSource* lista, int codigo)
{
    paraRelatorio(ctlOrdenacao(), codigo).Alterar(lista);
}

void OrdenacaoRelatorioExcluir(DataSource* lista, int codigo)
{
    paraRelatorio(ctlOrdenacao(), codigo).Excluir(lista);
}

bool OrdenacaoRelatorioGravar()
{
    return ctlOrdenacao().Gravar(AposGravar::Fechar);
}

void OrdenacaoRelatorioCancelar()
{
    ctlOrdenacao().Cancelar();
}

void SobeOrdenacao(DataSource* lista)
{
    registra(QStringLiteral("SobeOrdenacao"), QStringLiteral("relatorioordenacao"),
             [&] { MovePosicao(kPosicoesOrdenacao, lista, -1); });
}

void DesceOrdenacao(DataSource* lista)
{
    registra(QStringLiteral("DesceOrdenacao"), QStringLiteral("relatorioordenacao"),
             [&] { MovePosicao(kPosicoesOrdenacao, lista, +1); });
}

void ImprimeSelecionado(DataSource* lista, const TDBGridC* grade)
{
    const Query* q = lista ? lista->query() : nullptr;
    // The code is 0 when there is no list, no query, or the query is closed or empty, and 0 is
    // still passed to the printer.
    const int codigo = q && q->isActive() && !q->isEmpty() ? q->fieldByName(kPai).asInteger() : 0;
    impressao()(codigo, ListaDaGrade(grade));
}

ImpressaoRelatorio TrocaImpressaoRelatorio(ImpressaoRelatorio imprime)
{
    // The current function is moved out so it can be returned to the caller.
    ImpressaoRelatorio anterior = std::move(impressao());
    // An empty function puts ImprimeRelatorio back, so impressao() never holds an empty function.
    impressao() = imprime ? std::move(imprime) : ImpressaoRelatorio(ImprimeRelatorio);
    return anterior;
}

void RegistraRelatorio()
{
    // The callback takes the module and grid from the action's context on each call.
    RegistraAcaoLista(AcaoLista::Relatorio,
                      [](const ContextoAcao& c) { ChamaListaRelatorio(c.modulo, c.grade); });
}

void RetiraRelatorio()
{
    RegistraAcaoLista(AcaoLista::Relatorio, nullptr);
}

} // namespace UCRelatorio
