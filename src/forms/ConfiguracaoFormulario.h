#pragma once

class QWidget;

// Each employee's settings of a form, kept in configuracaoformulario (one row per employee and
// form, keyed by the form's object name) and configuracaoformulariolistas (one row per data
// grid of the form, keyed by the grid's object name): the grids' column layouts, font sizes
// and in-memory sort field lists, and the sort order last applied on the form.

// Font sizes a grid takes from the settings or the column editor; others keep its size.
constexpr int kTamanhoFonteMinimo = 6;
constexpr int kTamanhoFonteMaximo = 72;
int TamanhoFonte(const QWidget* controle);
// False, and nothing changes, for a size outside the range above.
bool AplicaTamanhoFonte(QWidget* controle, int tamanho);

// Stores the settings of every TDBGridC inside `form` and `codigoUltimaOrdenacao`, all in one
// transaction. A sort field list longer than its column is stored empty (and logged), never
// cut short. Errors are logged and shown; nothing is raised.
void SalvaConfiguracaoFormulario(QWidget* form, int codigoUltimaOrdenacao);

// Gives every TDBGridC inside `form` its stored layout, font size and sort field list, and
// `codigoUltimaOrdenacao` the stored code. Without a stored row nothing changes. A grid whose
// query is not open yet gets the sort field list when it opens. Errors are logged and shown.
void CarregaConfiguracaoFormulario(QWidget* form, int& codigoUltimaOrdenacao);
