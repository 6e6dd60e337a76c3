#pragma once

#include "forms/filtro/TFFiltroPadrao.h"

// A filter comparing an integer column with a number.
class TFFiltroInteger : public TFFiltroPadrao
{
    Q_OBJECT

public:
    explicit TFFiltroInteger(QWidget* parent = nullptr);

    TEditFiltroC* edtCampo;

protected:
    void confirma() override;
};
