#include "shell/Inicializacao.h"

#include "base/ArquivosIgnorados.h"
#include "base/ErrorLog.h"
#include "base/uFuncoesUteis.h"
#include "database/ArquivoIni.h"
#include "database/ModulosDados.h"
#include "database/TDMAtualizacao.h"
#include "database/cFuncoesConexaoBanco.h"
#include "dialogs/DialogosReais.h"
#include "feedback/TFSugestao.h"
#include "forms/AcoesLista.h"
#include "forms/SuporteRemoto.h"
#include "ifood/FrenteTrabalhadorIfood.h"
#include "modules/descricoes/ListasRegistradas.h"
#include "modules/emitente/UCEmitente.h"
#include "modules/ordenacao/UCOrdenacao.h"
#include "platform/os/SingleInstance.h"
#include "reports/ImprimeLista.h"
#include "reports/UCRelatorio.h"
#include "security/ui/TFADM.h"
#include "security/ui/TFLogin.h"
#include "shell/OrderAlert.h"
#include "shell/ProgressoJanela.h"
#include "shell/SoundEffectAlert.h"
#include "shell/TFPrincipal.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTranslator>
#include <memory>

QString TituloAplicacao()
{
    return QStringLiteral("Quorvane Integração");
}

namespace {
void mensagemPadrao(const QString& texto)
{
    QMessageBox::information(nullptr, TituloAplicacao(), texto);
}

// Without the client credentials of defaults.ini every request to iFood would be refused: the
// integration stays off, and its start says why.
class IntegracaoDesligada : public IntegracaoIfood
{
public:
    explicit IntegracaoDesligada(QString motivo) : m_motivo(std::move(motivo)) {}
    void iniciar() override
    {
        GravaLogErro(QStringLiteral("Inicializacao"), QString(), true, m_motivo,
                     QStringLiteral("tmAtivaAppTimer"));
        emit falhaInicio(m_motivo);
    }
    void ativar() override {}
    void encerrar() override {}

private:
    QString m_motivo;
};

// The real integration: a worker on its own thread and connection to the company database.
IntegracaoIfood* criaIntegracaoPadrao(const QString& pasta)
{
    ConfiguracaoIfood configuracao;
    try {
        configuracao = ConfiguracaoIfood::ler(pasta);
    } catch (const ConfiguracaoAusente& e) {
        return new IntegracaoDesligada(e.mensagem());
    }
    auto* integracao = new FrenteTrabalhadorIfood(DMConexao().DBPostgres().settings(), configuracao);
    integracao->setAbreEndereco([](const QUrl& url) {
        if (QDesktopServices::openUrl(url))
            return true;
        // No browser to open it (a bare kiosk machine): the user still needs the address.
        ExibeAlerta(QStringLiteral("Abra este endereço no navegador para obter o código de autorização:\n") +
                        url.toString(),
                    TAPressioneESC);
        return true;
    });
    return integracao;
}

// The new-order notification as arquivo.ini sets it; none with alerta=0.
OrderAlert* criaAlerta(const QString& pasta)
{
    const ConfiguracaoAlerta cfg = ArquivoIni(pasta).ifoodAlerta();
    return cfg.ligado ? new OrderAlert(std::make_unique<SoundEffectAlert>(cfg.som, cfg.volume)) : nullptr;
}

// Runs the login; true when a user logged in.
bool executaLogin()
{
    TFLogin login;
    login.setWindowTitle(TituloAplicacao());
    return login.exec() == TFLogin::mrOk;
}
} // namespace

void PreparaAplicacao()
{
    AplicaLocaleBrasileiro();
    // Once per process, whatever the system's language: every other text is Portuguese.
    static QTranslator* textosQt = nullptr;
    if (!textosQt) {
        textosQt = new QTranslator(qApp);
        if (textosQt->load(QStringLiteral("qtbase_pt_BR"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(textosQt);
        else
            qWarning(
                "Qt's Portuguese texts (qtbase_pt_BR.qm) are not installed: package qt6-translations-l10n");
    }
    // No application display name: the platform would append it to every window title, and
    // the windows' titles must read exactly as the program sets them.
    // Only the main window's confirmed close ends the program: not the login closing before
    // it exists, nor an alert closing while it is hidden in the tray.
    QApplication::setQuitOnLastWindowClosed(false);
}

int ExecutaPrograma(const OpcoesInicializacao& opcoes)
{
    PreparaAplicacao();
    if (!opcoes.pasta.isEmpty())
        ErrorLog::instance().setDirectory(opcoes.pasta);
    else
        GravaArquivosIgnorados(QStringLiteral("Inicializacao"));

    if (!opcoes.manterDialogos)
        InstalaDialogosReais();

    // Checked before anything touches a database: a second start must never switch the
    // company or run an update beside the first.
    SingleInstance instancia(QStringLiteral("QuorvaneIntegracao"), opcoes.pastaInstancia);
    if (!instancia.tryAcquire()) {
        // Without a lock no one could tell a second start from the first: it does not start.
        if (!instancia.errorString().isEmpty()) {
            GravaLogErro(QStringLiteral("Inicializacao"), QString(), true, instancia.errorString(),
                         QStringLiteral("FormCreate"));
            return 1;
        }
        (opcoes.mensagemSimples ? opcoes.mensagemSimples
                                : mensagemPadrao)(QStringLiteral("O Quorvane Integração Já Estava Aberto"));
        return 0;
    }

    InstalaJanelaADM();
    UCEmitente::RegistraEmitente();
    UCOrdenacao::RegistraOrdenacao();
    UCRelatorio::RegistraRelatorio();
    RegistraImpressaoLista();
    TFSugestao::Registra();
    RegistraListasModulos();
    RegistraSuporteLogin([] { ChamaSuporte(); });
    ProgressoJanela progresso;
    RegistrarProgressoAtualizacao(&progresso);
    const auto fim = qScopeGuard([] {
        RegistrarProgressoAtualizacao(nullptr);
        RegistraChamaEmitente(nullptr);
        RegistraSuporteLogin(nullptr);
        UCOrdenacao::RetiraOrdenacao();
        UCRelatorio::RetiraRelatorio();
        RegistraAcaoLista(AcaoLista::Impressao, nullptr);
        TFSugestao::Retira();
        LiberaModulosDados();
    });

    CriaModulosDados(opcoes.pasta);
    if (!executaLogin())
        return 0;
    VerificarAtualizacoes(DMConexao().DBPostgres().settings());

    std::unique_ptr<IntegracaoIfood> integracao(opcoes.criaIntegracao ? opcoes.criaIntegracao()
                                                                      : criaIntegracaoPadrao(opcoes.pasta));
    TFPrincipal principal(integracao.get());
    principal.setAlerta(opcoes.criaAlerta ? opcoes.criaAlerta() : criaAlerta(opcoes.pasta));
    QObject::connect(&principal, &TFPrincipal::fechado, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    principal.show();
    if (opcoes.aoMostrarPrincipal)
        opcoes.aoMostrarPrincipal(principal);
    return QApplication::exec();
}
