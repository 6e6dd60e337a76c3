#pragma once

#include <QString>
#include <functional>

class QObject;

// A host form's own handler that a control calls with itself as the sender.
using TNotifyEvent = std::function<void(QObject* sender)>;

// Runs a host handler from inside an event of the control: an error it raises is logged and
// shown, never let through the event loop. `where` names the control and the event.
void callHandler(const std::function<void()>& handler, const QString& where);

// A control's exit handler waits until the focus has arrived at the next control; these run
// the waiting ones, in the order the controls were left. A window that is about to act on the
// record (a save by a function key or button) runs them first, so it acts on what they left.
void queueExitHandler(QObject* control, std::function<void()> handler);
void runPendingExitHandlers();

inline void callHandler(const TNotifyEvent& handler, QObject* sender, const QString& where)
{
    if (handler)
        callHandler([&] { handler(sender); }, where);
}
