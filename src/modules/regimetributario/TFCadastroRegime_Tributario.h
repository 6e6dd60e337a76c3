/*
 * Declares the tax-regime register window, with edits for code, name and rate and a FormShow
 * override.
 */
#pragma once

#include "forms/TFCadastroPadrao.h"

class TDBEditC;

// "Cadastro Regime_Tributário": the record of TDMRegime_Tributario::TabRegime_Tributario.
class TFCadastroRegime_Tributario : public TFCadastroPadrao
{
    Q_OBJECT

public:
    explicit TFCadastroRegime_Tributario(QWidget* parent = nullptr);

    TDBEditC* edtCodigo;
    TDBEditC* edtRegime;
    TDBEditC* edtAliquota;

protected:
    void FormShow() override;
};
