#include "ifood/AvisoPedidoNovo.h"

#include <QLocale>
#include <QStringList>

namespace {

// The shop reads money the Brazilian way whatever the machine's locale; the no-break space
// keeps "R$" with its value when a line wraps.
QString dinheiro(double valor)
{
    return QStringLiteral("R$\u00A0") + QLocale(QLocale::Portuguese, QLocale::Brazil).toString(valor, 'f', 2);
}

// Before its details arrive an order has no display id; its iFood id still tells it apart.
QString numero(const PedidoNovo& pedido)
{
    return QLatin1Char('#') + (pedido.displayId.isEmpty() ? pedido.orderId : pedido.displayId);
}

QString linha(const PedidoNovo& pedido)
{
    const QString total = dinheiro(pedido.total);
    return pedido.cliente.isEmpty() ? total : pedido.cliente + QStringLiteral(" - ") + total;
}

} // namespace

QString TituloPedidosNovos(const QList<PedidoNovo>& pedidos)
{
    if (pedidos.size() == 1)
        return QStringLiteral("Novo pedido iFood ") + numero(pedidos.first());
    return QStringLiteral("%1 novos pedidos iFood").arg(pedidos.size());
}

QString TextoPedidosNovos(const QList<PedidoNovo>& pedidos)
{
    if (pedidos.size() == 1)
        return linha(pedidos.first());
    QStringList linhas;
    for (const PedidoNovo& pedido : pedidos)
        linhas << numero(pedido) + QLatin1Char(' ') + linha(pedido);
    return linhas.join(QLatin1Char('\n'));
}
