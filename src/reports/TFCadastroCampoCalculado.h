#pragma once

#include "forms/TFCadastroBasicoPadrao.h"

class QPushButton;
class TDBEditC;
class TDBLookupComboBoxC;
class TDBMemoC;

// "Cadastro Campo": a calculated column, its formula written with the titles of the report's
// printed number columns. Enter breaks a line of the formula instead of moving on.
class TFCadastroCampoCalculado : public TFCadastroBasicoPadrao
{
    Q_OBJECT

public:
    explicit TFCadastroCampoCalculado(QWidget* parent = nullptr);

    TDBEditC* edtCampo;
    TDBMemoC* mmFormula;
    TDBLookupComboBoxC* dblListaCampos;
    QPushButton* BtnAdicionar;

private:
    // Appends ` "caption" ` of the column chosen in "Lista de Campos" to the formula.
    void BtnAdicionarClick();
};
