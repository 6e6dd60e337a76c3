/*
 * Runs the program from the command line. ModoPedido reads the mode from the arguments, ExibeUso
 * prints help or the version, and ExecutaServico runs without a window. ExecutaServico swaps in
 * console dialogs and progress, catches termination signals early, holds a single instance, checks
 * the ini file's permissions, and logs in with the remembered user. It then reads the integration
 * settings and runs Execucao's event loop until a signal, or a condition that needs a person,
 * calls exit; a scope guard undoes the swaps on every return.
 */
#include "service/ServicoIntegracao.h"

#include "base/ArquivosIgnorados.h"
#include "base/ErrorLog.h"
#include "base/LocaleBrasileiro.h"
#include "base/uFuncoesUteis.h"
#include "database/ArquivoIni.h"
#include "database/ModulosDados.h"
#include "database/TDMConexao.h"
#include "database/TDMListaBancos.h"
#include "database/cFuncoesConexaoBanco.h"
#include "ifood/AvisoPedidoNovo.h"
#include "ifood/ConfiguracaoIfood.h"
#include "ifood/FrenteTrabalhadorIfood.h"
#include "platform/data/DbError.h"
#include "platform/os/AppFiles.h"
#include "platform/os/SingleInstance.h"
#include "platform/os/TerminationSignals.h"
#include "security/Login.h"
#include "service/ConsoleDialogs.h"
#include "service/ConsoleProgress.h"

#include <QCoreApplication>
#include <QDir>
#include <QScopeGuard>
#include <QTimer>
#include <cstdio>
#include <cstring>

namespace {
const QString kModulo = QStringLiteral("Servico");
// The worker gets this long to end its job, so that SIGTERM ends the process within 10 s.
const int kEsperaEncerramentoMs = 7000;
// Delay before a failed opening is tried again; the retries have no limit.
const int kNovaAberturaMs = 2000;

void informa(const QString& texto)
{
    fprintf(stdout, "%s\n", qPrintable(texto));
    fflush(stdout);
}

// Logged, and with the echo on standard error that one line is what the person reads.
int termina(SaidaServico saida, const QString& motivo, const QString& funcao)
{
    GravaLogErro(kModulo, QString(), false, motivo, funcao);
    return saida;
}

QString arquivoIni()
{
    // Native separators, because the path is shown to the person in messages.
    return QDir::toNativeSeparators(ArquivoIni(PastaModulosDados()).filePath());
}

// The logged-in part: the worker and what it reports, until a signal or a condition that needs
// a person ends the loop.
class Execucao : public QObject
{
public:
    // The worker is built from the logged-in connection's settings.
    Execucao(const ConfiguracaoIfood& configuracao, TerminationSignals& sinais)
        : m_integracao(DMConexao().DBPostgres().settings(), configuracao)
    {
        connect(&m_integracao, &IntegracaoIfood::falhaAbertura, this, [this](const QString& mensagem) {
            GravaLogErro(kModulo, QString(), false, mensagem, QStringLiteral("falhaAbertura"));
            // This failure does not end the loop: iniciar is queued again after 2000 ms.
            QTimer::singleShot(kNovaAberturaMs, &m_integracao, &IntegracaoIfood::iniciar);
        });
        connect(&m_integracao, &IntegracaoIfood::naoAtivado, this, [this] {
            sai(termina(
                ServicoPrecisaPessoa,
                QStringLiteral("A integração iFood não está ativada nesta empresa: ative-a no programa "
                               "com janela (botão \"Ativar Api\")."),
                QStringLiteral("naoAtivado")));
        });
        connect(&m_integracao, &IntegracaoIfood::tokenRecusado, this, [this] {
            sai(termina(ServicoPrecisaPessoa,
                        QStringLiteral("Código de autorização expirado. Ative o App Novamente"),
                        QStringLiteral("tokenRecusado")));
        });
        // Already logged by the worker; a new start may get past it.
        connect(&m_integracao, &IntegracaoIfood::falhaInicio, this, [this] { sai(ServicoFalhou); });
        connect(&m_integracao, &IntegracaoIfood::emExecucao, this,
                [] { informa(QStringLiteral("Integração iFood em execução")); });
        connect(&m_integracao, &IntegracaoIfood::statusLoja, this, &Execucao::status);
        connect(&m_integracao, &IntegracaoIfood::recebePedidos, this, [](bool esteComputador) {
            informa(esteComputador ? QStringLiteral("Pedidos recebidos por este computador")
                                   : QStringLiteral("Pedidos recebidos por outro computador"));
        });
        connect(&m_integracao, &IntegracaoIfood::pedidosNovos, this, [](const QList<PedidoNovo>& pedidos) {
            // A journal reads one order per line, however many came together.
            informa(TituloPedidosNovos(pedidos) + QStringLiteral(":\n  ") +
                    TextoPedidosNovos(pedidos).replace(QLatin1Char('\n'), QStringLiteral("\n  ")));
        });
        // strsignal gives the signal's name, so SIGTERM is printed by name before the exit with
        // ServicoEncerrado.
        connect(&sinais, &TerminationSignals::received, this, [this](int sinal) {
            informa(QStringLiteral("Encerrando (%1)").arg(QString::fromLocal8Bit(strsignal(sinal))));
            sai(ServicoEncerrado);
        });
    }

