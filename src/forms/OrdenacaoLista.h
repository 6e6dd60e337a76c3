#pragma once

#include <QList>
#include <QString>

class Query;
class TDBGridC;
class TDBLookupComboBoxC;

// The named sort orders of a module (tables ordenacao and ordenacaocampo) applied to a list:
// its loaded rows are sorted again in memory, the database is not asked.

struct CampoOrdenacao
{
    QString campo;
    bool decrescente = false;
};

// The statement of the sort-order combo of the list and search windows: the named sort orders of
// module :modulo, by code, so that both windows list them alike.
QString SqlListaOrdenacao();

// The in-memory sort field list of a sort order's columns, in their order:
// " nomecidade DESC , uf".
QString MontaOrdenacaoLista(const QList<CampoOrdenacao>& campos);

// Reads the module's sort orders into `listaOrdenacao` (parameter :modulo) and applies the one
// last used again. A code below 1 clears the lookup; a code no longer among the module's sort
// orders clears it too and becomes 0. Errors reach the caller.
void CarregaOrdenacaoLista(const QString& modulo, Query& listaOrdenacao, TDBLookupComboBoxC* lookup,
                           int& codigoUltimaOrdenacao, TDBGridC* grade);

// Sorts the grid's query by the sort order chosen in `lookup` (nothing when none is chosen),
// keeps its code in `codigoUltimaOrdenacao` and moves to the first row, or to the last one
// when `posicionaInicio` is false. Columns the list does not have are left out, and named once
// in the error log. Errors reach the caller.
void AplicaOrdenacaoLista(bool posicionaInicio, TDBLookupComboBoxC* lookup, TDBGridC* grade,
                          int& codigoUltimaOrdenacao);

// The sort-order combo's change: applies the order chosen, positioned at the start or the end
// of the list as that order says (its posicionainiciolista in `listaOrdenacao`).
void AplicaOrdenacaoEscolhida(Query& listaOrdenacao, TDBLookupComboBoxC* lookup, TDBGridC* grade,
                              int& codigoUltimaOrdenacao);
