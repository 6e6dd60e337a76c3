#pragma once

#include "dialogs/ModalDialog.h"

class QPushButton;
class TDBEditC;
class TDBLookupComboBoxC;
class TEnterTabC;

// "Emitente": the company record (TabEmitente), asked for when a company database has none and
// open for changes from the "Cadastros" menu. Its city and tax regime are chosen from lookups
// with a search button each.
class TFEmitente : public ModalDialog
{
    Q_OBJECT

public:
    explicit TFEmitente(QWidget* parent = nullptr);

    TDBEditC* campo(const QString& nome) const;

    TDBLookupComboBoxC* DBLCidade;
    TDBLookupComboBoxC* DBLRegimeTributario;
    QPushButton* btnPesquisaCidade;
    QPushButton* btnPesquisaRegimeTributario;
    QPushButton* BtnConfirmar;
    QPushButton* BtnSuporte;
    QPushButton* BtnCancelar;
    TEnterTabC* EnterTabC1;

    // The control being typed in hands its value over and runs its exit action.
    void LimpaControleAtivo();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
};
