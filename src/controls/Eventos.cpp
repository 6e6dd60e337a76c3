#include "controls/Eventos.h"

#include "shell/base/uFuncoesUteis.h"

#include <QMetaObject>
#include <QPointer>
#include <exception>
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
    QMetaObject::invokeMethod(control, &runPendingExitHandlers, Qt::QueuedConnection);
}

void runPendingExitHandlers()
{
    while (!pendingExits().empty()) {
        PendingExit next = std::move(pendingExits().front());
        pendingExits().erase(pendingExits().begin());
        if (next.control)
            next.handler();
    }
}

void callHandler(const std::function<void()>& handler, const QString& where)
{
    try {
        handler();
    } catch (const std::exception& e) {
        GravaLogErro(QStringLiteral("Componentes"), QString(), true, QString::fromUtf8(e.what()), where);
    } catch (...) {
        GravaLogErro(QStringLiteral("Componentes"), QString(), true, QStringLiteral("Erro desconhecido"),
                     where);
    }
}
