#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

namespace ifoodsim {

// The operations of the Merchant API that the simulator answers, plus its own verification page.
enum class Operation {
    UserCode,
    Token,
    Merchants,
    Polling,
    Acknowledgment,
    OrderDetails,
    StoreStatus,
    Verification,
    Unknown,
};
inline constexpr int kOperationCount = int(Operation::Unknown) + 1;

QString operationName(Operation op);
// Accepts the names of operationName() and the short forms of the command line.
bool operationFromName(const QString& name, Operation* op);

// Misbehaviour of one operation. Counters ("...Next") are used up one request at a time;
// -1 means every request.
struct Faults
{
    int errorNext = 0;           // answer errorStatus
    double errorProbability = 0; // answer errorStatus at random (seeded)
    int errorStatus = 503;
    int delayMs = 0;       // answer late
    int hangNext = 0;      // never answer (until the simulator stops)...
    int hangMs = 0;        // ...or, when > 0, answer normally after this long
    int malformedNext = 0; // a 200 JSON answer is cut in half
    int tooManyNext = 0;   // 429 with Retry-After
    int retryAfterSeconds = 1;
    int cannedNext = 0; // answer cannedStatus/cannedBody instead of the real answer
    int cannedStatus = 200;
    QByteArray cannedBody;
    int trickleNext = 0; // the answer's body goes out one byte every trickleIntervalMs
    int trickleIntervalMs = 100;
    int oversizeNext = 0; // a 200 answer of oversizeBytes filler bytes instead of the real one
    qint64 oversizeBytes = 64LL * 1024 * 1024;
    bool oversizeDeclared = true; // with its Content-Length; false: chunked, no length
};

struct Merchant
{
    QString id;
    QString name;
};

struct StoreMessage
{
    QString title;
    QString subtitle;
};

struct StoreStatus
{
    QString state = QStringLiteral("OK"); // OK, WARNING, CLOSED, ERROR
    StoreMessage message;
    QList<StoreMessage> validations;
};

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// What the program sent, one entry per request, in arrival order.
struct RecordedRequest
{
    int number = 0; // from 1
    Operation operation = Operation::Unknown;
    QByteArray method;
    QString path;  // without the query
    QString query; // raw query text
    HeaderList headers;
    QList<QPair<QString, QString>> form; // form-encoded fields in the order sent
    QByteArray body;
    int status = 0;        // what the simulator answered (0 while pending or when it never did)
    QString tlsServerName; // SNI of an HTTPS request, empty without
    QString tlsVersion;    // e.g. "TLSv1.3"
    QDateTime receivedAtUtc;

    QByteArray header(const QByteArray& name) const; // case-insensitive, first match
    QString formValue(const QString& name) const;
    QStringList formNames() const;
};

struct EventLogEntry
{
    enum Kind { Delivered, Acknowledged, AutoAcknowledged };
    Kind kind = Delivered;
    QString eventId;
    int requestNumber = 0;
};

// The stages of an order and the event codes iFood uses for them.
enum class OrderStage { Placed, Confirmed, ReadyToPickup, Dispatched, Concluded, Cancelled };
QString stageCode(OrderStage stage);     // PLC, CFM, RTP, DSP, CON, CAN
QString stageFullCode(OrderStage stage); // PLACED, CONFIRMED, ...

// What a generated order looks like; Any lets the seeded generator choose.
struct OrderShape
{
    enum class Type { Any, Delivery, Takeout };
    enum class Timing { Any, Immediate, Scheduled };
    enum class Payment { Any, CashWithChange, CreditOnline, DebitOnDelivery, MealVoucher, Pix, Split };
    enum class Benefit { Any, None, Sponsored };
    Type type = Type::Any;
    Timing timing = Timing::Any;
    Payment payment = Payment::Any;
    Benefit benefit = Benefit::Any;
};

struct IssuedTokens
{
    QString accessToken;
    QString refreshToken;
};

} // namespace ifoodsim
