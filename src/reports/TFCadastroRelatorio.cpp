/*
 * Builds the report editor: a group of report settings bound to the report table, and three tabs
 * whose grids list the report's columns, filters and sort keys. Each tab gets Novo, Alterar and
 * Excluir buttons through botoesDetalhe, which pass the grid's data source and the current report
 * code to UCRelatorio. The column and sort tabs also get up and down buttons. The column tab's
 * property editors are bound to DSCampo, whose changes and scrolling re-run HabilitaTotalizar. On
 * each show the column tab is selected and child tooltips are suppressed, while F1 to F3 still
 * press the buttons.
 */
#include "reports/TFCadastroRelatorio.h"

#include "base/GuardedRunner.h"
#include "base/uFuncoesUteis.h"
#include "controls/DBCheckBox.h"
#include "controls/TDBEditC.h"
#include "controls/TDBGridC.h"
#include "controls/TDBRadioGroupC.h"
#include "forms/cadastro/CamposCadastro.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "reports/UCRelatorio.h"
#include "reports/core/TDMRelatorio.h"

#include <QAction>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// The marker column's pictures: a filled box for a printed column, an empty one otherwise.
QPixmap caixa(bool marcada)
{
    // A 13 by 13 white image whose outline spans pixels 0 to 12. A marked box fills the 7 by 7
    // square from 3 to 9, leaving a 2-pixel white ring inside the border.
    QPixmap imagem(13, 13);
    imagem.fill(Qt::white);
    QPainter p(&imagem);
    p.setPen(Qt::black);
    p.drawRect(0, 0, 12, 12);
    if (marcada)
        p.fillRect(3, 3, 7, 7, Qt::darkBlue);
    return imagem;
}

TDBGridC* grade(QWidget* pai, const char* nome, DataSource* fonte)
{
    auto* g = new TDBGridC(pai);
    g->setObjectName(QString::fromLatin1(nome));
    // Whole rows are selected and cells cannot be edited in place, so changes go through the tab's
    // buttons and bound controls. Title-click sorting is off, so rows keep the data source's
    // order.
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->set_01OrdenaPorTitulo(false);
    g->setDataSource(fonte);
    return g;
}

} // namespace

TFCadastroRelatorio::TFCadastroRelatorio(QWidget* parent) : TFCadastroPadrao(parent)
{
    setObjectName(QStringLiteral("FCadastroRelatorio"));
    setWindowTitle(QStringLiteral("Cadastro Relatório"));
    TDMRelatorio& dm = DMRelatorio();
    DSTabela->setQuery(&dm.TabRelatorio());
    // A second data source over the column table, owned by this form. The column grid, its
    // property editors and HabilitaTotalizar all read it.
    DSCampo = new DataSource(&dm.TabCampo(), this);
    DSCampo->setObjectName(QStringLiteral("DSCampo"));
    auto* layout = new QVBoxLayout(PainelSuperior);
    // montaDefinicoes creates GroupBox1, so it must run before the group is added to the layout.
    montaDefinicoes();
    layout->addWidget(GroupBox1);
    PageControl1 = new QTabWidget(PainelSuperior);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The tab order here (Campos 0, Filtro 1, Ordenação 2) is the row order keyPressEvent uses to
    // pick buttons.
    TabCampos = montaCampos();
    TabFiltro = montaFiltros();
    TabOrdenacao = montaOrdenacoes();
    PageControl1->addTab(TabCampos, QStringLiteral("Campos"));
    PageControl1->addTab(TabFiltro, QStringLiteral("Filtro"));
    PageControl1->addTab(TabOrdenacao, QStringLiteral("Ordenação"));
    layout->addWidget(PageControl1, 1);
    resize(780, 820);
    // Both signals recheck the current column's kind, so moving to another column or changing its
    // data updates the Totalizar panel and the formatting group.
    connect(DSCampo, &DataSource::dataChanged, this, [this] { HabilitaTotalizar(); });
    connect(DSCampo, &DataSource::scrolled, this, [this] { HabilitaTotalizar(); });
    Acoes = {.confirmar = [] { UCRelatorio::RelatorioGravar(); }, .cancelar = UCRelatorio::RelatorioCancelar};
}

