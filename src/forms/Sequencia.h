#pragma once

#include <QString>

// Gives back a key drawn from the sequence of `tabela`.`campoChave` (named tabela_campochave_seq)
// after its row was deleted or its insertion abandoned: when the sequence still stands at that
// key, nobody drew a number after it, and the sequence goes back to the highest key left, so
// the next new row follows it. When another session drew a number meanwhile, or the table is
// empty, the sequence stays. Checked and set in one statement. Errors are logged and shown.
void AtualizaSequencia(const QString& tabela, const QString& campoChave, qint64 codigoDevolvido);
