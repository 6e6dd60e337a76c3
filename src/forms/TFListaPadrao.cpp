/*
 * Builds a module's full-screen list: a button bar, the grid, a footer with the saved sort orders
 * and the navigation buttons, a four-panel status bar and a layout menu. A show the program asks
 * for loads the saved layout, passes the filled Parametros to the list query, opens it, reloads
 * the sort orders, fills the status bar and applies the module's column rights. Every exit through
 * done saves the layout. While the window is visible, keys reach FormKeyDown: F5 reads the list
 * again and other keys press their button when it is visible. Sorting by a column title drops the
 * chosen saved order.
 */
#include "forms/TFListaPadrao.h"

#include "base/GuardedRunner.h"
#include "controls/Eventos.h"
#include "controls/PreVisualizaTeclas.h"
#include "controls/TDBGridC.h"
#include "controls/TDBLookupComboBoxC.h"
#include "database/TDMConexao.h"
#include "forms/AcoesLista.h"
#include "forms/AjudaFormulario.h"
#include "forms/ConfiguracaoFormulario.h"
#include "forms/EditarColunasLista.h"
#include "forms/FiltroLista.h"
#include "forms/ListaComum.h"
#include "forms/OrdenacaoLista.h"
#include "forms/PermissaoGrade.h"
#include "forms/SuporteRemoto.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {
const QString kUnidade = QStringLiteral("TFListaPadrao");
} // namespace

TFListaPadrao::TFListaPadrao(QWidget* parent)
    : ModalDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_teclas(
          new PreVisualizaTeclas(this, [this](QWidget*, QKeyEvent* tecla) { return FormKeyDown(tecla); }))
{
    setObjectName(QStringLiteral("FListaPadrao"));
    setWindowTitle(QStringLiteral("FListaPadrao"));
    // Esc does not close the list; leaving takes Sair, F9 or the window's close.
    setEscapeKey(EscapeKey::Ignore);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    criaBotoes();
    layout->addWidget(PainelBotoes);

    PainelLista = new QWidget(this);
    PainelLista->setObjectName(QStringLiteral("PainelLista"));
    auto* lista = new QVBoxLayout(PainelLista);
    lista->setContentsMargins(0, 0, 0, 0);
    DGLista = CriaGradeLista(PainelLista);
    lista->addWidget(DGLista);
    layout->addWidget(PainelLista, 1);

    criaRodape();
    layout->addWidget(PainelRodape);
    criaStatusBar();
    layout->addWidget(StatusBar);
    criaPopup();

    // The grid is told about the sort-order box, and after a sort by title its callback clears
    // CodigoUltimaOrdenacao.
    DGLista->set_09DBLookupOrdenacao(dblOrdenacao);
    DGLista->_04DepoisdeOrdenarLista = [this](int coluna) { DGLista_04DepoisdeOrdenarLista(coluna); };
    connect(DGLista, &QAbstractItemView::doubleClicked, this, [this] { DgListaDblClick(); });
}

TFListaPadrao::~TFListaPadrao() = default;

void TFListaPadrao::criaBotoes()
{
    PainelBotoes = new QWidget(this);
    PainelBotoes->setObjectName(QStringLiteral("PainelBotoes"));
    auto* barra = new QHBoxLayout(PainelBotoes);
    // executa is copied into the F4 and F6 lambdas, so it outlives criaBotoes.
    const auto executa = [this](AcoesModulo::Acao AcoesModulo::*acao) {
        ExecutaAcaoModulo(Acoes, acao, DGLista);
    };
    const BotoesCadastro cadastro = CriaBotoesCadastro(PainelBotoes, barra, kUnidade, executa);
    BtnNovo = cadastro.novo;
    BtnAlterar = cadastro.alterar;
    BtnApagar = cadastro.apagar;
    const auto botao = [&](const char* nome, const char* legenda, int tecla, std::function<void()> clique) {
        return CriaBotaoLista(PainelBotoes, barra, QString::fromLatin1(nome), QString::fromUtf8(legenda),
                              tecla, kUnidade, std::move(clique));
    };
    BtnPesquisa =
        botao("BtnPesquisa", "Pesquisar", Qt::Key_F4, [executa] { executa(&AcoesModulo::pesquisa); });
    BtnHistorico =
        botao("BtnHistorico", "Histórico", Qt::Key_F6, [executa] { executa(&AcoesModulo::historico); });
    BtnRelatorio = botao("BtnRelatorio", "Relatório", Qt::Key_F7, [this] { BtnRelatorioClick(); });
    BtnSuporte = botao("BtnSuporte", "Suporte", Qt::Key_F8, [this] { BtnSuporteClick(); });
    BtnSair = botao("BtnSair", "Sair", Qt::Key_F9, [this] { BtnSairClick(); });
    // Key 0: "Contato" has no function key.
    BtnContato = botao("BtnContato", "Contato", 0, [this] { BtnContatoClick(); });
    barra->addStretch(1);
    // "Relatório" and "Contato" show only when their list action is registered.
    BtnRelatorio->setVisible(AcaoListaRegistrada(AcaoLista::Relatorio));
    BtnContato->setVisible(AcaoListaRegistrada(AcaoLista::Contato));
}