void TFCadastroRelatorio::montaDefinicoes()
{
    GroupBox1 = new QGroupBox(QStringLiteral(" Definições Relatorio "), PainelSuperior);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    CamposCadastro campos(GroupBox1, DSTabela);
    edtCodigo =
        campos.adiciona(QStringLiteral("Código"), QStringLiteral("codrelatorio"), new TDBEditC(GroupBox1));
    edtCodigo->setEnabled(false);
    edtCodigo->set_01Obrigatorio(true);
    edtCodigo->set_03SomenteNumeros(true);
    edtNomeRelatorio = campos.adiciona(QStringLiteral("Nome Relatório"), QStringLiteral("nomerelatorio"),
                                       new TDBEditC(GroupBox1));
    edtNomeRelatorio->set_01Obrigatorio(true);
    rgOrientacao = new TDBRadioGroupC(QStringLiteral(" Orientação "), GroupBox1);
    rgOrientacao->setColumns(2);
    rgOrientacao->setItems({QStringLiteral("Retrato"), QStringLiteral("Paisagem")});
    campos.adiciona(QString(), QStringLiteral("orientacao"), rgOrientacao);
    edtTamanho =
        campos.adiciona(QStringLiteral("Tamanho"), QStringLiteral("tamanhofonte"), new TDBEditC(GroupBox1));
    edtTamanho->set_03SomenteNumeros(true);
    ckZebrado = campos.adiciona(QString(), QStringLiteral("zebrado"),
                                new DBCheckBox(QStringLiteral("Zebrar Linhas"), GroupBox1));
}

QPushButton* TFCadastroRelatorio::botao(QWidget* pai, const char* nome, const QString& caption,
                                        std::function<void()> clique)
{
    auto* b = new QPushButton(caption, pai);
    b->setObjectName(QString::fromLatin1(nome));
    // Not auto-default, so Enter does not trigger the button as a dialog default.
    b->setAutoDefault(false);
    // The handler is registered under the button's name plus "Click", e.g. "BtnSobeCampoClick".
    onClick(b, QString::fromLatin1(nome) + QStringLiteral("Click"), std::move(clique));
    return b;
}

std::tuple<QPushButton*, QPushButton*, QPushButton*>
TFCadastroRelatorio::botoesDetalhe(QWidget* aba, QVBoxLayout* layout, const char* sufixo, TDBGridC* lista,
                                   const std::array<AcaoDetalhe, 3>& acoes)
{
    static const char* const kNomes[] = {"Novo", "Alterar", "Excluir"};
    auto* barra = new QHBoxLayout;
    layout->addLayout(barra);
    std::array<QPushButton*, 3> b{};
    for (size_t i = 0; i < b.size(); ++i) {
        // Names are "Btn" + action + suffix, e.g. "BtnExcluirOrdenacao" for i = 2 and sufixo
        // "Ordenacao". The caption is the action word alone.
        const QByteArray nome = QByteArray("Btn") + kNomes[i] + sufixo;
        b[i] = botao(aba, nome.constData(), QString::fromLatin1(kNomes[i]),
                     [this, lista, acao = acoes[i]] { acao(lista->dataSource(), Codigo()); });
        barra->addWidget(b[i]);
    }
    barra->addStretch(1);
    return {b[0], b[1], b[2]};
}

