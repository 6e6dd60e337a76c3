#pragma once

#include "base/uFuncoesUteis.h"

#include <QString>

// What ObterCampo asks for.
struct PedidoCampo
{
    QString titulo;
    QString prompt;
    TCOperacaoCampo operacao = tcString;
    int tamanhoMinimo = 0;
    int tamanhoMaximo = 0;
    QString valorInicial;
};

// Answers ExibeAlerta and ObterCampo. The shell installs the real windows at start-up,
// tests install scripted answers. Called on the user-interface thread only.
class DialogProvider
{
public:
    virtual ~DialogProvider() = default;
    virtual bool alerta(const QString& texto, TTipoAlerta tipo, const QString& confirma,
                        const QString& cancela) = 0;
    // Returns true when confirmed, with the entry in `valor`.
    virtual bool obterCampo(const PedidoCampo& pedido, QString& valor) = 0;
};

// Not owned; nullptr removes it. Returns the provider that was installed before.
DialogProvider* setDialogProvider(DialogProvider* provider);
DialogProvider* dialogProvider();
