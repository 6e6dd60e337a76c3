/*
 * Sends HTTP requests to the configured iFood base address through one AmbienteHttp per thread,
 * either blocking (Get and Post through executar's local event loop) or without waiting (Inicia).
 * Both paths first go through recusa, which answers without sending while the integration is
 * cancelled or when the address is neither https nor loopback http. envia then builds the
 * QNetworkRequest with TLS, idle time-out, user agent, identity encoding, HTTP/1 and the client's
 * headers, and wraps the reply in an EmCurso. EmCurso is a child of AmbienteHttp: it enforces the
 * total deadline and the size cap, hands its answer to the callback once and deletes itself.
 * AmbienteHttp's cancelamento signal aborts every pending reply, and its destructor deletes any
 * EmCurso still alive.
 */
#include "ifood/TCIdHTTP.h"

#include "base/uFuncoesUteis.h"
#include "ifood/ConfiguracaoIfood.h"
#include "platform/net/TlsConfiguration.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <utility>

const char* const kUserAgentIfood =
    "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0; MAAU)";

namespace {

// Upper bound of the reply's read buffer, 1 MiB; envia uses the smaller of this and the size cap
// plus one.
const qint64 kBufferLeitura = 1024 * 1024;

// The configuration is returned even when the CA file was not read; only the log entry marks that
// case.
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

// Which limit cut the reply short; Nenhum while none has.
enum class Limite { Nenhum, Prazo, Tamanho };

// One request on its way: collects the body, adds the total deadline to the request's own idle
// time-out (a peer trickling one byte at a time never trips the idle one) and checks the size cap
// as the bytes arrive, so that an endless answer is never held. Hands its answer over once, then
// goes. Lives on the thread of the network manager, which owns it.
class EmCurso : public QObject
{
public:
    // Being a child of the AmbienteHttp, this object is deleted by its destructor if still
    // pending, and the reply, reparented here, goes with it. A reply already finished gets termina
    // queued rather than called, so the callback never runs before envia has returned to its
    // caller.
    EmCurso(QNetworkReply* reply, AmbienteHttp& ambiente, std::function<void(const RespostaHttp&)> fim)
        : QObject(&ambiente), m_reply(reply), m_ambiente(ambiente), m_fim(std::move(fim))
    {
        m_reply->setParent(this);
        m_prazo.setSingleShot(true);
        connect(&m_prazo, &QTimer::timeout, this, [this] { interrompe(Limite::Prazo); });
        connect(m_reply, &QNetworkReply::metaDataChanged, this, &EmCurso::confereTamanho);
        // The size is checked before appending, so once a limit is hit no more bytes are kept
        // while the abort takes effect.
        connect(m_reply, &QNetworkReply::readyRead, this, [this] {
            confereTamanho();
            if (m_excedido == Limite::Nenhum)
                m_corpo += m_reply->readAll();
        });
        // Qt reports a total of -1 when the length is unknown, so only a known total trips this.
        // Example: with a cap of 1000, a total of 1500 aborts at the first progress report.
        connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 recebidos, qint64 total) {
            if (recebidos > m_ambiente.limiteBytes() || total > m_ambiente.limiteBytes())
                interrompe(Limite::Tamanho);
        });
        connect(m_reply, &QNetworkReply::finished, this, &EmCurso::termina);
        // The abort ends in finished and so in termina, where resposta tells a cancellation apart
        // through m_ambiente.cancelado().
        connect(&ambiente, &AmbienteHttp::cancelamento, m_reply, &QNetworkReply::abort);
        if (m_reply->isFinished())
            QMetaObject::invokeMethod(this, &EmCurso::termina, Qt::QueuedConnection);
        else
            m_prazo.start(ambiente.prazoMs());
    }

    // Ends it now: the answer so far, or an abort (a thread that ends leaves its loops at once).
    void encerra()
    {
        if (!m_reply->isFinished())
            m_reply->abort();
        termina();
    }

