#pragma once

#include "forms/TFListaPadrao.h"

// "Lista Cidade": every city, with the city controller behind its buttons.
class TFListaCidade : public TFListaPadrao
{
    Q_OBJECT

public:
    explicit TFListaCidade(QWidget* parent = nullptr);
};
