#include "ifood/TCIdHTTP.h"

#include "base/uFuncoesUteis.h"
#include "ifood/ConfiguracaoIfood.h"
#include "platform/net/TlsConfiguration.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkRequest>
#include <QTimer>

const char* const kUserAgentIfood =
    "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0; MAAU)";

namespace {

const qint64 kBufferLeitura = 1024 * 1024;

QSslConfiguration configuracaoTls(const QString& caFile)
{
    bool lido = true;
    const QSslConfiguration ssl = verifiedTlsConfiguration(caFile, &lido);
    if (!lido)
        GravaLogErro(QStringLiteral("TCIdHTTP"), QString(), false,
                     QStringLiteral("Certificado de autoridade não lido: %1").arg(caFile),
                     QStringLiteral("configuracaoTls"));
    return ssl;
}

enum class Limite { Nenhum, Prazo, Tamanho };

// Runs a local loop until `reply` ends, collecting its body into `corpo`. The idle time-out is
// the request's own; this adds the total deadline (a peer trickling one byte at a time never
// trips the idle one) and the size cap, checked as the bytes arrive so that an endless answer
// is never held.
Limite aguardaResposta(QNetworkReply& reply, AmbienteHttp& ambiente, QByteArray& corpo)
{
    Limite excedido = Limite::Nenhum;
    const qint64 limite = ambiente.limiteBytes();
    QEventLoop espera;
    const auto interrompe = [&](Limite motivo) {
        if (excedido != Limite::Nenhum || reply.isFinished())
            return;
        excedido = motivo;
        reply.abort();
    };
    const auto confereTamanho = [&] {
        bool declarado = false;
        const qint64 tamanho = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong(&declarado);
        if ((declarado && tamanho > limite) || corpo.size() + reply.bytesAvailable() > limite)
            interrompe(Limite::Tamanho);
    };
    QTimer prazo;
    prazo.setSingleShot(true);
    QObject::connect(&prazo, &QTimer::timeout, &espera, [&] { interrompe(Limite::Prazo); });
    QObject::connect(&reply, &QNetworkReply::metaDataChanged, &espera, confereTamanho);
    QObject::connect(&reply, &QNetworkReply::readyRead, &espera, [&] {
        confereTamanho();
        if (excedido == Limite::Nenhum)
            corpo += reply.readAll();
    });
    QObject::connect(&reply, &QNetworkReply::downloadProgress, &espera, [&](qint64 recebidos, qint64 total) {
        if (recebidos > limite || total > limite)
            interrompe(Limite::Tamanho);
    });
    QObject::connect(&reply, &QNetworkReply::finished, &espera, &QEventLoop::quit);
    QObject::connect(&ambiente, &AmbienteHttp::cancelamento, &reply, &QNetworkReply::abort);
    if (!reply.isFinished()) {
        prazo.start(ambiente.prazoMs());
        espera.exec();
    }
    // The thread's end leaves every local loop at once, the answer still pending.
    if (!reply.isFinished())
        reply.abort();
    if (excedido == Limite::Nenhum && reply.isOpen())
        corpo += reply.readAll();
    if (excedido == Limite::Nenhum && corpo.size() > limite)
        excedido = Limite::Tamanho;
    return excedido;
}

bool hostLoopback(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress endereco(host);
    return !endereco.isNull() && endereco.isLoopback();
}

} // namespace

bool EnderecoHttpAceito(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString esquema = url.scheme().toLower();
    return esquema == QLatin1String("https") ||
           (esquema == QLatin1String("http") && hostLoopback(url.host()));
}

QString MensagemEnderecoRecusado(const QUrl& url)
{
    return QStringLiteral("Endereço do iFood recusado: \"%1\". Use https (http apenas em 127.0.0.1, ::1 ou "
                          "localhost). A integração com o iFood fica desligada.")
        .arg(
            url.toString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment));
}

AmbienteHttp::AmbienteHttp(const ConfiguracaoIfood& configuracao, QObject* parent)
    : QObject(parent), m_base(configuracao.url), m_ssl(configuracaoTls(configuracao.caFile)),
      m_timeoutMs(configuracao.timeoutHttpMs), m_prazoMs(configuracao.prazoHttpMs),
      m_limiteBytes(configuracao.limiteRespostaBytes)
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
    const QUrl url = m_ambiente.endereco(caminho);
    // The client secret and the tokens never travel in clear text over a network.
    if (!EnderecoHttpAceito(url)) {
        resposta.enderecoRecusado = true;
        resposta.erro = QNetworkReply::ProtocolUnknownError;
        resposta.mensagemErro = MensagemEnderecoRecusado(url);
        return resposta;
    }
    QNetworkRequest pedido(url);
    pedido.setSslConfiguration(m_ambiente.ssl());
    pedido.setTransferTimeout(m_ambiente.timeoutMs());
    pedido.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(kUserAgentIfood));
    // The size cap counts what comes over the wire: no compressed answer that grows in memory
    // past it, and HTTP/1, whose reads stop while the reply's buffer is full.
    pedido.setRawHeader("Accept-Encoding", "identity");
    pedido.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    for (const auto& [nome, valor] : std::as_const(m_cabecalhos))
        pedido.setRawHeader(nome, valor);

    QNetworkAccessManager& rede = m_ambiente.rede();
    std::unique_ptr<QNetworkReply> reply(metodo == "GET" ? rede.get(pedido) : rede.post(pedido, corpo));
    // Without a bound the network thread reads a flood ahead of readyRead, all of it into memory.
    reply->setReadBufferSize(std::min<qint64>(m_ambiente.limiteBytes() + 1, kBufferLeitura));
    const Limite excedido = aguardaResposta(*reply, m_ambiente, resposta.corpo);
    resposta.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    resposta.erro = reply->error();
    resposta.mensagemErro = reply->errorString();
    resposta.retryAfter = reply->rawHeader("Retry-After");
    if (excedido == Limite::Tamanho) {
        resposta.excedeuLimite = true;
        resposta.corpo = QByteArray();
        resposta.erro = QNetworkReply::UnknownContentError;
        resposta.mensagemErro =
            QStringLiteral("Resposta maior que o limite de %1 bytes").arg(m_ambiente.limiteBytes());
    } else if (excedido == Limite::Prazo) {
        resposta.tempoEsgotado = true;
        resposta.erro = QNetworkReply::TimeoutError;
        resposta.mensagemErro = QStringLiteral("Prazo de %1 ms esgotado").arg(m_ambiente.prazoMs());
    } else {
        const bool abortada = resposta.erro == QNetworkReply::OperationCanceledError ||
                              resposta.erro == QNetworkReply::TimeoutError;
        resposta.cancelada = abortada && m_ambiente.cancelado();
        resposta.tempoEsgotado = abortada && !resposta.cancelada;
    }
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
