#pragma once

#include "forms/filtro/TFFiltroPadrao.h"

class QCheckBox;

// A filter on a yes-or-no column: the box, captioned with the column's title, says which.
class TFFiltroBoolean : public TFFiltroPadrao
{
    Q_OBJECT

public:
    explicit TFFiltroBoolean(QWidget* parent = nullptr);

    QCheckBox* chCampo;

protected:
    void confirma() override;
    void showEvent(QShowEvent* event) override;
    QWidget* controleInicial() const override;
};
