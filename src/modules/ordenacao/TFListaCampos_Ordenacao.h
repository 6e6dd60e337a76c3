#pragma once

#include "forms/TFListaBasicoPadrao.h"

#include <QPointer>

// "Campos Ordenação": the columns of one sort order in their sequence, shown inside the sort
// order's register window, with "Subir" and "Descer" to reorder them.
class TFListaCampos_Ordenacao : public TFListaBasicoPadrao
{
    Q_OBJECT

public:
    explicit TFListaCampos_Ordenacao(QWidget* parent = nullptr);

    QWidget* PainelOrdem;
    QPushButton* BtnSubir;
    QPushButton* BtnDescer;
    // The list whose columns can be chosen.
    QPointer<TDBGridC> DGListaOrigem;

protected:
    void BtnSubirClick();
    void BtnDescerClick();
};
