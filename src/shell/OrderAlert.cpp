#include "shell/OrderAlert.h"

#include "shell/AlertSound.h"

#include <QLocale>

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

OrderAlert::OrderAlert(std::unique_ptr<AlertSound> sound, Clock clock, QObject* parent)
    : QObject(parent), m_sound(std::move(sound)), m_clock(std::move(clock))
{
    m_ticker.setInterval(1000);
    connect(&m_ticker, &QTimer::timeout, this, &OrderAlert::tick);
}

OrderAlert::~OrderAlert() = default;

QString OrderAlert::title(const QList<PedidoNovo>& pedidos)
{
    if (pedidos.size() == 1)
        return QStringLiteral("Novo pedido iFood ") + numero(pedidos.first());
    return QStringLiteral("%1 novos pedidos iFood").arg(pedidos.size());
}

QString OrderAlert::body(const QList<PedidoNovo>& pedidos)
{
    if (pedidos.size() == 1)
        return linha(pedidos.first());
    QStringList linhas;
    for (const PedidoNovo& pedido : pedidos)
        linhas << numero(pedido) + QLatin1Char(' ') + linha(pedido);
    return linhas.join(QLatin1Char('\n'));
}

void OrderAlert::announce(const QList<PedidoNovo>& pedidos)
{
    if (pedidos.isEmpty())
        return;
    m_pending = true;
    m_ticker.start();
    emit announced(title(pedidos), body(pedidos));
    play();
}

void OrderAlert::seen()
{
    m_pending = false;
    m_ticker.stop();
}

void OrderAlert::tick()
{
    if (m_pending && m_lastPlayed.msecsTo(now()) >= kRepeatMs)
        play();
}

void OrderAlert::play()
{
    m_lastPlayed = now();
    if (m_sound)
        m_sound->play();
}
