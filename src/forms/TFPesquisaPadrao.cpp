/*
 * The search window's behaviour. Showing resets the tabs, fields, filters and chosen code, records
 * the search statement and reopens the query with its parameters. It then applies the stored
 * layout, the sort orders, the column permissions and the simple-search label. Keys are read by
 * teclaDaJanela while the window is shown: Esc leaves with code 0, a button's key presses it, and
 * Enter confirms from the grid or searches from a field. Closing runs FormClose once through done,
 * which saves the layout, re-reads the caller's list when row counts differ and puts SqlOriginal
 * back. Most handlers run inside guarded.
 */
#include "forms/TFPesquisaPadrao.h"

#include "base/GuardedRunner.h"
#include "base/uFuncoesUteis.h"
#include "controls/Eventos.h"
#include "controls/PreVisualizaTeclas.h"
#include "controls/TDBGridC.h"
#include "forms/AcoesLista.h"
#include "forms/AjudaFormulario.h"
#include "forms/ConfiguracaoFormulario.h"
#include "forms/EditarColunasLista.h"
#include "forms/FiltroLista.h"
#include "forms/ListaComum.h"
#include "forms/OrdenacaoLista.h"
#include "forms/UFuncoesFormulariosPadrao.h"
#include "forms/filtro/AdicionaFiltro.h"
#include "platform/data/DataSource.h"
#include "platform/data/PortugueseCollation.h"
#include "security/PermissaoFuncionario.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>

namespace {
const QString kUnidade = QStringLiteral("TFPesquisaPadrao");

bool enter(const QKeyEvent& tecla)
{
    return tecla.key() == Qt::Key_Return || tecla.key() == Qt::Key_Enter;
}
} // namespace

void TFPesquisaPadrao::guarded(const QString& funcao, const std::function<void()>& trabalho)
{
    runGuarded(kUnidade, funcao, trabalho);
}

std::function<void()> TFPesquisaPadrao::acao(const QString& funcao, void (TFPesquisaPadrao::*metodo)())
{
    // funcao and metodo are copied into the returned callable, so it outlives this call; the inner
    // reference capture only lives while guarded runs it.
    return [this, funcao, metodo] { guarded(funcao, [&] { (this->*metodo)(); }); };
}

void TFPesquisaPadrao::LimpaControleAtivo()
{
    ::LimpaControleAtivo(this);
}

Query& TFPesquisaPadrao::pesquisa() const
{
    // Throws when DSPesquisa has no query, so every caller inside guarded gets a reported error
    // instead of a null dereference.
    if (!DSPesquisa->query())
        throw std::logic_error("A janela de pesquisa não tem consulta");
    return *DSPesquisa->query();
}

QStringList TFPesquisaPadrao::colunasVisiveis() const
{
    QStringList campos;
    // Field names of the columns MontaColunasPesquisa takes from the grid, in its order; the
    // searches match against these.
    for (const ColunaPesquisa& c : MontaColunasPesquisa(*DGLista))
        campos << c.campo;
    return campos;
}

// ---- show ---------------------------------------------------------------------------------------

void TFPesquisaPadrao::showEvent(QShowEvent* event)
{
    ModalDialog::showEvent(event);
    // The key filter goes on only while shown; hideEvent turns it off again.
    m_teclas->setAtiva(true); // the window sees its keys before its controls do
    // Cleared so the done that follows this showing runs FormClose again.
    m_fechando = false;
    FormShow();
}