void TFListaPadrao::criaRodape()
{
    PainelRodape = new QWidget(this);
    PainelRodape->setObjectName(QStringLiteral("PainelRodape"));
    auto* rodape = new QHBoxLayout(PainelRodape);
    gbOrdenacao = new QGroupBox(QStringLiteral(" Ordenação Personalizada "), PainelRodape);
    gbOrdenacao->setObjectName(QStringLiteral("gbOrdenacao"));
    auto* caixa = new QHBoxLayout(gbOrdenacao);

    // The saved sort orders come from SqlListaOrdenacao on DMConexao's Postgres connection; the
    // box lists nomeordenacao and keys on codordenacao.
    QListaOrdenacao = new Query(DMConexao().DBPostgres(), this);
    QListaOrdenacao->setObjectName(QStringLiteral("QListaOrdenacao"));
    QListaOrdenacao->setSql(SqlListaOrdenacao());
    DSListaOrdenacao = new DataSource(QListaOrdenacao, this);
    DSListaOrdenacao->setObjectName(QStringLiteral("DSListaOrdenacao"));

    dblOrdenacao = new TDBLookupComboBoxC(gbOrdenacao);
    dblOrdenacao->setObjectName(QStringLiteral("dblOrdenacao"));
    dblOrdenacao->setKeyField(QStringLiteral("codordenacao"));
    dblOrdenacao->setListField(QStringLiteral("nomeordenacao"));
    dblOrdenacao->setListSource(DSListaOrdenacao);
    dblOrdenacao->setMinimumContentsLength(30);
    dblOrdenacao->_OnChange = [this](QObject*) { dblOrdenacao_OnChange(); };
    caixa->addWidget(dblOrdenacao);
    rodape->addWidget(gbOrdenacao);
    rodape->addStretch(1);

    // Each footer button gets a member-function pointer, called on this through the lambda.
    const auto botao = [&](const char* nome, const char* legenda, void (TFListaPadrao::*clique)()) {
        return CriaBotaoLista(PainelRodape, rodape, QString::fromLatin1(nome), QString::fromUtf8(legenda), 0,
                              kUnidade, [this, clique] { (this->*clique)(); });
    };
    BtnPrimeiro = botao("BtnPrimeiro", "Primeiro", &TFListaPadrao::BtnPrimeiroClick);
    BtnAnterior = botao("BtnAnterior", "Anterior", &TFListaPadrao::BtnAnteriorClick);
    BtnProximo = botao("BtnProximo", "Próximo", &TFListaPadrao::BtnProximoClick);
    BtnUltimo = botao("BtnUltimo", "Último", &TFListaPadrao::BtnUltimoClick);
}

void TFListaPadrao::criaStatusBar()
{
    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    QPalette branco = StatusBar->palette();
    branco.setColor(QPalette::Window, Qt::white);
    StatusBar->setPalette(branco);
    StatusBar->setAutoFillBackground(true);
    // Four panels, 300, 200, 200 and 50 pixels wide; PainelStatus numbers them from 1.
    for (const int largura : {300, 200, 200, 50}) {
        auto* painel = new QLabel(StatusBar);
        painel->setFixedWidth(largura);
        StatusBar->addWidget(painel);
        m_paineis << painel;
    }
    m_paineis.last()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void TFListaPadrao::criaPopup()
{
    PopupLayout = new QMenu(this);
    PopupLayout->setObjectName(QStringLiteral("PopupLayout"));
    EditarLayoutdaGrida1 = PopupLayout->addAction(QStringLiteral("Coluna"));
    EditarLayoutdaGrida1->setObjectName(QStringLiteral("EditarLayoutdaGrida1"));
    Ordenao1 = PopupLayout->addAction(QStringLiteral("Ordenação"));
    Ordenao1->setObjectName(QStringLiteral("Ordenao1"));
    Ordenao1->setVisible(AcaoListaRegistrada(AcaoLista::Ordenacao));
    connect(EditarLayoutdaGrida1, &QAction::triggered, this, [this] { EditarLayoutdaGrida1Click(); });
    connect(Ordenao1, &QAction::triggered, this, [this] { Ordenao1Click(); });
    // The form's menu: on the grid and wherever a control has none of its own.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& onde) { PopupLayout->popup(mapToGlobal(onde)); });
    // The grid needs its own handler because its positions are relative to its viewport; mapping
    // through the viewport opens the menu at the cursor.
    DGLista->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DGLista, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& onde) { PopupLayout->popup(DGLista->viewport()->mapToGlobal(onde)); });
}

