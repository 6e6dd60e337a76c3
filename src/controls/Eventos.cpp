#include "controls/Eventos.h"

#include "shell/base/uFuncoesUteis.h"

#include <exception>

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