QWidget* TFCadastroRelatorio::montaCampos()
{
    auto* aba = new QWidget;
    aba->setObjectName(QStringLiteral("TabCampos"));
    auto* l = new QVBoxLayout(aba);
    DGListaCampo = grade(aba, "DGListaCampo", DSCampo);
    // The "visivel" field drives the marker column, which is drawn with the filled or the empty
    // caixa picture.
    DGListaCampo->set_10UsaCampoMarcador(true);
    DGListaCampo->set_11CampoMarcador(QStringLiteral("visivel"));
    DGListaCampo->set_12ImgTrue(caixa(true));
    DGListaCampo->set_13ImgFalse(caixa(false));
    auto* meio = new QHBoxLayout;
    l->addLayout(meio, 1);
    meio->addWidget(DGListaCampo, 1);
    auto* ordem = new QVBoxLayout;
    meio->addLayout(ordem);
    // Reads the grid's data source on every call instead of capturing it now, so the up, down and
    // popup actions follow the grid's current source.
    const auto campos = [this] { return DGListaCampo->dataSource(); };
    BtnSobeCampo =
        botao(aba, "BtnSobeCampo", QStringLiteral("▲"), [campos] { UCRelatorio::SobeCampo(campos()); });
    BtnDesceCampo =
        botao(aba, "BtnDesceCampo", QStringLiteral("▼"), [campos] { UCRelatorio::DesceCampo(campos()); });
    ordem->addWidget(BtnSobeCampo);
    ordem->addStretch(1);
    ordem->addWidget(BtnDesceCampo);

    auto* propriedades = new QWidget(aba);
    CamposCadastro coluna(propriedades, DSCampo);
    edtLargura =
        coluna.adiciona(QStringLiteral("Largura"), QStringLiteral("largura"), new TDBEditC(propriedades));
    // The check box is enabled by its field; its panel by the column's kind.
    m_painelTotalizar = new QWidget(propriedades);
    auto* totalizar = new QHBoxLayout(m_painelTotalizar);
    totalizar->setContentsMargins(0, 0, 0, 0);
    ckTotalizar = new DBCheckBox(QStringLiteral("Totalizar"), m_painelTotalizar);
    ckTotalizar->setObjectName(QStringLiteral("totalizar"));
    ckTotalizar->setDataSource(DSCampo);
    ckTotalizar->setDataField(QStringLiteral("totalizar"));
    totalizar->addWidget(ckTotalizar);
    // The panel goes at column 1 of a new row after the rows added so far, below the Largura edit.
    coluna.layout()->addWidget(m_painelTotalizar, coluna.layout()->rowCount(), 1);
    l->addWidget(propriedades);
    auto* grupos = new QHBoxLayout;
    l->addLayout(grupos);
    rgAlinhamento = new TDBRadioGroupC(QStringLiteral(" Alinhamento "), aba);
    rgAlinhamento->setItems(
        {QStringLiteral("Esquerda"), QStringLiteral("Centralizado"), QStringLiteral("Direita")});
    rgFormatacao = new TDBRadioGroupC(QStringLiteral(" Formatação "), aba);
    rgFormatacao->setItems({QStringLiteral("Nenhuma"), QStringLiteral("2 Casas Decimais"),
                            QStringLiteral("4 Casas Decimais"), QStringLiteral("R$ 2 Casas Decimais"),
                            QStringLiteral("R$ 4 Casas Decimais")});
    // Both radio groups are bound to DSCampo the same way, to the current column's alinhamento and
    // formato.
    for (auto [grupo, campo] :
         {std::pair{rgAlinhamento, "alinhamento"}, std::pair{rgFormatacao, "formato"}}) {
        grupo->setDataSource(DSCampo);
        grupo->setDataField(QString::fromLatin1(campo));
        grupos->addWidget(grupo);
    }
    rgAlinhamento->setObjectName(QStringLiteral("rgAlinhamento"));
    rgFormatacao->setObjectName(QStringLiteral("rgFormatacao"));

    // The three actions follow the order of kNomes in botoesDetalhe: Novo, Alterar, Excluir.
    std::tie(BtnNovoCampo, BtnAlterarCampo, BtnExcluirCampo) =
        botoesDetalhe(aba, l, "Campo", DGListaCampo,
                      {UCRelatorio::CampoCalculadoNovo, UCRelatorio::CampoCalculadoAlterar,
                       UCRelatorio::CampoCalculadoExcluir});
    // The tips name the keys that keyPressEvent maps, though SemDicas keeps them from showing.
    BtnNovoCampo->setToolTip(QStringLiteral("F1"));
    BtnAlterarCampo->setToolTip(QStringLiteral("F2"));
    BtnExcluirCampo->setToolTip(QStringLiteral("F3"));

    PopupCampos = new QMenu(this);
    PopupCampos->setObjectName(QStringLiteral("PopupCampos"));
    // Each menu action runs guarded under the form's name and "<nome>Click", like the buttons.
    const auto item = [&](const char* nome, const QString& texto, std::function<void()> clique) {
        QAction* a = PopupCampos->addAction(texto);
        a->setObjectName(QString::fromLatin1(nome));
        connectGuarded(a, &QAction::triggered, this, QStringLiteral("FCadastroRelatorio"),
                       QString::fromLatin1(nome) + QStringLiteral("Click"), std::move(clique));
        return a;
    };
    DesmarcarTodos1 = item("DesmarcarTodos1", QStringLiteral("Desmarcar Todos"),
                           [campos] { UCRelatorio::DesmarcarTodos(campos()); });
    MarcarTodos1 = item("MarcarTodos1", QStringLiteral("Marcar Todos"),
                        [campos] { UCRelatorio::MarcarTodos(campos()); });
    ExcluirNaoMarcados1 = item("ExcluirNaoMarcados1", QStringLiteral("Excluír Não Marcados"),
                               [campos] { UCRelatorio::ExcluirNaoMarcados(campos()); });
    // Restaurar Campos goes through RestaurarCampos1Click, which asks for confirmation before
    // reloading.
    RestaurarCampos1 =
        item("RestaurarCampos1", QStringLiteral("Restaurar Campos"), [this] { RestaurarCampos1Click(); });
    DGListaCampo->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request position is in the grid viewport's coordinates, so it is mapped from the
    // viewport before the menu pops up.
    connect(DGListaCampo, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& onde) { PopupCampos->popup(DGListaCampo->viewport()->mapToGlobal(onde)); });
    return aba;
}

