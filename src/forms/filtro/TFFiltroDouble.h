#pragma once

#include "forms/filtro/TFFiltroPadrao.h"

// A filter comparing a decimal column, the decimals typed after a comma with a number.
class TFFiltroDouble : public TFFiltroPadrao
{
    Q_OBJECT

public:
    explicit TFFiltroDouble(QWidget* parent = nullptr);

    TEditFiltroC* edtCampo;

protected:
    void confirma() override;
};
