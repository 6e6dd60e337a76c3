#pragma once

#include "forms/TFPesquisaPadrao.h"

// "Pesquisa Regime_Tributário": the tax regimes to choose from; "Novo" and "Alterar" open the
// register, and the list then stands on the regime saved.
class TFPesquisaRegime_Tributario : public TFPesquisaPadrao
{
    Q_OBJECT

public:
    explicit TFPesquisaRegime_Tributario(QWidget* parent = nullptr);
};