QLabel* TFListaPadrao::PainelStatus(int painel) const
{
    // QList::value gives nullptr out of range, so PainelStatus(0) or PainelStatus(5) returns
    // nullptr.
    return m_paineis.value(painel - 1);
}

void TFListaPadrao::guarded(const QString& funcao, const std::function<void()>& trabalho)
{
    runGuarded(kUnidade, funcao, trabalho);
}

// Clears the active control of this dialog itself, which is its own window.
void TFListaPadrao::LimpaControleAtivo()
{
    ::LimpaControleAtivo(this);
}

// ---- show and close -------------------------------------------------------------------------

void TFListaPadrao::showEvent(QShowEvent* event)
{
    ModalDialog::showEvent(event);
    // When m_preencheAreaTrabalho is set, the window takes its screen's available area, falling
    // back to the primary screen.
    if (m_preencheAreaTrabalho)
        if (const QScreen* tela = screen() ? screen() : QGuiApplication::primaryScreen())
            setGeometry(tela->availableGeometry());
    m_teclas->setAtiva(true);
    // Spontaneous shows, such as restoring a minimised window, do not reload the layout or the
    // list.
    if (!event->spontaneous())
        FormShow();
}

void TFListaPadrao::hideEvent(QHideEvent* event)
{
    m_teclas->setAtiva(false);
    ModalDialog::hideEvent(event);
}

void TFListaPadrao::FormShow()
{
    CarregaConfiguracaoFormulario(this, CodigoUltimaOrdenacao);
    HabilitaDicas(this);
    IniciaLista();
    // In the base, so that no module's list can forget its column rights.
    if (!Modulo.isEmpty())
        DesabilitaCamposLista(Modulo, DGLista);
}

void TFListaPadrao::done(int resultado)
{
    // Every way out (Sair, F9, the window's close, accept or reject) stores the settings once.
    if (isVisible() && !m_fechando) {
        // m_fechando stops a second save if FormClose leads back into done; a window already
        // hidden skips the save.
        m_fechando = true;
        FormClose();
        m_fechando = false;
    }
    ModalDialog::done(resultado);
}

void TFListaPadrao::FormClose()
{
    SalvaConfiguracaoFormulario(this, CodigoUltimaOrdenacao);
}

// ---- the list -------------------------------------------------------------------------------

void TFListaPadrao::IniciaLista()
{
    guarded(QStringLiteral("IniciaLista"), [this] {
        if (Query* lista = DGLista->query()) {
            // Parametros is read from 1 to TParametrosC::Quantidade inclusive; an entry with an
            // empty field or an empty value is skipped, and the query keeps whatever that
            // parameter held before.
            for (int i = 1; i <= TParametrosC::Quantidade; ++i) {
                const TParametroC& p = Parametros[i];
                if (!p.Campo.isEmpty() && !p.valor.isEmpty())
                    lista->setParam(p.Campo, p.valor);
            }
            AbreLista(*lista, kUnidade);
        }
        // The sort orders and status bar are refreshed even when the grid has no query.
        CarregaOrdenacaoLista(Modulo, *QListaOrdenacao, dblOrdenacao, CodigoUltimaOrdenacao, DGLista);
        PreencheStatusBar();
    });
}

