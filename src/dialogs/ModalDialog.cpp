#include "dialogs/ModalDialog.h"

#include "dialogs/OcultaTeclado.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

ModalDialog::ModalDialog(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}

ModalDialog::~ModalDialog()
{
    qApp->removeEventFilter(this);
}

void ModalDialog::accept()
{
    done(mrOk);
}

void ModalDialog::reject()
{
    done(mrCancel);
}

void ModalDialog::escapePressed()
{
    if (m_escape == EscapeKey::Cancel)
        reject();
}

void ModalDialog::keyPressEvent(QKeyEvent* event)
{
    // Where no window manager takes Alt+F4 (a bare X server, offscreen), it arrives as a key.
    if (event->key() == Qt::Key_F4 && event->modifiers() == Qt::AltModifier) {
        if (m_close == CloseRequest::Cancel)
            close(); // what the window system's close does, a window's own closeEvent included
        return;
    }
    if (event->matches(QKeySequence::Cancel)) {
        escapePressed();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool ModalDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Installed on the application while the window is shown: the window previews Enter.
    if (event->type() != QEvent::KeyPress || !m_enterMovesFocus || !watched->isWidgetType() ||
        static_cast<QWidget*>(watched)->window() != this)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return QDialog::eventFilter(watched, event);
    moveFocusOn();
    return true;
}

void ModalDialog::moveFocusOn()
{
    if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->hasFocus()) {
        button->click();
        return;
    }
    focusNextPrevChild(true);
}

void ModalDialog::closeEvent(QCloseEvent* event)
{
    // Only the window system's own requests are refused; the program's close() still works.
    if (event->spontaneous() && m_close == CloseRequest::Ignore) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void ModalDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (m_enterMovesFocus)
        qApp->installEventFilter(this);
    if (m_keyboard != KeyboardPanel::None)
        OcultaTeclado(this, m_keyboard == KeyboardPanel::Beside);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void ModalDialog::hideEvent(QHideEvent* event)
{
    qApp->removeEventFilter(this);
    QDialog::hideEvent(event);
}
