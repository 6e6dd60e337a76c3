/*
 * Builds the window both register forms share: a top panel for the module's controls that takes
 * all spare height, above a row of buttons. Each click and function key runs guarded under the
 * window's unit name. Confirmar and Cancelar first make the active control hand over or drop its
 * value, then call the module's hooks in Acoes, which may be empty. On show, focus goes to the
 * first tabbable control in the top panel, or else to the first tabbable control anywhere.
 */
#include "forms/RegisterDialog.h"

#include "base/GuardedRunner.h"
#include "base/uFuncoesUteis.h"
#include "controls/Eventos.h"
#include "controls/TEnterTabC.h"
#include "forms/AjudaFormulario.h"
#include "forms/SuporteRemoto.h"
#include "platform/data/DataSource.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

RegisterDialog::RegisterDialog(const QString& caption, const QString& unidade, QWidget* parent)
    : ModalDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_unidade(unidade)
{
    setWindowTitle(caption);
    // Both the close request and Escape are ignored, so only the buttons end the window.
    setCloseRequest(CloseRequest::Ignore);
    setEscapeKey(EscapeKey::Ignore);
    auto* layout = new QVBoxLayout(this);
    PainelSuperior = new QWidget(this);
    PainelSuperior->setObjectName(QStringLiteral("PainelSuperior"));
    PainelInferior = new QWidget(this);
    PainelInferior->setObjectName(QStringLiteral("PainelInferior"));
    // Stretch 1 gives the top panel all spare height; the button row keeps its natural size.
    layout->addWidget(PainelSuperior, 1);
    layout->addWidget(PainelInferior);
    m_buttons = new QHBoxLayout(PainelInferior);
    m_buttons->setContentsMargins(0, 0, 0, 0);
    BtnConfirmar =
        addButton(QStringLiteral("BtnConfirmar"), QStringLiteral("Confirmar"), QStringLiteral("F9"));
    BtnCancelar = addButton(QStringLiteral("BtnCancelar"), QStringLiteral("Cancelar"), QStringLiteral("F10"));
    BtnSuporte = addButton(QStringLiteral("BtnSuporte"), QStringLiteral("Suporte"), QStringLiteral("F7"));
    onClick(BtnConfirmar, QStringLiteral("BtnConfirmarClick"), [this] { BtnConfirmarClick(); });
    onClick(BtnCancelar, QStringLiteral("BtnCancelarClick"), [this] { BtnCancelarClick(); });
    onClick(BtnSuporte, QStringLiteral("BtnSuporteClick"), [this] { BtnSuporteClick(); });
    EnterTabC1 = new TEnterTabC(this);
    EnterTabC1->setObjectName(QStringLiteral("EnterTabC1"));
    EnterTabC1->setEnterAsTab(true);
    DSTabela = new DataSource(this);
    DSTabela->setObjectName(QStringLiteral("DSTabela"));
}

QPushButton* RegisterDialog::addButton(const QString& name, const QString& caption, const QString& hint)
{
    auto* b = new QPushButton(caption, PainelInferior);
    b->setObjectName(name);
    b->setToolTip(hint);
    // With autoDefault off, Enter does not press a focused button; EnterTabC1 turns Enter into
    // moving to the next field.
    b->setAutoDefault(false);
    m_buttons->addWidget(b);
    return b;
}

void RegisterDialog::onClick(QPushButton* botao, const QString& funcao, std::function<void()> clique)
{
    connectGuarded(botao, &QPushButton::clicked, this, m_unidade, funcao, std::move(clique));
}

void RegisterDialog::LimpaControleAtivo()
{
    ::LimpaControleAtivo(this);
}

void RegisterDialog::BtnConfirmarClick()
{
    LimpaControleAtivo();
    if (Acoes.confirmar)
        Acoes.confirmar();
}

void RegisterDialog::BtnCancelarClick()
{
    // What the user typed is abandoned, a value the field refused included.
    discardRefusedValues(this);
    LimpaControleAtivo();
    if (Acoes.cancelar)
        Acoes.cancelar();
}

void RegisterDialog::BtnSuporteClick()
{
    LimpaControleAtivo();
    ChamaSuporte();
}

void RegisterDialog::focusFirstControl()
{
    HabilitaDicas(this);
    // A control qualifies only when it is enabled, visible, reachable by Tab and not handing its
    // focus to a proxy.
    const auto acceptsTab = [](QWidget* w) {
        return w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
    };
    QWidget* fallback = nullptr;
    // Walks the focus chain once, starting after the dialog itself. The first match inside
    // PainelSuperior wins at once; otherwise the first match found anywhere, such as a button, is
    // kept.
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (!acceptsTab(w))
            continue;
        if (PainelSuperior->isAncestorOf(w)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
        if (!fallback)
            fallback = w;
    }
    if (fallback)
        fallback->setFocus(Qt::TabFocusReason);
}

void RegisterDialog::guarded(const QString& funcao, const std::function<void()>& trabalho)
{
    runGuarded(m_unidade, funcao, trabalho);
}

void RegisterDialog::keyPressEvent(QKeyEvent* event)
{
    // Each function key is paired with its button, used for the shown check, and with the handler
    // it runs.
    const std::tuple<int, QPushButton*, void (RegisterDialog::*)()> teclas[] = {
        {Qt::Key_F9, BtnConfirmar, &RegisterDialog::BtnConfirmarClick},
        {Qt::Key_F10, BtnCancelar, &RegisterDialog::BtnCancelarClick},
        {Qt::Key_F7, BtnSuporte, &RegisterDialog::BtnSuporteClick},
    };
    // With any modifier held, for example Shift+F9, the key goes on to ModalDialog untouched.
    if (event->modifiers() == Qt::NoModifier) {
        for (const auto& [tecla, botao, acao] : teclas) {
            if (event->key() != tecla)
                continue;
            // A matched key is consumed even when its button is hidden, so it never reaches
            // ModalDialog.
            if (!m_keysNeedShownButton || botao->isVisible())
                guarded(QStringLiteral("FormKeyDown"), [this, acao = acao] { (this->*acao)(); });
            return;
        }
    }
    ModalDialog::keyPressEvent(event);
}
