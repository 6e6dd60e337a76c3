#pragma once

#include "ifood/IntegracaoIfood.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>

class AlertSound;

// The new-order notification: one per batch of orders stored together, with a sound that
// plays at once and again every minute until someone sees it.
class OrderAlert : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;
    static constexpr qint64 kRepeatMs = 60000;

    // `clock` empty: the current time.
    explicit OrderAlert(std::unique_ptr<AlertSound> sound, Clock clock = {}, QObject* parent = nullptr);
    ~OrderAlert() override;

    void announce(const QList<PedidoNovo>& pedidos);
    // The main window was opened or the notification clicked: the sound stops repeating.
    void seen();
    bool pending() const { return m_pending; }
    // Plays the sound again once a minute has passed unseen; a timer calls it every second,
    // tests call it after moving their clock.
    void tick();

signals:
    void announced(const QString& title, const QString& body);

private:
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }
    void play();

    std::unique_ptr<AlertSound> m_sound;
    Clock m_clock;
    QTimer m_ticker;
    QDateTime m_lastPlayed;
    bool m_pending = false;
};
