#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPair>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

struct ConfiguracaoIfood;

// What one request brought back. Every failure (network, TLS, time-out, HTTP status) ends here;
// nothing is raised.
struct RespostaHttp
{
    int status = 0; // HTTP status; 0 when no HTTP answer came
    QByteArray corpo;
    QNetworkReply::NetworkError erro = QNetworkReply::NoError;
    QString mensagemErro;
    QByteArray retryAfter;
    bool tempoEsgotado = false;    // idle time-out or total deadline
    bool excedeuLimite = false;    // the answer was larger than the cap; its body is dropped
    bool enderecoRecusado = false; // not sent: the address would carry secrets in clear text
    bool cancelada = false;        // the integration is closing

    bool sucesso() const { return erro == QNetworkReply::NoError && status >= 200 && status < 300; }
    // iFood gave no usable answer (no connection, time-out, cut-off answer, 5xx, 429): a passing
    // state of the network or of the service, which says nothing about the authorization.
    bool indisponivel() const
    {
        const bool erroDeRede = erro > QNetworkReply::NoError && erro < QNetworkReply::ContentAccessDenied;
        return !cancelada && !enderecoRecusado &&
               (status == 0 || status == 429 || status >= 500 || excedeuLimite || tempoEsgotado ||
                erroDeRede);
    }
    QString texto() const { return QString::fromUtf8(corpo); }
};

// What every request of one thread shares: the network manager, the base address, the TLS
// settings, the time-out and the cancellation of the integration. Lives on the worker thread.
class AmbienteHttp : public QObject
{
    Q_OBJECT

public:
    explicit AmbienteHttp(const ConfiguracaoIfood& configuracao, QObject* parent = nullptr);
    // Requests still on their way end here, unanswered, before the network manager goes.
    ~AmbienteHttp() override;

    QNetworkAccessManager& rede() { return m_rede; }
    const QSslConfiguration& ssl() const { return m_ssl; }
    int timeoutMs() const { return m_timeoutMs; }
    int prazoMs() const { return m_prazoMs; }
    qint64 limiteBytes() const { return m_limiteBytes; }
    // The base address followed by `caminho` (already percent-encoded where needed).
    QUrl endereco(const QString& caminho) const;

    // Aborts the request in progress; every later request fails at once. Worker thread only.
    void cancelar();
    // A flag that another thread raises to cancel as well (the window closing).
    void setSinalEncerramento(std::shared_ptr<const std::atomic<bool>> sinal) { m_sinal = std::move(sinal); }
    bool cancelado() const { return m_cancelado || (m_sinal && *m_sinal); }

signals:
    void cancelamento();

private:
    QNetworkAccessManager m_rede;
    QUrl m_base;
    QSslConfiguration m_ssl;
    int m_timeoutMs;
    int m_prazoMs;
    qint64 m_limiteBytes;
    std::atomic<bool> m_cancelado{false};
    std::shared_ptr<const std::atomic<bool>> m_sinal;
};

// The HTTP client of every iFood call: TLS 1.2 or newer with the peer's certificate checked and
// the server name sent, redirects not followed (a token never travels on), an idle time-out, a
// total deadline and a cap on the answer's size. Plain http goes only to the loopback.
//
// Get and Post block their caller in a local event loop until the answer (or the time-out)
// arrives. That is safe only on the worker thread, whose job queue starts no job while one runs:
// the loop lets timer ticks, the window's calls and the answers of requests started with Inicia
// queue new jobs, and lets a close cancel this request.
class TCIdHTTP
{
public:
    explicit TCIdHTTP(AmbienteHttp& ambiente);

    // Replaces a header of that name, or adds it at the end.
    void setCabecalho(const QByteArray& nome, const QByteArray& valor);
    QByteArray cabecalho(const QByteArray& nome) const;
    const QList<QPair<QByteArray, QByteArray>>& cabecalhos() const { return m_cabecalhos; }

    RespostaHttp Get(const QString& caminho);
    RespostaHttp Post(const QString& caminho, const QByteArray& corpo);
    // The same request without waiting: returns at once, and `fim` runs later on this thread
    // with the answer, unless `contexto` is gone by then. The client may go before the answer.
    void Inicia(const QByteArray& metodo, const QString& caminho, const QByteArray& corpo, QObject* contexto,
                std::function<void(const RespostaHttp&)> fim);

    // "a=1&b=2" with keys and values percent-encoded, in the order given.
    static QByteArray corpoFormulario(const QList<QPair<QString, QString>>& campos);

private:
    RespostaHttp executar(const QByteArray& metodo, const QString& caminho, const QByteArray& corpo);
    // The answer of a request that is not sent (the integration closing, an unsafe address).
    std::optional<RespostaHttp> recusa(const QUrl& url) const;
    // Sends the request; its answer goes to `fim`. Returns what waits for it.
    QObject* envia(const QByteArray& metodo, const QString& caminho, const QByteArray& corpo,
                   std::function<void(const RespostaHttp&)> fim);

    AmbienteHttp& m_ambiente;
    QList<QPair<QByteArray, QByteArray>> m_cabecalhos;
};

extern const char* const kUserAgentIfood;

// Whether requests may go to this address: https anywhere, http only on the loopback (127.0.0.1,
// ::1, localhost), where nothing leaves the machine.
bool EnderecoHttpAceito(const QUrl& url);
// What the user and the log are told about an address refused by EnderecoHttpAceito.
QString MensagemEnderecoRecusado(const QUrl& url);

// A client for JSON calls carrying "Bearer " + `tokenAcesso`.
std::unique_ptr<TCIdHTTP> CriaHttpJson(AmbienteHttp& ambiente, const QString& tokenAcesso);
// A client for the form-encoded calls of the authentication service.
std::unique_ptr<TCIdHTTP> CriaHttpForm(AmbienteHttp& ambiente);
