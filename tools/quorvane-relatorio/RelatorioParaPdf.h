#pragma once

#include "ArgumentosRelatorio.h"

#include <QDateTime>

class Connection;

// Prints report `pedido.codigo` of the company database `conexao` is on to `pedido.saida` as the
// report window would: its module's registered list, its filters at their defaults or at the
// values asked for, its orderings, sums and formulas, the company's name and `quando` in the
// title band. The file is written whole or not at all, and never through a symbolic link at
// `pedido.saida` (refused: the link and what it names stay as they were). Throws ToolError with
// one line for a report, module or filter it cannot print.
void RelatorioParaPdf(Connection& conexao, const PedidoRelatorio& pedido, const QDateTime& quando);
