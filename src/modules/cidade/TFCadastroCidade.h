/*
 * Declares the city register window. Its controls are public fields so the city checks can reach
 * them, such as the focus moved to edtCidade.
 */
#pragma once

#include "forms/TFCadastroPadrao.h"

class DBCheckBox;
class TDBComboBoxC;
class TDBEditC;

// "Cadastro Cidade": the record of TDMCidade::TabCidade.
class TFCadastroCidade : public TFCadastroPadrao
{
    Q_OBJECT

public:
    explicit TFCadastroCidade(QWidget* parent = nullptr);

    TDBEditC* edtCodigo;
    TDBEditC* edtCidade;
    TDBComboBoxC* cbUF;
    TDBEditC* edtCodigoIBGE;
    DBCheckBox* ckExterior;
    TDBComboBoxC* cbRegiao;

protected:
    void FormShow() override;
};
