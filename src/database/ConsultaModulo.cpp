/*
 * Builds a module's query. It sets the SQL and each column's title (column names read as Latin-1,
 * titles as UTF-8), sets Sim/Não texts for one boolean field when one is named, and turns on
 * cached updates and default values for a record query.
 */
#include "database/ConsultaModulo.h"

#include "platform/data/Query.h"

std::unique_ptr<Query> ConsultaModulo(Connection& connection, const QString& sql, const Rotulos& rotulos,
                                      bool cadastro, const QString& campoSimNao)
{
    auto q = std::make_unique<Query>(connection);
    q->setSql(sql);
    for (const auto& [campo, rotulo] : rotulos)
        q->setDisplayLabel(QString::fromLatin1(campo), QString::fromUtf8(rotulo));
    if (!campoSimNao.isEmpty())
        q->setBooleanTexts(campoSimNao, QStringLiteral("Sim"), QStringLiteral("Não"));
    if (cadastro) {
        q->setCachedUpdates(true);
        q->setDefaultValues(true);
    }
    return q;
}
