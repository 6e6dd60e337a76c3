/*
 * Drives the iFood authorization and merchant calls on top of TCIdHTTP and the integration row
 * kept by TDMIfood: user code, storing the authorization code, token grant and refresh, merchant
 * lookup and merchant status. Every request goes through envia, which answers with a local 429
 * while a Retry-After wait runs and records a new wait from each real 429. RequisicaoJson adds the
 * revoked-authorization check, rereads the row on an instance that is not the holder (m_detentor),
 * and retries once after a 401 through a token renewal. Token requests are serialized by
 * m_tokenEmAndamento. A 401 on the token call clears the stored code and tokens and holds every
 * JSON call until a new code is stored.
 */
#include "ifood/TCIfood.h"

#include "base/uFuncoesUteis.h"
#include "ifood/TDMIfood.h"
#include "ifood/pedido/JsonLeitura.h"
#include "ifood/pedido/TiStatusLoja.h"
#include "platform/data/DbError.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

const QString kModulo = QStringLiteral("TCIfood");
const QString kTabela = QStringLiteral("integracao");
const QString kCaminhoUserCode = QStringLiteral("/authentication/v1.0/oauth/userCode");
const QString kCaminhoToken = QStringLiteral("/authentication/v1.0/oauth/token");
const QString kCaminhoLojas = QStringLiteral("/merchant/v1.0/merchants");
// 600 s is ten minutes.
const int kAntecedenciaToken = 600; // seconds before expiry that a token is renewed

// Only a string passes, an empty one included; a missing member or one of another JSON type raises
// ErroJson.
QString textoObrigatorio(const QJsonObject& objeto, const char* nome)
{
    const QJsonValue valor = objeto.value(QLatin1String(nome));
    if (!valor.isString())
        throw JsonLeitura::ErroJson(QStringLiteral("Membro \"%1\" ausente").arg(QLatin1String(nome)));
    return valor.toString();
}

// A form-encoded call's text: its JSON object, or nullopt when the answer is not JSON at all.
// Raises ErroJson when it is JSON of another kind.
std::optional<QJsonObject> objetoDe(const QString& texto)
{
    const auto lido = JsonLeitura::documento(texto, QJsonValue::Object);
    return lido ? std::optional<QJsonObject>(lido->toObject()) : std::nullopt;
}

} // namespace

ErroIfood::ErroIfood(const QString& mensagem)
    : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem)
{}

// How the wait is derived: seconds are taken as they are, an HTTP date as the time from agora, and
// an empty or unreadable value gives padraoMs. The result is clamped to 0..limiteMs. Examples with
// a limit of 60000: "30" gives 30000, "120" gives 60000, "-5" gives 0, and a date 40 s after agora
// gives 40000.
int EsperaRetryAfter(const QByteArray& retryAfter, const QDateTime& agora, int padraoMs, int limiteMs)
{
    const QByteArray texto = retryAfter.trimmed();
    qint64 ms = padraoMs;
    bool ok = false;
    const qint64 segundos = texto.toLongLong(&ok);
    if (ok) {
        ms = segundos * 1000;
    } else if (!texto.isEmpty()) {
        // An HTTP date ("Wed, 01 May 2024 12:00:40 GMT"); Qt reads it with a numeric zone.
        QString data = QString::fromLatin1(texto);
        if (data.endsWith(QLatin1String(" GMT")))
            data = data.chopped(4) + QLatin1String(" +0000");
        const QDateTime quando = QDateTime::fromString(data, Qt::RFC2822Date);
        if (quando.isValid())
            ms = agora.msecsTo(quando);
    }
    return int(std::clamp<qint64>(ms, 0, limiteMs));
}

// The verification link follows the same address rule as the requests.
bool EnderecoVerificacaoAceito(const QUrl& url)
{
    return EnderecoHttpAceito(url);
}

TCIfood::TCIfood(TDMIfood& dm, AmbienteHttp& ambiente, const ConfiguracaoIfood& configuracao)
    : m_dm(dm), m_ambiente(ambiente), m_configuracao(configuracao)
{}

void TCIfood::AbreIntegracao()
{
    m_dm.AbreIntegracao();
}

// The row is reread first, so a code or token written by another instance counts. Both values must
// be non-blank.
bool TCIfood::IfoodAtivo()
{
    m_dm.AtualizaIntegracao();
    return !m_dm.integracao("if_authorizationcode").trimmed().isEmpty() &&
           !m_dm.integracao("if_accesstoken").trimmed().isEmpty();
}