    int executa()
    {
        // Queued so that it runs inside exec: QCoreApplication::exit has no effect before the
        // event loop runs, and a handler may call it during the first start.
        QTimer::singleShot(0, &m_integracao, &IntegracaoIfood::iniciar);
        // Returns the code that sai gave to exit.
        return QCoreApplication::exec();
    }

private:
    void status(const StatusLojaTela& tela)
    {
        const QString texto =
            tela.motivo.isEmpty() ? tela.status : tela.status + QStringLiteral(" - ") + tela.motivo;
        // The same store status arriving again prints nothing: status Aberta with no motivo prints
        // once, until the text changes.
        if (texto == m_ultimoStatus)
            return;
        m_ultimoStatus = texto;
        informa(QStringLiteral("Loja: ") + texto);
    }

    // Events not yet processed stay in the inbox: the next start processes them.
    void sai(int saida)
    {
        // The worker is asked to end before the loop's exit is requested.
        m_integracao.encerrar();
        QCoreApplication::exit(saida);
    }

    FrenteTrabalhadorIfood m_integracao;
    QString m_ultimoStatus;
};

QString versaoBanco()
{
    // A failed read prints the version as desconhecida rather than ending with an error.
    try {
        return DMConexao()
            .DBPostgres()
            .scalar(QStringLiteral("select versaobanco from configuracao limit 1"))
            .toString();
    } catch (const DbError& e) {
        GravaLogErro(kModulo, QStringLiteral("configuracao"), false, e.message(),
                     QStringLiteral("versaoBanco"));
        return QStringLiteral("desconhecida");
    }
}

// The remembered login of arquivo.ini, without a window. 0 when logged in.
int entra()
{
    const Login::Lembrado lembrado = Login::lembrado();
    // Without an automatic remembered login the service cannot enter, and asks for a person.
    if (!lembrado.automatico())
        return termina(ServicoPrecisaPessoa,
                       QStringLiteral("Sem usuário lembrado: o serviço entra com [bd] usuario e senha de %1.")
                           .arg(arquivoIni()),
                       QStringLiteral("Login"));
    // Its failures were logged and shown on standard error.
    if (!ConectarBanco())
        return ServicoFalhou;
    // An empty name means the configured database is not among this server's companies.
    const QString banco = DMListaBancos().QListaEmpresas().bancoAtual();
    if (banco.isEmpty())
        return termina(
            ServicoPrecisaPessoa,
            QStringLiteral("O banco de dados \"%1\" ([bd] nome de %2) não é uma empresa deste servidor.")
                .arg(ArquivoIni(PastaModulosDados()).nomeBanco(), arquivoIni()),
            QStringLiteral("Login"));
    bool semEmitente = false;
    // The hook registered here only sets semEmitente, which is read after the login as a company
    // with no emitente. The scope guard unregisters it on every return.
    RegistraChamaEmitente([&semEmitente] { semEmitente = true; });
    const auto semGancho = qScopeGuard([] { RegistraChamaEmitente(nullptr); });
    if (!Login::confirmar(banco, lembrado.usuario, lembrado.senha))
        return ServicoPrecisaPessoa; // "Senha ou Usuário incorreto..." is on standard error
    if (semEmitente)
        return termina(
            ServicoPrecisaPessoa,
            QStringLiteral("A empresa do banco de dados \"%1\" não tem emitente cadastrado: cadastre-o "
                           "no programa com janela.")
                .arg(banco),
            QStringLiteral("Login"));
    return 0;
}
} // namespace

