#pragma once

#include <QString>

class TDBGridC;

// Hides the grid's columns that the logged-in employee may not see, in the grid's column order;
// the others stay as they are. Errors are logged and shown.
void DesabilitaCamposLista(const QString& modulo, TDBGridC* grade);
