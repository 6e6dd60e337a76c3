#pragma once

#include "platform/data/Query.h"

#include <QStringList>

// The names of the cities a query shows, in the order it shows them.
inline QStringList nomesCidades(const Query& q)
{
    QStringList nomes;
    const int campo = q.fieldByName(QStringLiteral("nomecidade")).index();
    for (int linha = 0; linha < q.recordCount(); ++linha)
        nomes << q.textAt(linha, campo);
    return nomes;
}
