#pragma once

#include <QString>

// The program's one way of reporting errors and of asking the user something.

enum TTipoAlerta { TAConfirmaCancela, TASimNao, TAPressioneESC, TANaoSim, TAPersonalizado };

enum TCOperacaoCampo { tcString, tcDouble, tcInteger, tcSenha };

// Appends an entry to the error log and, with `exibir`, shows the message to the user.
// Safe from any thread; never throws. Off the user-interface thread the message is handed
// to that thread and shown there, and the caller goes on at once.
void GravaLogErro(const QString& modulo, const QString& tabela, bool exibir, const QString& mensagem,
                  const QString& funcao);

// Shows an error message ("Pressione ESC Para Continuar."). Safe from any thread: off the
// user-interface thread it is handed to that thread and the caller goes on at once.
void ExibeMensagemErro(const QString& mensagem);

// True only when the confirming (left) button was pressed. The captions are used by
// TAPersonalizado only. User-interface thread only: elsewhere it answers false.
bool ExibeAlerta(const QString& texto, TTipoAlerta tipo, const QString& confirma = QString(),
                 const QString& cancela = QString());

// Asks for one value. Lengths of 0 mean no limit. Confirmed: true and `valor` holds the
// entry, trimmed. Cancelled: false and `valor` is empty.
bool ObterCampo(const QString& titulo, const QString& prompt, TCOperacaoCampo operacao, int tamanhoMinimo,
                int tamanhoMaximo, QString& valor);
