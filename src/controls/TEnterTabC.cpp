#include "controls/TEnterTabC.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>
#include <stdexcept>

QObject* TEnterTabC::checkedForm(QObject* owner)
{
    const auto* form = qobject_cast<QWidget*>(owner);
    if (!form || !form->isWindow())
        throw std::invalid_argument("\"Owner\" do componente ACBrEnterTab deve ser do tipo TForm");
    return owner;
}

TEnterTabC::TEnterTabC(QObject* owner) : QObject(checkedForm(owner)), m_form(static_cast<QWidget*>(owner)) {}

TEnterTabC::~TEnterTabC()
{
    qApp->removeEventFilter(this);
}

void TEnterTabC::setEnterAsTab(bool on)
{
    if (on == m_enterAsTab)
        return;
    m_enterAsTab = on;
    // The application's filter is the form's key preview: it sees keys before the focused control.
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool TEnterTabC::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && m_form && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == m_form)
        return DoEnterAsTab(m_form, *static_cast<QKeyEvent*>(event));
    return false;
}

bool TEnterTabC::DoEnterAsTab(QWidget* form, const QKeyEvent& key)
{
    const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    if (!form || !form->isWindow() || !enter || (key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // A push button, not a check box: Enter on a check box moves on like on any field.
    auto* button = qobject_cast<QPushButton*>(form->focusWidget());
    if (button && m_allowDefault) {
        button->click();
    } else {
        // Qt's own Tab handling picks the next tab stop.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(form, &tab);
    }
    // Swallowed, so the form neither beeps nor presses its default button.
    return true;
}
