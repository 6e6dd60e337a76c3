/*
 * Simulates a delivery platform's authentication, merchant, event-polling, acknowledgment and
 * order paths for tests. HttpFrontEnd calls handle on a worker thread for each request. handle
 * records the request, applies the scripted faults for its operation, then classifies it and
 * answers from in-memory orders and events. Tests add orders and events directly, or a background
 * thread adds them at a set rate. One mutex guards all the state, and one condition variable wakes
 * both the fault waits, on stop, and the auto-order thread, on a rate change or a stop.
 */
#include "IfoodSimulator.h"

#include "OrderFactory.h"
#include "platform/ini/IniFile.h"
#include "platform/os/AppFiles.h"

#include <QDir>
#include <QJsonDocument>

namespace ifoodsim {

namespace {

// Fault counter rule: 0 means off, a positive count fires that many more times (2 fires twice,
// then stops), and a negative count fires every time without being decremented.
bool takeOne(int& counter)
{
    if (counter == 0)
        return false;
    if (counter > 0)
        --counter;
    return true;
}

// Builds the body {"error":{"code":...,"message":...}} in compact JSON; an empty message is still
// written as "".
SimAnswer errorAnswer(int status, const char* code, const QString& message)
{
    SimAnswer a;
    a.status = status;
    a.body = QJsonDocument(QJsonObject{{"error", QJsonObject{{"code", code}, {"message", message}}}})
                 .toJson(QJsonDocument::Compact);
    return a;
}

} // namespace

// Only clientid and clientsecret of [ifood] are read; a missing key gives an empty string. An
// empty folder means the application's default defaults.ini.
SimulatorSettings SimulatorSettings::fromDefaultsIni(const QString& folder)
{
    const IniFile ini =
        IniFile::load(folder.isEmpty() ? AppFiles::defaultsIniPath()
                                       : QDir(folder).filePath(QStringLiteral("defaults.ini")));
    SimulatorSettings s;
    s.clientId = ini.value(QStringLiteral("ifood"), QStringLiteral("clientid")).value_or(QString());
    s.clientSecret = ini.value(QStringLiteral("ifood"), QStringLiteral("clientsecret")).value_or(QString());
    return s;
}

IfoodSimulator::IfoodSimulator() : IfoodSimulator(SimulatorSettings::fromDefaultsIni()) {}

// The random generator is seeded from settings.seed, so a fixed seed gives the same sequence of
// draws for ids, orders and error probabilities.
IfoodSimulator::IfoodSimulator(SimulatorSettings settings)
    : m_settings(std::move(settings)), m_rng(m_settings.seed)
{
    m_storeStatus.message = {QStringLiteral("Loja aberta"),
                             QStringLiteral("Dentro do horário de funcionamento")};
}

// Stopping the front end first releases held requests and joins the listener; the auto-order
// thread is joined afterwards.
IfoodSimulator::~IfoodSimulator()
{
    stop();
    stopAutoOrders();
}

// The auto-order thread is started only when the listener came up and the configured rate is
// positive.
bool IfoodSimulator::start(QString* error)
{
    const bool ok = m_front.start(
        m_settings.host, m_settings.port, m_settings.tlsCertificate, m_settings.tlsKey,
        [this](RecordedRequest& r) { return handle(r); }, error);
    if (ok && m_settings.ordersPerMinute > 0)
        setOrderRate(m_settings.ordersPerMinute);
    return ok;
}

// Restarts on the port of the last stop so clients can reconnect to the same address, then
// restores the configured port for later starts.
bool IfoodSimulator::resume(QString* error)
{
    if (isRunning())
        return true;
    const quint16 wanted = m_settings.port;
    m_settings.port = m_lastPort;
    const bool ok = start(error);
    m_settings.port = wanted;
    return ok;
}

void IfoodSimulator::stop()
{
    // Read before stopping, because the front end's port drops to 0 once it stops.
    if (m_front.isRunning())
        m_lastPort = m_front.port();
    {
        Lock lock(m_mutex);
        m_stopping = true; // releases requests held by delays and hangs
    }
    m_wake.notify_all();
    // m_stopping stays true until this returns, so a request that enters a hang or delay while the
    // listener shuts down is still released at once.
    m_front.stop();
    Lock lock(m_mutex);
    m_stopping = false;
}

bool IfoodSimulator::isRunning() const
{
    return m_front.isRunning();
}

quint16 IfoodSimulator::port() const
{
    return m_front.port();
}

qint64 IfoodSimulator::streamedBytes() const
{
    return m_front.streamedBytes();
}

QString IfoodSimulator::baseUrl() const
{
    return QStringLiteral("%1://%2:%3")
        .arg(m_front.isTls() ? QStringLiteral("https") : QStringLiteral("http"), m_settings.host)
        .arg(port());
}

// Exact paths are checked first. "/order/v1.0/orders/abc" gives OrderDetails with pathId "abc",
// but "/order/v1.0/orders/abc/x" does not, because of its second slash.
// "/merchant/v1.0/merchants/m1/status" gives StoreStatus with pathId "m1". pathId is written only
// for these two operations.
Operation IfoodSimulator::classify(const RecordedRequest& request, QString* pathId) const
{
    static const QString merchantsPath = QStringLiteral("/merchant/v1.0/merchants");
    static const QString ordersPrefix = QStringLiteral("/order/v1.0/orders/");
    const QString& p = request.path;
    if (p == QLatin1String("/authentication/v1.0/oauth/userCode"))
        return Operation::UserCode;
    if (p == QLatin1String("/authentication/v1.0/oauth/token"))
        return Operation::Token;
    if (p == merchantsPath)
        return Operation::Merchants;
    // The events module's paths and the order module's older ones.
    if (p == QLatin1String("/events/v1.0/events:polling") || p == QLatin1String("/order/v1.0/events:polling"))
        return Operation::Polling;
    if (p == QLatin1String("/events/v1.0/events/acknowledgment") ||
        p == QLatin1String("/order/v1.0/events/acknowledgment"))
        return Operation::Acknowledgment;
    if (p == QLatin1String("/verification"))
        return Operation::Verification;
    if (p.startsWith(ordersPrefix) && p.size() > ordersPrefix.size() &&
        !p.mid(ordersPrefix.size()).contains('/')) {
        *pathId = p.mid(ordersPrefix.size());
        return Operation::OrderDetails;
    }
    const QStringList parts = p.mid(merchantsPath.size() + 1).split('/');
    if (p.startsWith(merchantsPath + '/') && parts.size() == 2 && parts[1] == QLatin1String("status")) {
        *pathId = parts[0];
        return Operation::StoreStatus;
    }
    return Operation::Unknown;
}

SimAnswer IfoodSimulator::handle(RecordedRequest& request)
{
    QString pathId;
    const Operation op = classify(request, &pathId);
    request.operation = op;
    {
        Lock lock(m_mutex);
        // Numbers continue across clearRecords because m_recordBase counts the cleared requests.
        // The request is stored before any fault wait, so a hung request is already visible.
        request.number = m_recordBase + int(m_requests.size()) + 1;
        m_requests.append(request);
    }
    SimAnswer result;
    bool faulted = applyFaults(op, &result);
    Lock lock(m_mutex);
    // The lock is held from here to the return, so endpoint answers run one at a time under the
    // mutex.
    if (!faulted) {
        result = answer(op, request, pathId);
        // A document cut in half is never valid JSON, whatever its content.
        if (result.status == 200 && !result.body.isEmpty() && takeOne(m_faults[int(op)].malformedNext))
            result.body.truncate(result.body.size() / 2);
    }
    // Trickling also applies to fault answers that have a body, but never to filler. The interval
    // is at least 1 ms.
    if (result.fillerBytes == 0 && !result.body.isEmpty() && takeOne(m_faults[int(op)].trickleNext))
        result.trickleMs = std::max(1, m_faults[int(op)].trickleIntervalMs);
    // The stored copy gets the final status. After a clearRecords, m_recordBase may have passed
    // this number, which gives a negative index and skips the update.
    const int index = request.number - m_recordBase - 1; // negative when cleared meanwhile
    if (index >= 0 && index < m_requests.size())
        m_requests[index].status = result.status;
    return result;
}

// Order of precedence: hang, 429, error (counter, then probability), canned answer, oversize
// filler. A hang with hangMs > 0 becomes a bounded delay: delayMs 200 with hangMs 5000 waits 5 s
// and then answers normally. delayMs also delays fault answers. Returns true when out holds the
// answer.
bool IfoodSimulator::applyFaults(Operation op, SimAnswer* out)
{
    int delay = 0;
    bool hang = false;
    bool decided = false;
    {
        Lock lock(m_mutex);
        Faults& f = m_faults[int(op)];
        delay = f.delayMs;
        hang = takeOne(f.hangNext);
        if (hang && f.hangMs > 0) {
            hang = false;
            delay = std::max(delay, f.hangMs);
        }
        // An unbounded hang skips every other fault; its answer is set only after the stop below.
        if (hang) {
        } else if (takeOne(f.tooManyNext)) {
            *out = errorAnswer(429, "TooManyRequests", QStringLiteral("Limite de requisições excedido"));
            out->headers.append({"Retry-After", QByteArray::number(f.retryAfterSeconds)});
            decided = true;
        } else if (takeOne(f.errorNext) ||
                   (f.errorProbability > 0 &&
                    std::uniform_real_distribution<double>(0, 1)(m_rng) < f.errorProbability)) {
            *out = errorAnswer(f.errorStatus, "SimulatedFailure", QStringLiteral("Falha simulada"));
            decided = true;
        } else if (takeOne(f.cannedNext)) {
            out->status = f.cannedStatus;
            out->body = f.cannedBody;
            decided = true;
        } else if (takeOne(f.oversizeNext)) {
            out->status = 200;
            out->fillerBytes = f.oversizeBytes;
            out->fillerDeclared = f.oversizeDeclared;
            decided = true;
        }
    }
    // An unbounded hang always ends in a stop. A delay ends early only when a stop arrives during
    // it.
    const bool stopped = hang ? !pause(-1) : (delay > 0 && !pause(delay));
    if (stopped) {
        // The client gave up long ago, or the simulator is going away.
        *out = errorAnswer(503, "Stopping", QStringLiteral("Simulador encerrado"));
        return true;
    }
    return decided;
}

// Returns true when the whole time passed, false on a stop. The predicate covers spurious wakeups
// and a stop that was already set before the wait.
bool IfoodSimulator::pause(int ms)
{
    Lock lock(m_mutex);
    if (ms < 0) {
        m_wake.wait(lock, [this] { return m_stopping; });
        return false;
    }
    return !m_wake.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stopping; });
}

