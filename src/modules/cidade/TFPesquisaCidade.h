#pragma once

#include "forms/TFPesquisaPadrao.h"

// "Pesquisa Cidade": the cities to choose from; "Novo" and "Alterar" open the register.
class TFPesquisaCidade : public TFPesquisaPadrao
{
    Q_OBJECT

public:
    explicit TFPesquisaCidade(QWidget* parent = nullptr);
};