private:
    // The first limit to trip wins; later ones, or a reply already finished, change nothing. The
    // abort leads to finished, and termina reports the recorded limit.
    void interrompe(Limite motivo)
    {
        if (m_excedido != Limite::Nenhum || m_reply->isFinished())
            return;
        m_excedido = motivo;
        m_reply->abort();
    }

    // Example with a cap of 100: a declared Content-Length of 150 aborts before any body arrives;
    // without a header, 80 bytes collected plus 30 available also abort.
    void confereTamanho()
    {
        const qint64 limite = m_ambiente.limiteBytes();
        bool declarado = false;
        const qint64 tamanho = m_reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&declarado);
        if ((declarado && tamanho > limite) || m_corpo.size() + m_reply->bytesAvailable() > limite)
            interrompe(Limite::Tamanho);
    }

    // The empty m_fim guard makes repeated calls (finished after encerra, a queued call) harmless.
    // The final size check catches bytes read only here. m_fim is cleared before the callback
    // runs, and deleteLater also removes the reply.
    void termina()
    {
        if (!m_fim)
            return;
        m_prazo.stop();
        if (m_excedido == Limite::Nenhum && m_reply->isOpen())
            m_corpo += m_reply->readAll();
        if (m_excedido == Limite::Nenhum && m_corpo.size() > m_ambiente.limiteBytes())
            m_excedido = Limite::Tamanho;
        const auto fim = std::exchange(m_fim, {});
        fim(resposta());
        deleteLater();
    }

    // An abort caused by a limit leaves OperationCanceledError on the reply, so the limit flags
    // replace the reply's error and message. Otherwise a cancel or time-out code counts as
    // cancelled only when the integration is closing, and as the idle time-out in every other
    // case.
    RespostaHttp resposta()
    {
        RespostaHttp r;
        r.corpo = std::move(m_corpo);
        // An absent status attribute converts to 0, the "no HTTP answer" value.
        r.status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        r.erro = m_reply->error();
        r.mensagemErro = m_reply->errorString();
        r.retryAfter = m_reply->rawHeader("Retry-After");
        if (m_excedido == Limite::Tamanho) {
            r.excedeuLimite = true;
            r.corpo = QByteArray();
            r.erro = QNetworkReply::UnknownContentError;
            r.mensagemErro =
                QStringLiteral("Resposta maior que o limite de %1 bytes").arg(m_ambiente.limiteBytes());
        } else if (m_excedido == Limite::Prazo) {
            r.tempoEsgotado = true;
            r.erro = QNetworkReply::TimeoutError;
            r.mensagemErro = QStringLiteral("Prazo de %1 ms esgotado").arg(m_ambiente.prazoMs());
        } else {
            const bool abortada =
                r.erro == QNetworkReply::OperationCanceledError || r.erro == QNetworkReply::TimeoutError;
            r.cancelada = abortada && m_ambiente.cancelado();
            r.tempoEsgotado = abortada && !r.cancelada;
        }
        return r;
    }

    QNetworkReply* m_reply;
    AmbienteHttp& m_ambiente;
    std::function<void(const RespostaHttp&)> m_fim;
    QByteArray m_corpo;
    Limite m_excedido = Limite::Nenhum;
    QTimer m_prazo;
};

// Any name other than localhost parses to a null address and is refused; only literal loopback
// addresses pass.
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

// User info, path, query and fragment are stripped, so the message shows scheme, host and port
// only.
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
    // A 3xx comes back as the answer itself instead of being followed to another host.
    m_rede.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

AmbienteHttp::~AmbienteHttp()
{
    // Its only children are the requests on their way.
    const QObjectList emCurso = children();
    // The list is copied before deleting, since each deletion changes children(); the deleted
    // requests never call their callbacks.
    qDeleteAll(emCurso);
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
    // The flag is set before the signal, so the answers of the requests it aborts already read
    // cancelado() as true and are marked cancelada.
    m_cancelado = true;
    emit cancelamento();
}

TCIdHTTP::TCIdHTTP(AmbienteHttp& ambiente) : m_ambiente(ambiente) {}

// Names match case-insensitively; a replaced header keeps its place in the list.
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

// Example: {{"a","1 2"},{"b","&"}} gives "a=1%202&b=%26".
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