// Called with the mutex held. The authentication and verification paths check only their method.
// Every other path checks its method (POST for acknowledgment, GET otherwise), then the bearer
// token, then the penalty window, in that order.
SimAnswer IfoodSimulator::answer(Operation op, const RecordedRequest& request, const QString& pathId)
{
    const bool get = request.method == "GET";
    const bool post = request.method == "POST";
    switch (op) {
    case Operation::UserCode:
        return post ? userCode(request) : errorAnswer(405, "MethodNotAllowed", {});
    case Operation::Token:
        return post ? token(request) : errorAnswer(405, "MethodNotAllowed", {});
    case Operation::Verification:
        return get ? verification(request) : errorAnswer(405, "MethodNotAllowed", {});
    case Operation::Unknown:
        return errorAnswer(404, "NotFound", QStringLiteral("Recurso inexistente"));
    default:
        break;
    }
    if (op == Operation::Acknowledgment ? !post : !get)
        return errorAnswer(405, "MethodNotAllowed", {});
    if (!bearerValid(request))
        return errorAnswer(401, "Unauthorized", QStringLiteral("Token inválido ou expirado"));
    if (std::chrono::steady_clock::now() < m_penaltyUntil) {
        SimAnswer a = errorAnswer(429, "TooManyRequests", QStringLiteral("Eventos sem confirmação demais"));
        // The cast truncates, hence the +1: with 2.4 s left, Retry-After is 3.
        const auto left = std::chrono::duration_cast<std::chrono::seconds>(m_penaltyUntil -
                                                                           std::chrono::steady_clock::now());
        a.headers.append({"Retry-After", QByteArray::number(qint64(left.count()) + 1)});
        return a;
    }
    switch (op) {
    case Operation::Merchants:
        return merchants();
    case Operation::Polling:
        return polling(request);
    case Operation::Acknowledgment:
        return acknowledgment(request);
    case Operation::OrderDetails:
        return orderDetails(pathId);
    default:
        // Only StoreStatus reaches here, since every other operation returned earlier.
        return storeStatus(pathId);
    }
}

