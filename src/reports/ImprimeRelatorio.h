#pragma once

#include "database/ListasModulos.h"

class TDBGridC;
class TDMRelatorio;
struct DefinicaoRelatorio;

// The list a window's grid shows: its query's statement and parameters.
ListaModulo ListaDaGrade(const TDBGridC* grade);

// Prints report definition `codrelatorio` over the module's list `lista`: the filter dialog,
// the rows narrowed, sorted and laid out as the definition says, then the preview. Code 0 or
// less: "Não Existe Relatório Para Ser Impresso!". Database errors reach the caller.
void ImprimeRelatorio(int codrelatorio, const ListaModulo& lista);

// Asks the values of the definition's filters ("Filtro Relatório") when it has any, then opens
// dm.QImprimeRelatorio() on the list narrowed by them and sorted by the orderings. False when
// the user cancelled the dialog: nothing was read.
bool PreparaConsultaRelatorio(TDMRelatorio& dm, const DefinicaoRelatorio& definicao,
                              const ListaModulo& lista);
