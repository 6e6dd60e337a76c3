#include "forms/SuporteRemoto.h"

#include "base/uFuncoesUteis.h"
#include "database/ArquivoIni.h"
#include "database/ModulosDados.h"
#include "forms/AjudaFormulario.h"
#include "platform/archive/ZipExtractor.h"
#include "platform/net/TlsConfiguration.h"
#include "platform/os/WindowClose.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <exception>
#include <memory>

namespace {

const QString kUnidade = QStringLiteral("UFuncoesFormularioPadrao");
const QString kPacote = QStringLiteral("QuorvaneSuporte.zip");

PreparoSuporte falha(const QString& erro)
{
    PreparoSuporte p;
    p.erro = erro;
    return p;
}

// What makes the settings unusable, empty when nothing does.
QString configuracaoRecusada(const ConfiguracaoSuporte& c)
{
    static const QRegularExpression hash(QStringLiteral("^[0-9a-f]{64}$"));
    if (!hash.match(c.sha256).hasMatch())
        return QStringLiteral("[suporte] sha256 não é um SHA-256 (64 dígitos hexadecimais): \"%1\"")
            .arg(c.sha256);
    if (c.url.scheme() != QLatin1String("https") || c.url.host().isEmpty())
        return QStringLiteral("[suporte] url não é um endereço https: \"%1\"")
            .arg(c.url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery));
    // A bare file name: the tool is looked for inside the unpacked folder and nowhere else.
    const QString& nome = c.executavel;
    if (nome.isEmpty() || nome == QLatin1String(".") || nome == QLatin1String("..") ||
        nome.contains(QLatin1Char('/')) || nome.contains(QLatin1Char('\\')))
        return QStringLiteral("[suporte] executavel não é um nome de arquivo: \"%1\"").arg(nome);
    return {};
}

// The whole file, read once, so that the bytes hashed are the bytes unpacked. False when it
// cannot be read or the read was cancelled.
bool lePacote(const QString& pacote, const std::atomic<bool>& cancelar, QByteArray& bytes)
{
    QFile arquivo(pacote);
    if (!arquivo.open(QIODevice::ReadOnly))
        return false;
    bytes.clear();
    while (!arquivo.atEnd() && !cancelar) {
        const QByteArray parte = arquivo.read(1 << 20);
        if (parte.isEmpty())
            return false;
        bytes += parte;
    }
    return !cancelar;
}

bool confere(const QByteArray& bytes, const ConfiguracaoSuporte& c)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() == c.sha256.toLatin1();
}

// The package's checked bytes in `bytes`: the one there when it has the configured SHA-256,
// else a new download.
QString garantePacote(const ConfiguracaoSuporte& c, const QString& pacote, const std::atomic<bool>& cancelar,
                      const std::function<void(qint64, qint64)>& progresso, QByteArray& bytes)
{
    if (QFileInfo::exists(pacote) && lePacote(pacote, cancelar, bytes) && confere(bytes, c))
        return {};
    if (cancelar)
        return QStringLiteral("Cancelado pelo usuário");
    bool caLido = true;
    const QSslConfiguration tls = verifiedTlsConfiguration(c.caFile, &caLido);
    if (!caLido)
        GravaLogErro(kUnidade, QString(), false,
                     QStringLiteral("Certificado de autoridade não lido: %1").arg(c.caFile),
                     QStringLiteral("ChamaSuporte"));
    const DownloadResult baixado = downloadToFile(c.url, tls, pacote, c.limites, &cancelar, progresso);
    if (!baixado.ok())
        return QStringLiteral("Download do suporte remoto falhou: %1").arg(baixado.message);
    if (!lePacote(pacote, cancelar, bytes))
        return QStringLiteral("Não foi possível ler %1").arg(pacote);
    if (!confere(bytes, c)) {
        QFile::remove(pacote);
        return QStringLiteral("Pacote do suporte remoto recusado e apagado: SHA-256 %1 em vez de %2 (%3)")
            .arg(QString::fromLatin1(baixado.sha256), c.sha256, c.url.toString(QUrl::RemoveUserInfo));
    }
    return {};
}

// Unpacks the checked bytes into a fresh folder that takes the place of `destino` only whole and
// with the tool in it, and drops the folders of earlier packages. Done on every start: a tool left
// unpacked is not what the SHA-256 checked.
QString desempacota(const QByteArray& pacote, const QString& destino, const QString& executavel,
                    const std::atomic<bool>& cancelar)
{
    QDir pasta = QFileInfo(destino).dir();
    QTemporaryDir novo(pasta.filePath(QStringLiteral("desempacotando-XXXXXX")));
    QString erro;
    if (!novo.isValid())
        return QStringLiteral("Não foi possível criar uma pasta em %1: %2")
            .arg(pasta.path(), novo.errorString());
    if (!extractZipData(pacote, novo.path(), &erro, &cancelar))
        return erro;
    QFile ferramenta(QDir(novo.path()).filePath(executavel));
    if (!QFileInfo(ferramenta).isFile())
        return QStringLiteral("O pacote do suporte remoto não tem o arquivo %1").arg(executavel);
    // A package made on Windows carries no Unix modes; the tool is started all the same.
    ferramenta.setPermissions(ferramenta.permissions() | QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QDir(destino).removeRecursively();
    if (!pasta.rename(novo.path(), destino))
        return QStringLiteral("Não foi possível criar a pasta %1").arg(destino);
    novo.setAutoRemove(false);
    const QString atual = QFileInfo(destino).fileName();
    for (const QString& antiga : pasta.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (antiga != atual)
            QDir(pasta.filePath(antiga)).removeRecursively();
    return {};
}

// The reason goes to the log; the user learns only that remote support did not start.
void naoIniciou(const QString& erro)
{
    GravaLogErro(kUnidade, QString(), false, erro, QStringLiteral("ChamaSuporte"));
    ExibeAlerta(QStringLiteral("Não foi possível iniciar o suporte remoto."), TAPressioneESC);
}

} // namespace

ConfiguracaoSuporte ConfiguracaoSuporte::le(const ArquivoIni& ini)
{
    ConfiguracaoSuporte c;
    c.url = QUrl(ini.suporteUrl());
    c.sha256 = ini.suporteSha256().toLower();
    c.executavel = ini.suporteExecutavel();
    c.caFile = ini.suporteCaFile();
    c.pasta = PastaPadrao();
    return c;
}

QString ConfiguracaoSuporte::PastaPadrao()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("quorvane-integracao/suporte"));
}