// --- orders and events -------------------------------------------------------------------------

QString IfoodSimulator::addOrder(const OrderShape& shape)
{
    // Uses the first merchant, or a default Merchant when the list is empty. The order is not
    // automatic, so autoTick never moves it on.
    Lock lock(m_mutex);
    const QString id = randomUuid(m_rng);
    OrderFactory factory(m_rng);
    return addOrderLocked(
        factory.build(id, m_settings.merchants.value(0), shape, QDateTime::currentDateTimeUtc()), false);
}

QString IfoodSimulator::addOrderDocument(QJsonObject document)
{
    Lock lock(m_mutex);
    // A repeated id replaces the stored order, is appended to m_orderIds again, and queues another
    // Placed event.
    if (document.value(QLatin1String("id")).toString().isEmpty())
        document[QLatin1String("id")] = randomUuid(m_rng);
    return addOrderLocked(document, false);
}

// The caller holds the mutex. Each order takes the current m_orderNotFoundFirst, so a later
// setOrderNotFoundFirst affects only orders added after it.
QString IfoodSimulator::addOrderLocked(QJsonObject document, bool automatic)
{
    const QString id = document.value(QLatin1String("id")).toString();
    m_orders.insert(id, Order{document, m_orderNotFoundFirst, OrderStage::Placed, automatic});
    m_orderIds.append(id);
    addEventLocked(id, stageCode(OrderStage::Placed), stageFullCode(OrderStage::Placed));
    return id;
}

