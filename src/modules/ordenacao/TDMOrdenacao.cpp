/*
 * Builds the sort-order data module from DescricaoOrdenacao through ModuloDadosPadrao and sets the
 * list's nomeordenacao display width to 50.
 */
#include "modules/ordenacao/TDMOrdenacao.h"

#include "database/ModuloDados.h"
#include "modules/descricoes/DescricaoOrdenacao.h"
#include "platform/data/Query.h"

TDMOrdenacao::TDMOrdenacao(Connection& connection, QObject* parent)
    : ModuloDadosPadrao(connection, DescricaoOrdenacao(), parent)
{
    QListaOrdenacao().setDisplayWidth(QStringLiteral("nomeordenacao"), 50);
}

TDMOrdenacao& DMOrdenacao()
{
    return ModuloDados<TDMOrdenacao>();
}
