#pragma once

#include "forms/TFListaPadrao.h"

// "Lista Cidade": every city, with the city controller behind its buttons.
class TFListaCidade : public TFListaPadrao
{
    Q_OBJECT

public:
    explicit TFListaCidade(QWidget* parent = nullptr);

protected:
    void BtnNovoClick() override;
    void BtnAlterarClick() override;
    void BtnApagarClick() override;
    void BtnPesquisaClick() override;
    void BtnHistoricoClick() override;
};