std::unique_ptr<TCIdHTTP> TCIfood::CriaHttpJson()
{
    return ::CriaHttpJson(m_ambiente, m_dm.integracao("if_accesstoken"));
}

std::unique_ptr<TCIdHTTP> TCIfood::CriaHttpForm()
{
    return ::CriaHttpForm(m_ambiente);
}

bool TCIfood::aguardandoLimite() const
{
    // An invalid m_esperarAte, when no 429 has come, never waits.
    return m_esperarAte.isValid() && m_configuracao.agora() < m_esperarAte;
}

qint64 TCIfood::esperaLimiteMs() const
{
    return aguardandoLimite() ? m_configuracao.agora().msecsTo(m_esperarAte) : 0;
}

// Only answers that say nothing about the authorization are noted. A 503 is noted as "HTTP 503"; a
// missing status or an oversized answer (even with status 200) is noted with the error message.
void TCIfood::notaSemResposta(const RespostaHttp& resposta)
{
    if (!resposta.indisponivel())
        return;
    m_semResposta = true;
    m_motivoSemResposta = resposta.status > 0 && !resposta.excedeuLimite
                              ? QStringLiteral("HTTP %1").arg(resposta.status)
                              : resposta.mensagemErro;
}

// Example: Retry-After "30" at time T sets the wait to T+30 s, as long as limiteRetryAfterMs
// allows 30000.
void TCIfood::notaLimite(const RespostaHttp& resposta)
{
    if (resposta.status != 429)
        return;
    const QDateTime agora = m_configuracao.agora();
    m_ultimo429 = agora;
    m_esperarAte = agora.addMSecs(EsperaRetryAfter(
        resposta.retryAfter, agora, m_configuracao.retryAfterPadraoMs, m_configuracao.limiteRetryAfterMs));
}

RespostaHttp TCIfood::envia(TCIdHTTP& http, const QByteArray& metodo, const QString& caminho,
                            const QByteArray& corpo)
{
    // The local 429 carries no Retry-After and skips notaLimite, so waiting never extends the
    // wait.
    if (aguardandoLimite()) {
        RespostaHttp espera;
        espera.status = 429;
        espera.erro = QNetworkReply::UnknownContentError;
        espera.mensagemErro = QStringLiteral("Aguardando o limite de requisições do iFood");
        return espera;
    }
    RespostaHttp resposta = metodo == "GET" ? http.Get(caminho) : http.Post(caminho, corpo);
    notaLimite(resposta);
    return resposta;
}

std::optional<RespostaHttp> TCIfood::retida() const
{
    // While revoked, every JSON call gets this 401 without sending anything.
    if (!m_autorizacaoRevogada)
        return std::nullopt;
    RespostaHttp revogada;
    revogada.status = 401;
    revogada.erro = QNetworkReply::AuthenticationRequiredError;
    revogada.mensagemErro = QStringLiteral("Autorização do iFood revogada");
    return revogada;
}

// The client is rebuilt for the retry because CriaHttpJson reads the access token from the row at
// each call, so the retry carries the renewed token. A 401 during a token request (the merchant
// lookup RequisitaToken makes), on a non-holder, or after a failed renewal is returned as it came,
// and so is a 401 from the retry.
RespostaHttp TCIfood::RequisicaoJson(const QByteArray& metodo, const QString& caminho,
                                     const QByteArray& corpo,
                                     const QList<QPair<QByteArray, QByteArray>>& cabecalhos)
{
    if (std::optional<RespostaHttp> r = retida())
        return *r;
    if (!m_detentor)
        RelerToken();
    const auto cliente = [&] {
        std::unique_ptr<TCIdHTTP> http = CriaHttpJson();
        for (const auto& [nome, valor] : cabecalhos)
            http->setCabecalho(nome, valor);
        return http;
    };
    RespostaHttp resposta = envia(*cliente(), metodo, caminho, corpo);
    // An access token refused before its time (revoked, or a clock apart) is renewed at once
    // instead of leaving the store without orders until the stored expiry comes near.
    if (resposta.status == 401 && m_detentor && !m_tokenEmAndamento && ObterToken())
        resposta = envia(*cliente(), metodo, caminho, corpo);
    return resposta;
}