void TFListaPadrao::PreencheStatusBar()
{
    guarded(QStringLiteral("PreencheStatusBar"), [this] {
        PainelStatus(1)->setText(windowTitle());
        const Query* lista = DGLista->query();
        // A missing or closed query counts as 0 records.
        const int registros = lista && lista->isActive() ? lista->recordCount() : 0;
        PainelStatus(2)->setText(QStringLiteral("Registros : ") + QString::number(registros));
        // While a saved order is chosen (code above 0), panel 3 is left as it is. Otherwise it
        // shows the label of the first sort field, or the field's name when the query has no such
        // field.
        if (CodigoUltimaOrdenacao > 0 || !lista)
            return;
        const QStringList campos = CamposOrdenacao(lista->indexFieldNames());
        if (campos.isEmpty())
            return;
        const Field* campo = lista->findField(campos.first());
        PainelStatus(3)->setText(QStringLiteral("Ordenação :  ") +
                                 (campo ? campo->displayLabel() : campos.first()));
    });
}

// ---- keys and buttons -----------------------------------------------------------------------

bool TFListaPadrao::FormKeyDown(QKeyEvent* tecla)
{
    if (TeclaSimples(*tecla, Qt::Key_F5)) {
        IniciaLista();
        return true;
    }
    QPushButton* botao = BotaoDaTecla(*tecla, *this);
    if (!botao)
        return false;
    // A button a module or a permission hid takes its key with it.
    guarded(QStringLiteral("FormKeyDown"), [&] {
        if (botao->isVisibleTo(this))
            botao->click();
    });
    // The key counts as used even when its button is hidden, so it goes no further.
    return true;
}

void TFListaPadrao::BtnRelatorioClick()
{
    // The module's own print call comes first; without one, the generic report runs with the
    // module and the grid.
    if (Acoes.imprime)
        ExecutaAcaoModulo(Acoes, &AcoesModulo::imprime, DGLista);
    else
        ExecutaAcaoLista(AcaoLista::Relatorio, {Modulo, DGLista});
}

void TFListaPadrao::BtnSuporteClick()
{
    LimpaControleAtivo();
    ChamaSuporte();
}

void TFListaPadrao::BtnSairClick()
{
    LimpaControleAtivo();
    // For a dialog, close() goes through reject() and so through done, which saves the layout.
    close();
}

void TFListaPadrao::BtnContatoClick()
{
    ExecutaAcaoLista(AcaoLista::Contato, {Modulo, DGLista});
}

void TFListaPadrao::navega(const QString& funcao, void (Query::*movimento)())
{
    LimpaControleAtivo();
    guarded(funcao, [&] {
        // With no query or a closed one, the button does nothing; otherwise the given Query move
        // runs on the list.
        if (Query* lista = DGLista->query(); lista && lista->isActive())
            (lista->*movimento)();
    });
}

void TFListaPadrao::BtnPrimeiroClick()
{
    navega(QStringLiteral("BtnPrimeiroClick"), &Query::first);
}

void TFListaPadrao::BtnAnteriorClick()
{
    navega(QStringLiteral("BtnAnteriorClick"), &Query::prior);
}

void TFListaPadrao::BtnProximoClick()
{
    navega(QStringLiteral("BtnProximoClick"), &Query::next);
}

void TFListaPadrao::BtnUltimoClick()
{
    navega(QStringLiteral("BtnUltimoClick"), &Query::last);
}

void TFListaPadrao::DgListaDblClick()
{
    BtnAlterar->click();
}

// ---- sorting and columns --------------------------------------------------------------------

void TFListaPadrao::DGLista_04DepoisdeOrdenarLista(int)
{
    // A sort by title replaces any saved order, so the code becomes 0 and the status bar shows the
    // new sort field.
    CodigoUltimaOrdenacao = 0;
    PreencheStatusBar();
}

void TFListaPadrao::dblOrdenacao_OnChange()
{
    guarded(QStringLiteral("dblOrdenacao_OnChange"), [this] {
        // The chosen saved order is applied from QListaOrdenacao to the grid, with
        // CodigoUltimaOrdenacao passed along.
        AplicaOrdenacaoEscolhida(*QListaOrdenacao, dblOrdenacao, DGLista, CodigoUltimaOrdenacao);
    });
}

void TFListaPadrao::EditarLayoutdaGrida1Click()
{
    guarded(QStringLiteral("EditarLayoutdaGrida1Click"), [this] { EditarColunasLista(Modulo, DGLista); });
}

void TFListaPadrao::Ordenao1Click()
{
    guarded(QStringLiteral("Ordenao1Click"), [this] {
        ExecutaAcaoLista(AcaoLista::Ordenacao, {Modulo, DGLista});
        // The sort orders are read again after the ordering action, so orders created or changed
        // there appear in the box.
        CarregaOrdenacaoLista(Modulo, *QListaOrdenacao, dblOrdenacao, CodigoUltimaOrdenacao, DGLista);
    });
}
