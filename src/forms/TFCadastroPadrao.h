#pragma once

#include "forms/RegisterDialog.h"

class Query;

// The full register window of a module: its field controls, "Confirmar" and "Cancelar" while
// the record is edited, "Sair" while it is not, and moves through the list it was opened from.
// A module's form adds its controls to PainelSuperior and its controller's calls to Acoes.
class TFCadastroPadrao : public RegisterDialog
{
    Q_OBJECT

public:
    explicit TFCadastroPadrao(QWidget* parent = nullptr);

    QPushButton* BtnPrimeiro;
    QPushButton* BtnAnterior;
    QPushButton* BtnProximo;
    QPushButton* BtnUltimo;
    QPushButton* BtnSair;
    QMenu* PopupLayout;

    // Shows or hides the four navigation buttons.
    void HabilitaBotoesNavegacao(bool visiveis);
    void NavegacaoHabilitar();
    void NavegacaoDesabilitar();
    void NavegacaoPrimeiro();
    void NavegacaoAnterior();
    void NavegacaoProximo();
    void NavegacaoUltimo();

protected:
    virtual void FormShow();
    void DSTabelaStateChange();
    // A pending change is saved, without a message, before the window moves on.
    void GravaAntesDeNavegar();
    void BtnPrimeiroClick();
    void BtnAnteriorClick();
    void BtnProximoClick();
    void BtnUltimoClick();
    void BtnSairClick();

    void showEvent(QShowEvent* event) override;

private:
    void navega(const QString& funcao, void (Query::*movimento)());
};