// Unlike RequisicaoJson, this path neither rereads the row nor renews the token after a 401. A
// held or waiting call is answered through a queued call on contexto, never inside this method.
void TCIfood::RequisicaoJsonAssincrona(const QByteArray& metodo, const QString& caminho, QObject* contexto,
                                       std::function<void(const RespostaHttp&)> fim)
{
    std::optional<RespostaHttp> r = retida();
    if (!r && aguardandoLimite())
        r = envia(*CriaHttpJson(), metodo, caminho, {}); // answered here, nothing sent
    if (r) {
        QMetaObject::invokeMethod(
            contexto, [fim, resposta = *r] { fim(resposta); }, Qt::QueuedConnection);
        return;
    }
    // The context outlives this controller's use: the worker deletes it first.
    CriaHttpJson()->Inicia(metodo, caminho, {}, contexto, [this, fim](const RespostaHttp& resposta) {
        notaLimite(resposta);
        fim(resposta);
    });
}

// Outcomes: an HTTP failure raises ErroIfood with the network message; a blank body, missing
// members or a refused verification link raise "Erro ao Ativar API"; a body that is not JSON
// returns nullopt. A link that fails strict parsing is invalid and so refused.
std::optional<CodigoUsuario> TCIfood::SolicitaCodigoUsuario()
{
    const QByteArray corpo =
        TCIdHTTP::corpoFormulario({{QStringLiteral("clientId"), m_configuracao.clientId}});
    const RespostaHttp resposta = envia(*CriaHttpForm(), "POST", kCaminhoUserCode, corpo);
    if (!resposta.sucesso())
        throw ErroIfood(resposta.mensagemErro);
    const QString texto = resposta.texto();
    const ErroIfood falha(QStringLiteral("Erro ao Ativar API"));
    if (texto.trimmed().isEmpty())
        throw falha;
    try {
        const std::optional<QJsonObject> objeto = objetoDe(texto);
        if (!objeto)
            return std::nullopt;
        CodigoUsuario codigo;
        codigo.userCode = textoObrigatorio(*objeto, "userCode");
        codigo.authorizationCodeVerifier = textoObrigatorio(*objeto, "authorizationCodeVerifier");
        codigo.verificationUrlComplete =
            QUrl(textoObrigatorio(*objeto, "verificationUrlComplete"), QUrl::StrictMode);
        if (!EnderecoVerificacaoAceito(codigo.verificationUrlComplete))
            throw falha;
        return codigo;
    } catch (const JsonLeitura::ErroJson&) {
        throw falha;
    }
}

bool TCIfood::GravaCodigoAutorizacao(const CodigoUsuario& codigo, const QString& codigoAutorizacao)
{
    try {
        m_dm.AtualizaIntegracao();
        // Clearing both tokens makes RequisitaToken take the authorization_code grant for this new
        // code.
        m_dm.GravaIntegracao(
            {{QStringLiteral("if_usercode"), codigo.userCode},
             {QStringLiteral("if_authorizationcodeverifier"), codigo.authorizationCodeVerifier},
             {QStringLiteral("if_authorizationcode"), codigoAutorizacao.trimmed()},
             {QStringLiteral("if_refreshtoken"), QString()},
             {QStringLiteral("if_accesstoken"), QString()}});
    } catch (const DbError& e) {
        GravaLogErro(kModulo, kTabela, false, e.message(), QStringLiteral("AtivarIfood"));
        throw ErroIfood(QStringLiteral("Erro ao Ativar API"));
    }
    // A new code: iFood may be asked again, and only the program that has it can trade it.
    m_autorizacaoRevogada = false;
    // The outcome of the token request is not returned; failures surface only in the log and in
    // the row.
    SolicitaToken();
    return true;
}

bool TCIfood::ObterToken()
{
    // The holder keeps the token: a renewal here as well would race it over the row.
    return m_detentor && SolicitaToken();
}

void TCIfood::RelerToken()
{
    try {
        m_dm.AtualizaIntegracao();
    } catch (const DbError& e) {
        // The request goes with the token read last; a stale one is only refused.
        GravaLogErro(kModulo, kTabela, false, e.message(), QStringLiteral("RelerToken"));
    }
}

