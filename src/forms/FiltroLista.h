#pragma once

#include <QStringList>

class Query;

// The search of a list, done in memory on the rows it holds: the database is not asked again.

// The pieces of `texto` between the separators, in order.
QStringList ListaString(const QString& texto, const QString& separador);

// The field names of an in-memory sort such as " nomecidade DESC , uf": pieces between commas
// or semicolons, each without a last word ASC or DESC (any case). Blank pieces are left out.
QStringList CamposOrdenacao(const QString& indexFieldNames);

// The words of an advanced search: split at "*" and at runs of blanks and control characters;
// a word between "|" keeps both. Empty words are left out.
QStringList PalavrasPesquisa(const QString& texto);

// The filter text of a search. Mode 0 (simple): the whole text against each sort field, joined
// by " or ". Mode 1 (advanced): per word a group "(" ... ")" of the word against each visible
// column, groups joined by " and ". Empty when there is nothing to compare.
QString MontaFiltroPesquisa(const QString& texto, int modo, const QStringList& camposOrdenacao,
                            const QStringList& colunasVisiveis);

// Filters the list's rows by the search, case-insensitively; an empty text shows every row.
// Mode 0 without a sort field says "Selecione uma Coluna a ser Pesquisada!" and leaves the list
// unfiltered. Errors are logged and shown.
void PesquisaFiltrarLista(Query& lista, const QStringList& colunasVisiveis, const QString& texto, int modo);
