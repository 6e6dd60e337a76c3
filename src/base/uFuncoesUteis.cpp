/*
 * Gives the program one thread-aware way to show dialogs. ExibeAlerta and ObterCampo reach the
 * installed DialogProvider only on the user-interface thread; elsewhere, or with no provider
 * installed, they warn and answer false. ExibeMensagemErro posts itself to that thread, and
 * GravaLogErro writes through ErrorLog and may also show the message.
 */
#include "base/uFuncoesUteis.h"

#include "base/DialogProvider.h"
#include "base/ErrorLog.h"

#include <QCoreApplication>
#include <QThread>

namespace {

bool onUserInterfaceThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    // With no application object, any thread counts as the interface thread, so code run before
    // one exists still reaches the provider.
    return !app || QThread::currentThread() == app->thread();
}

DialogProvider* providerFor(const char* rotina, const QString& texto)
{
    if (!onUserInterfaceThread()) {
        qWarning("%s fora da thread da interface, não exibido: %s", rotina, qPrintable(texto));
        return nullptr;
    }
    DialogProvider* provider = dialogProvider();
    if (!provider)
        qWarning("%s sem janela instalada, não exibido: %s", rotina, qPrintable(texto));
    return provider;
}

} // namespace

// Dialogs belong to the user-interface thread; a worker's message waits for it there.
void ExibeMensagemErro(const QString& mensagem)
{
    if (onUserInterfaceThread()) {
        ExibeAlerta(mensagem, TAPressioneESC);
        return;
    }
    // Queued to the application object, which lives on the interface thread. The lambda holds its
    // own copy of the message, so the caller's string may go away.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [mensagem] { ExibeAlerta(mensagem, TAPressioneESC); },
        Qt::QueuedConnection);
}

void GravaLogErro(const QString& modulo, const QString& tabela, bool exibir, const QString& mensagem,
                  const QString& funcao)
{
    try {
        // The result of write is not checked, so a log failure does not stop the message from
        // being shown.
        ErrorLog::instance().write(modulo, tabela, mensagem, funcao);
        if (exibir)
            ExibeMensagemErro(mensagem);
    } catch (const std::exception& e) {
        qWarning("GravaLogErro: %s", e.what());
    } catch (...) {
        qWarning("GravaLogErro: erro desconhecido ao exibir a mensagem");
    }
}

bool ExibeAlerta(const QString& texto, TTipoAlerta tipo, const QString& confirma, const QString& cancela)
{
    DialogProvider* provider = providerFor("ExibeAlerta", texto);
    // With no provider the answer is false and no dialog appears.
    return provider && provider->alerta(texto, tipo, confirma, cancela);
}

bool ObterCampo(const QString& titulo, const QString& prompt, TCOperacaoCampo operacao, int tamanhoMinimo,
                int tamanhoMaximo, QString& valor)
{
    // The request carries the caller's original value as the entry's starting text.
    const PedidoCampo pedido{titulo, prompt, operacao, tamanhoMinimo, tamanhoMaximo, valor};
    DialogProvider* provider = providerFor("ObterCampo", prompt);
    const bool confirmado = provider && provider->obterCampo(pedido, valor);
    // On cancel, or with no provider, valor is emptied even if the provider changed it.
    valor = confirmado ? valor.trimmed() : QString();
    return confirmado;
}
