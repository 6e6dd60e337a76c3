#pragma once

#include <QString>

// Gives back a key drawn from the sequence of `tabela`.`campoChave` (named tabela_campochave_seq)
// after its row was deleted or its insertion abandoned: only when the sequence still stands at
// exactly that key, it moves to the key before it, so the next new row gets that key again.
// When anyone drew a number after it, the sequence stays: keys held by windows open elsewhere
// are never handed out twice. Checked and set in one statement. Errors are logged and shown.
void AtualizaSequencia(const QString& tabela, const QString& campoChave, qint64 codigoDevolvido);