void TFPesquisaPadrao::FormShow()
{
    guarded(QStringLiteral("FormShow"), [this] {
        HabilitaDicas(this);
        // "Imprimir" shows when the module gives imprime or a print action is registered;
        // BtnImprimirClick prefers imprime.
        BtnImprimir->setVisible(Acoes.imprime || AcaoListaRegistrada(AcaoLista::Impressao));
        Ordenao1->setVisible(AcaoListaRegistrada(AcaoLista::Ordenacao));
        // A window shown again must not return the previous choice.
        codigo = 0;
        {
            // Blocked so the tab change does not run PcTipoPesquisaChange; the lines below do the
            // simple tab's clearing and focus themselves.
            const QSignalBlocker quieto(PcTipoPesquisa);
            PcTipoPesquisa->setCurrentWidget(TabPesquisaSimples);
        }
        edtPesquisaSimples->clear();
        edtPesquisaSimples->setFocus(Qt::OtherFocusReason);
        edtPesquisaAvancada->clear();
        // Taken before any filter is added, and the filter state is emptied to match; FormClose
        // and btnLimparFiltroClick go back to this statement.
        SqlOriginal = pesquisa().sql();
        parametro = FiltrosPesquisa{};
        mFiltroAplicado->clear();
        // IniciaLista opens QListaOrdenacao before aplicaConfiguracao hands it to
        // CarregaOrdenacaoLista.
        IniciaLista();
        aplicaConfiguracao();
        aplicaPermissoesColunas();
        MudaLabelPesquisar();
    });
}

void TFPesquisaPadrao::aplicaConfiguracao()
{
    CarregaConfiguracaoFormulario(this, CodigoUltimaOrdenacao);
    // The stored layout loads first, then the module's sort orders are loaded into dblOrdenacao
    // and the grid using CodigoUltimaOrdenacao.
    CarregaOrdenacaoLista(Modulo, *QListaOrdenacao, dblOrdenacao, CodigoUltimaOrdenacao, DGLista);
}

void TFPesquisaPadrao::IniciaLista()
{
    guarded(QStringLiteral("IniciaLista"), [this] {
        Query& q = pesquisa();
        q.close();
        q.setFilter(QString());
        // Filtering stays on with an empty filter, so the in-memory searches that set a filter
        // later take effect.
        q.setFiltered(true);
        for (int i = 1; i <= TParametrosC::Quantidade; ++i)
            if (const TParametroC& p = Parametros[i]; !p.Campo.isEmpty() && !p.valor.isEmpty())
                q.setParam(p.Campo, p.valor);
        q.open();
        QListaOrdenacao->close();
        // The sort-order list is reopened for this window's module.
        QListaOrdenacao->setParam(QStringLiteral("modulo"), Modulo);
        QListaOrdenacao->open();
    });
}

void TFPesquisaPadrao::aplicaPermissoesColunas()
{
    // Without a module there is nothing to look up, and the columns keep their visibility.
    if (Modulo.isEmpty())
        return;
    QList<ColunaLista> colunas;
    for (int c = 0; c < DGLista->columnCount(); ++c)
        colunas << ColunaLista{DGLista->columnField(c), DGLista->columnTitle(c), DGLista->isColumnVisible(c)};
    // colunas is in grid column order, so index c below is the same grid column; this can only
    // hide columns, never show one.
    DesabilitaCamposLista(Modulo, colunas);
    for (int c = 0; c < colunas.size(); ++c)
        if (!colunas.at(c).visivel)
            DGLista->setColumnVisible(c, false);
}

void TFPesquisaPadrao::MudaLabelPesquisar()
{
    guarded(QStringLiteral("MudaLabelPesquisar"), [this] {
        // The label names the sort fields only on the simple tab, since the simple search matches
        // those.
        if (PcTipoPesquisa->currentWidget() != TabPesquisaSimples)
            return;
        const Query& q = pesquisa();
        QStringList titulos;
        for (const QString& campo : CamposOrdenacao(q.indexFieldNames()))
            titulos << q.fieldByName(campo).displayLabel();
        // The display labels of the sort fields, joined with ", ".
        lbPesquisaSimples->setText(titulos.join(QStringLiteral(", ")));
    });
}

// ---- keys ---------------------------------------------------------------------------------------

void TFPesquisaPadrao::hideEvent(QHideEvent* event)
{
    // Off before the base hide, so keys stop reaching teclaDaJanela once the window goes away.
    m_teclas->setAtiva(false);
    ModalDialog::hideEvent(event);
}

