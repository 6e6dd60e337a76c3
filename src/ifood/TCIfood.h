#pragma once

#include "ifood/ConfiguracaoIfood.h"
#include "ifood/TCIdHTTP.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class TDMIfood;

// A failed iFood operation whose message may be shown to the user.
class ErroIfood : public std::runtime_error
{
public:
    explicit ErroIfood(const QString& mensagem);
    const QString& mensagem() const { return m_mensagem; }

private:
    QString m_mensagem;
};

// The answer of the user-code request: what the merchant needs to authorise the program.
struct CodigoUsuario
{
    QString userCode;
    QString authorizationCodeVerifier;
    QUrl verificationUrlComplete; // https, or http on the loopback
};

// How long a 429 answer asks us to wait: Retry-After in seconds or as an HTTP date, `padraoMs`
// when absent or unreadable, never less than 0 nor more than `limiteMs`.
int EsperaRetryAfter(const QByteArray& retryAfter, const QDateTime& agora, int padraoMs, int limiteMs);

// Whether the program may send the user to this address: https anywhere, http on the loopback.
bool EnderecoVerificacaoAceito(const QUrl& url);

// The iFood controller of the worker thread: activation, tokens, merchant, store status, and
// the Bearer calls of polling. Every write to `integracao` goes through here; it runs one
// operation at a time, so two token requests never overlap. While another program polls the
// store (it holds TravaPolling), this one is no holder: it renews no token and writes nothing
// but an activation the user makes here; it reads the token the holder keeps in `integracao`
// before each request and keeps the store status it fetches to itself.
class TCIfood
{
public:
    TCIfood(TDMIfood& dm, AmbienteHttp& ambiente, const ConfiguracaoIfood& configuracao);

    // Reopens the integration query. Throws DbError.
    void AbreIntegracao();
    // Code and access token both stored. Throws DbError.
    bool IfoodAtivo();

    // The activation, in the worker's two halves around the window's question. First the user
    // code: nullopt when the answer is not JSON; throws ErroIfood with the message to show.
    std::optional<CodigoUsuario> SolicitaCodigoUsuario();
    // Then the code the user typed: stores it with the user code, clears the tokens and requests
    // a token (whatever its outcome). Throws ErroIfood("Erro ao Ativar API") when nothing could be
    // stored.
    bool GravaCodigoAutorizacao(const CodigoUsuario& codigo, const QString& codigoAutorizacao);

    // Requests a token and stores it (the holder only; false for the others).
    bool ObterToken();
    void VerificaExpiracaoToken();
    // The stored token is missing or expires within the renewal lead (600 s).
    bool TokenVencendo() const;
    void ObterLoja(); // throws ErroIfood

    QUrl UrlStatusLoja() const;
    bool ObterStatusLoja();
    // Stored status text cleared (the row inserted when the table is empty). Throws DbError.
    void LimpaStatusLoja();
    // The stored status text, read again (the holder), or the one last fetched here. Throws
    // DbError.
    QString LerStatusLoja();

    // Whether this program holds the polling lock (true until told otherwise).
    void setDetentor(bool detentor) { m_detentor = detentor; }

    // A Bearer call; a 401 renews the token once and repeats the call with the new one. While
    // a 429 wait lasts, nothing is sent and the answer is a 429 made here.
    RespostaHttp RequisicaoJson(const QByteArray& metodo, const QString& caminho,
                                const QByteArray& corpo = {},
                                const QList<QPair<QByteArray, QByteArray>>& cabecalhos = {});
    // The same call without waiting, for requests that must not hold the worker (order details):
    // `fim` runs later on this thread, unless `contexto` is gone by then. A 401 is not renewed
    // here: the next call that waits renews the token.
    void RequisicaoJsonAssincrona(const QByteArray& metodo, const QString& caminho, QObject* contexto,
                                  std::function<void(const RespostaHttp&)> fim);
    std::unique_ptr<TCIdHTTP> CriaHttpJson();
    std::unique_ptr<TCIdHTTP> CriaHttpForm();

    // A token request was refused with 401 (code and tokens cleared); polling must stop, and
    // nothing more goes to iFood until the next activation.
    bool autorizacaoRevogada() const { return m_autorizacaoRevogada; }
    // The last ObterToken failed only because iFood gave no usable answer (network, time-out,
    // cut-off answer, 5xx, 429), to the token request or to the merchant lookup after it; the
    // stored authorization says nothing about it. `motivoSemResposta` is the failure's text.
    bool semResposta() const { return m_semResposta; }
    const QString& motivoSemResposta() const { return m_motivoSemResposta; }
    // A 429 wait is in progress; how much of it is left.
    bool aguardandoLimite() const;
    qint64 esperaLimiteMs() const;
    // When iFood last answered 429; invalid when it has not in this run.
    const QDateTime& ultimo429() const { return m_ultimo429; }

    TDMIfood& dm() { return m_dm; }
    AmbienteHttp& ambiente() { return m_ambiente; }
    const ConfiguracaoIfood& configuracao() const { return m_configuracao; }

private:
    QString CaminhoStatusLoja() const;
    RespostaHttp envia(TCIdHTTP& http, const QByteArray& metodo, const QString& caminho,
                       const QByteArray& corpo);
    // The answer made here while a refusal or a 429 wait stands; none when the call may go.
    std::optional<RespostaHttp> retida() const;
    // A 429 starts the wait that its Retry-After asks for.
    void notaLimite(const RespostaHttp& resposta);
    bool SolicitaToken();
    bool RequisitaToken();
    void RelerToken();
    void RevogaAutorizacao();
    void notaSemResposta(const RespostaHttp& resposta);

    TDMIfood& m_dm;
    AmbienteHttp& m_ambiente;
    const ConfiguracaoIfood& m_configuracao;
    QDateTime m_esperarAte; // end of a 429 wait
    QDateTime m_ultimo429;
    bool m_tokenEmAndamento = false;
    bool m_autorizacaoRevogada = false;
    bool m_semResposta = false;
    QString m_motivoSemResposta;
    bool m_detentor = true;
    QString m_statusLoja; // the last status text fetched
};