bool TCIfood::SolicitaToken()
{
    // One token request at a time: a renewal asked for while one runs (a 401 met by the merchant
    // lookup it makes) is refused rather than nested.
    if (m_tokenEmAndamento)
        return false;
    m_semResposta = false;
    m_motivoSemResposta.clear();
    // Refused with 401 once: asking again with the cleared code can only be refused again.
    if (m_autorizacaoRevogada)
        return false;
    // The flag is reset after the handlers, so a caught failure does not leave later renewals
    // refused.
    m_tokenEmAndamento = true;
    bool obtido = false;
    try {
        obtido = RequisitaToken();
    } catch (const DbError& e) {
        GravaLogErro(kModulo, kTabela, false, e.message(), QStringLiteral("ObterToken"));
    } catch (const ErroIfood& e) {
        GravaLogErro(kModulo, kTabela, false, e.mensagem(), QStringLiteral("ObterToken"));
    } catch (const JsonLeitura::ErroJson&) {
        GravaLogErro(kModulo, kTabela, false, QStringLiteral("Resposta de token inválida"),
                     QStringLiteral("ObterToken"));
    }
    m_tokenEmAndamento = false;
    return obtido;
}

// The grant depends on whether an access token is stored: a stored one leads to refresh_token with
// the stored refresh token, none to authorization_code; code and verifier go in both cases. A 401
// revokes, an unusable or non-JSON answer returns false, and missing or malformed members raise
// ErroJson for SolicitaToken to log.
bool TCIfood::RequisitaToken()
{
    // No code, no grant: cleared by a refusal (perhaps in another run) and not typed in again.
    if (m_dm.integracao("if_authorizationcode").trimmed().isEmpty())
        return false;
    const QString acesso = m_dm.integracao("if_accesstoken");
    QList<QPair<QString, QString>> campos;
    if (!acesso.isEmpty()) {
        campos.append({QStringLiteral("grantType"), QStringLiteral("refresh_token")});
        campos.append({QStringLiteral("refreshToken"), m_dm.integracao("if_refreshtoken")});
    } else {
        campos.append({QStringLiteral("grantType"), QStringLiteral("authorization_code")});
    }
    campos.append({QStringLiteral("clientId"), m_configuracao.clientId});
    campos.append({QStringLiteral("clientSecret"), m_configuracao.clientSecret});
    campos.append({QStringLiteral("authorizationCode"), m_dm.integracao("if_authorizationcode")});
    campos.append(
        {QStringLiteral("authorizationCodeVerifier"), m_dm.integracao("if_authorizationcodeverifier")});

    const RespostaHttp resposta =
        envia(*CriaHttpForm(), "POST", kCaminhoToken, TCIdHTTP::corpoFormulario(campos));
    if (resposta.status == 401) {
        RevogaAutorizacao();
        return false;
    }
    notaSemResposta(resposta);
    const QString texto = resposta.sucesso() ? resposta.texto() : QString();
    if (texto.trimmed().isEmpty())
        return false;
    const std::optional<QJsonObject> objeto = objetoDe(texto);
    if (!objeto)
        return false;
    const QString novoAcesso = textoObrigatorio(*objeto, "accessToken");
    const QString novoRefresh = textoObrigatorio(*objeto, "refreshToken");
    const QJsonValue expira = objeto->value(QLatin1String("expiresIn"));
    // expiresIn must be an integral JSON number: 21600 passes, while 21600.5 or "21600" raise.
    if (!expira.isDouble() || expira.toDouble() != double(expira.toInteger()))
        throw JsonLeitura::ErroJson(QStringLiteral("Membro \"expiresIn\" ausente"));
    m_dm.GravaIntegracao(
        {{QStringLiteral("if_accesstoken"), novoAcesso},
         {QStringLiteral("if_refreshtoken"), novoRefresh},
         {QStringLiteral("if_expiresin"), m_configuracao.agora().addSecs(expira.toInteger())}});
    m_autorizacaoRevogada = false;
    // The lookup runs with m_tokenEmAndamento still set, so its own 401 is not retried. Any
    // ErroIfood it raises reaches SolicitaToken, which then returns false although the new tokens
    // are already stored.
    if (m_dm.integracao("if_merchantid").isEmpty())
        ObterLoja();
    return true;
}

void TCIfood::RevogaAutorizacao()
{
    // The flag is set before the write, so it holds even when the write raises DbError, which goes
    // up to SolicitaToken's log.
    m_autorizacaoRevogada = true;
    m_dm.GravaIntegracao({{QStringLiteral("if_authorizationcode"), QString()},
                          {QStringLiteral("if_accesstoken"), QString()},
                          {QStringLiteral("if_refreshtoken"), QString()}});
}

bool TCIfood::TokenVencendo() const
{
    // No open row, or an invalid expiry, counts as expiring. Example: expiry 12:05 at 12:00 is
    // before 12:10, so a renewal is due.
    const QDateTime expira = m_dm.QIntegracao().isActive() && !m_dm.QIntegracao().isEmpty()
                                 ? m_dm.QIntegracao().fieldByName(QStringLiteral("if_expiresin")).asDateTime()
                                 : QDateTime();
    return !expira.isValid() || expira < m_configuracao.agora().addSecs(kAntecedenciaToken);
}

