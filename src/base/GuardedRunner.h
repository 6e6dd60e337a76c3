#pragma once

#include <QObject>
#include <QString>
#include <exception>
#include <functional>

// The one way a handler that a user or a timer started is run: a Qt program that lets an
// exception reach its event loop ends, and the iFood polling with it.

// Thrown by a handler that has already told the user why it stopped (a refused value): the
// runner neither logs nor shows it again.
class AlreadyReported : public std::exception
{
public:
    const char* what() const noexcept override { return "already reported"; }
};

enum class ShowError { Yes, No };

// Runs `handler`. Whatever it throws is written to the error log under `modulo`, `tabela` and
// `funcao` and, unless `show` is No, shown; the window stays as the user left it. A lost
// connection or a record locked elsewhere is shown in words a user understands, the server's
// own text going to the log only. True when the handler ran to its end.
bool runGuarded(const QString& modulo, const QString& funcao, const std::function<void()>& handler,
                ShowError show = ShowError::Yes, const QString& tabela = QString());

// The text a user is shown for an error the runner caught.
QString userMessageFor(const std::exception& error);

// Connects `signal` to `handler`, run guarded under `modulo` and `funcao`; the signal's
// arguments are not passed on.
template <typename Sender, typename Signal>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, QObject* context, const QString& modulo,
                                       const QString& funcao, std::function<void()> handler)
{
    return QObject::connect(sender, signal, context, [modulo, funcao, handler = std::move(handler)] {
        runGuarded(modulo, funcao, handler);
    });
}
