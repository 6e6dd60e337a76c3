#pragma once

#include "forms/TFPesquisaPadrao.h"

// "Pesquisa Relatório": the reports of one module searched; "Imprimir" prints the report chosen.
class TFPesquisaRelatorio : public TFPesquisaPadrao
{
    Q_OBJECT

public:
    explicit TFPesquisaRelatorio(QWidget* parent = nullptr);

    QString ModuloRelatorio;
    QPointer<TDBGridC> DGListaModulo;
};