QString IfoodSimulator::addEvent(const QString& orderId, OrderStage stage)
{
    Lock lock(m_mutex);
    auto it = m_orders.find(orderId);
    // An unknown order id still gets the event; there is just no stage to update.
    if (it != m_orders.end())
        it->stage = stage;
    return addEventLocked(orderId, stageCode(stage), stageFullCode(stage));
}

QString IfoodSimulator::addEvent(const QString& orderId, const QString& code, const QString& fullCode)
{
    Lock lock(m_mutex);
    return addEventLocked(orderId, code, fullCode);
}

QString IfoodSimulator::addEvent(const QString& orderId, const QString& code, const QString& fullCode,
                                 const QDateTime& createdAt)
{
    Lock lock(m_mutex);
    return addEventLocked(orderId, code, fullCode, createdAt);
}

QString IfoodSimulator::addEventLocked(const QString& orderId, const QString& code, const QString& fullCode,
                                       const QDateTime& createdAt)
{
    Event e;
    e.id = randomUuid(m_rng);
    e.code = code;
    e.fullCode = fullCode;
    e.orderId = orderId;
    // Stored in UTC with milliseconds, whatever the time zone of the given time.
    e.createdAt = createdAt.toUTC().toString(Qt::ISODateWithMs);
    m_events.push_back(e);
    // The copy in m_history survives the pending queue, so redeliverEvent can queue the event
    // again later.
    m_history.insert(e.id, e);
    return e.id;
}

