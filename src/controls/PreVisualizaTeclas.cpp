#include "controls/PreVisualizaTeclas.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

PreVisualizaTeclas::PreVisualizaTeclas(QWidget* janela, Tratador trata, QObject* dono)
    : QObject(dono ? dono : janela), m_janela(janela), m_trata(std::move(trata))
{}

PreVisualizaTeclas::~PreVisualizaTeclas()
{
    setAtiva(false);
}

void PreVisualizaTeclas::setAtiva(bool ativa)
{
    if (ativa == m_ativa)
        return;
    m_ativa = ativa;
    // The application's filter sees a key before the control it was typed in.
    if (ativa)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool PreVisualizaTeclas::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    auto* alvo = static_cast<QWidget*>(watched);
    // Only the window's own controls: a window opened over it is a window of its own.
    if (alvo != m_janela && !m_janela->isAncestorOf(alvo))
        return false;
    return m_trata(alvo, static_cast<QKeyEvent*>(event));
}
