#pragma once

#include <QString>

class Field;
class QWidget;

// The checks a register window runs before it saves: required fields filled, unique values
// not used by another row. Each answers true when the save may go on; a failure shows its
// message, puts the focus on the control and answers false. Errors are logged and shown.

// A form whose "DSTabela" is not editing or inserting fails at once, without a message.
// Otherwise the first required field control left empty says "Verifique Os Campos Em Negrito!".
bool VerificaCamposObrigatorios(QWidget* form);

// Runs TestaCampoDuplicado for each field control of the form marked to be unique and filled,
// with the key field (and the parent field, when named) of the control's dataset.
bool VerificaRegistroExistente(const QString& tabela, const QString& campoChave, const QString& campoPai,
                               QWidget* form);

// Whether another row of `tabela` (of the same parent, when given) holds the tested value: text
// without regard to case. A parent without a value stands for the rows that have none, so a
// duplicate among them is found too. The row being edited is left out by its key as it was read, so a new
// row is compared with all rows, also when the tested field is the key itself. Values are bound
// with their types; names are checked. On a match: "<label> <value> já Informado no <key label>
// <key>" and false.
bool TestaCampoDuplicado(const QString& tabela, const Field* pai, const Field& chave, const Field& testado);
