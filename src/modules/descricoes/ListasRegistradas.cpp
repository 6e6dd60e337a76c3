/*
 * Passes the city, tax-regime and sort-order descriptions to RegistraListaModulo, one at a time
 * and in that order.
 */
#include "modules/descricoes/ListasRegistradas.h"

#include "modules/descricoes/DescricaoCidade.h"
#include "modules/descricoes/DescricaoOrdenacao.h"
#include "modules/descricoes/DescricaoRegime_Tributario.h"

void RegistraListasModulos()
{
    for (const DescricaoModulo* d :
         {&DescricaoCidade(), &DescricaoRegime_Tributario(), &DescricaoOrdenacao()})
        RegistraListaModulo(*d);
}
