/*
 * Tests the order-service simulator over real HTTP. Each test starts a fresh IfoodSimulator in
 * init, sends requests with an httplib client through send and its helpers, and compares the
 * replies with what the simulator's own accessors report. The tests cover activation and tokens,
 * bearer and polling-header checks, event delivery and acknowledgement, strikes and 429, injected
 * faults, generated order documents, TLS, settings from defaults.ini and the standalone program.
 * Tokens usually come from issueTokens, which hands out a pair without the activation flow. Orders
 * come from addOrder, which also queues a PLACED event for polling.
 */
#include "IfoodSimulator.h"
#include "SelfSignedCertificate.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <httplib.h>
#include <optional>

using namespace ifoodsim;

// Lets Operation values travel in QTest data columns, as faultsDoWhatTheySay_data needs.
Q_DECLARE_METATYPE(ifoodsim::Operation)

namespace {

const QString kClientId = QStringLiteral("test-client");
const QString kSecret = QStringLiteral("test-secret");
// The activation test compares the recorded user-agent header with this string byte for byte.
const char kUserAgent[] = "Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0; MAAU)";
const QString kPolling = QStringLiteral("/events/v1.0/events:polling");
const QString kAck = QStringLiteral("/events/v1.0/events/acknowledgment");
const QString kToken = QStringLiteral("/authentication/v1.0/oauth/token");

// What send returns from one request, reduced to the parts the tests compare.
struct Reply
{
    int status = 0; // 0: no answer
    QByteArray body;
    // Empty when the reply has no Retry-After header.
    QByteArray retryAfter;
    // An empty or non-JSON body yields a null document, whose array() and object() are empty.
    QJsonDocument json() const { return QJsonDocument::fromJson(body); }
};

using Form = QList<QPair<QString, QString>>;

} // namespace

class TestIfoodSimulator : public QObject
{
    Q_OBJECT

    std::unique_ptr<IfoodSimulator> m_sim;

    // The fixed seed makes addOrder generate the same orders in every simulator built from these
    // settings, which sameSeedGivesTheSameOrders relies on. The activation test checks expiresIn
    // 3600 in the token reply.
    static SimulatorSettings settings()
    {
        SimulatorSettings s;
        s.clientId = kClientId;
        s.clientSecret = kSecret;
        s.expiresInSeconds = 3600;
        s.seed = 7;
        return s;
    }

    // Polls name the simulator's store in x-polling-merchants unless `merchantIds` says otherwise
    // (empty: no header).
    Reply send(const char* method, const QString& path, const QByteArray& body = {},
               const QString& token = {}, const char* contentType = "application/json", int timeoutSec = 10,
               const std::optional<QByteArray>& merchantIds = std::nullopt)
    {
        // A new client per request, so no connection is reused between calls.
        httplib::Client client(m_sim->baseUrl().toStdString());
        // The read timeout is in seconds; slowAndSilentAnswers passes 1 so that a held request
        // gives up quickly.
        client.set_read_timeout(timeoutSec, 0);
        httplib::Headers headers{{"User-Agent", kUserAgent}, {"Accept", "application/json"}};
        // With no argument, this takes the first configured merchant id. value(0) yields an empty
        // id when no merchant is configured, which, like an explicit empty array, sends no header.
        const QByteArray merchants = merchantIds.value_or(m_sim->settings().merchants.value(0).id.toUtf8());
        if (!merchants.isEmpty())
            headers.emplace("x-polling-merchants", merchants.toStdString());
        if (!token.isEmpty())
            headers.emplace("Authorization", "Bearer " + token.toStdString());
        // Any method other than GET is sent as POST with the given body and content type.
        auto res = qstrcmp(method, "GET") == 0
                       ? client.Get(path.toStdString(), headers)
                       : client.Post(path.toStdString(), headers, body.toStdString(), contentType);
        Reply r;
        // A null result means the request failed or timed out, so status stays 0.
        if (res) {
            r.status = res->status;
            r.body = QByteArray::fromStdString(res->body);
            r.retryAfter = QByteArray::fromStdString(res->get_header_value("Retry-After"));
        }
        return r;
    }
    Reply get(const QString& path, const QString& token = {}) { return send("GET", path, {}, token); }
    // Builds a form-encoded body, e.g. {{"clientId", "test-client"}, {"x", "a b"}} gives
    // clientId=test-client&x=a%20b.
    Reply postForm(const QString& path, const Form& fields)
    {
        QByteArray body;
        for (const auto& [name, value] : fields) {
            body += (body.isEmpty() ? "" : "&") + QUrl::toPercentEncoding(name) + '=' +
                    QUrl::toPercentEncoding(value);
        }
        return send("POST", path, body, {}, "application/x-www-form-urlencoded");
    }
    // The two authorization-code fields are sent empty, alongside the refresh token.
    Reply refresh(const QString& refreshToken)
    {
        return postForm(kToken, {{"grantType", "refresh_token"},
                                 {"refreshToken", refreshToken},
                                 {"clientId", kClientId},
                                 {"clientSecret", kSecret},
                                 {"authorizationCode", ""},
                                 {"authorizationCodeVerifier", ""}});
    }
    // Polls and acknowledges exactly what came back, as the program does.
    Reply pollAndAcknowledge(const QString& token)
    {
        Reply r = get(kPolling, token);
        // Acknowledges only after a 200, sending the polled body as it came, so an empty poll
        // sends nothing.
        if (r.status == 200)
            send("POST", kAck, r.body, token);
        return r;
    }
    // Returns event ids in delivery order; an empty or non-array reply gives an empty list.
    static QStringList eventIds(const Reply& r)
    {
        QStringList ids;
        for (const QJsonValue& v : r.json().array())
            ids << v[QLatin1String("id")].toString();
        return ids;
    }

private slots:
    void init()
    {
        // A fresh simulator per test, so tokens, orders, events and recorded requests never carry
        // over.
        m_sim = std::make_unique<IfoodSimulator>(settings());
        QString error;
        // start fills error on failure, and the failed check shows that message.
        QVERIFY2(m_sim->start(&error), qPrintable(error));
    }
    void cleanup() { m_sim.reset(); }