ModoPrograma ModoPedido(int argc, char** argv)
{
    // True when any argument after the program name equals one of the options exactly.
    const auto pede = [&](std::initializer_list<const char*> opcoes) {
        for (int i = 1; i < argc; ++i)
            for (const char* opcao : opcoes)
                if (std::strcmp(argv[i], opcao) == 0)
                    return true;
        return false;
    };
    // Help wins over the version, and the version over --servico: --servico -v prints the version.
    if (pede({"--help", "-h"}))
        return ModoPrograma::Ajuda;
    if (pede({"--version", "-v"}))
        return ModoPrograma::Versao;
    // Any other argument, known or not, leads to the windowed program.
    return pede({"--servico"}) ? ModoPrograma::Servico : ModoPrograma::Janela;
}

int ExibeUso(ModoPrograma modo)
{
    if (modo == ModoPrograma::Versao) {
        informa(QStringLiteral("QuorvaneIntegracao %1").arg(QStringLiteral(QV_VERSAO_PROGRAMA)));
        return 0;
    }
    informa(QStringLiteral(
        "uso: QuorvaneIntegracao [--servico]\n"
        "  sem opções     o programa com janela: login, pedidos do iFood e cadastros\n"
        "  --servico      sem janela: entra com o usuário lembrado em arquivo.ini, atualiza o\n"
        "                 banco e recebe os pedidos do iFood até SIGTERM\n"
        "  --help, -h     esta ajuda\n"
        "  --version, -v  a versão do programa"));
    return 0;
}

int ExecutaServico(const OpcoesServico& opcoes)
{
    AplicaLocaleBrasileiro();
    ErrorLog& log = ErrorLog::instance();
    // A given folder moves the log there; GravaArquivosIgnorados is called only without one.
    if (!opcoes.pasta.isEmpty())
        log.setDirectory(opcoes.pasta);
    // From here on, logged lines also go to standard error, which termina relies on.
    log.setEchoToStandardError(true);
    if (opcoes.pasta.isEmpty())
        GravaArquivosIgnorados(kModulo);

    ConsoleDialogs dialogos;
    DialogProvider* anterior = setDialogProvider(&dialogos);
    ConsoleProgress progresso;
    RegistrarProgressoAtualizacao(&progresso);
    // The guard is declared before sinais, instancia and execucao, so it runs after they are
    // destroyed: the worker and the instance go before the data modules are freed. It then
    // restores the dialog provider and stops the echo.
    const auto fim = qScopeGuard([anterior] {
        RegistrarProgressoAtualizacao(nullptr);
        LiberaModulosDados();
        setDialogProvider(anterior);
        ErrorLog::instance().setEchoToStandardError(false);
    });

    // From the start, so that a stop asked for during the login ends the program after its step.
    TerminationSignals sinais;

    // Two services of one user would only take turns at the store's lock.
    SingleInstance instancia(QStringLiteral("QuorvaneIntegracaoServico"), opcoes.pastaInstancia);
    // With no error text, the lock is taken as held by a running service; otherwise its own error
    // is given.
    if (!instancia.tryAcquire())
        return termina(ServicoFalhou,
                       instancia.errorString().isEmpty() ? QStringLiteral("O serviço já está em execução.")
                                                         : instancia.errorString(),
                       QStringLiteral("Inicializacao"));

    CriaModulosDados(opcoes.pasta);
    // It holds the remembered login the service enters with: root's and the service's only.
    if (AppFiles::othersMayRead(ArquivoIni(PastaModulosDados()).filePath()))
        return termina(ServicoPrecisaPessoa,
                       QStringLiteral("%1 pode ser lido por qualquer usuário e guarda a senha do serviço: "
                                      "torne-o legível só pelo dono e pelo grupo (chmod 0640).")
                           .arg(arquivoIni()),
                       QStringLiteral("Inicializacao"));
    // Any nonzero code from entra becomes the service's exit code.
    if (const int saida = entra())
        return saida;
    // A signal received during the login and schema update is acted on only here, after that step.
    if (TerminationSignals::requested()) {
        // The update stops between scripts; the next start goes on from here.
        informa(QStringLiteral("Encerrado com o banco de dados na versão %1").arg(versaoBanco()));
        return ServicoEncerrado;
    }

    ConfiguracaoIfood configuracao;
    try {
        configuracao = ConfiguracaoIfood::ler(opcoes.pasta);
    } catch (const ConfiguracaoAusente& e) {
        // Missing settings need a person; other exceptions pass up to the caller.
        return termina(ServicoPrecisaPessoa, e.mensagem(), QStringLiteral("ConfiguracaoIfood"));
    }
    // Replaces whatever was read, so the worker gets the time kEsperaEncerramentoMs gives it to
    // end.
    configuracao.esperaEncerramentoMs = kEsperaEncerramentoMs;
    Execucao execucao(configuracao, sinais);
    return execucao.executa();
}
