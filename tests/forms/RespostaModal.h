#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

// Acts on the next modal window of type T as soon as it is up, from inside its exec(), the way
// a person would: the test sends its keys and clicks there. If none comes up within the time
// allowed, nothing is done and ran() stays false.
template <typename T> class RespostaModal
{
public:
    explicit RespostaModal(std::function<void(T*)> acao, int prazoMs = 5000) : m_acao(std::move(acao))
    {
        m_relogio.start();
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this, prazoMs] {
            auto* janela = qobject_cast<T*>(QApplication::activeModalWidget());
            if (janela && janela->isVisible()) {
                m_timer.stop();
                m_ran = true;
                m_acao(janela);
                // A step that failed half-way must not leave the test waiting on the window.
                if (janela->isVisible())
                    janela->close();
            } else if (m_relogio.elapsed() > prazoMs) {
                m_timer.stop();
            }
        });
        m_timer.start();
    }

    bool ran() const { return m_ran; }

private:
    std::function<void(T*)> m_acao;
    QTimer m_timer;
    QElapsedTimer m_relogio;
    bool m_ran = false;
};
