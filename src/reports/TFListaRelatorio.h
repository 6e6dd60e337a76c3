#pragma once

#include "forms/TFListaPadrao.h"

#include <QPointer>

// "Lista Relatório": the reports of one module. "Relatório" (F7) prints the report chosen.
class TFListaRelatorio : public TFListaPadrao
{
    Q_OBJECT

public:
    explicit TFListaRelatorio(QWidget* parent = nullptr);

    // The module the reports belong to, and its list grid, whose columns a new report takes.
    QString ModuloRelatorio;
    QPointer<TDBGridC> DGListaModulo;
};
