#pragma once

#include "HttpFrontEnd.h"
#include "SimulatorTypes.h"

#include <QHash>
#include <QJsonObject>
#include <QStringList>
#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

namespace ifoodsim {

struct SimulatorSettings
{
    QString clientId;
    QString clientSecret;
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 0;       // 0: a free port
    QString tlsCertificate; // PEM files; both set: HTTPS instead of HTTP
    QString tlsKey;
    int expiresInSeconds = 21600;
    quint32 seed = 1;
    double ordersPerMinute = 0; // automatic orders; 0: none
    QList<Merchant> merchants = {{QStringLiteral("9f1c2a77-5b3e-4d8a-a6f0-2e4b7c913d55"),
                                  QStringLiteral("Lanchonete Sabor da Praça")}};
    // iFood's strikes: an event delivered this many times without acknowledgement is acknowledged
    // by iFood itself (never delivered again) and earns a strike; this many strikes bring 429
    // answers to every Bearer call for penaltySeconds.
    int autoAckDeliveries = 50;
    int strikesFor429 = 100;
    int penaltySeconds = 300;

    // clientId and clientSecret from [ifood] of defaults.ini in the given folder
    // (when empty, the one the program reads: AppFiles).
    static SimulatorSettings fromDefaultsIni(const QString& folder = QString());
};

// A simulator of the iFood Merchant API on loopback, for tests, benchmarks and the demo.
// Every public member is thread-safe.
class IfoodSimulator
{
public:
    IfoodSimulator(); // settings from the program's defaults.ini
    explicit IfoodSimulator(SimulatorSettings settings);
    ~IfoodSimulator();
    IfoodSimulator(const IfoodSimulator&) = delete;
    IfoodSimulator& operator=(const IfoodSimulator&) = delete;

    bool start(QString* error = nullptr);
    void stop();
    // Starts again on the port it had before stop(), with everything it knew kept: the address
    // the program was given comes back to life (a network that returns).
    bool resume(QString* error = nullptr);
    bool isRunning() const;
    quint16 port() const;
    QString baseUrl() const; // "http://127.0.0.1:port" or "https://..."
    const SimulatorSettings& settings() const { return m_settings; }

    // Authorisation
    QString authorizationCode(const QString& userCode) const; // what the verification page shows
    IssuedTokens issueTokens();                               // a valid grant without the activation steps
    void revokeAuthorization();                               // token and Bearer requests get 401
    void expireAccessTokens();                                // current access tokens stop working
    void setExpiresIn(int seconds);

    // Orders and events
    QString addOrder(const OrderShape& shape = {}); // a generated order and its PLACED event
    QString addOrderDocument(QJsonObject document); // a given document ("id" kept or made) + PLACED
    QString addEvent(const QString& orderId, OrderStage stage);
    QString addEvent(const QString& orderId, const QString& code, const QString& fullCode);
    // An event made at `createdAt` (an older one after newer ones: out of order).
    QString addEvent(const QString& orderId, const QString& code, const QString& fullCode,
                     const QDateTime& createdAt);
    // The event with this id delivered once more: a second copy in the next batch while it is
    // pending, or again after its acknowledgement.
    void redeliverEvent(const QString& eventId);
    QJsonObject orderDocument(const QString& orderId) const;
    QStringList orderIds() const;
    QStringList pendingEventIds() const; // not acknowledged yet, in the order they arose
    void setOrderRate(double perMinute); // automatic orders (and their progress); 0 stops
    void setOrderNotFoundFirst(int k);   // order details answer 404 to the first k requests of each new order

    // Store
    void setStoreStatus(const StoreStatus& status);
    void setMerchants(const QList<Merchant>& merchants);

    // Faults
    void setFaults(Operation op, const Faults& faults);
    Faults faults(Operation op) const;
    void clearFaults();

