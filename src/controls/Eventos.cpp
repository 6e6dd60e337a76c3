/*
 * Runs exit handlers after a control loses focus, and holds values a control refused.
 * queueExitHandler stores a handler with a guarded pointer to its control and posts a queued run;
 * runPendingExitHandlers drains the queue first in, first out, skipping handlers whose control was
 * destroyed. Refusals are held one per control and looked up by window. LimpaControleAtivo clears
 * the focus, runs the waiting handlers at once, and throws AlreadyReported once the user has been
 * told, so runGuarded stops the action quietly.
 */
#include "controls/Eventos.h"

#include "base/GuardedRunner.h"

#include <QMetaObject>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace {
struct PendingExit
{
    QPointer<QObject> control;
    std::function<void()> handler;
};
std::vector<PendingExit>& pendingExits()
{
    static std::vector<PendingExit> pending;
    return pending;
}
} // namespace

void queueExitHandler(QObject* control, std::function<void()> handler)
{
    pendingExits().push_back({control, std::move(handler)});
    // One queued run is posted per handler. A run that finds the queue already drained does
    // nothing.
    QMetaObject::invokeMethod(control, &runPendingExitHandlers, Qt::QueuedConnection);
}

void runPendingExitHandlers()
{
    while (!pendingExits().empty()) {
        // The handler is moved out and erased before it runs, so a handler that queues another
        // handler or drains the queue itself sees a consistent list.
        PendingExit next = std::move(pendingExits().front());
        pendingExits().erase(pendingExits().begin());
        if (next.control)
            next.handler();
    }
}

namespace {
struct HeldRefusal
{
    QPointer<QWidget> control;
    RefusedValue refused;
};
std::vector<HeldRefusal>& refusals()
{
    static std::vector<HeldRefusal> held;
    return held;
}

// The held refusals of controls inside `window`, forgetting controls that are gone.
std::vector<HeldRefusal> refusalsIn(QWidget* window)
{
    auto& held = refusals();
    // Dead entries are removed first, so isAncestorOf is never handed a destroyed control.
    std::erase_if(held, [](const HeldRefusal& h) { return !h.control; });
    std::vector<HeldRefusal> found;
    for (const HeldRefusal& h : held)
        if (window == h.control || window->isAncestorOf(h.control))
            found.push_back(h);
    return found;
}
} // namespace

void holdRefusedValue(QWidget* control, RefusedValue refused)
{
    // A control holds at most one refusal; a new one replaces the old.
    releaseRefusedValue(control);
    refusals().push_back({control, std::move(refused)});
}

void releaseRefusedValue(QWidget* control)
{
    // Entries whose control is gone are dropped at the same time.
    std::erase_if(refusals(), [control](const HeldRefusal& h) { return !h.control || h.control == control; });
}

namespace {
// Reports made so far: an action that runs the waiting exit checks learns whether one of them
// already told the user, so the user is told once.
int g_reports = 0;
} // namespace

bool reportRefusedValue(QWidget* window)
{
    for (const HeldRefusal& h : refusalsIn(window)) {
        // Only the first held refusal whose retry() answers true is reported and counted, so one
        // call tells the user once.
        if (h.refused.retry()) {
            ++g_reports;
            h.refused.report();
            return true;
        }
    }
    return false;
}

void discardRefusedValues(QWidget* window)
{
    for (const HeldRefusal& h : refusalsIn(window)) {
        // The loop walks a copy from refusalsIn, so removing entries from the held list during the
        // loop is safe.
        h.refused.discard();
        releaseRefusedValue(h.control);
    }
}

void LimpaControleAtivo(QWidget* janela)
{
    // The count is taken now, so a report made by the exit handlers run below can be noticed.
    const int antes = g_reports;
    if (QWidget* ativo = janela->focusWidget())
        ativo->clearFocus();
    runPendingExitHandlers();
    // If an exit handler already reported, reportRefusedValue is skipped, so the user gets one
    // message.
    if (g_reports != antes || reportRefusedValue(janela))
        throw AlreadyReported();
}

void callHandler(const std::function<void()>& handler, const QString& where)
{
    // Every control handler is logged under the module "Componentes".
    runGuarded(QStringLiteral("Componentes"), where, handler);
}