    // Walks the activation flow: user code, verification page, token, then calls made with the
    // token.
    void activationFlowGivesATokenThatPollingAccepts()
    {
        const Reply code =
            postForm(QStringLiteral("/authentication/v1.0/oauth/userCode"), {{"clientId", kClientId}});
        QCOMPARE(code.status, 200);
        const QJsonObject c = code.json().object();
        const QString userCode = c["userCode"].toString();
        const QString verifier = c["authorizationCodeVerifier"].toString();
        const QString url = c["verificationUrlComplete"].toString();
        QVERIFY(!userCode.isEmpty() && !verifier.isEmpty());
        QVERIFY2(url.startsWith(m_sim->baseUrl() + "/verification?code="), qPrintable(url));

        // The user reads the authorization code on the verification page.
        const Reply page = get(url.mid(m_sim->baseUrl().size()));
        QCOMPARE(page.status, 200);
        // Captures the text between id="authorization-code"> and the next '<'.
        const auto match =
            QRegularExpression("id=\"authorization-code\">([^<]+)<").match(QString::fromUtf8(page.body));
        QVERIFY(match.hasMatch());
        const QString authCode = match.captured(1);
        QCOMPARE(authCode, m_sim->authorizationCode(userCode));

        const Form tokenForm{{"grantType", "authorization_code"},
                             {"clientId", kClientId},
                             {"clientSecret", kSecret},
                             {"authorizationCode", authCode},
                             {"authorizationCodeVerifier", verifier}};
        const Reply tok = postForm(kToken, tokenForm);
        QCOMPARE(tok.status, 200);
        const QJsonObject t = tok.json().object();
        QCOMPARE(t["expiresIn"].toInt(), 3600);
        const QString access = t["accessToken"].toString();
        QVERIFY(!access.isEmpty() && !t["refreshToken"].toString().isEmpty());
        // The same form is refused a second time, because the authorization code is spent by its
        // first use.
        QCOMPARE(postForm(kToken, tokenForm).status, 401); // a code is good once

        const Reply merchants = get(QStringLiteral("/merchant/v1.0/merchants"), access);
        QCOMPARE(merchants.status, 200);
        QCOMPARE(merchants.json().array().at(0)["id"].toString(), settings().merchants[0].id);
        // No order has been added, so the poll answers 204 with an empty body.
        const Reply none = get(kPolling, access);
        QCOMPARE(none.status, 204);
        QVERIFY(none.body.isEmpty());

        // What the program sent is on record, form fields in the order sent.
        const RecordedRequest sent = m_sim->requests(Operation::Token).first();
        QCOMPARE(sent.formNames(), QStringList({"grantType", "clientId", "clientSecret", "authorizationCode",
                                                "authorizationCodeVerifier"}));
        QCOMPARE(sent.header("user-agent"), QByteArray(kUserAgent));
        QCOMPARE(m_sim->requests(Operation::Polling).first().header("Authorization"),
                 "Bearer " + access.toUtf8());
        // Only the single poll above was made in this test.
        QCOMPARE(m_sim->requestCount(kPolling), 1);
    }