// Cancellation is checked first, so a closing integration reports cancelada even for an address
// that would also be refused.
std::optional<RespostaHttp> TCIdHTTP::recusa(const QUrl& url) const
{
    RespostaHttp resposta;
    if (m_ambiente.cancelado()) {
        resposta.cancelada = true;
        resposta.erro = QNetworkReply::OperationCanceledError;
        resposta.mensagemErro = QStringLiteral("Integração encerrada");
        return resposta;
    }
    // The client secret and the tokens never travel in clear text over a network.
    if (!EnderecoHttpAceito(url)) {
        resposta.enderecoRecusado = true;
        resposta.erro = QNetworkReply::ProtocolUnknownError;
        resposta.mensagemErro = MensagemEnderecoRecusado(url);
        return resposta;
    }
    return std::nullopt;
}

QObject* TCIdHTTP::envia(const QByteArray& metodo, const QString& caminho, const QByteArray& corpo,
                         std::function<void(const RespostaHttp&)> fim)
{
    const QUrl url = m_ambiente.endereco(caminho);
    QNetworkRequest pedido(url);
    pedido.setSslConfiguration(m_ambiente.ssl());
    pedido.setTransferTimeout(m_ambiente.timeoutMs());
    pedido.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(kUserAgentIfood));
    // The size cap counts what comes over the wire: no compressed answer that grows in memory
    // past it, and HTTP/1, whose reads stop while the reply's buffer is full.
    pedido.setRawHeader("Accept-Encoding", "identity");
    pedido.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Client headers are applied last; a raw header of the same name replaces the value set above.
    for (const auto& [nome, valor] : std::as_const(m_cabecalhos))
        pedido.setRawHeader(nome, valor);

    QNetworkAccessManager& rede = m_ambiente.rede();
    // Any method other than "GET" is sent as POST.
    QNetworkReply* reply = metodo == "GET" ? rede.get(pedido) : rede.post(pedido, corpo);
    // Without a bound the network thread reads a flood ahead of readyRead, all of it into memory.
    reply->setReadBufferSize(std::min<qint64>(m_ambiente.limiteBytes() + 1, kBufferLeitura));
    return new EmCurso(reply, m_ambiente, std::move(fim));
}

// The callback captures locals by reference, so it must run before this returns: either through
// quit, or through encerra when the loop was left early. The QPointer turns null once EmCurso has
// deleted itself. An EmCurso deleted without answering leaves the default answer, status 0.
RespostaHttp TCIdHTTP::executar(const QByteArray& metodo, const QString& caminho, const QByteArray& corpo)
{
    if (std::optional<RespostaHttp> recusada = recusa(m_ambiente.endereco(caminho)))
        return *recusada;
    RespostaHttp resposta;
    bool terminada = false;
    QEventLoop espera;
    QPointer<QObject> emCurso = envia(metodo, caminho, corpo, [&](const RespostaHttp& r) {
        resposta = r;
        terminada = true;
        espera.quit();
    });
    if (!terminada)
        espera.exec();
    // The thread's end leaves every local loop at once, the answer still pending.
    if (!terminada && emCurso)
        static_cast<EmCurso*>(emCurso.data())->encerra();
    return resposta;
}

// EmCurso keeps no pointer to this client, which is why the client may go before the answer. A
// refused request is answered through a queued call on contexto, so fim never runs inside Inicia.
void TCIdHTTP::Inicia(const QByteArray& metodo, const QString& caminho, const QByteArray& corpo,
                      QObject* contexto, std::function<void(const RespostaHttp&)> fim)
{
    QPointer<QObject> destino(contexto);
    auto entrega = [destino, fim = std::move(fim)](const RespostaHttp& r) {
        if (destino)
            fim(r);
    };
    if (std::optional<RespostaHttp> recusada = recusa(m_ambiente.endereco(caminho))) {
        QMetaObject::invokeMethod(
            contexto, [entrega, r = *recusada] { entrega(r); }, Qt::QueuedConnection);
        return;
    }
    envia(metodo, caminho, corpo, std::move(entrega));
}

// The token is appended to "Bearer " as UTF-8.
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
