/*
 * Builds the city data module from DescricaoCidade; DMCidade reaches the connection's instance
 * through ModuloDados<TDMCidade>().
 */
#include "modules/cidade/TDMCidade.h"

#include "database/ModuloDados.h"
#include "modules/descricoes/DescricaoCidade.h"

TDMCidade::TDMCidade(Connection& connection, QObject* parent)
    : ModuloDadosPadrao(connection, DescricaoCidade(), parent)
{}

TDMCidade& DMCidade()
{
    return ModuloDados<TDMCidade>();
}
