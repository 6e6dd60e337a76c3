#include "RelatorioParaPdf.h"

#include "ToolError.h"

void RelatorioParaPdf(Connection&, const PedidoRelatorio&, const QDateTime&)
{
    throw ToolError(QStringLiteral("não implementado"));
}
