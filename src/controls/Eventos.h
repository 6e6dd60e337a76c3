#pragma once

#include <QString>
#include <functional>

class QObject;
class QWidget;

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

// A control whose field refused the typed text (Valor Digitado Incorretamente) keeps the text
// and is held here until a write succeeds, so that no action on the record goes on without it.
// `retry` writes again and answers whether the field still refuses; `report` tells the user and
// puts the focus back; `discard` shows the field's value again.
struct RefusedValue
{
    std::function<bool()> retry;
    std::function<void()> report;
    std::function<void()> discard;
};
void holdRefusedValue(QWidget* control, RefusedValue refused);
void releaseRefusedValue(QWidget* control);
// The first control of `window` still holding refused text reports it; true when one did.
bool reportRefusedValue(QWidget* window);
// The controls of `window` drop the text their fields refused (a cancelled edit).
void discardRefusedValues(QWidget* window);

// The control being typed in hands its value to the record and the waiting exit actions run,
// so that an action on the record sees what the user typed. Text a field refused is reported
// and the action stops there (AlreadyReported).
void LimpaControleAtivo(QWidget* janela);

inline void callHandler(const TNotifyEvent& handler, QObject* sender, const QString& where)
{
    if (handler)
        callHandler([&] { handler(sender); }, where);
}
