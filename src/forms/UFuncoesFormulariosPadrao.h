#pragma once

class QWidget;

// Stores the logged-in employee's configuration of `form` (its configuracaoformulario row,
// keyed by the form's object name) with the sort order last applied. Errors are logged and
// shown; nothing is raised.
void SalvaConfiguracaoFormulario(QWidget* form, int codigoUltimaOrdenacao);
