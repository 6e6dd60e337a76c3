#pragma once

#include "base/DialogProvider.h"

// The answers of a program with no one at the screen: a message goes to standard error, a
// question gets the answer its window's Enter key would give, and is logged with it, and a
// request for a value is refused.
class ConsoleDialogs : public DialogProvider
{
public:
    bool alerta(const QString& texto, TTipoAlerta tipo, const QString& confirma,
                const QString& cancela) override;
    bool obterCampo(const PedidoCampo& pedido, QString& valor) override;

    // The button a question's Enter key presses: true for the confirming one.
    static bool respostaPadrao(TTipoAlerta tipo);
};