QWidget* TFCadastroRelatorio::montaFiltros()
{
    auto* aba = new QWidget;
    aba->setObjectName(QStringLiteral("TabFiltro"));
    auto* l = new QVBoxLayout(aba);
    // The filter and sort grids use list sources from DMRelatorio, not a source this form creates.
    DGListaFiltro = grade(aba, "DGListaFiltro", DMRelatorio().DSListaFiltro());
    l->addWidget(DGListaFiltro, 1);
    std::tie(BtnNovoFiltro, BtnAlterarFiltro, BtnExcluirFiltro) =
        botoesDetalhe(aba, l, "Filtro", DGListaFiltro,
                      {UCRelatorio::FiltroNovo, UCRelatorio::FiltroAlterar, UCRelatorio::FiltroExcluir});
    return aba;
}

QWidget* TFCadastroRelatorio::montaOrdenacoes()
{
    auto* aba = new QWidget;
    aba->setObjectName(QStringLiteral("TabOrdenacao"));
    auto* l = new QVBoxLayout(aba);
    auto* meio = new QHBoxLayout;
    l->addLayout(meio, 1);
    DGListaOrdenacao = grade(aba, "DGListaOrdenacao", DMRelatorio().DSListaOrdenacao());
    meio->addWidget(DGListaOrdenacao, 1);
    const auto lista = [this] { return DGListaOrdenacao->dataSource(); };
    BtnSobeOrdenacao =
        botao(aba, "BtnSobeOrdenacao", QStringLiteral("▲"), [lista] { UCRelatorio::SobeOrdenacao(lista()); });
    BtnDesceOrdenacao = botao(aba, "BtnDesceOrdenacao", QStringLiteral("▼"),
                              [lista] { UCRelatorio::DesceOrdenacao(lista()); });
    auto* ordem = new QVBoxLayout;
    meio->addLayout(ordem);
    ordem->addWidget(BtnSobeOrdenacao);
    ordem->addStretch(1);
    ordem->addWidget(BtnDesceOrdenacao);
    std::tie(BtnNovoOrdenacao, BtnAlterarOrdenacao, BtnExcluirOrdenacao) =
        botoesDetalhe(aba, l, "Ordenacao", DGListaOrdenacao,
                      {UCRelatorio::OrdenacaoRelatorioNovo, UCRelatorio::OrdenacaoRelatorioAlterar,
                       UCRelatorio::OrdenacaoRelatorioExcluir});
    return aba;
}