void IfoodSimulator::redeliverEvent(const QString& eventId)
{
    Lock lock(m_mutex);
    // Unknown ids are ignored. A redelivered event keeps its id, so the queue may hold it twice;
    // deliveryCount takes the highest count.
    if (!m_history.contains(eventId))
        return;
    Event e = m_history.value(eventId);
    e.acknowledged = false;
    e.deliveries = 0;
    m_events.push_back(e);
}

QJsonObject IfoodSimulator::orderDocument(const QString& orderId) const
{
    Lock lock(m_mutex);
    return m_orders.value(orderId).document;
}

QStringList IfoodSimulator::orderIds() const
{
    Lock lock(m_mutex);
    return m_orderIds;
}

QStringList IfoodSimulator::pendingEventIds() const
{
    Lock lock(m_mutex);
    QStringList ids;
    for (const Event& e : m_events)
        ids << e.id;
    return ids;
}

void IfoodSimulator::setOrderNotFoundFirst(int k)
{
    Lock lock(m_mutex);
    m_orderNotFoundFirst = k;
}

void IfoodSimulator::setOrderRate(double perMinute)
{
    Lock lock(m_mutex);
    m_ordersPerMinute = perMinute;
    // Only the first positive rate starts the thread; later changes just wake the running loop. A
    // rate of 0 parks the loop in an untimed wait.
    if (perMinute > 0 && !m_autoThread.joinable()) {
        m_autoStop = false;
        m_autoThread = std::thread([this] { autoOrderLoop(); });
    }
    lock.unlock();
    m_wake.notify_all();
}

void IfoodSimulator::stopAutoOrders()
{
    {
        Lock lock(m_mutex);
        m_autoStop = true;
    }
    m_wake.notify_all();
    // After the join, the thread is no longer joinable, so a later positive setOrderRate starts a
    // new one.
    if (m_autoThread.joinable())
        m_autoThread.join();
}

// Holds the mutex except while waiting. A rate of 30 per minute gives an interval of 60000 / 30 =
// 2000 ms. A wait that ends on a stop or a rate change starts over without placing an order; a
// timeout runs autoTick with the lock held.
void IfoodSimulator::autoOrderLoop()
{
    Lock lock(m_mutex);
    while (!m_autoStop) {
        const double rate = m_ordersPerMinute;
        if (rate <= 0) {
            m_wake.wait(lock);
            continue;
        }
        const auto interval = std::chrono::milliseconds(qint64(60000.0 / rate));
        // A new rate restarts the wait; a stop ends it.
        if (m_wake.wait_for(lock, interval, [&] { return m_autoStop || m_ordersPerMinute != rate; }))
            continue;
        autoTick();
    }
}

void IfoodSimulator::autoTick()
{
    // Move the oldest open automatic order one step on, then place a new one.
    for (const QString& id : std::as_const(m_orderIds)) {
        // Only the first open automatic order in insertion order moves, and only one step: Placed
        // to Confirmed (Cancelled with a 1 in 12 chance), Confirmed to Dispatched for DELIVERY or
        // ReadyToPickup otherwise, and any later stage to Concluded.
        Order& o = m_orders[id];
        if (!o.automatic || o.stage == OrderStage::Concluded || o.stage == OrderStage::Cancelled)
            continue;
        const bool delivery =
            o.document.value(QLatin1String("orderType")).toString() == QLatin1String("DELIVERY");
        switch (o.stage) {
        case OrderStage::Placed:
            o.stage = std::uniform_int_distribution<int>(0, 11)(m_rng) == 0 ? OrderStage::Cancelled
                                                                            : OrderStage::Confirmed;
            break;
        case OrderStage::Confirmed:
            o.stage = delivery ? OrderStage::Dispatched : OrderStage::ReadyToPickup;
            break;
        default:
            o.stage = OrderStage::Concluded;
            break;
        }
        addEventLocked(id, stageCode(o.stage), stageFullCode(o.stage));
        break;
    }
    const QString id = randomUuid(m_rng);
    OrderFactory factory(m_rng);
    // A new automatic order is placed on every tick, whether or not an older one moved.
    addOrderLocked(factory.build(id, m_settings.merchants.value(0), {}, QDateTime::currentDateTimeUtc()),
                   true);
}

