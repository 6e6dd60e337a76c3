#pragma once

#include "TableRows.h"

#include <QStringList>

// The names of the cities a query shows, in the order it shows them.
inline QStringList nomesCidades(const Query& q)
{
    return queryRows(q, {QStringLiteral("nomecidade")});
}