    void tokenRefusals_data()
    {
        QTest::addColumn<QString>("grantType");
        QTest::addColumn<QString>("clientId");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<bool>("revoke");
        QTest::addColumn<int>("status");
        QTest::newRow("refresh ok") << "refresh_token" << kClientId << kSecret << false << 200;
        QTest::newRow("wrong client id") << "refresh_token"
                                         << "other" << kSecret << false << 401;
        QTest::newRow("wrong secret") << "refresh_token" << kClientId << "nope" << false << 401;
        QTest::newRow("authorisation withdrawn") << "refresh_token" << kClientId << kSecret << true << 401;
        QTest::newRow("unknown grant type") << "password" << kClientId << kSecret << false << 400;
    }
    void tokenRefusals()
    {
        QFETCH(QString, grantType);
        QFETCH(QString, clientId);
        QFETCH(QString, secret);
        QFETCH(bool, revoke);
        QFETCH(int, status);
        // Tokens are issued directly, without the activation flow; the revoke column withdraws
        // them before the refresh.
        const IssuedTokens tokens = m_sim->issueTokens();
        if (revoke)
            m_sim->revokeAuthorization();
        const Reply r = postForm(kToken, {{"grantType", grantType},
                                          {"refreshToken", tokens.refreshToken},
                                          {"clientId", clientId},
                                          {"clientSecret", secret}});
        QCOMPARE(r.status, status);
        // A successful refresh gives a new access token that polling accepts and a refresh token
        // that works once more.
        if (status == 200) {
            const QString renewed = r.json()["accessToken"].toString();
            QVERIFY(renewed != tokens.accessToken);
            QCOMPARE(get(kPolling, renewed).status, 204);
            QCOMPARE(refresh(r.json()["refreshToken"].toString()).status, 200);
        }
    }

