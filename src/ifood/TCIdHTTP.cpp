#include "ifood/TCIdHTTP.h"

#include "ifood/ConfiguracaoIfood.h"
#include "shell/base/uFuncoesUteis.h"

#include <QEventLoop>
#include <QFile>
#include <QNetworkRequest>
#include <QSslCertificate>

const char* const kUserAgentIfood =
    "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0; MAAU)";

namespace {

QSslConfiguration configuracaoTls(const QString& caFile)
{
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setProtocol(QSsl::TlsV1_2OrLater);
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (caFile.isEmpty())
        return ssl;
    QFile arquivo(caFile);
    const QList<QSslCertificate> extras = arquivo.open(QIODevice::ReadOnly)
                                              ? QSslCertificate::fromDevice(&arquivo, QSsl::Pem)
                                              : QList<QSslCertificate>();
    if (extras.isEmpty())
        GravaLogErro(QStringLiteral("TCIdHTTP"), QString(), false,
                     QStringLiteral("Certificado de autoridade não lido: %1").arg(caFile),
                     QStringLiteral("configuracaoTls"));
    ssl.addCaCertificates(extras);
    return ssl;
}

} // namespace

AmbienteHttp::AmbienteHttp(const ConfiguracaoIfood& configuracao, QObject* parent)
    : QObject(parent), m_base(configuracao.url), m_ssl(configuracaoTls(configuracao.caFile)),
      m_timeoutMs(configuracao.timeoutHttpMs)
{
    m_rede.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

QUrl AmbienteHttp::endereco(const QString& caminho) const
{
    QUrl url = m_base;
    QString base = url.path(QUrl::FullyEncoded);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + caminho, QUrl::TolerantMode);
    return url;
}

void AmbienteHttp::cancelar()
{
    m_cancelado = true;
    emit cancelamento();
}

TCIdHTTP::TCIdHTTP(AmbienteHttp& ambiente) : m_ambiente(ambiente) {}

void TCIdHTTP::setCabecalho(const QByteArray& nome, const QByteArray& valor)
{
    for (auto& par : m_cabecalhos) {
        if (par.first.compare(nome, Qt::CaseInsensitive) == 0) {
            par.second = valor;
            return;
        }
    }
    m_cabecalhos.append({nome, valor});
}

QByteArray TCIdHTTP::cabecalho(const QByteArray& nome) const
{
    for (const auto& par : m_cabecalhos) {
        if (par.first.compare(nome, Qt::CaseInsensitive) == 0)
            return par.second;
    }
    return {};
}

RespostaHttp TCIdHTTP::Get(const QString& caminho)
{
    return executar("GET", caminho, {});
}

RespostaHttp TCIdHTTP::Post(const QString& caminho, const QByteArray& corpo)
{
    return executar("POST", caminho, corpo);
}

QByteArray TCIdHTTP::corpoFormulario(const QList<QPair<QString, QString>>& campos)
{
    QByteArray corpo;
    for (const auto& [nome, valor] : campos) {
        if (!corpo.isEmpty())
            corpo += '&';
        corpo += QUrl::toPercentEncoding(nome) + '=' + QUrl::toPercentEncoding(valor);
    }
    return corpo;
}

RespostaHttp TCIdHTTP::executar(const QByteArray& metodo, const QString& caminho, const QByteArray& corpo)
{
    RespostaHttp resposta;
    if (m_ambiente.cancelado()) {
        resposta.cancelada = true;
        resposta.erro = QNetworkReply::OperationCanceledError;
        resposta.mensagemErro = QStringLiteral("Integração encerrada");
        return resposta;
    }
    QNetworkRequest pedido(m_ambiente.endereco(caminho));
    pedido.setSslConfiguration(m_ambiente.ssl());
    pedido.setTransferTimeout(m_ambiente.timeoutMs());
    pedido.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(kUserAgentIfood));
    for (const auto& [nome, valor] : std::as_const(m_cabecalhos))
        pedido.setRawHeader(nome, valor);

    QNetworkAccessManager& rede = m_ambiente.rede();
    QNetworkReply* reply = metodo == "GET" ? rede.get(pedido) : rede.post(pedido, corpo);
    if (!reply->isFinished()) {
        QEventLoop espera;
        QObject::connect(reply, &QNetworkReply::finished, &espera, &QEventLoop::quit);
        QObject::connect(&m_ambiente, &AmbienteHttp::cancelamento, reply, &QNetworkReply::abort);
        espera.exec();
    }
    // The thread's end leaves every local loop at once, the answer still pending.
    if (!reply->isFinished())
        reply->abort();
    resposta.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->isOpen())
        resposta.corpo = reply->readAll();
    resposta.erro = reply->error();
    resposta.mensagemErro = reply->errorString();
    resposta.retryAfter = reply->rawHeader("Retry-After");
    const bool abortada = resposta.erro == QNetworkReply::OperationCanceledError ||
                          resposta.erro == QNetworkReply::TimeoutError;
    resposta.cancelada = abortada && m_ambiente.cancelado();
    resposta.tempoEsgotado = abortada && !resposta.cancelada;
    delete reply;
    return resposta;
}

std::unique_ptr<TCIdHTTP> CriaHttpJson(AmbienteHttp& ambiente, const QString& tokenAcesso)
{
    auto http = std::make_unique<TCIdHTTP>(ambiente);
    // The content type with its character set, once: the custom header repeats the same type.
    http->setCabecalho("cache-control", "no-cache");
    http->setCabecalho("Content-Type", "application/json; charset=utf-8");
    http->setCabecalho("Accept", "application/json");
    http->setCabecalho("Authorization", "Bearer " + tokenAcesso.toUtf8());
    return http;
}

std::unique_ptr<TCIdHTTP> CriaHttpForm(AmbienteHttp& ambiente)
{
    auto http = std::make_unique<TCIdHTTP>(ambiente);
    http->setCabecalho("Content-Type", "application/x-www-form-urlencoded; charset=utf-8");
    http->setCabecalho("Accept", "application/json");
    return http;
}
