#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

// The watch behind NextModal, free of the window's type.
class ModalWatch
{
public:
    ~ModalWatch();
    ModalWatch(const ModalWatch&) = delete;
    ModalWatch& operator=(const ModalWatch&) = delete;

    // The window came up and the steps ran.
    bool ran() const { return m_ran; }

protected:
    ModalWatch(std::function<bool(QWidget*)> isWanted, const QString& objectName,
               std::function<void(QWidget*)> steps);

private:
    void look();
    void closeLeftOpen(const char* what);

    std::function<bool(QWidget*)> m_isWanted;
    QString m_objectName;
    std::function<void(QWidget*)> m_steps;
    QTimer m_timer;
    QPointer<QWidget> m_window; // the one shown, then the one the steps ran on
    QElapsedTimer m_shownFor;
    bool m_ran = false;
};

// Runs `steps` on the next modal window of type T once it is up and active, from inside its
// exec(), as a person acts on it: the call that opened it waits meanwhile. It watches while it
// lives, so it must be declared before that call. The steps must leave the window closed: one
// they leave open fails the test and is closed, so a failing test ends instead of hanging.
template <typename T> class NextModal : public ModalWatch
{
public:
    [[nodiscard]] explicit NextModal(std::function<void(T&)> steps) : NextModal(QString(), std::move(steps))
    {}
    // Only the window of that object name (the program names its windows after their forms).
    [[nodiscard]] NextModal(const QString& objectName, std::function<void(T&)> steps)
        : ModalWatch([](QWidget* w) { return qobject_cast<T*>(w) != nullptr; }, objectName,
                     [steps = std::move(steps)](QWidget* w) { steps(*static_cast<T*>(w)); })
    {}
};