    void bearerIsChecked_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("no header") << "none";
        QTest::newRow("unknown token") << "wrong";
        QTest::newRow("expired token") << "expired";
        QTest::newRow("authorisation withdrawn") << "revoked";
    }
    void bearerIsChecked()
    {
        QFETCH(QString, how);
        // Each row spoils the token in its own way: cleared, altered, expired on the simulator, or
        // its authorization withdrawn.
        QString token = m_sim->issueTokens().accessToken;
        if (how == "none")
            token.clear();
        else if (how == "wrong")
            token += 'x';
        else if (how == "expired")
            m_sim->expireAccessTokens();
        else
            m_sim->revokeAuthorization();
        // Adding an order gives polling an event it would deliver if the token were accepted.
        m_sim->addOrder();
        const QString orderId = m_sim->orderIds().first();
        QCOMPARE(get(kPolling, token).status, 401);
        QCOMPARE(get("/order/v1.0/orders/" + orderId, token).status, 401);
        QCOMPARE(get(QStringLiteral("/merchant/v1.0/merchants"), token).status, 401);
        QCOMPARE(send("POST", kAck, "[]", token).status, 401);
        // The refused requests delivered and acknowledged nothing.
        QCOMPARE(m_sim->eventLog().size(), 0);
    }

    void unacknowledgedEventsComeBackAndAcknowledgedNever()
    {
        const QString token = m_sim->issueTokens().accessToken;
        // Each addOrder queues a PLACED event, so with the CONFIRMED one there are three events,
        // in the order they were added.
        const QString a = m_sim->addOrder();
        const QString b = m_sim->addOrder();
        const QString cfm = m_sim->addEvent(a, OrderStage::Confirmed);

        const Reply first = get(kPolling, token);
        QCOMPARE(first.status, 200);
        const QJsonArray events = first.json().array();
        QCOMPARE(events.size(), 3);
        const QJsonObject placed = events[0].toObject();
        QCOMPARE(placed["orderId"].toString(), a);
        QCOMPARE(placed["code"].toString(), "PLC");
        QCOMPARE(placed["fullCode"].toString(), "PLACED");
        QVERIFY(!placed["createdAt"].toString().isEmpty());
        QCOMPARE(events[2]["fullCode"].toString(), "CONFIRMED");

        // Acknowledge only the first event: the other two are delivered again.
        const QByteArray one = QJsonDocument(QJsonArray{events[0]}).toJson();
        // 202 is the accepted reply to an acknowledgement.
        QCOMPARE(send("POST", kAck, one, token).status, 202);
        const Reply second = pollAndAcknowledge(token);
        // The second poll delivers the two unacknowledged events in the same order, and
        // acknowledges them.
        QCOMPARE(eventIds(second), eventIds(first).mid(1));
        QCOMPARE(get(kPolling, token).status, 204);

        const QString dsp = m_sim->addEvent(b, OrderStage::Dispatched);
        QCOMPARE(eventIds(pollAndAcknowledge(token)), QStringList{dsp});
        // Acknowledged ids keep acknowledgement order: the three first events, then the dispatch.
        QCOMPARE(m_sim->acknowledgedEventIds(), eventIds(first) << dsp);
        QVERIFY(m_sim->acknowledgedEventIds().contains(cfm));
        QVERIFY(m_sim->pendingEventIds().isEmpty());

        // The log shows every delivery before its acknowledgement.
        const QList<EventLogEntry> log = m_sim->eventLog();
        // find_if stops at the event's earliest delivery in the log, which must come from an
        // earlier request than the acknowledgement.
        for (const EventLogEntry& e : log) {
            if (e.kind != EventLogEntry::Acknowledged)
                continue;
            const auto delivered = std::find_if(log.begin(), log.end(), [&](const EventLogEntry& d) {
                return d.kind == EventLogEntry::Delivered && d.eventId == e.eventId;
            });
            QVERIFY(delivered != log.end() && delivered->requestNumber < e.requestNumber);
        }
        // An object instead of an array of events is refused with 400.
        QCOMPARE(send("POST", kAck, "{\"id\":1}", token).status, 400);
    }

    // Polls are refused without x-polling-merchants, with more than 100 stores in it, or with a
    // store the token does not cover; the order module's older paths are served too.
    void pollingMerchantsHeader_data()
    {
        QTest::addColumn<QByteArray>("merchantIds"); // empty: no header
        QTest::addColumn<int>("status");
        const QByteArray own = settings().merchants.value(0).id.toUtf8();
        QByteArrayList many;
        // 101 copies of the store's own id, one more than the 100 allowed.
        for (int i = 0; i < 101; ++i)
            many << own;
        QTest::newRow("own store") << own << 204;
        QTest::newRow("missing") << QByteArray() << 400;
        QTest::newRow("101 stores") << many.join(',') << 400;
        // A store the token does not cover is refused with 403 rather than 400.
        QTest::newRow("another store") << QByteArray("outra-loja") << 403;
    }
    void pollingMerchantsHeader()
    {
        QFETCH(QByteArray, merchantIds);
        QFETCH(int, status);
        const QString token = m_sim->issueTokens().accessToken;
        // Both polling paths must give the same status for each row.
        for (const QString& path : {kPolling, QStringLiteral("/order/v1.0/events:polling")})
            QCOMPARE(send("GET", path, {}, token, "application/json", 10, merchantIds).status, status);
    }

    // Duplicates and events out of order, as iFood may deliver them.
    void redeliveredAndOlderEvents()
    {
        const QString token = m_sim->issueTokens().accessToken;
        const QString order = m_sim->addOrder();
        // The PLACED event that addOrder queued.
        const QString placed = m_sim->pendingEventIds().constFirst();
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-30);
        // A CONFIRMED event dated 30 seconds back, so it is older than the PLACED event queued
        // before it.
        const QString older = m_sim->addEvent(order, "CFM", "CONFIRMED", before);
        m_sim->redeliverEvent(placed);
        // Three events come back: the PLACED one, the older CONFIRMED, and the PLACED again under
        // the same id.
        const QJsonArray events = pollAndAcknowledge(token).json().array();
        QCOMPARE(events.size(), 3);
        QCOMPARE(events[2]["id"].toString(), placed);
        QCOMPARE(events[1]["createdAt"].toString(), before.toString(Qt::ISODateWithMs));
        // Delivery order follows when events were queued, not their createdAt. ISO strings in one
        // format compare like the times, so the second event is older than the first.
        QVERIFY(events[1]["createdAt"].toString() < events[0]["createdAt"].toString());
        QCOMPARE(events[0]["metadata"].toObject()["CLIENT_ID"].toString(), "simulador");
        // The acknowledgement covered the duplicate as well, so nothing is pending.
        QCOMPARE(get(kPolling, token).status, 204);
        m_sim->redeliverEvent(older); // after its acknowledgement
        // A redelivery after acknowledgement is delivered again, alone.
        QCOMPARE(eventIds(get(kPolling, token)), QStringList{older});
    }

    // An event delivered again and again without acknowledgement is acknowledged by iFood itself
    // with a strike; enough strikes bring 429 for a while. The time from delivery to
    // acknowledgement is kept per event.
    void strikesAndThe429()
    {
        SimulatorSettings s = settings();
        // Trace: polls 1 and 2 deliver both events. On poll 3 each event has reached 2 deliveries,
        // so the simulator acknowledges it with a strike, giving 2 strikes and a 204. Poll 4 then
        // meets strikesFor429 and gets 429 for penaltySeconds.
        s.autoAckDeliveries = 2;
        s.strikesFor429 = 2;
        s.penaltySeconds = 60;
        // Replaces the simulator from init with one built from these settings, which must then be
        // started again.
        m_sim = std::make_unique<IfoodSimulator>(s);
        QVERIFY(m_sim->start());
        const QString token = m_sim->issueTokens().accessToken;
        m_sim->addOrder();
        m_sim->addOrder();
        const QStringList ids = m_sim->pendingEventIds();
        QCOMPARE(eventIds(get(kPolling, token)), ids);
        QCOMPARE(m_sim->deliveryCount(ids[0]), 1);
        QCOMPARE(eventIds(get(kPolling, token)), ids);
        QCOMPARE(m_sim->strikes(), 0);
        QCOMPARE(get(kPolling, token).status, 204); // both acknowledged by iFood
        QCOMPARE(m_sim->strikes(), 2);
        const Reply limited = get(kPolling, token);
        QCOMPARE(limited.status, 429);
        QVERIFY(limited.retryAfter.toInt() > 0);
        // The client acknowledged nothing, so no delivery-to-acknowledgement time was kept.
        QVERIFY(m_sim->deliveryToAckMs().isEmpty());

        // init replaces this simulator with a fresh one on the default settings, so strikes start
        // again at 0.
        init();
        const QString token2 = m_sim->issueTokens().accessToken;
        m_sim->addOrder();
        pollAndAcknowledge(token2);
        const QHash<QString, qint64> times = m_sim->deliveryToAckMs();
        QCOMPARE(times.size(), 1);
        // One event acknowledged by the client gives one non-negative time in milliseconds.
        QVERIFY(times.constBegin().value() >= 0);
        QCOMPARE(m_sim->strikes(), 0);
    }

    // Details that hang for a given time, then answer.
    void detailsHangForAWhile()
    {
        const QString token = m_sim->issueTokens().accessToken;
        const QString id = m_sim->addOrder();
        Faults hang;
        // Holds the next details request for 300 ms and then lets it answer; the check below
        // allows 50 ms of timer slack.
        hang.hangNext = 1;
        hang.hangMs = 300;
        m_sim->setFaults(Operation::OrderDetails, hang);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(get("/order/v1.0/orders/" + id, token).status, 200);
        QVERIFY(timer.elapsed() >= 250);
        // The one request spends the hang counter.
        QCOMPARE(m_sim->faults(Operation::OrderDetails).hangNext, 0);
    }

    void orderDetailsComeAfterTheFirstNotFounds()
    {
        const QString token = m_sim->issueTokens().accessToken;
        // Set before addOrder; the first two detail requests for the order answer 404.
        m_sim->setOrderNotFoundFirst(2);
        const QString id = m_sim->addOrder();
        const QString path = "/order/v1.0/orders/" + id;
        QCOMPARE(get(path, token).status, 404);
        QCOMPARE(get(path, token).status, 404);
        const Reply r = get(path, token);
        QCOMPARE(r.status, 200);
        // The third answer is the same document that orderDocument returns for the order.
        QCOMPARE(r.json().object(), m_sim->orderDocument(id));
        QCOMPARE(get(QStringLiteral("/order/v1.0/orders/no-such-order"), token).status, 404);
    }

    // Enum values pass through the data columns as int and are cast back in the test.
    void generatedOrdersAreCompleteAndAddUp_data()
    {
        using S = OrderShape;
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("timing");
        QTest::addColumn<int>("payment");
        QTest::addColumn<int>("benefit");
        QTest::newRow("delivery, cash with change")
            << int(S::Type::Delivery) << int(S::Timing::Immediate) << int(S::Payment::CashWithChange)
            << int(S::Benefit::Sponsored);
        QTest::newRow("takeout, scheduled, credit online")
            << int(S::Type::Takeout) << int(S::Timing::Scheduled) << int(S::Payment::CreditOnline)
            << int(S::Benefit::None);
        QTest::newRow("delivery, meal voucher") << int(S::Type::Delivery) << int(S::Timing::Immediate)
                                                << int(S::Payment::MealVoucher) << int(S::Benefit::None);
        QTest::newRow("split wallet and cash") << int(S::Type::Takeout) << int(S::Timing::Immediate)
                                               << int(S::Payment::Split) << int(S::Benefit::Sponsored);
    }
    void generatedOrdersAreCompleteAndAddUp()
    {
        QFETCH(int, type);
        QFETCH(int, timing);
        QFETCH(int, payment);
        QFETCH(int, benefit);
        const OrderShape shape{OrderShape::Type(type), OrderShape::Timing(timing),
                               OrderShape::Payment(payment), OrderShape::Benefit(benefit)};
        // Ten orders per shape, so the seeded generator varies items, options and amounts.
        for (int i = 0; i < 10; ++i) {
            const QJsonObject o = m_sim->orderDocument(m_sim->addOrder(shape));
            const bool delivery = shape.type == OrderShape::Type::Delivery;
            QCOMPARE(o["orderType"].toString(), delivery ? "DELIVERY" : "TAKEOUT");
            QCOMPARE(o.contains("delivery"), delivery);
            QCOMPARE(o.contains("takeout"), !delivery);
            QCOMPARE(o.contains("schedule"), shape.timing == OrderShape::Timing::Scheduled);
            QVERIFY(!o["displayId"].toString().isEmpty());
            QVERIFY(QDateTime::fromString(o["createdAt"].toString(), Qt::ISODateWithMs).isValid());
            QVERIFY(!o["customer"]["name"].toString().isEmpty());
            if (delivery)
                QVERIFY(!o["delivery"]["deliveryAddress"]["streetName"].toString().isEmpty());

            double items = 0;
            for (const QJsonValue& item : o["items"].toArray()) {
                double options = 0;
                for (const QJsonValue& opt : item["options"].toArray())
                    options += opt["price"].toDouble();
                // Example: unitPrice 10.00 with options of 2.50 and quantity 2 gives
                // round(2500)/100 = 25.00.
                QCOMPARE(item["totalPrice"].toDouble(), std::round((item["unitPrice"].toDouble() + options) *
                                                                   item["quantity"].toDouble() * 100) /
                                                            100);
                items += item["totalPrice"].toDouble();
            }
            const QJsonObject total = o["total"].toObject();
            // Sums are compared within half a cent to allow for rounding of doubles.
            QVERIFY(std::abs(total["subTotal"].toDouble() - items) < 0.005);
            double sponsored = 0;
            // With no benefits key the lookup is undefined and the array empty, so sponsored stays
            // 0.
            for (const QJsonValue& s : o["benefits"][0]["sponsorshipValues"].toArray())
                sponsored += s["value"].toDouble();
            QCOMPARE(o.contains("benefits"), shape.benefit == OrderShape::Benefit::Sponsored);
            QVERIFY(std::abs(total["benefits"].toDouble() - sponsored) < 0.005);
            const double amount = total["orderAmount"].toDouble();
            // orderAmount = subTotal + deliveryFee + additionalFees - benefits, e.g. 50 + 8 + 0 -
            // 5 = 53.
            QVERIFY(std::abs(total["subTotal"].toDouble() + total["deliveryFee"].toDouble() +
                             total["additionalFees"].toDouble() - total["benefits"].toDouble() - amount) <
                    0.005);

            const QJsonObject payments = o["payments"].toObject();
            double paid = 0;
            for (const QJsonValue& m : payments["methods"].toArray()) {
                paid += m["value"].toDouble();
                // A cash payment with change names an amount above the value due.
                if (m["method"].toString() == "CASH")
                    QVERIFY(m["cash"]["changeFor"].toDouble() > m["value"].toDouble());
            }
            QVERIFY(std::abs(paid - amount) < 0.005);
            // Prepaid and pending together make up the order amount.
            QVERIFY(std::abs(payments["prepaid"].toDouble() + payments["pending"].toDouble() - amount) <
                    0.005);
        }
    }

    void sameSeedGivesTheSameOrders()
    {
        // Neither simulator is started, because orders are generated without HTTP.
        IfoodSimulator other(settings());
        IfoodSimulator first(settings());
        for (int i = 0; i < 3; ++i) {
            QJsonObject a = first.orderDocument(first.addOrder());
            QJsonObject b = other.orderDocument(other.addOrder());
            for (QJsonObject* o : {&a, &b}) { // times come from the clock
                for (const char* key :
                     {"createdAt", "preparationStartDateTime", "customer", "delivery", "takeout", "schedule"})
                    o->remove(QLatin1String(key));
            }
            // Everything left, such as items, totals and payments, must match field for field.
            QCOMPARE(a, b);
        }
    }

    void automaticOrdersArriveAtTheRate()
    {
        m_sim->setOrderRate(6000); // one every 10 ms
        QTRY_VERIFY_WITH_TIMEOUT(m_sim->orderIds().size() >= 5, 10000);
        // Rate 0 stops automatic orders.
        m_sim->setOrderRate(0);
        const QString token = m_sim->issueTokens().accessToken;
        const QJsonArray events = get(kPolling, token).json().array();
        QVERIFY(events.size() >= 5);
        // Automatic orders also move past PLACED, so some event with another code shows up.
        QVERIFY(std::any_of(events.begin(), events.end(),
                            [](const QJsonValue& e) { return e["code"].toString() != "PLC"; }));
    }

    void faultsDoWhatTheySay_data()
    {
        QTest::addColumn<Operation>("op");
        QTest::addColumn<Faults>("faults");
        QTest::addColumn<QList<int>>("statuses");
        Faults twoErrors;
        // errorNext without errorStatus answers 503, and then the operation works again.
        twoErrors.errorNext = 2;
        QTest::newRow("next 2 fail") << Operation::Polling << twoErrors << QList<int>{503, 503, 204};
        Faults always;
        // Probability 1.0 fails every request with errorStatus.
        always.errorProbability = 1.0;
        always.errorStatus = 500;
        QTest::newRow("always fail") << Operation::Merchants << always << QList<int>{500, 500, 500};
        Faults token401;
        token401.errorNext = 1;
        token401.errorStatus = 401;
        QTest::newRow("token 401") << Operation::Token << token401 << QList<int>{401, 200};
        Faults tooMany;
        tooMany.tooManyNext = 1;
        // The 429 carries Retry-After: 7, which the test checks.
        tooMany.retryAfterSeconds = 7;
        QTest::newRow("429") << Operation::StoreStatus << tooMany << QList<int>{429, 200};
        Faults canned;
        canned.cannedNext = 1;
        // The canned body is sent once with status 200 in place of the real answer.
        canned.cannedBody = "{\"not\":\"an array\"}";
        QTest::newRow("canned object") << Operation::Merchants << canned << QList<int>{200, 200};
    }
    void faultsDoWhatTheySay()
    {
        QFETCH(Operation, op);
        QFETCH(Faults, faults);
        QFETCH(QList<int>, statuses);
        const IssuedTokens tokens = m_sim->issueTokens();
        m_sim->setFaults(op, faults);
        const QString merchant = settings().merchants[0].id;
        // One request per expected status, in order, through the path that matches the operation.
        for (int i = 0; i < statuses.size(); ++i) {
            Reply r;
            if (op == Operation::Token)
                r = refresh(tokens.refreshToken);
            else if (op == Operation::Polling)
                r = get(kPolling, tokens.accessToken);
            else if (op == Operation::Merchants)
                r = get(QStringLiteral("/merchant/v1.0/merchants"), tokens.accessToken);
            else
                r = get("/merchant/v1.0/merchants/" + merchant + "/status", tokens.accessToken);
            QCOMPARE(r.status, statuses[i]);
            if (r.status == 429)
                QCOMPARE(r.retryAfter, "7");
            // The canned body is checked on the first reply only.
            if (i == 0 && faults.cannedNext)
                QCOMPARE(r.body, faults.cannedBody);
        }
        // requestCount counts the faulted requests too.
        QCOMPARE(m_sim->requestCount(op), statuses.size());
    }

    void malformedOrderDocumentIsNotJson()
    {
        const QString token = m_sim->issueTokens().accessToken;
        const QString id = m_sim->addOrder();
        Faults f;
        // The next details reply is 200 with a body that does not parse as JSON; the one after is
        // a proper object.
        f.malformedNext = 1;
        m_sim->setFaults(Operation::OrderDetails, f);
        const Reply bad = get("/order/v1.0/orders/" + id, token);
        QCOMPARE(bad.status, 200);
        QJsonParseError error;
        QJsonDocument::fromJson(bad.body, &error);
        QVERIFY(error.error != QJsonParseError::NoError);
        QVERIFY(get("/order/v1.0/orders/" + id, token).json().isObject());
    }

    void slowAndSilentAnswers()
    {
        const QString token = m_sim->issueTokens().accessToken;
        Faults slow;
        // Every polling reply waits 300 ms, and the check allows 50 ms of timer slack.
        slow.delayMs = 300;
        m_sim->setFaults(Operation::Polling, slow);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(get(kPolling, token).status, 204);
        QVERIFY(timer.elapsed() >= 250);

        Faults silent;
        // The next merchants request is held without an answer, so the 1-second read timeout
        // leaves status 0.
        silent.hangNext = 1;
        m_sim->setFaults(Operation::Merchants, silent);
        const Reply none = send("GET", QStringLiteral("/merchant/v1.0/merchants"), {}, token, "", 1);
        QCOMPARE(none.status, 0);
        // The hang covered one request, so the next one is answered.
        QCOMPARE(get(QStringLiteral("/merchant/v1.0/merchants"), token).status, 200);
        m_sim->stop(); // releases the request still held
        QVERIFY(!m_sim->isRunning());
    }

    void storeStatusAnswersWhatWasSet()
    {
        const QString token = m_sim->issueTokens().accessToken;
        // Sets the state, the message title and subtitle, and a list of validations, each with its
        // own title and subtitle.
        m_sim->setStoreStatus(
            {"CLOSED",
             {"Loja fechada", "Fora do horário"},
             {{"Sem conexão", "Verifique a internet"}, {"Fora do horário", "Abre às 18h"}}});
        const QString merchant = settings().merchants[0].id;
        const Reply r = get("/merchant/v1.0/merchants/" + merchant + "/status", token);
        QCOMPARE(r.status, 200);
        const QJsonObject first = r.json().array().first().toObject();
        QCOMPARE(first["state"].toString(), "CLOSED");
        QCOMPARE(first["message"]["title"].toString(), QString::fromUtf8("Loja fechada"));
        QCOMPARE(first["validations"].toArray().size(), 2);
        QCOMPARE(first["validations"][1]["message"]["subtitle"].toString(), QString::fromUtf8("Abre às 18h"));
        // Only the configured store has a status; any other id gives 404.
        QCOMPARE(get(QStringLiteral("/merchant/v1.0/merchants/other/status"), token).status, 404);
    }

    void httpsWithServerName()
    {
        QTemporaryDir dir;
        const QString cert = dir.filePath("cert.pem"), key = dir.filePath("key.pem");
        // The certificate file also serves the client below as its authority.
        QVERIFY(writeSelfSignedCertificate(cert, key));
        SimulatorSettings s = settings();
        s.tlsCertificate = cert;
        s.tlsKey = key;
        IfoodSimulator tls(s);
        QVERIFY(tls.start());
        QVERIFY(tls.baseUrl().startsWith("https://"));

        // The client connects by name, so verification checks the certificate against localhost
        // and the name goes out as SNI.
        httplib::SSLClient client("localhost", tls.port());
        client.set_ca_cert_path(cert.toStdString());
        client.enable_server_certificate_verification(true);
        const auto res = client.Get("/merchant/v1.0/merchants");
        QVERIFY(res);
        // No token is sent, so the reply is 401, but the request is still recorded with its TLS
        // details.
        QCOMPARE(res->status, 401);
        const RecordedRequest r = tls.requests().first();
        QCOMPARE(r.tlsServerName, "localhost");
        QVERIFY2(r.tlsVersion == "TLSv1.2" || r.tlsVersion == "TLSv1.3", qPrintable(r.tlsVersion));

        SimulatorSettings badKey = s;
        // A key file that does not exist makes start fail.
        badKey.tlsKey = dir.filePath("missing.pem");
        IfoodSimulator broken(badKey);
        QVERIFY(!broken.start());
    }

    void settingsComeFromDefaultsIni()
    {
        QTemporaryDir dir;
        QFile ini(dir.filePath("defaults.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The [ifood] group's clientid and clientsecret keys become the client credentials.
        ini.write("[ifood]\nclientid=abc-123\nclientsecret=s3cr3t\n");
        ini.close();
        const SimulatorSettings s = SimulatorSettings::fromDefaultsIni(dir.path());
        QCOMPARE(s.clientId, "abc-123");
        QCOMPARE(s.clientSecret, "s3cr3t");
    }

    void programPrintsItsAddressAndTakesFaultOptions()
    {
        QProcess sim;
        // Runs the simulator program from the test's own folder; --fail polling:1 fails the first
        // poll.
        sim.start(QCoreApplication::applicationDirPath() + "/ifood-sim",
                  {"--fail", "polling:1", "--orders", "2", "--client-id", "x", "--client-secret", "y"});
        QVERIFY(sim.waitForReadyRead(10000));
        // The program's first output line is its base URL.
        const QString base = QString::fromUtf8(sim.readLine()).trimmed();
        QVERIFY2(base.startsWith("http://127.0.0.1:"), qPrintable(base));
        httplib::Client client(base.toStdString());
        const auto code = client.Post("/authentication/v1.0/oauth/userCode", "clientId=x",
                                      "application/x-www-form-urlencoded");
        QVERIFY(code);
        QCOMPARE(code->status, 200);
        // The failing poll answers 503 before any token check; the next one, which has no token,
        // gets 401.
        QCOMPARE(client.Get(kPolling.toStdString())->status, 503);
        QCOMPARE(client.Get(kPolling.toStdString())->status, 401);
        // kill, then waitForFinished, so the process is reaped before QProcess is destroyed.
        sim.kill();
        sim.waitForFinished();
    }
};

// A QCoreApplication-based main runs every private slot.
QTEST_GUILESS_MAIN(TestIfoodSimulator)
#include "tst_ifoodsimulator.moc"
