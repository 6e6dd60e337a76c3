// The answers of the simulated operations. Every function here runs with m_mutex held.
#include "IfoodSimulator.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

namespace ifoodsim {

namespace {

// Alphabet of every 64-character value drawn here: access tokens, refresh tokens and one field of
// each activation.
const char kAlphaNumeric[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// The user code is two groups of four letters from this alphabet joined by a dash, e.g. BCDF-GHJK.
const char kCodeLetters[] = "BCDFGHJKLMNPQRSTVWXZ"; // easy to read and to type

// Serialises compactly with a default status of 200 and leaves contentType as SimAnswer sets it,
// unlike page().
SimAnswer json(const QJsonDocument& doc, int status = 200)
{
    SimAnswer a;
    a.status = status;
    a.body = doc.toJson(QJsonDocument::Compact);
    return a;
}

// Every refusal has the same body shape, {"error":{"code":...,"message":...}}, so callers only
// choose the status, code and message.
SimAnswer refusal(int status, const char* code, const QString& message)
{
    return json(QJsonDocument(QJsonObject{{"error", QJsonObject{{"code", code}, {"message", message}}}}),
                status);
}

QJsonObject messageJson(const StoreMessage& m)
{
    return QJsonObject{{"title", m.title}, {"subtitle", m.subtitle}};
}

// Only the title is escaped here; content goes in as HTML, so callers escape any value they put
// into it, as verification() does.
SimAnswer page(int status, const QString& title, const QString& content)
{
    SimAnswer a;
    a.status = status;
    a.contentType = "text/html; charset=utf-8";
    a.body =
        QStringLiteral(
            "<!DOCTYPE html>\n<html lang=\"pt-BR\"><head><meta charset=\"utf-8\"><title>%1</title></head>"
            "<body><h1>%1</h1>%2</body></html>\n")
            .arg(title.toHtmlEscaped(), content)
            .toUtf8();
    return a;
}

} // namespace

// Draws each character independently and uniformly from alphabet with the shared m_rng, so every
// code drawn advances the same generator; a length of 0 gives an empty string.
QString IfoodSimulator::randomCode(int length, const char* alphabet)
{
    const int size = int(qstrlen(alphabet));
    std::uniform_int_distribution<int> pick(0, size - 1);
    QString s;
    for (int i = 0; i < length; ++i)
        s += QLatin1Char(alphabet[pick(m_rng)]);
    return s;
}

// Checks the clientId form field, stores a new activation under a fresh user code, and returns the
// code, the verifier and the verification URLs.
SimAnswer IfoodSimulator::userCode(const RecordedRequest& request)
{
    const QString clientId = request.formValue(QStringLiteral("clientId"));
    // An empty clientId is refused even when the settings have none configured.
    if (clientId.isEmpty() || clientId != m_settings.clientId)
        return refusal(401, "InvalidClient", QStringLiteral("clientId desconhecido"));
    const QString user = randomCode(4, kCodeLetters) + '-' + randomCode(4, kCodeLetters);
    Activation a{randomCode(64, kAlphaNumeric), randomCode(8, kCodeLetters), false};
    // A repeated user code replaces the earlier activation stored under that key.
    m_activations.insert(user, a);
    // verificationUrlComplete carries the user code as the code query item that verification()
    // reads back.
    const QString verificationUrl = baseUrl() + QStringLiteral("/verification");
    return json(QJsonDocument(QJsonObject{
        {"userCode", user},
        {"authorizationCodeVerifier", a.verifier},
        {"verificationUrl", verificationUrl},
        {"verificationUrlComplete", verificationUrl + QStringLiteral("?code=") + user},
        {"expiresIn", 600},
    }));
}

// Looks up the fully decoded code query item among the activations and shows its authorization
// code, whether or not that code has already been redeemed.
SimAnswer IfoodSimulator::verification(const RecordedRequest& request)
{
    const QString user = QUrlQuery(request.query).queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    const auto it = m_activations.constFind(user);
    if (it == m_activations.cend())
        return page(404, QStringLiteral("Código inválido"),
                    QStringLiteral("<p>Código de usuário desconhecido.</p>"));
    return page(200, QStringLiteral("Autorizar aplicativo"),
                QStringLiteral("<p>Código de usuário: <b>%1</b></p>"
                               "<p>Informe este código de autorização no aplicativo:</p>"
                               "<p id=\"authorization-code\">%2</p>")
                    .arg(user.toHtmlEscaped(), it->authorizationCode.toHtmlEscaped()));
}

// Checks the app credentials first, then dispatches on grantType: authorization_code redeems an
// activation, refresh_token renews an existing grant, and anything else is 400.
SimAnswer IfoodSimulator::token(const RecordedRequest& request)
{
    auto field = [&](const char* name) { return request.formValue(QLatin1String(name)); };
    // With no clientId configured, every token request is refused, which is why main() warns about
    // it at start-up.
    if (m_settings.clientId.isEmpty() || field("clientId") != m_settings.clientId ||
        field("clientSecret") != m_settings.clientSecret)
        return refusal(401, "InvalidClient", QStringLiteral("Credenciais do aplicativo inválidas"));
    const QString grantType = field("grantType");
    if (grantType == QLatin1String("authorization_code")) {
        const QString code = field("authorizationCode");
        const QString verifier = field("authorizationCodeVerifier");
        // Both the code and its verifier must match one unused activation. The first match opens a
        // new grant, which is the last element, so its index is size() - 1.
        for (Activation& a : m_activations) {
            if (!a.used && !code.isEmpty() && a.authorizationCode == code && a.verifier == verifier) {
                a.used = true; // a code is good for one token only
                m_grants.push_back(Grant{});
                return tokenAnswer(grantTokens(int(m_grants.size()) - 1));
            }
        }
        return refusal(401, "InvalidGrant", QStringLiteral("Código de autorização inválido"));
    }
    if (grantType == QLatin1String("refresh_token")) {
        const QString refresh = field("refreshToken");
        // Any refresh token ever issued to a grant keeps working, because grantTokens only appends
        // to refreshTokens; the first non-revoked grant holding the token renews.
        for (int g = 0; g < int(m_grants.size()); ++g) {
            if (!m_grants[g].revoked && !refresh.isEmpty() && m_grants[g].refreshTokens.contains(refresh))
                return tokenAnswer(grantTokens(g));
        }
        return refusal(401, "InvalidGrant", QStringLiteral("Autorização revogada ou inexistente"));
    }
    return refusal(400, "UnsupportedGrantType", QStringLiteral("grantType não suportado"));
}

// Mints a new pair for grant index grant. The access token records the grant and an expiry of now
// plus expiresInSeconds, so 21600 gives six hours on the steady clock. The refresh token is added
// to the grant's list.
IssuedTokens IfoodSimulator::grantTokens(int grant)
{
    IssuedTokens t{randomCode(64, kAlphaNumeric), randomCode(64, kAlphaNumeric)};
    m_accessTokens.insert(t.accessToken,
                          AccessToken{grant, std::chrono::steady_clock::now() +
                                                 std::chrono::seconds(m_settings.expiresInSeconds)});
    m_grants[grant].refreshTokens << t.refreshToken;
    return t;
}

// expiresIn repeats the configured lifetime, not the time left on any token.
SimAnswer IfoodSimulator::tokenAnswer(const IssuedTokens& tokens) const
{
    return json(QJsonDocument(QJsonObject{{"accessToken", tokens.accessToken},
                                          {"refreshToken", tokens.refreshToken},
                                          {"type", "bearer"},
                                          {"expiresIn", m_settings.expiresInSeconds}}));
}

// Passes only with an exact, case-sensitive "Bearer " prefix, a known access token, a non-revoked
// grant and an expiry still in the future.
bool IfoodSimulator::bearerValid(const RecordedRequest& request) const
{
    const QByteArray value = request.header("Authorization");
    if (!value.startsWith("Bearer "))
        return false;
    // mid(7) skips the seven bytes of "Bearer ", so "Bearer abc" looks up "abc".
    const auto it = m_accessTokens.constFind(QString::fromLatin1(value.mid(7)));
    return it != m_accessTokens.cend() && !m_grants[it->grant].revoked &&
           it->expiresAt > std::chrono::steady_clock::now();
}

// corporateName is derived from name, e.g. "Loja" becomes "Loja Ltda".
SimAnswer IfoodSimulator::merchants()
{
    QJsonArray list;
    for (const Merchant& m : std::as_const(m_settings.merchants))
        list.append(
            QJsonObject{{"id", m.id}, {"name", m.name}, {"corporateName", m.name + QStringLiteral(" Ltda")}});
    return json(QJsonDocument(list));
}

// Refuses when x-polling-merchants is missing or blank (400), lists more than 100 entries (400) or
// names an unconfigured merchant (403). nullopt lets polling go on.
std::optional<SimAnswer> IfoodSimulator::pollingMerchantsRefusal(const RecordedRequest& request) const
{
    const QByteArray header = request.header("x-polling-merchants");
    if (header.trimmed().isEmpty())
        return refusal(400, "BadRequest", QStringLiteral("x-polling-merchants ausente"));
    // Entries are trimmed one by one, so "m1, m2" checks m1 and m2. A trailing comma adds an empty
    // entry, which matches no merchant unless one has an empty id.
    const QList<QByteArray> ids = header.split(',');
    if (ids.size() > 100)
        return refusal(400, "BadRequest", QStringLiteral("Mais de 100 lojas em x-polling-merchants"));
    for (const QByteArray& id : ids) {
        const QString merchant = QString::fromUtf8(id.trimmed());
        const bool covered = std::any_of(m_settings.merchants.cbegin(), m_settings.merchants.cend(),
                                         [&](const Merchant& m) { return m.id == merchant; });
        if (!covered)
            return refusal(403, "Forbidden", QStringLiteral("Loja fora da autorização: %1").arg(merchant));
    }
    return std::nullopt;
}

SimAnswer IfoodSimulator::polling(const RecordedRequest& request)
{
    if (std::optional<SimAnswer> refused = pollingMerchantsRefusal(request))
        return *refused;
    const auto now = std::chrono::steady_clock::now();
    QJsonArray list;
    for (Event& e : m_events) {
        // Delivered again and again without acknowledgement: iFood acknowledges it itself.
        if (e.deliveries >= m_settings.autoAckDeliveries) {
            e.acknowledged = true;
            m_eventLog.append({EventLogEntry::AutoAcknowledged, e.id, request.number});
            // Each automatic acknowledgement is a strike, and every strikesFor429-th strike starts
            // a penalty of penaltySeconds; with 3, that is the 3rd, 6th and 9th strikes. std::max
            // keeps a setting of 0 from dividing by zero.
            if (++m_strikes % std::max(1, m_settings.strikesFor429) == 0)
                m_penaltyUntil = now + std::chrono::seconds(m_settings.penaltySeconds);
            continue;
        }
        // The check comes before the increment: with autoAckDeliveries 3, an event at 2 deliveries
        // goes out once more, and the following poll acknowledges it instead.
        ++e.deliveries;
        // Only the first delivery time is kept; acknowledgment() measures latency from it.
        if (!m_firstDelivery.contains(e.id))
            m_firstDelivery.insert(e.id, now);
        // Every event names the first configured merchant; with no merchants, value(0) yields a
        // default Merchant and an empty id.
        list.append(QJsonObject{{"id", e.id},
                                {"code", e.code},
                                {"fullCode", e.fullCode},
                                {"orderId", e.orderId},
                                {"merchantId", m_settings.merchants.value(0).id},
                                {"createdAt", e.createdAt},
                                {"salesChannel", "IFOOD"},
                                {"metadata", QJsonObject{{"CLIENT_ID", "simulador"}}}});
        m_eventLog.append({EventLogEntry::Delivered, e.id, request.number});
    }
    // Events are removed after the loop, not inside it, so the range-for over m_events stays
    // intact.
    std::erase_if(m_events, [](const Event& e) { return e.acknowledged; });
    // When nothing is delivered, the answer is 204 with an empty body rather than an empty JSON
    // list.
    if (list.isEmpty()) {
        SimAnswer none;
        none.status = 204;
        return none;
    }
    return json(QJsonDocument(list));
}

// Anything but a JSON array is 400; elements without a non-empty string id are skipped.
SimAnswer IfoodSimulator::acknowledgment(const RecordedRequest& request)
{
    const QJsonDocument doc = QJsonDocument::fromJson(request.body);
    if (!doc.isArray())
        return refusal(400, "BadRequest", QStringLiteral("Esperada uma lista de eventos"));
    const auto now = std::chrono::steady_clock::now();
    for (const QJsonValue& v : doc.array()) {
        const QString id = v.toObject().value(QLatin1String("id")).toString();
        if (id.isEmpty())
            continue;
        // Ids are recorded even when no such event is pending, so repeated or unknown ids are
        // accepted.
        m_acknowledged << id;
        m_eventLog.append({EventLogEntry::Acknowledged, id, request.number});
        const auto first = m_firstDelivery.constFind(id);
        // Latency in milliseconds from first delivery is stored once per id. The first-delivery
        // time is removed right after, so a repeated acknowledgement adds nothing.
        if (first != m_firstDelivery.cend() && !m_deliveryToAck.contains(id))
            m_deliveryToAck.insert(
                id, std::chrono::duration_cast<std::chrono::milliseconds>(now - *first).count());
        m_firstDelivery.remove(id);
        for (Event& e : m_events) {
            if (e.id == id)
                e.acknowledged = true;
        }
    }
    // Acknowledged events never come back, so long runs only keep the pending ones.
    std::erase_if(m_events, [](const Event& e) { return e.acknowledged; });
    SimAnswer accepted;
    accepted.status = 202;
    return accepted;
}

// Serves 404 as long as notFoundLeft stays above zero, counting down, e.g. 2 gives 404, 404, then
// the document.
SimAnswer IfoodSimulator::orderDetails(const QString& orderId)
{
    auto it = m_orders.find(orderId);
    if (it == m_orders.end())
        return refusal(404, "NotFound", QStringLiteral("Pedido não encontrado"));
    if (it->notFoundLeft > 0) { // iFood needs a moment after PLACED before it serves the details
        --it->notFoundLeft;
        return refusal(404, "NotFound", QStringLiteral("Pedido não encontrado"));
    }
    return json(QJsonDocument(it->document));
}

SimAnswer IfoodSimulator::storeStatus(const QString& merchantId)
{
    const bool known = std::any_of(m_settings.merchants.cbegin(), m_settings.merchants.cend(),
                                   [&](const Merchant& m) { return m.id == merchantId; });
    if (!known)
        return refusal(404, "NotFound", QStringLiteral("Loja não encontrada"));
    QJsonArray validations;
    for (const StoreMessage& v : std::as_const(m_storeStatus.validations))
        validations.append(QJsonObject{{"state", m_storeStatus.state}, {"message", messageJson(v)}});
    // available is true only for the exact state "OK"; WARNING counts as unavailable.
    const QJsonObject status{{"operation", "DELIVERY"},
                             {"salesChannel", "IFOOD"},
                             {"available", m_storeStatus.state == QLatin1String("OK")},
                             {"state", m_storeStatus.state},
                             {"message", messageJson(m_storeStatus.message)},
                             {"validations", validations}};
    return json(QJsonDocument(QJsonArray{status}));
}

// --- public authorisation controls ----------------------------------------------------------------

QString IfoodSimulator::authorizationCode(const QString& userCode) const
{
    // The public controls take the lock themselves, unlike the request handlers above.
    Lock lock(m_mutex);
    // An unknown user code yields a default Activation and so an empty code.
    return m_activations.value(userCode).authorizationCode;
}

// Opens a grant with no activation, giving valid tokens without going through userCode and token.
IssuedTokens IfoodSimulator::issueTokens()
{
    Lock lock(m_mutex);
    m_grants.push_back(Grant{});
    return grantTokens(int(m_grants.size()) - 1);
}

// Every access and refresh token then fails in bearerValid and token. Clearing the activations
// also makes pending user codes and unused authorization codes unknown.
void IfoodSimulator::revokeAuthorization()
{
    Lock lock(m_mutex);
    for (Grant& g : m_grants)
        g.revoked = true;
    m_activations.clear();
}

void IfoodSimulator::expireAccessTokens()
{
    Lock lock(m_mutex);
    // Set one second in the past so bearerValid's strict comparison fails at once; refresh tokens
    // still work.
    const auto past = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    for (AccessToken& t : m_accessTokens)
        t.expiresAt = past;
}

} // namespace ifoodsim
