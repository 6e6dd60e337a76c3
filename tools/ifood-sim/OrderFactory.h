#pragma once

#include "SimulatorTypes.h"

#include <QDateTime>
#include <QJsonObject>
#include <random>

namespace ifoodsim {

// Random but reproducible identifiers: the same seed gives the same run.
QString randomUuid(std::mt19937& rng);

// Builds complete order documents in the shape of the Merchant API's order details, with totals
// and payments that add up.
class OrderFactory
{
public:
    explicit OrderFactory(std::mt19937& rng) : m_rng(rng) {}

    QJsonObject build(const QString& orderId, const Merchant& merchant, const OrderShape& shape,
                      const QDateTime& createdAtUtc);

private:
    int between(int low, int high);
    template <typename T, std::size_t N> const T& pick(const T (&items)[N])
    {
        return items[between(0, N - 1)];
    }
    double amount(double low, double high);

    QJsonObject customer();
    QJsonArray items(double* subTotal);
    QJsonObject delivery(const QDateTime& when);
    QJsonObject takeout(const QDateTime& when);
    QJsonArray benefits(double subTotal, double* total);
    QJsonObject payments(OrderShape::Payment kind, double orderAmount);
    QString cpf();

    std::mt19937& m_rng;
};

} // namespace ifoodsim
