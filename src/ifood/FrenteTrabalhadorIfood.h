#pragma once

#include "ifood/ConfiguracaoIfood.h"
#include "ifood/IntegracaoIfood.h"
#include "ifood/TCIfood.h"
#include "platform/data/Connection.h"

#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>

class QThread;
class TrabalhadorIfood;

// The window-side front of TrabalhadorIfood: the iFood work runs on a thread of its own with its
// own database connection; this object lives on the window's thread, owns that thread, asks the
// user what the activation needs and passes the worker's news on as the interface's signals.
class FrenteTrabalhadorIfood : public IntegracaoIfood
{
    Q_OBJECT

public:
    using AbreEndereco = std::function<bool(const QUrl&)>;

    // `banco`: the window's connection settings (server, role, company database).
    FrenteTrabalhadorIfood(const ConnectionSettings& banco, const ConfiguracaoIfood& configuracao,
                           QObject* parent = nullptr);
    ~FrenteTrabalhadorIfood() override;

    void iniciar() override;
    void ativar() override;
    void encerrar() override;

    // How the verification address reaches the browser (the shell plugs in the system's
    // handler, which this target cannot link). Without one the address is only logged.
    void setAbreEndereco(AbreEndereco abre) { m_abreEndereco = std::move(abre); }

signals:
    // The activation ended: true once the code was stored and a token requested.
    void ativacaoTerminada(bool gravada);
    // A polling cycle ended (for tests and diagnostics).
    void pollingConcluido();
    // The start found iFood unreachable and runs again after `esperaMs` (tests, diagnostics).
    void aguardandoIfood(int esperaMs);

private:
    void perguntaCodigo(const CodigoUsuario& codigo);
    template <class F> void naThread(F&& f);
    void abandonaThread();

    QThread* m_thread = nullptr;
    TrabalhadorIfood* m_trabalhador = nullptr; // owned by its thread, deleted when it ends
    std::shared_ptr<std::atomic<bool>> m_encerrando;
    AbreEndereco m_abreEndereco;
    int m_esperaEncerramentoMs;
    bool m_ativando = false;
};
