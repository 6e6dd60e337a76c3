/*
 * Answers dialogs with no one at the screen. Plain messages are printed to standard error.
 * Questions take respostaPadrao and are logged with the chosen button's label, and value requests
 * are logged and refused.
 */
#include "service/ConsoleDialogs.h"

#include "base/uFuncoesUteis.h"

#include <cstdio>

namespace {
const QString kModulo = QStringLiteral("Servico");

QString rotuloResposta(TTipoAlerta tipo, bool sim, const QString& confirma, const QString& cancela)
{
    switch (tipo) {
    case TAConfirmaCancela:
        return sim ? QStringLiteral("Confirmar") : QStringLiteral("Cancelar");
    case TAPersonalizado:
        return sim ? confirma : cancela;
    default:
        return sim ? QStringLiteral("Sim") : QStringLiteral("Não");
    }
}
} // namespace

bool ConsoleDialogs::respostaPadrao(TTipoAlerta tipo)
{
    // Only TANaoSim answers false; TAConfirmaCancela answers true and is logged as Confirmar.
    return tipo != TANaoSim;
}

bool ConsoleDialogs::alerta(const QString& texto, TTipoAlerta tipo, const QString& confirma,
                            const QString& cancela)
{
    if (tipo == TAPressioneESC) {
        // A blank message prints nothing; either way a plain message answers false.
        if (texto.trimmed().isEmpty())
            return false;
        fprintf(stderr, "%s\n", qPrintable(texto.simplified()));
        fflush(stderr);
        return false;
    }
    const bool resposta = respostaPadrao(tipo);
    GravaLogErro(kModulo, QString(), false,
                 QStringLiteral("Sem usuário para responder, respondido \"%1\": %2")
                     .arg(rotuloResposta(tipo, resposta, confirma, cancela), texto.simplified()),
                 QStringLiteral("ExibeAlerta"));
    return resposta;
}

bool ConsoleDialogs::obterCampo(const PedidoCampo& pedido, QString& valor)
{
    GravaLogErro(kModulo, QString(), false,
                 QStringLiteral("Sem usuário para responder, cancelado: %1").arg(pedido.prompt.simplified()),
                 QStringLiteral("ObterCampo"));
    // Emptied so that the caller keeps nothing of what it passed in.
    valor.clear();
    return false;
}
