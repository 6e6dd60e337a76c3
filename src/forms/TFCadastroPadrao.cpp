/*
 * Extends the register window with navigation through the list it was opened from, and with a Sair
 * button. DSTabela's state drives the buttons. In Edit or Insert, Cancelar shows, Sair hides and
 * Confirmar is enabled, and Insert also turns navigation off. Each navigation click makes the
 * active control hand over its value and lets the module save through Acoes. It then moves the
 * list's cursor, reopens DSTabela with the new row's values, and works out again which navigation
 * buttons are enabled.
 */
#include "forms/TFCadastroPadrao.h"

#include "forms/PesquisaPadrao.h"
#include "platform/data/DataSource.h"

#include <QMenu>
#include <QPushButton>

TFCadastroPadrao::TFCadastroPadrao(QWidget* parent)
    : RegisterDialog(QStringLiteral("Cadastro Padrão"), QStringLiteral("FCadastroPadrao"), parent)
{
    // Function keys act only while their button is shown, so F10 does nothing while Cancelar is
    // hidden outside editing.
    setFunctionKeysNeedShownButton(true);
    BtnPrimeiro = addButton(QStringLiteral("BtnPrimeiro"), QStringLiteral("Primeiro"), QString());
    BtnAnterior = addButton(QStringLiteral("BtnAnterior"), QStringLiteral("Anterior"), QString());
    BtnProximo = addButton(QStringLiteral("BtnProximo"), QStringLiteral("Próximo"), QString());
    BtnUltimo = addButton(QStringLiteral("BtnUltimo"), QStringLiteral("Último"), QString());
    BtnSair = addButton(QStringLiteral("BtnSair"), QStringLiteral("Sair"), QString());
    // Sair starts hidden; DSTabelaStateChange shows it once the record is not being edited.
    BtnSair->hide();
    PopupLayout = new QMenu(this);
    PopupLayout->setObjectName(QStringLiteral("PopupLayout"));
    onClick(BtnPrimeiro, QStringLiteral("BtnPrimeiroClick"), [this] { BtnPrimeiroClick(); });
    onClick(BtnAnterior, QStringLiteral("BtnAnteriorClick"), [this] { BtnAnteriorClick(); });
    onClick(BtnProximo, QStringLiteral("BtnProximoClick"), [this] { BtnProximoClick(); });
    onClick(BtnUltimo, QStringLiteral("BtnUltimoClick"), [this] { BtnUltimoClick(); });
    onClick(BtnSair, QStringLiteral("BtnSairClick"), [this] { BtnSairClick(); });
    connect(DSTabela, &DataSource::stateChanged, this, [this] { DSTabelaStateChange(); });
}

void TFCadastroPadrao::showEvent(QShowEvent* event)
{
    RegisterDialog::showEvent(event);
    FormShow();
}

void TFCadastroPadrao::FormShow()
{
    guarded(QStringLiteral("FormShow"), [this] {
        DSTabelaStateChange();
        focusFirstControl();
    });
}

void TFCadastroPadrao::DSTabelaStateChange()
{
    guarded(QStringLiteral("DSTabelaStateChange"), [this] {
        const Query::State s = DSTabela->state();
        const bool editando = s == Query::State::Edit || s == Query::State::Insert;
        // isVisibleTo(this) reads the button's own shown flag, which is valid even before the
        // window is visible; each setter runs only when the value changes.
        if (BtnCancelar->isVisibleTo(this) != editando)
            BtnCancelar->setVisible(editando);
        if (BtnSair->isVisibleTo(this) == editando)
            BtnSair->setVisible(!editando);
        if (BtnConfirmar->isEnabled() != editando)
            BtnConfirmar->setEnabled(editando);
        // Edit leaves navigation to NavegacaoHabilitar; only Insert turns it off.
        if (s == Query::State::Insert)
            NavegacaoDesabilitar();
        else
            NavegacaoHabilitar();
    });
}

void TFCadastroPadrao::HabilitaBotoesNavegacao(bool visiveis)
{
    for (QPushButton* b : {BtnPrimeiro, BtnAnterior, BtnProximo, BtnUltimo})
        b->setVisible(visiveis);
}

void TFCadastroPadrao::NavegacaoDesabilitar()
{
    guarded(QStringLiteral("NavegacaoDesabilitar"), [this] {
        for (QPushButton* b : {BtnPrimeiro, BtnAnterior, BtnProximo, BtnUltimo})
            b->setEnabled(false);
    });
}

void TFCadastroPadrao::NavegacaoHabilitar()
{
    guarded(QStringLiteral("NavegacaoHabilitar"), [this] {
        const Query* lista = ListaChamada ? ListaChamada->query() : nullptr;
        // With no list, or a closed one, all four navigation buttons stay disabled.
        if (!lista || !lista->isActive()) {
            NavegacaoDesabilitar();
            return;
        }
        // With 5 rows, row 1 disables Primeiro and Anterior and row 5 disables Próximo and Último;
        // a single row disables all four.
        const bool primeiro = lista->recNo() <= 1;
        const bool ultimo = lista->recNo() >= lista->recordCount();
        BtnPrimeiro->setEnabled(!primeiro);
        BtnAnterior->setEnabled(!primeiro);
        BtnProximo->setEnabled(!ultimo);
        BtnUltimo->setEnabled(!ultimo);
    });
}

void TFCadastroPadrao::navega(const QString& funcao, void (Query::*movimento)())
{
    guarded(funcao, [&] {
        Query* lista = ListaChamada ? ListaChamada->query() : nullptr;
        // Nothing moves unless DSTabela is in Browse, so a record still in Edit or Insert after
        // GravaAntesDeNavegar is not reloaded.
        if (!lista || DSTabela->state() != Query::State::Browse)
            return;
        (lista->*movimento)();
        // DSTabela is closed and reopened with its parameters taken from the same-named fields of
        // the new list row.
        PreencheParametro(DSTabela, ListaChamada);
        NavegacaoHabilitar();
    });
}

void TFCadastroPadrao::NavegacaoPrimeiro()
{
    navega(QStringLiteral("NavegacaoPrimeiro"), &Query::first);
}

void TFCadastroPadrao::NavegacaoAnterior()
{
    navega(QStringLiteral("NavegacaoAnterior"), &Query::prior);
}

void TFCadastroPadrao::NavegacaoProximo()
{
    navega(QStringLiteral("NavegacaoProximo"), &Query::next);
}

void TFCadastroPadrao::NavegacaoUltimo()
{
    navega(QStringLiteral("NavegacaoUltimo"), &Query::last);
}

void TFCadastroPadrao::GravaAntesDeNavegar()
{
    if (Acoes.gravaAntesDeNavegar)
        Acoes.gravaAntesDeNavegar();
}

void TFCadastroPadrao::BtnPrimeiroClick()
{
    LimpaControleAtivo();
    // Order matters: the active control hands over its value before the module saves, and only
    // then does the list move.
    GravaAntesDeNavegar();
    NavegacaoPrimeiro();
}

void TFCadastroPadrao::BtnAnteriorClick()
{
    LimpaControleAtivo();
    GravaAntesDeNavegar();
    NavegacaoAnterior();
}

void TFCadastroPadrao::BtnProximoClick()
{
    LimpaControleAtivo();
    GravaAntesDeNavegar();
    NavegacaoProximo();
}

void TFCadastroPadrao::BtnUltimoClick()
{
    LimpaControleAtivo();
    GravaAntesDeNavegar();
    NavegacaoUltimo();
}

void TFCadastroPadrao::BtnSairClick()
{
    LimpaControleAtivo();
    // Sair only closes the window; no Acoes hook runs.
    close();
}
