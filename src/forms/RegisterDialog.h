#pragma once

#include "dialogs/ModalDialog.h"
#include "forms/AcoesModulo.h"

#include <QPointer>
#include <functional>

class DataSource;
class QHBoxLayout;
class QMenu;
class QPushButton;
class TEnterTabC;

// What both register windows share: the panel for the module's controls above the buttons
// "Confirmar", "Cancelar" and "Suporte", Enter moving to the next field, the record's data
// source "DSTabela", and no way out by the close box or Alt+F4.
class RegisterDialog : public ModalDialog
{
    Q_OBJECT

public:
    QWidget* PainelSuperior;
    QWidget* PainelInferior;
    QPushButton* BtnConfirmar;
    QPushButton* BtnCancelar;
    QPushButton* BtnSuporte;
    TEnterTabC* EnterTabC1;
    DataSource* DSTabela;
    // The list the window was opened from; may be empty.
    QPointer<DataSource> ListaChamada;
    // The module's part of "Confirmar" and "Cancelar" (and of saving before moving on).
    AcoesCadastro Acoes;

protected:
    // `unidade` names the window in the error log.
    RegisterDialog(const QString& caption, const QString& unidade, QWidget* parent);

    // F9, F10 and F7 press "Confirmar", "Cancelar" and "Suporte"; with `onlyShown`, only while
    // the button is shown (a disabled one still acts, its handler decides).
    void setFunctionKeysNeedShownButton(bool onlyShown) { m_keysNeedShownButton = onlyShown; }
    void keyPressEvent(QKeyEvent* event) override;
    // Runs a handler of the window: an error is logged and shown, and the window stays.
    void guarded(const QString& funcao, const std::function<void()>& trabalho);

    // The control being typed in hands its value to the record and runs its exit action.
    void LimpaControleAtivo();
    QPushButton* addButton(const QString& name, const QString& caption, const QString& hint);
    // A click on `botao` runs `clique`, guarded under the window's unit and `funcao`.
    void onClick(QPushButton* botao, const QString& funcao, std::function<void()> clique);
    // Focus on the first control of the module's panel.
    void focusFirstControl();

    void BtnConfirmarClick();
    void BtnCancelarClick();
    void BtnSuporteClick();

    QHBoxLayout* m_buttons;

private:
    QString m_unidade;
    bool m_keysNeedShownButton = false;
};