PreparoSuporte PreparaSuporte(const ConfiguracaoSuporte& c, const std::atomic<bool>& cancelar,
                              const std::function<void(qint64, qint64)>& progresso)
{
    if (const QString recusa = configuracaoRecusada(c); !recusa.isEmpty())
        return falha(recusa);
    if (!QDir().mkpath(c.pasta))
        return falha(QStringLiteral("Não foi possível criar a pasta %1").arg(c.pasta));
    const QDir pasta(c.pasta);
    const QString pacote = pasta.filePath(kPacote);
    const QString destino = pasta.filePath(c.sha256);
    const QString ferramenta = QDir(destino).filePath(c.executavel);
    QByteArray bytes;
    QString erro = garantePacote(c, pacote, cancelar, progresso, bytes);
    if (erro.isEmpty())
        erro = desempacota(bytes, destino, c.executavel, cancelar);
    PreparoSuporte p = falha(erro);
    p.cancelado = cancelar;
    if (erro.isEmpty() && !p.cancelado)
        p.ferramenta = ferramenta;
    return p;
}

PreparoSuporte PreparaSuporteComProgresso(const ConfiguracaoSuporte& c, QWidget* janela)
{
    QProgressDialog progresso(QStringLiteral("Preparando o suporte remoto..."), QStringLiteral("Cancelar"), 0,
                              0, janela);
    progresso.setWindowTitle(QStringLiteral("Suporte Remoto"));
    progresso.setWindowModality(Qt::ApplicationModal);
    progresso.setMinimumDuration(0);
    progresso.setAutoClose(false);
    progresso.setAutoReset(false);
    std::atomic<bool> cancelar{false};
    PreparoSuporte resultado;
    const auto mostra = [&progresso](qint64 feito, qint64 total) {
        QMetaObject::invokeMethod(
            &progresso,
            [&progresso, feito, total] {
                progresso.setLabelText(QStringLiteral("Baixando o suporte remoto..."));
                // The bar counts kilobytes: its range is an int.
                progresso.setMaximum(total > 0 ? int(total / 1024) : 0);
                progresso.setValue(int(feito / 1024));
            },
            Qt::QueuedConnection);
    };
    const std::unique_ptr<QThread> trabalho(QThread::create([&] {
        try {
            resultado = PreparaSuporte(c, cancelar, mostra);
        } catch (const std::exception& e) {
            resultado = falha(QString::fromLocal8Bit(e.what()));
        }
    }));
    QObject::connect(trabalho.get(), &QThread::finished, &progresso, &QProgressDialog::accept);
    trabalho->start();
    progresso.exec();
    // "Cancelar" closes the window at once; the work stops at its next look at the flag.
    cancelar = progresso.wasCanceled();
    trabalho->wait();
    resultado.cancelado = resultado.cancelado || progresso.wasCanceled();
    if (resultado.cancelado)
        resultado.ferramenta.clear();
    return resultado;
}

void ChamaSuporte(const ConfiguracaoSuporte& c)
{
    if (c.sha256.isEmpty()) {
        ExibeAlerta(QStringLiteral("O Suporte Remoto Não Está Instalado Neste Computador!"), TAPressioneESC);
        return;
    }
    // Settings that would be refused end nothing: `executavel` names the processes ended.
    if (const QString recusa = configuracaoRecusada(c); !recusa.isEmpty()) {
        naoIniciou(recusa);
        return;
    }
    FinalizaProcesso(c.executavel);
    // Only an X display lets one program ask another's windows to close.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        requestCloseOfWindowsTitled(
            {QStringLiteral("QuorvaneSuporte (32 bits)"), QStringLiteral("QuorvaneSuporte(32 bits)"),
             QStringLiteral("Q uorvaneSuporte (32 bits)"), QStringLiteral("Q uorvaneSuporte(32 bits)")});
    const PreparoSuporte preparo = PreparaSuporteComProgresso(c, QApplication::activeWindow());
    if (preparo.cancelado)
        return;
    QString erro = preparo.erro;
    if (erro.isEmpty()) {
        QProcess ferramenta;
        ferramenta.setProgram(preparo.ferramenta);
        ferramenta.setWorkingDirectory(QFileInfo(preparo.ferramenta).path());
        if (!ferramenta.startDetached())
            erro = QStringLiteral("Não foi possível iniciar %1: %2")
                       .arg(preparo.ferramenta, ferramenta.errorString());
    }
    if (!erro.isEmpty())
        naoIniciou(erro);
}

void ChamaSuporte()
{
    ChamaSuporte(ConfiguracaoSuporte::le(ArquivoIni(PastaModulosDados())));
}
