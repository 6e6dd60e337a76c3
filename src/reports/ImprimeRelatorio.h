#pragma once

#include "forms/ListasModulos.h"

// Prints report definition `codrelatorio` over the module's list `lista`: the filter dialog,
// the rows narrowed, sorted and laid out as the definition says, then the preview. Code 0 or
// less: "Não Existe Relatório Para Ser Impresso!". Database errors reach the caller.
void ImprimeRelatorio(int codrelatorio, const ListaModulo& lista);
