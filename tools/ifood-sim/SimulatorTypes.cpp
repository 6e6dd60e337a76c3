/*
 * Translates operations and order stages to and from their names through two constant tables, and
 * implements RecordedRequest's lookups. operationFromName compares case-insensitively with both
 * the long and the short name of each entry, so "ACK" and "acknowledgment" both give
 * Operation::Acknowledgment, and "unknown" is accepted too. The stage functions index kStages by
 * the enum's value, so the table must list stages in OrderStage order. The request lookups scan
 * their lists in order and return the first match or an empty value.
 */
#include "SimulatorTypes.h"

#include <QStringList>

namespace ifoodsim {

namespace {

struct OperationNames
{
    Operation op;
    const char* name;
    const char* shortName;
};

constexpr OperationNames kNames[] = {
    {Operation::UserCode, "userCode", "usercode"},
    {Operation::Token, "token", "token"},
    {Operation::Merchants, "merchants", "merchants"},
    {Operation::Polling, "polling", "polling"},
    {Operation::Acknowledgment, "acknowledgment", "ack"},
    {Operation::OrderDetails, "orderDetails", "order"},
    {Operation::StoreStatus, "storeStatus", "status"},
    {Operation::Verification, "verification", "verification"},
    {Operation::Unknown, "unknown", "unknown"},
};

struct StageCodes
{
    OrderStage stage;
    const char* code;
    const char* fullCode;
};

constexpr StageCodes kStages[] = {
    {OrderStage::Placed, "PLC", "PLACED"},
    {OrderStage::Confirmed, "CFM", "CONFIRMED"},
    {OrderStage::ReadyToPickup, "RTP", "READY_TO_PICKUP"},
    {OrderStage::Dispatched, "DSP", "DISPATCHED"},
    {OrderStage::Concluded, "CON", "CONCLUDED"},
    {OrderStage::Cancelled, "CAN", "CANCELLED"},
};

} // namespace

QString operationName(Operation op)
{
    for (const auto& n : kNames) {
        if (n.op == op)
            return QString::fromLatin1(n.name);
    }
    // Reached only for an op that kNames does not list.
    return QStringLiteral("unknown");
}

bool operationFromName(const QString& name, Operation* op)
{
    for (const auto& n : kNames) {
        if (name.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String(n.shortName), Qt::CaseInsensitive) == 0) {
            *op = n.op;
            return true;
        }
    }
    return false;
}

QString stageCode(OrderStage stage)
{
    return QString::fromLatin1(kStages[int(stage)].code);
}

QString stageFullCode(OrderStage stage)
{
    return QString::fromLatin1(kStages[int(stage)].fullCode);
}

QByteArray RecordedRequest::header(const QByteArray& name) const
{
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

// Unlike header(), form names match case-sensitively; a repeated field gives its first value.
QString RecordedRequest::formValue(const QString& name) const
{
    for (const auto& f : form) {
        if (f.first == name)
            return f.second;
    }
    return {};
}

// Keeps the fields' order and duplicates as sent.
QStringList RecordedRequest::formNames() const
{
    QStringList names;
    for (const auto& f : form)
        names << f.first;
    return names;
}

} // namespace ifoodsim
