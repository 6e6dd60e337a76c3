/*
 * Polls every 10 ms for the application's modal window of the wanted type and object name. It
 * waits until that window is the active one, then runs the steps once from inside its exec().
 * Afterwards it closes whatever they left open and fails the test.
 */
#include "NextModal.h"

#include <QApplication>
#include <QDialog>
#include <QTest>

ModalWatch::ModalWatch(std::function<bool(QWidget*)> isWanted, const QString& objectName,
                       std::function<void(QWidget*)> steps)
    : m_isWanted(std::move(isWanted)), m_objectName(objectName), m_steps(std::move(steps))
{
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { look(); });
    m_timer.start();
}

ModalWatch::~ModalWatch()
{
    closeLeftOpen("stayed open");
}

void ModalWatch::look()
{
    QWidget* window = QApplication::activeModalWidget();
    if (!window || !window->isVisible() || !m_isWanted(window) ||
        (!m_objectName.isEmpty() && window->objectName() != m_objectName))
        return;
    // Keys and focus reach only the active window: the steps wait for it, as a person does.
    if (!window->isActiveWindow()) {
        // A different window restarts the five-second wait for it to become active.
        if (window != m_window) {
            m_window = window;
            m_shownFor.start();
        }
        if (m_shownFor.elapsed() > 5000) {
            m_timer.stop();
            closeLeftOpen("never became active");
        }
        return;
    }
    // Polling stops before the steps, so they run only once, even if they open further modal
    // windows.
    m_timer.stop();
    m_window = window;
    m_ran = true;
    m_steps(window);
    closeLeftOpen("stayed open");
}

void ModalWatch::closeLeftOpen(const char* what)
{
    if (!m_window || !m_window->isVisible())
        return;
    // A test that has already failed gets no second message, so its first cause stays the one
    // reported.
    if (!QTest::currentTestFailed()) {
        const QByteArray message = "the modal window " + m_window->objectName().toUtf8() + " (" +
                                   m_window->metaObject()->className() + ") " + what;
        QTest::qFail(message.constData(), __FILE__, __LINE__);
    }
    if (auto* dialog = qobject_cast<QDialog*>(m_window.data()))
        dialog->reject();
    else
        m_window->close();
    // A window that refuses to go still must not hold the test in its exec().
    if (m_window && m_window->isVisible())
        m_window->hide();
}
