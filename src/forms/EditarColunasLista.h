#pragma once

#include <QString>

class TDBGridC;

// The column editor of a list (popup "Coluna"): needs the module's "Alterar Lista" right, and
// offers only the columns the employee may see (each asked as the module's own operation,
// with its field name and title). The choice is the grid's until the form stores its settings
// on close. A font size left empty or out of range keeps the grid's size. Without a module
// nothing is asked. Errors reach the caller.
void EditarColunasLista(const QString& modulo, TDBGridC* grade);
