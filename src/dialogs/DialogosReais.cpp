/*
 * Sends alerts and field requests to the real windows by installing one DialogosReais as the
 * dialog provider.
 */
#include "dialogs/DialogosReais.h"

#include "dialogs/TFAlerta.h"
#include "dialogs/TFObterCampo.h"

bool DialogosReais::alerta(const QString& texto, TTipoAlerta tipo, const QString& confirma,
                           const QString& cancela)
{
    return TFAlerta::exibe(texto, tipo, confirma, cancela);
}

bool DialogosReais::obterCampo(const PedidoCampo& pedido, QString& valor)
{
    return TFObterCampo::obter(pedido, valor);
}

void InstalaDialogosReais()
{
    // A static, so the provider outlives every caller.
    static DialogosReais reais;
    setDialogProvider(&reais);
}
