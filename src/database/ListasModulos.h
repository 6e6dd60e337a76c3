#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

// A module's list as a report reads it: its statement and the values of its parameters.
struct ListaModulo
{
    QString sql;
    QVariantMap parametros = {};
};

// The list statements of the modules, by module name ("Cidade"): the same statement the
// module's list window shows, so a report printed without a window reads the same rows.
void RegistraListaModulo(const QString& modulo, const QString& sql);
// The module's registered list; nothing for a module that registered none.
std::optional<ListaModulo> ListaDoModulo(const QString& modulo);
