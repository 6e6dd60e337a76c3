/*
 * Builds and wires the search window: the grid over DSPesquisa at the top, the tab widget with the
 * simple, advanced and filter tabs, and a grid of buttons below it. The grid's popup menu is added
 * last. PreVisualizaTeclas is created in the initializer list and hands keys to teclaDaJanela; it
 * only calls it once the window is shown. QListaOrdenacao is owned through a unique_ptr, runs on
 * DMConexao's Postgres connection and feeds dblOrdenacao through DSListaOrdenacao. Buttons and
 * actions are connected through acao, so each handler runs guarded under its own name.
 */
#include "controls/PreVisualizaTeclas.h"
#include "controls/TDBGridC.h"
#include "controls/TDBLookupComboBoxC.h"
#include "database/TDMConexao.h"
#include "forms/EditarColunasLista.h"
#include "forms/FiltroLista.h"
#include "forms/ListaComum.h"
#include "forms/OrdenacaoLista.h"
#include "forms/TFPesquisaPadrao.h"
#include "platform/data/DataSource.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

// How the search window is laid out and wired; what it does is in TFPesquisaPadrao.cpp.

namespace {
QLabel* rotulo(const QString& nome, const QString& texto, QWidget* pai)
{
    auto* l = new QLabel(texto, pai);
    l->setObjectName(nome);
    return l;
}
} // namespace