int TFCadastroRelatorio::Codigo() const
{
    const Query& r = DMRelatorio().TabRelatorio();
    // Gives 0 when the report table is not open, and the detail actions then receive 0 as the
    // code.
    return r.isActive() ? r.fieldByName(QStringLiteral("codrelatorio")).asInteger() : 0;
}

void TFCadastroRelatorio::FormShow()
{
    // Base show handling runs first, outside the guard. Only this form's steps run guarded under
    // "FormShow".
    TFCadastroPadrao::FormShow();
    guarded(QStringLiteral("FormShow"), [this] {
        NavegacaoDesabilitar();
        // Each show starts on the Campos tab.
        PageControl1->setCurrentWidget(TabCampos);
        SemDicas();
        // Also called here, so the Totalizar controls match the current column before any change
        // or scroll.
        HabilitaTotalizar();
    });
}

void TFCadastroRelatorio::SemDicas()
{
    setAttribute(Qt::WA_AlwaysShowToolTips, false);
    // Only widgets carrying a tooltip get this form as event filter. findChildren is recursive, so
    // the buttons inside the tabs are included.
    for (QWidget* w : findChildren<QWidget*>())
        if (!w->toolTip().isEmpty())
            w->installEventFilter(this);
}

bool TFCadastroRelatorio::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true consumes the ToolTip event, so the watched widget's tip never appears. Every
    // other event goes to the base filter.
    if (event->type() == QEvent::ToolTip)
        return true;
    return TFCadastroPadrao::eventFilter(watched, event);
}

void TFCadastroRelatorio::HabilitaTotalizar()
{
    const Query* campos = DSCampo->query();
    // A missing, closed or empty query leaves tipo null, which gives an empty kind and disables
    // both controls.
    const Field* tipo = campos && campos->isActive() && !campos->isEmpty()
                            ? campos->findField(QStringLiteral("tipocampo"))
                            : nullptr;
    const QString kind = tipo ? tipo->asString() : QString();
    // E.g. "TFloatField" or "Calculado" enable the Totalizar panel and formatting; "TIntegerField"
    // disables them.
    const bool soma = kind == QLatin1String("TFloatField") || kind == QLatin1String("Calculado");
    m_painelTotalizar->setEnabled(soma);
    rgFormatacao->setEnabled(soma);
}

void TFCadastroRelatorio::RestaurarCampos1Click()
{
    // Reloads only when the user answers yes, using the report code and the module grid set by the
    // caller.
    if (ExibeAlerta(QStringLiteral("Deseja Carregar Novamente os Campos Para Este Relatório"), TASimNao))
        UCRelatorio::CarregaCamposRelatorio(Codigo(), DGListaModulo);
}

void TFCadastroRelatorio::keyPressEvent(QKeyEvent* event)
{
    // F1, F2 and F3 have consecutive key codes, so tecla is 0, 1 or 2 for them; any other key
    // falls outside 0..2.
    const int tecla = event->key() - Qt::Key_F1;
    // Only an unmodified press is taken; Shift+F1 and the like go to the base handler.
    if (event->modifiers() == Qt::NoModifier && tecla >= 0 && tecla < 3) {
        const QList<QPushButton*> botoes[] = {{BtnNovoCampo, BtnAlterarCampo, BtnExcluirCampo},
                                              {BtnNovoFiltro, BtnAlterarFiltro, BtnExcluirFiltro},
                                              {BtnNovoOrdenacao, BtnAlterarOrdenacao, BtnExcluirOrdenacao}};
        // The tab index picks the row and click() runs that button's guarded handler. E.g. F3 on
        // the Filtro tab (index 1) clicks BtnExcluirFiltro.
        botoes[PageControl1->currentIndex()][tecla]->click();
        return;
    }
    TFCadastroPadrao::keyPressEvent(event);
}
