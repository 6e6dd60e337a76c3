/*
 * An event filter that turns Enter and Return on a form into Tab for the focused control; a
 * focused button is clicked instead.
 */
#include "security/ui/EnterTab.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

void EnterTab::instala(QWidget* form)
{
    // Parented to the form, the filter is deleted with it, and parent() gives the form back in
    // eventFilter.
    form->installEventFilter(new EnterTab(form));
}

bool EnterTab::eventFilter(QObject* watched, QEvent* event)
{
    Q_UNUSED(watched);
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* tecla = static_cast<QKeyEvent*>(event);
    if (tecla->key() != Qt::Key_Return && tecla->key() != Qt::Key_Enter)
        return false;
    auto* form = static_cast<QWidget*>(parent());
    QWidget* foco = QApplication::focusWidget();
    // Focus in another window lets the key pass on.
    if (!foco || !form->isAncestorOf(foco))
        return false;
    if (auto* botao = qobject_cast<QAbstractButton*>(foco)) {
        botao->click();
        return true;
    }
    // The control gets a Tab instead, and moves the focus as Tab always does.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(foco, &tab);
    return true;
}
