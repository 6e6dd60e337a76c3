/*
 * Builds the detail list embedded in another window: a bar with "Novo", "Alterar" and "Excluir"
 * above a grid. While the widget is shown, PreVisualizaTeclas passes keys to FormKeyDown. A show
 * the program asks for loads the saved layout, turns on tips and reads the rows with CampoPai set
 * to CodigoPai. Closing saves the layout. Each button runs its Acoes member against DGLista, and a
 * double click presses "Alterar".
 */
#include "forms/TFListaBasicoPadrao.h"

#include "base/GuardedRunner.h"
#include "controls/Eventos.h"
#include "controls/PreVisualizaTeclas.h"
#include "controls/TDBGridC.h"
#include "forms/AjudaFormulario.h"
#include "forms/ConfiguracaoFormulario.h"
#include "forms/ListaComum.h"
#include "platform/data/Query.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kUnidade = QStringLiteral("TFListaBasicoPadrao");
} // namespace

// The key hook is built in the initializer, so it exists before any show; FormKeyDown's return
// tells it whether the key was used.
TFListaBasicoPadrao::TFListaBasicoPadrao(QWidget* parent)
    : QWidget(parent), m_teclas(new PreVisualizaTeclas(
                           this, [this](QWidget*, QKeyEvent* tecla) { return FormKeyDown(tecla); }))
{
    setObjectName(QStringLiteral("FListaBasicoPadrao"));
    setWindowTitle(QStringLiteral("FListaBasicoPadrao"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    PainelBotoes = new QWidget(this);
    PainelBotoes->setObjectName(QStringLiteral("PainelBotoes"));
    auto* barra = new QHBoxLayout(PainelBotoes);
    const BotoesCadastro cadastro =
        CriaBotoesCadastro(PainelBotoes, barra, kUnidade, [this](AcoesModulo::Acao AcoesModulo::*acao) {
            // Acoes is read when a button is clicked, not when the button is built, so a detail
            // form may fill Acoes after this constructor.
            ExecutaAcaoModulo(Acoes, acao, DGLista);
        });
    BtnNovo = cadastro.novo;
    BtnAlterar = cadastro.alterar;
    BtnApagar = cadastro.apagar;
    barra->addStretch(1);
    layout->addWidget(PainelBotoes);

    PainelLista = new QWidget(this);
    PainelLista->setObjectName(QStringLiteral("PainelLista"));
    // A row: a detail's list may put its own buttons beside the grid.
    auto* lista = new QHBoxLayout(PainelLista);
    lista->setContentsMargins(0, 0, 0, 0);
    DGLista = CriaGradeLista(PainelLista);
    DGLista->set_11ApplyAposMarcador(false);
    lista->addWidget(DGLista);
    layout->addWidget(PainelLista, 1);
    connect(DGLista, &QAbstractItemView::doubleClicked, this, [this] { DGListaDblClick(); });
}

TFListaBasicoPadrao::~TFListaBasicoPadrao() = default;

void TFListaBasicoPadrao::MostraEm(QWidget* painel)
{
    setParent(painel);
    QLayout* layout = painel->layout();
    // A panel without a layout gets one with no margins; an existing layout keeps its margins and
    // the widgets already in it.
    if (!layout) {
        layout = new QVBoxLayout(painel);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(this);
    // setParent leaves the widget hidden, so show() is needed for it to appear.
    show();
}

void TFListaBasicoPadrao::guarded(const QString& funcao, const std::function<void()>& trabalho)
{
    runGuarded(kUnidade, funcao, trabalho);
}

// Clears the active control of the whole host window, not only of this embedded list.
void TFListaBasicoPadrao::LimpaControleAtivo()
{
    ::LimpaControleAtivo(window());
}

void TFListaBasicoPadrao::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_teclas->setAtiva(true);
    // Spontaneous shows come from the window system, for example restoring a minimised window;
    // only shows the program asks for reload the layout and the rows.
    if (!event->spontaneous())
        FormShow();
}

void TFListaBasicoPadrao::hideEvent(QHideEvent* event)
{
    m_teclas->setAtiva(false);
    QWidget::hideEvent(event);
}

void TFListaBasicoPadrao::closeEvent(QCloseEvent* event)
{
    FormClose();
    QWidget::closeEvent(event);
}

void TFListaBasicoPadrao::FormShow()
{
    CarregaConfiguracaoFormulario(this, CodigoUltimaOrdenacao);
    HabilitaDicas(this);
    IniciaLista();
}

void TFListaBasicoPadrao::FormClose()
{
    SalvaConfiguracaoFormulario(this, CodigoUltimaOrdenacao);
}

void TFListaBasicoPadrao::IniciaLista()
{
    guarded(QStringLiteral("IniciaLista"), [this] {
        Query* lista = DGLista->query();
        if (!lista)
            return;
        // The query is closed before the parameter changes, so the new CodigoPai takes effect when
        // it is opened again.
        lista->close();
        lista->setParam(CampoPai, CodigoPai);
        AbreLista(*lista, kUnidade);
    });
}

bool TFListaBasicoPadrao::FormKeyDown(QKeyEvent* tecla)
{
    if (TeclaSimples(*tecla, Qt::Key_F5)) {
        IniciaLista();
        return true;
    }
    QPushButton* botao = BotaoDaTecla(*tecla, *this);
    if (!botao)
        return false;
    guarded(QStringLiteral("FormKeyDown"), [botao] { botao->click(); });
    return true;
}

void TFListaBasicoPadrao::DGListaDblClick()
{
    // A double click goes through the button's click, so "Alterar" runs with its own handler and
    // guard.
    BtnAlterar->click();
}
