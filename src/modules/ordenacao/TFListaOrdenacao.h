#pragma once

#include "forms/TFListaPadrao.h"

#include <QPointer>

// "Lista Ordenação Filtro": the sort orders of the module of the list it was opened from.
class TFListaOrdenacao : public TFListaPadrao
{
    Q_OBJECT

public:
    explicit TFListaOrdenacao(QWidget* parent = nullptr);

    // The calling list's module and grid: new sort orders belong to that module and choose
    // their columns among that grid's.
    QString ModuloOrigem;
    QPointer<TDBGridC> DGListaOrigem;
};