// --- settings of the running simulator ------------------------------------------------------------

void IfoodSimulator::setStoreStatus(const StoreStatus& status)
{
    Lock lock(m_mutex);
    m_storeStatus = status;
}

void IfoodSimulator::setMerchants(const QList<Merchant>& merchants)
{
    Lock lock(m_mutex);
    // Only orders added later take their merchant from here; stored order documents keep theirs.
    m_settings.merchants = merchants;
}

void IfoodSimulator::setExpiresIn(int seconds)
{
    Lock lock(m_mutex);
    m_settings.expiresInSeconds = seconds;
}

void IfoodSimulator::setFaults(Operation op, const Faults& faults)
{
    Lock lock(m_mutex);
    m_faults[int(op)] = faults;
}

Faults IfoodSimulator::faults(Operation op) const
{
    Lock lock(m_mutex);
    return m_faults[int(op)];
}

void IfoodSimulator::clearFaults()
{
    Lock lock(m_mutex);
    // Also resets the not-found count given to new orders; recorded requests, orders and events
    // stay.
    m_faults.fill(Faults{});
    m_orderNotFoundFirst = 0;
}

// --- inspection -----------------------------------------------------------------------------------

QList<RecordedRequest> IfoodSimulator::requests() const
{
    Lock lock(m_mutex);
    return m_requests;
}

QList<RecordedRequest> IfoodSimulator::requests(Operation op) const
{
    Lock lock(m_mutex);
    QList<RecordedRequest> list;
    for (const RecordedRequest& r : m_requests) {
        if (r.operation == op)
            list << r;
    }
    return list;
}

int IfoodSimulator::requestCount(Operation op) const
{
    // Copies the matching records only to count them.
    return int(requests(op).size());
}

int IfoodSimulator::requestCount(const QString& path) const
{
    Lock lock(m_mutex);
    // Compares the path without its query, since the query is stored apart.
    return int(std::count_if(m_requests.cbegin(), m_requests.cend(),
                             [&](const RecordedRequest& r) { return r.path == path; }));
}

QStringList IfoodSimulator::acknowledgedEventIds() const
{
    Lock lock(m_mutex);
    return m_acknowledged;
}

QList<EventLogEntry> IfoodSimulator::eventLog() const
{
    Lock lock(m_mutex);
    return m_eventLog;
}

// Takes the highest count among the queued copies of the id; an id with no queued copy gives 0.
int IfoodSimulator::deliveryCount(const QString& eventId) const
{
    Lock lock(m_mutex);
    int most = 0;
    for (const Event& e : m_events)
        if (e.id == eventId)
            most = std::max(most, e.deliveries);
    return most;
}

int IfoodSimulator::strikes() const
{
    Lock lock(m_mutex);
    return m_strikes;
}

QHash<QString, qint64> IfoodSimulator::deliveryToAckMs() const
{
    Lock lock(m_mutex);
    return m_deliveryToAck;
}

void IfoodSimulator::clearRecords()
{
    Lock lock(m_mutex);
    m_deliveryToAck.clear();
    // Request numbers continue after this: with 5 requests recorded and then cleared, the next
    // request is number 6. Orders, queued events, the history and strikes are kept.
    m_recordBase += int(m_requests.size());
    m_requests.clear();
    m_acknowledged.clear();
    m_eventLog.clear();
}

} // namespace ifoodsim