    // Inspection
    QList<RecordedRequest> requests() const;
    QList<RecordedRequest> requests(Operation op) const;
    int requestCount(Operation op) const;
    int requestCount(const QString& path) const;
    qint64 streamedBytes() const;             // body bytes sent by trickled and oversize answers so far
    QStringList acknowledgedEventIds() const; // every id acknowledged, in the order received
    QList<EventLogEntry> eventLog() const;    // deliveries and acknowledgements, in order
    int deliveryCount(const QString& eventId) const; // deliveries without an acknowledgement between
    int strikes() const;
    // For each event acknowledged since the last clearRecords, the time from its first delivery
    // to its first acknowledgement, in ms.
    QHash<QString, qint64> deliveryToAckMs() const;
    void clearRecords();

private:
    struct Event
    {
        QString id;
        QString code;
        QString fullCode;
        QString orderId;
        QString createdAt;
        bool acknowledged = false;
        int deliveries = 0;
    };
    struct Order
    {
        QJsonObject document;
        int notFoundLeft = 0;
        OrderStage stage = OrderStage::Placed;
        bool automatic = false;
    };
    struct Activation
    {
        QString verifier;
        QString authorizationCode;
        bool used = false;
    };
    struct AccessToken
    {
        int grant = 0;
        std::chrono::steady_clock::time_point expiresAt;
    };
    struct Grant
    {
        QStringList refreshTokens; // renewals hand out new ones; the older stay valid
        bool revoked = false;
    };
    using Lock = std::unique_lock<std::mutex>;

    SimAnswer handle(RecordedRequest& request);
    Operation classify(const RecordedRequest& request, QString* pathId) const;
    bool applyFaults(Operation op, SimAnswer* answer);
    bool pause(int ms); // false when the simulator stops meanwhile
    SimAnswer answer(Operation op, const RecordedRequest& request, const QString& pathId);

    // Operations (SimulatorOperations.cpp); called with m_mutex held.
    SimAnswer userCode(const RecordedRequest& request);
    SimAnswer token(const RecordedRequest& request);
    SimAnswer merchants();
    SimAnswer polling(const RecordedRequest& request);
    // 400/403 for a poll whose x-polling-merchants is missing, too long or names a store the token
    // does not cover; none when it is right.
    std::optional<SimAnswer> pollingMerchantsRefusal(const RecordedRequest& request) const;
    SimAnswer acknowledgment(const RecordedRequest& request);
    SimAnswer orderDetails(const QString& orderId);
    SimAnswer storeStatus(const QString& merchantId);
    SimAnswer verification(const RecordedRequest& request);
    bool bearerValid(const RecordedRequest& request) const;
    IssuedTokens grantTokens(int grant);
    SimAnswer tokenAnswer(const IssuedTokens& tokens) const;
    QString randomCode(int length, const char* alphabet);

    QString addOrderLocked(QJsonObject document, bool automatic);
    QString addEventLocked(const QString& orderId, const QString& code, const QString& fullCode,
                           const QDateTime& createdAt = QDateTime::currentDateTimeUtc());
    void autoOrderLoop();
    void autoTick();
    void stopAutoOrders();

    SimulatorSettings m_settings;
    HttpFrontEnd m_front;
    quint16 m_lastPort = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake; // stop, rate changes
    bool m_stopping = false;
    std::mt19937 m_rng;

    QHash<QString, Activation> m_activations; // by user code
    std::vector<Grant> m_grants;
    QHash<QString, AccessToken> m_accessTokens;
    std::vector<Event> m_events;     // pending only
    QHash<QString, Event> m_history; // every event made, by id, to deliver again
    int m_strikes = 0;
    std::chrono::steady_clock::time_point m_penaltyUntil;
    QHash<QString, std::chrono::steady_clock::time_point> m_firstDelivery;
    QHash<QString, qint64> m_deliveryToAck;
    QHash<QString, Order> m_orders;
    QStringList m_orderIds;
    int m_orderNotFoundFirst = 0;
    StoreStatus m_storeStatus;

    std::array<Faults, kOperationCount> m_faults;
    QList<RecordedRequest> m_requests;
    int m_recordBase = 0; // requests numbered before the last clearRecords()
    QStringList m_acknowledged;
    QList<EventLogEntry> m_eventLog;

    double m_ordersPerMinute = 0;
    std::thread m_autoThread;
    bool m_autoStop = false;
};

} // namespace ifoodsim