TFPesquisaPadrao::TFPesquisaPadrao(QWidget* parent)
    : ModalDialog(parent,
                  Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_teclas(new PreVisualizaTeclas(
          this, [this](QWidget* alvo, QKeyEvent* tecla) { return teclaDaJanela(alvo, *tecla); }))
{
    setObjectName(QStringLiteral("FPesquisaPadrao"));
    setWindowTitle(QStringLiteral("Pesquisa Padrão"));
    // Fixed at 917 by 482, so the window cannot be resized.
    setFixedSize(917, 482);
    DSPesquisa = new DataSource(this);
    DSPesquisa->setObjectName(QStringLiteral("DSPesquisa"));
    // Not a Qt child; the unique_ptr deletes it with the window, after the destructor body has
    // detached the lookup from it.
    QListaOrdenacao = std::make_unique<Query>(DMConexao().DBPostgres());
    QListaOrdenacao->setObjectName(QStringLiteral("QListaOrdenacao"));
    QListaOrdenacao->setSql(SqlListaOrdenacao());
    DSListaOrdenacao = new DataSource(QListaOrdenacao.get(), this);
    DSListaOrdenacao->setObjectName(QStringLiteral("DSListaOrdenacao"));

    auto* layout = new QVBoxLayout(this);
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* grade = new QVBoxLayout(Panel2);
    grade->setContentsMargins(0, 0, 0, 0);
    DGLista = new TDBGridC(Panel2);
    DGLista->setObjectName(QStringLiteral("DGLista"));
    DGLista->setSelectionBehavior(QAbstractItemView::SelectRows);
    DGLista->setDataSource(DSPesquisa);
    // Clicking a title sorts the grid; there is no marker column.
    DGLista->set_01OrdenaPorTitulo(true);
    DGLista->set_10UsaCampoMarcador(false);
    // The column sorted on is dropped; the handler only needs to know a title sort happened.
    DGLista->_04DepoisdeOrdenarLista = [this](int) { DGLista_04DepoisdeOrdenarLista(); };
    grade->addWidget(DGLista);
    // Stretch 1 lets the grid take the spare height, and the bottom panel keeps its own.
    layout->addWidget(Panel2, 1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* rodape = new QHBoxLayout(Panel1);
    rodape->setContentsMargins(0, 0, 0, 0);
    PcTipoPesquisa = new QTabWidget(Panel1);
    PcTipoPesquisa->setObjectName(QStringLiteral("PcTipoPesquisa"));
    TabPesquisaSimples = montaAbaSimples();
    TabPesquisaAvancada = montaAbaAvancada();
    TabFiltro = montaAbaFiltro();
    PcTipoPesquisa->addTab(TabPesquisaSimples, QStringLiteral("Simples"));
    PcTipoPesquisa->addTab(TabPesquisaAvancada, QStringLiteral("Avançada"));
    PcTipoPesquisa->addTab(TabFiltro, QStringLiteral("Filtro"));
    rodape->addWidget(PcTipoPesquisa, 1);
    auto* botoes = new QGridLayout;
    rodape->addLayout(botoes);
    // Confirmar is F9, Novo F1 and Pesquisar F4; Alterar and Imprimir get no key (0).
    BtnConfirma = adicionaBotao(QStringLiteral("BtnConfirma"), QStringLiteral("Confirmar"), Qt::Key_F9);
    BtnAlterar = adicionaBotao(QStringLiteral("BtnAlterar"), QStringLiteral("Alterar"), 0);
    BtnNovo = adicionaBotao(QStringLiteral("BtnNovo"), QStringLiteral("Novo"), Qt::Key_F1);
    BtnImprimir = adicionaBotao(QStringLiteral("BtnImprimir"), QStringLiteral("Imprimir"), 0);
    BtnPesquisar = adicionaBotao(QStringLiteral("BtnPesquisar"), QStringLiteral("Pesquisar"), Qt::Key_F4);
    botoes->addWidget(BtnPesquisar, 0, 0);
    botoes->addWidget(BtnNovo, 0, 1);
    botoes->addWidget(BtnAlterar, 1, 0);
    botoes->addWidget(BtnImprimir, 1, 1);
    // Confirmar spans both columns of the last row.
    botoes->addWidget(BtnConfirma, 2, 0, 1, 2);
    layout->addWidget(Panel1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    EditarLista1 = PopupMenu1->addAction(QStringLiteral("Colunas"));
    EditarLista1->setObjectName(QStringLiteral("EditarLista1"));
    connect(EditarLista1, &QAction::triggered, this, [this] {
        guarded(QStringLiteral("EditarLista1Click"), [this] { EditarColunasLista(Modulo, DGLista); });
    });
    Ordenao1 = PopupMenu1->addAction(QStringLiteral("Ordenação"));
    Ordenao1->setObjectName(QStringLiteral("Ordenao1"));
    DGLista->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu opens only when at least one of its actions is visible, so a hidden Ordenao1 alone
    // does not open an empty menu.
    connect(DGLista, &QWidget::customContextMenuRequested, this, [this](const QPoint& onde) {
        const QList<QAction*> itens = PopupMenu1->actions();
        if (std::any_of(itens.cbegin(), itens.cend(), [](const QAction* a) { return a->isVisible(); }))
            PopupMenu1->popup(DGLista->viewport()->mapToGlobal(onde));
    });

    connect(BtnConfirma, &QPushButton::clicked, this,
            acao(QStringLiteral("BtnConfirmaClick"), &TFPesquisaPadrao::BtnConfirmaClick));
    connect(BtnPesquisar, &QPushButton::clicked, this,
            acao(QStringLiteral("BtnPesquisarClick"), &TFPesquisaPadrao::BtnPesquisarClick));
    connect(BtnNovo, &QPushButton::clicked, this,
            acao(QStringLiteral("BtnNovoClick"), &TFPesquisaPadrao::BtnNovoClick));
    connect(BtnAlterar, &QPushButton::clicked, this,
            acao(QStringLiteral("BtnAlterarClick"), &TFPesquisaPadrao::BtnAlterarClick));
    connect(BtnImprimir, &QPushButton::clicked, this,
            acao(QStringLiteral("BtnImprimirClick"), &TFPesquisaPadrao::BtnImprimirClick));
    connect(Ordenao1, &QAction::triggered, this,
            acao(QStringLiteral("Ordenao1Click"), &TFPesquisaPadrao::Ordenao1Click));
    // A double-click clicks Alterar, so it runs the same guarded BtnAlterarClick.
    connect(DGLista, &QAbstractItemView::doubleClicked, BtnAlterar, &QPushButton::click);
    // Fired on every tab switch except the one FormShow makes, which is blocked there.
    connect(PcTipoPesquisa, &QTabWidget::currentChanged, this,
            acao(QStringLiteral("PcTipoPesquisaChange"), &TFPesquisaPadrao::PcTipoPesquisaChange));
}

TFPesquisaPadrao::~TFPesquisaPadrao()
{
    // The lookup and the grid let go of the queries before these go.
    DGLista->setDataSource(nullptr);
    dblOrdenacao->setListSource(nullptr);
}

QWidget* TFPesquisaPadrao::montaAbaSimples()
{
    // Made without a parent; addTab in the constructor gives it one.
    auto* aba = new QWidget;
    aba->setObjectName(QStringLiteral("TabPesquisaSimples"));
    auto* l = new QVBoxLayout(aba);
    lbPesquisaSimples = rotulo(QStringLiteral("lbPesquisaSimples"), QStringLiteral("Pesquisas Simples"), aba);
    edtPesquisaSimples = new QLineEdit(aba);
    edtPesquisaSimples->setObjectName(QStringLiteral("edtPesquisaSimples"));
    l->addWidget(lbPesquisaSimples);
    l->addWidget(edtPesquisaSimples);
    l->addWidget(
        rotulo(QStringLiteral("Label5"), QStringLiteral("* Selecione a coluna a ser pesquisada."), aba));
    // The simple search narrows the list on each change with mode 0; the advanced one waits for
    // Enter in teclaDaJanela.
    connect(edtPesquisaSimples, &QLineEdit::textChanged, this, [this](const QString& texto) {
        guarded(QStringLiteral("edtPesquisaSimplesChange"),
                [&] { PesquisaFiltrarLista(pesquisa(), colunasVisiveis(), texto, 0); });
    });
    return aba;
}

QWidget* TFPesquisaPadrao::montaAbaAvancada()
{
    auto* aba = new QWidget;
    aba->setObjectName(QStringLiteral("TabPesquisaAvancada"));
    auto* l = new QGridLayout(aba);
    edtPesquisaAvancada = new QLineEdit(aba);
    edtPesquisaAvancada->setObjectName(QStringLiteral("edtPesquisaAvancada"));
    dblOrdenacao = new TDBLookupComboBoxC(aba);
    dblOrdenacao->setObjectName(QStringLiteral("dblOrdenacao"));
    // The lookup lists the rows of QListaOrdenacao by nomeordenacao, keyed by codordenacao, and is
    // handed to the grid.
    dblOrdenacao->setListSource(DSListaOrdenacao);
    dblOrdenacao->setKeyField(QStringLiteral("codordenacao"));
    dblOrdenacao->setListField(QStringLiteral("nomeordenacao"));
    DGLista->set_09DBLookupOrdenacao(dblOrdenacao);
    dblOrdenacao->_OnChange = [this](QObject*) {
        guarded(QStringLiteral("dblOrdenacao_OnChange"), [this] {
            // A choice applies that sort order to the grid and records it in
            // CodigoUltimaOrdenacao, then the label follows.
            AplicaOrdenacaoEscolhida(*QListaOrdenacao, dblOrdenacao, DGLista, CodigoUltimaOrdenacao);
            MudaLabelPesquisar();
        });
    };
    l->addWidget(rotulo(QStringLiteral("Label1"), QStringLiteral("Pesquisas Avançada"), aba), 0, 0);
    l->addWidget(rotulo(QStringLiteral("Label2"), QStringLiteral("Ordenação Personalizada"), aba), 0, 1);
    l->addWidget(edtPesquisaAvancada, 1, 0);
    l->addWidget(dblOrdenacao, 1, 1);
    l->addWidget(
        rotulo(QStringLiteral("Label6"),
               QStringLiteral("* Digite a informação a ser pesquisada em todos os campos e aperte ENTER."),
               aba),
        2, 0, 1, 2);
    return aba;
}

QWidget* TFPesquisaPadrao::montaAbaFiltro()
{
    auto* aba = new QWidget;
    aba->setObjectName(QStringLiteral("TabFiltro"));
    auto* l = new QGridLayout(aba);
    // A plain combo; PcTipoPesquisaChange fills it with titles and indexes.
    DBLookupComboBoxC1 = new QComboBox(aba);
    DBLookupComboBoxC1->setObjectName(QStringLiteral("DBLookupComboBoxC1"));
    const auto botao = [aba](const QString& nome, const QString& texto) {
        auto* b = new QToolButton(aba);
        b->setObjectName(nome);
        b->setText(texto);
        b->setAutoRaise(true);
        return b;
    };
    btnAdicionarFiltro = botao(QStringLiteral("btnAdicionarFiltro"), QStringLiteral("Adicionar "));
    btnLimparFiltro = botao(QStringLiteral("btnLimparFiltro"), QStringLiteral("Limpar "));
    mFiltroAplicado = new QPlainTextEdit(aba);
    mFiltroAplicado->setObjectName(QStringLiteral("mFiltroAplicado"));
    // Read-only: only AdicionaFiltro and LimpaFiltro write the applied filters here.
    mFiltroAplicado->setReadOnly(true);
    mFiltroAplicado->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    l->addWidget(rotulo(QStringLiteral("Label3"), QStringLiteral("Colunas"), aba), 0, 0);
    l->addWidget(rotulo(QStringLiteral("Label4"), QStringLiteral("Filtros Aplicados"), aba), 0, 3);
    l->addWidget(DBLookupComboBoxC1, 1, 0);
    l->addWidget(btnAdicionarFiltro, 1, 1);
    l->addWidget(btnLimparFiltro, 1, 2);
    l->addWidget(mFiltroAplicado, 1, 3, 2, 1);
    connect(btnAdicionarFiltro, &QToolButton::clicked, this,
            acao(QStringLiteral("btnAdicionarFiltroClick"), &TFPesquisaPadrao::btnAdicionarFiltroClick));
    connect(btnLimparFiltro, &QToolButton::clicked, this,
            acao(QStringLiteral("btnLimparFiltroClick"), &TFPesquisaPadrao::btnLimparFiltroClick));
    return aba;
}

QPushButton* TFPesquisaPadrao::adicionaBotao(const QString& nome, const QString& caption, int tecla)
{
    auto* b = new QPushButton(caption, Panel1);
    b->setObjectName(nome);
    // AtribuiTecla ties the key to the button; 0 gives it no key.
    AtribuiTecla(b, tecla);
    // Off so Enter in a field does not press a button as the dialog's default; teclaDaJanela
    // decides what Enter does.
    b->setAutoDefault(false);
    return b;
}
