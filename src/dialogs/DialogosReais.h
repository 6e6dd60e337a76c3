#pragma once

#include "base/DialogProvider.h"

// Answers ExibeAlerta with TFAlerta and ObterCampo with TFObterCampo.
class DialogosReais : public DialogProvider
{
public:
    bool alerta(const QString& texto, TTipoAlerta tipo, const QString& confirma,
                const QString& cancela) override;
    bool obterCampo(const PedidoCampo& pedido, QString& valor) override;
};

// Puts the real windows behind ExibeAlerta and ObterCampo (the shell does this at start-up).
void InstalaDialogosReais();
