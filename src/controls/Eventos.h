#pragma once

#include <QString>
#include <functional>

class QObject;

// A host form's own handler that a control calls with itself as the sender.
using TNotifyEvent = std::function<void(QObject* sender)>;

// Runs a host handler from inside an event of the control: an error it raises is logged and
// shown, never let through the event loop. `where` names the control and the event.
void callHandler(const std::function<void()>& handler, const QString& where);

inline void callHandler(const TNotifyEvent& handler, QObject* sender, const QString& where)
{
    if (handler)
        callHandler([&] { handler(sender); }, where);
}
