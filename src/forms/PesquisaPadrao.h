#pragma once

#include <QString>

class DataSource;
class TDBLookupComboBoxC;

// Putting a list or a lookup on the code a search window returned, and feeding a detail query
// from its master. Errors are logged and shown.

// Codes above 0 only: moves to the row whose key field holds the code, reading the rows again
// when it is not among them (a row added from the search window).
void PesquisaPadrao(const QString& campoChave, int codigo, DataSource* dados);
// Codes above 0 only: reads the lookup's list again, writes the code to the control's field
// (editing its row) and chooses it.
void PesquisaPadrao(int codigo, TDBLookupComboBoxC* lookup);

// Closes the detail query, sets each of its parameters to the master's field of that name and
// opens it again.
void PreencheParametro(DataSource* detalhe, DataSource* mestre);
