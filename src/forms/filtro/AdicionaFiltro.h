#pragma once

#include "forms/filtro/FiltroPesquisa.h"

#include <memory>

class QPlainTextEdit;
class QWidget;
class TFFiltroPadrao;

// The filter dialog for a field class ("TStringField", "TIntegerField", "TFloatField",
// "TDateField", "TBooleanField"); none for any other class.
std::unique_ptr<TFFiltroPadrao> CriaDialogoFiltro(const QString& tipo, QWidget* parent = nullptr);

// Asks for a filter on one column of the search in the dialog of its class and runs the search
// again with it. A condition the server refuses is taken back, from the memo too; the search
// reopens as it was and the error is logged and shown.
void AdicionaFiltro(const QString& coluna, const QString& caption, const QString& tipo,
                    FiltrosPesquisa& filtros, QPlainTextEdit* memo, const QString& sqlOriginal,
                    Query& pesquisa, QWidget* parent = nullptr);

// Runs the search's original statement again, and empties the memo and the filters.
void LimpaFiltro(Query& pesquisa, const QString& sqlOriginal, QPlainTextEdit* memo, FiltrosPesquisa& filtros);
