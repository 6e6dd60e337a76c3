#include "controls/TEnterTabC.h"

#include "controls/PreVisualizaTeclas.h"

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

TEnterTabC::TEnterTabC(QObject* owner)
    : QObject(checkedForm(owner)), m_form(static_cast<QWidget*>(owner)),
      m_preview(new PreVisualizaTeclas(
          m_form, [this](QWidget*, QKeyEvent* key) { return DoEnterAsTab(m_form, *key); }, this))
{}

TEnterTabC::~TEnterTabC() = default;

void TEnterTabC::setEnterAsTab(bool on)
{
    if (on == m_enterAsTab)
        return;
    m_enterAsTab = on;
    m_preview->setAtiva(on);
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