void TCIfood::VerificaExpiracaoToken()
{
    // Only the holder renews on expiry.
    if (m_detentor && TokenVencendo())
        ObterToken();
}

// An answer that is not JSON returns without storing anything and raises nothing. An empty list, a
// first element that does not read as a merchant, or a failed write raise "Erro ao obter ID da
// loja". Only the first merchant of the list is kept.
void TCIfood::ObterLoja()
{
    const RespostaHttp resposta = RequisicaoJson("GET", kCaminhoLojas);
    if (!resposta.sucesso()) {
        notaSemResposta(resposta);
        throw ErroIfood(resposta.mensagemErro);
    }
    const QString texto = resposta.texto();
    const ErroIfood falha(QStringLiteral("Erro ao obter ID da loja"));
    if (texto.trimmed().isEmpty())
        throw falha;
    QString id;
    QString nome;
    try {
        const auto lido = JsonLeitura::documento(texto, QJsonValue::Array);
        if (!lido)
            return;
        const QJsonArray lojas = lido->toArray();
        if (lojas.isEmpty())
            throw falha;
        const QJsonObject primeira = JsonLeitura::elementoObjeto(lojas.first(), "merchants");
        id = textoObrigatorio(primeira, "id");
        nome = textoObrigatorio(primeira, "name");
    } catch (const JsonLeitura::ErroJson&) {
        throw falha;
    }
    try {
        m_dm.GravaIntegracao({{QStringLiteral("if_merchantid"), id}, {QStringLiteral("if_nomeloja"), nome}});
    } catch (const DbError& e) {
        GravaLogErro(kModulo, kTabela, false, e.message(), QStringLiteral("ObterLoja"));
        throw falha;
    }
}

QString TCIfood::CaminhoStatusLoja() const
{
    // The merchant id is percent-encoded, so a '/' or '?' in it stays inside one path segment.
    return QStringLiteral("/merchant/v1.0/merchants/") +
           QString::fromLatin1(QUrl::toPercentEncoding(m_dm.integracao("if_merchantid"))) +
           QStringLiteral("/status");
}

QUrl TCIfood::UrlStatusLoja() const
{
    return m_ambiente.endereco(CaminhoStatusLoja());
}

// A failed request returns false without touching the no-answer note. The memory copy is set on
// every instance, but only the holder writes the row.
bool TCIfood::ObterStatusLoja()
{
    const RespostaHttp resposta = RequisicaoJson("GET", CaminhoStatusLoja());
    const QString texto = resposta.sucesso() ? resposta.texto() : QString();
    if (texto.trimmed().isEmpty())
        return false;
    // Text that is not JSON is stored as it came (it shows as an empty status); JSON that is
    // not a non-empty list, or a list that does not read as a status, is not stored.
    std::optional<TiStatusLoja> status;
    try {
        const auto lido = JsonLeitura::documento(texto, QJsonValue::Array);
        if (lido && lido->toArray().isEmpty())
            return false;
        if (lido) {
            status = TiStatusLoja::fromJson(lido->toArray());
            if (!status)
                return false;
        }
    } catch (const JsonLeitura::ErroJson&) {
        return false;
    }
    m_statusLoja = texto;
    try {
        if (m_detentor)
            m_dm.GravaIntegracao({{QStringLiteral("statusloja"), texto}});
    } catch (const DbError& e) {
        GravaLogErro(kModulo, kTabela, false, e.message(), QStringLiteral("ObterStatusLoja"));
        return false;
    }
    // Stored text that is not JSON still returns false, since no status was read.
    return status && status->Status() == QLatin1String("OK");
}

// The row is reread before the write; a non-holder clears only its own copy.
void TCIfood::LimpaStatusLoja()
{
    m_statusLoja.clear();
    if (!m_detentor)
        return;
    m_dm.AtualizaIntegracao();
    m_dm.GravaIntegracao({{QStringLiteral("statusloja"), QString()}});
}

// The holder answers from the freshly reread row; any other instance answers from the text kept by
// its last ObterStatusLoja.
QString TCIfood::LerStatusLoja()
{
    if (!m_detentor)
        return m_statusLoja;
    m_dm.AtualizaIntegracao();
    return m_dm.integracao("statusloja");
}
