#pragma once

#include <QString>

class DataSource;
class TDBGridC;

// The search of a list shown in a grid: PesquisaFiltrarLista on the query of `lista` (the
// grid's own when none is given), against the grid's shown columns in their screen order.
void PesquisaFiltrarLista(TDBGridC* grade, DataSource* lista, const QString& texto, int modo);
