/*
 * Keeps a process-wide map from module name to list statement; ListaDoModulo returns the statement
 * with empty parameters, or nothing if none was registered.
 */
#include "database/ListasModulos.h"

#include <QHash>

namespace {
QHash<QString, QString>& listas()
{
    // Built on first call, so registration from static initialisers cannot find it unconstructed.
    static QHash<QString, QString> registradas;
    return registradas;
}
} // namespace

void RegistraListaModulo(const QString& modulo, const QString& sql)
{
    // A second registration for the same module replaces the first.
    listas().insert(modulo, sql);
}

std::optional<ListaModulo> ListaDoModulo(const QString& modulo)
{
    const auto it = listas().constFind(modulo);
    if (it == listas().constEnd())
        return std::nullopt;
    return ListaModulo{*it};
}