bool TFPesquisaPadrao::teclaDaJanela(QObject* watched, const QKeyEvent& tecla)
{
    // Any modifier other than the keypad's leaves the key to the control, so Ctrl+F9 is not taken,
    // while keypad Enter still counts.
    if ((tecla.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    if (tecla.key() == Qt::Key_Escape) {
        codigo = 0;
        reject();
        return true;
    }
    // A key given to a button through adicionaBotao clicks it, whichever control has focus.
    if (QPushButton* botao = BotaoDaTecla(tecla, *this)) {
        botao->click();
        return true;
    }
    if (!enter(tecla))
        return false;
    // Enter on the grid confirms its current row.
    if (watched == DGLista) {
        BtnConfirma->click();
        return true;
    }
    // Buttons have autoDefault off, so Enter on a focused button is clicked here.
    if (auto* botao = qobject_cast<QPushButton*>(watched)) {
        botao->click();
        return true;
    }
    // Enter in the simple field only moves to the grid, since that field already filters as it
    // changes; the advanced field filters now, with mode 1.
    if (watched == edtPesquisaSimples || watched == edtPesquisaAvancada) {
        const bool avancada = watched == edtPesquisaAvancada;
        guarded(avancada ? QStringLiteral("edtPesquisaAvancadaKeyPress")
                         : QStringLiteral("edtPesquisaSimplesKeyPress"),
                [&] {
                    if (avancada)
                        PesquisaFiltrarLista(pesquisa(), colunasVisiveis(), edtPesquisaAvancada->text(), 1);
                    DGLista->setFocus(Qt::OtherFocusReason);
                });
        return true;
    }
    // Every other key goes on to the focused control.
    return false;
}

// ---- buttons ------------------------------------------------------------------------------------

void TFPesquisaPadrao::BtnConfirmaClick()
{
    LimpaControleAtivo();
    const Query& q = pesquisa();
    // With no rows the code is 0 and ValorCampo is left as it was; the window is accepted either
    // way.
    if (q.isEmpty()) {
        codigo = 0;
    } else {
        codigo = q.fieldByName(CampoCodigo).asInteger();
        if (!Campo.isEmpty())
            ValorCampo = q.fieldByName(Campo).asString();
    }
    accept();
}

void TFPesquisaPadrao::BtnPesquisarClick()
{
    LimpaControleAtivo();
    // On the Filtro tab nothing is searched; only the focus moves to the grid.
    if (PcTipoPesquisa->currentWidget() == TabPesquisaSimples)
        PesquisaFiltrarLista(pesquisa(), colunasVisiveis(), edtPesquisaSimples->text(), 0);
    else if (PcTipoPesquisa->currentWidget() == TabPesquisaAvancada)
        PesquisaFiltrarLista(pesquisa(), colunasVisiveis(), edtPesquisaAvancada->text(), 1);
    DGLista->setFocus(Qt::OtherFocusReason);
}

void TFPesquisaPadrao::BtnNovoClick()
{
    ExecutaAcaoModulo(Acoes, &AcoesModulo::novo, DGLista);
}

void TFPesquisaPadrao::BtnAlterarClick()
{
    ExecutaAcaoModulo(Acoes, &AcoesModulo::alterar, DGLista);
}

void TFPesquisaPadrao::BtnImprimirClick()
{
    // The module's imprime wins; otherwise the list print action gets the module, the grid, the
    // applied filters and both search texts joined.
    if (Acoes.imprime) {
        ExecutaAcaoModulo(Acoes, &AcoesModulo::imprime, DGLista);
        return;
    }
    LimpaControleAtivo();
    ExecutaAcaoLista(AcaoLista::Impressao, {Modulo, DGLista, mFiltroAplicado->toPlainText(),
                                            edtPesquisaSimples->text() + edtPesquisaAvancada->text()});
}

void TFPesquisaPadrao::Ordenao1Click()
{
    // Ordenao1 is hidden in FormShow in this case as well; this guards a call that arrives anyway.
    if (!AcaoListaRegistrada(AcaoLista::Ordenacao))
        return;
    ExecutaAcaoLista(AcaoLista::Ordenacao, {Modulo, DGLista});
    // New or renamed sort orders show in the combo.
    CarregaOrdenacaoLista(Modulo, *QListaOrdenacao, dblOrdenacao, CodigoUltimaOrdenacao, DGLista);
    MudaLabelPesquisar();
}

void TFPesquisaPadrao::DGLista_04DepoisdeOrdenarLista()
{
    // A sort by column title leaves the named sort orders, and the label follows the new sort
    // fields.
    CodigoUltimaOrdenacao = 0;
    MudaLabelPesquisar();
}

// ---- tabs and filters ---------------------------------------------------------------------------

void TFPesquisaPadrao::PcTipoPesquisaChange()
{
    QWidget* aba = PcTipoPesquisa->currentWidget();
    if (aba == TabPesquisaSimples) {
        // Clearing a field that held text fires its textChanged; for the simple field that filters
        // again with empty text.
        edtPesquisaSimples->clear();
        edtPesquisaSimples->setFocus(Qt::OtherFocusReason);
    } else if (aba == TabPesquisaAvancada) {
        edtPesquisaAvancada->clear();
        edtPesquisaAvancada->setFocus(Qt::OtherFocusReason);
    } else if (aba == TabFiltro) {
        // Rebuilt on each visit from the grid, so column changes made meanwhile show up.
        ListaColunas = MontaColunasPesquisa(*DGLista);
        // stable_sort keeps the grid order for equal titles; titles compare by Portuguese
        // collation.
        std::stable_sort(ListaColunas.begin(), ListaColunas.end(),
                         [](const ColunaPesquisa& a, const ColunaPesquisa& b) {
                             return comparePortuguese(a.caption, b.caption) < 0;
                         });
        DBLookupComboBoxC1->clear();
        for (int i = 0; i < ListaColunas.size(); ++i)
            DBLookupComboBoxC1->addItem(ListaColunas.at(i).caption, i);
        // No columns leaves the combo with no selection.
        DBLookupComboBoxC1->setCurrentIndex(ListaColunas.isEmpty() ? -1 : 0);
    }
}

void TFPesquisaPadrao::btnAdicionarFiltroClick()
{
    LimpaControleAtivo();
    const int escolhida =
        DBLookupComboBoxC1->currentData().isValid() ? DBLookupComboBoxC1->currentData().toInt() : -1;
    // No selection or an index outside ListaColunas adds nothing.
    if (escolhida < 0 || escolhida >= ListaColunas.size())
        return;
    const ColunaPesquisa coluna = ListaColunas.at(escolhida);
    AdicionaFiltro(coluna.campo, coluna.caption, coluna.tipo, parametro, mFiltroAplicado, SqlOriginal,
                   pesquisa(), this);
}

void TFPesquisaPadrao::btnLimparFiltroClick()
{
    LimpaControleAtivo();
    // Filters are dropped and the query goes back to SqlOriginal.
    LimpaFiltro(pesquisa(), SqlOriginal, mFiltroAplicado, parametro);
}

// ---- close --------------------------------------------------------------------------------------

void TFPesquisaPadrao::done(int resultado)
{
    // done can be reached more than once before the window closes; FormClose runs only on the
    // first call after each showing.
    if (!m_fechando) {
        m_fechando = true;
        FormClose();
    }
    ModalDialog::done(resultado);
}

void TFPesquisaPadrao::FormClose()
{
    // Runs before the query is touched.
    SalvaConfiguracaoFormulario(this, CodigoUltimaOrdenacao);
    guarded(QStringLiteral("FormClose"), [this] {
        Query& q = pesquisa();
        q.setFilter(QString());
        const Query* lista = ListaChamada ? ListaChamada->query() : nullptr;
        // Refreshed only when the caller's list still exists, is open and differs in row count:
        // for example 12 rows here against 11 there.
        if (lista && lista->isActive() && q.recordCount() != lista->recordCount())
            ListaChamada->query()->refresh(); // rows were added from here
    });
    // The next search starts without filters, whatever happened above.
    guarded(QStringLiteral("FormClose"), [this] {
        // A separate guarded call, so an error in the refresh above still lets the query be closed
        // and its statement restored.
        Query& q = pesquisa();
        q.close();
        q.setSql(SqlOriginal);
    });
}
