#include "ifood/AvisoPedidoNovo.h"

#include "base/TextoExterno.h"

#include <QLocale>
#include <QStringList>

namespace {
// Room for a full name in the window and in a notification, not for a paragraph.
const int kLimiteNome = 60;

// The shop reads money the Brazilian way whatever the machine's locale; the no-break space
// keeps "R$" with its value when a line wraps.
QString dinheiro(double valor)
{
    return QStringLiteral("R$\u00A0") + QLocale(QLocale::Portuguese, QLocale::Brazil).toString(valor, 'f', 2);
}

// Before its details arrive an order has no display id; its iFood id still tells it apart.
QString numero(const PedidoNovo& pedido)
{
    const QString id = pedido.displayId.isEmpty() ? pedido.orderId : pedido.displayId;
    return QLatin1Char('#') + TextoExternoLinha(id, kLimiteNome);
}

QString linha(const PedidoNovo& pedido)
{
    const QString total = dinheiro(pedido.total);
    const QString cliente = TextoExternoLinha(pedido.cliente, kLimiteNome);
    return cliente.isEmpty() ? total : cliente + QStringLiteral(" - ") + total;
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
