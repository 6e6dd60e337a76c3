/*
 * Holds one pending flag for the latest batch. announce sets it, starts the one-second ticker and
 * plays at once. Each tick plays again only while the flag holds and kRepeatMs have passed since
 * the last play. seen clears the flag and stops the ticker.
 */
#include "shell/OrderAlert.h"

#include "ifood/AvisoPedidoNovo.h"
#include "shell/AlertSound.h"

OrderAlert::OrderAlert(std::unique_ptr<AlertSound> sound, Clock clock, QObject* parent)
    : QObject(parent), m_sound(std::move(sound)), m_clock(std::move(clock))
{
    m_ticker.setInterval(1000);
    connect(&m_ticker, &QTimer::timeout, this, &OrderAlert::tick);
}

OrderAlert::~OrderAlert() = default;

void OrderAlert::announce(const QList<PedidoNovo>& pedidos)
{
    if (pedidos.isEmpty())
        return;
    m_pending = true;
    m_ticker.start();
    emit announced(TituloPedidosNovos(pedidos), TextoPedidosNovos(pedidos));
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
    // The time is stamped even when there is no sound, so the minute between repeats is still
    // counted.
    m_lastPlayed = now();
    if (m_sound)
        m_sound->play();
}
