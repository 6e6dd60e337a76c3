#pragma once

#include "ifood/IntegracaoIfood.h"

#include <QList>
#include <QString>

// The words that announce orders stored together: "Novo pedido iFood #<displayId>" for one,
// their count for several.
QString TituloPedidosNovos(const QList<PedidoNovo>& pedidos);
// One line per order: its number (when several), the customer and the total in reais. What
// iFood sent is folded to one plain line each (TextoExternoLinha), names to 60 characters.
QString TextoPedidosNovos(const QList<PedidoNovo>& pedidos);
