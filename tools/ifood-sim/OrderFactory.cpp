/*
 * Builds random order documents that a seed can reproduce. build draws the type, timing, benefit
 * and payment wherever the OrderShape says Any, then fills in customer, delivery or takeout,
 * items, fees, benefits and payments from fixed tables. Every random value comes from the shared
 * m_rng through between, amount and pick, so the order of these calls decides which values a seed
 * produces. Money goes through cents at each sum so that totals, sponsor shares and payment parts
 * agree to two decimals.
 */
#include "OrderFactory.h"

#include <QJsonArray>
#include <cmath>

namespace ifoodsim {

namespace {

// Rounds to two decimals half away from zero, e.g. 19.899999 → round(1989.9999) = 1990 → 19.90.
double cents(double value)
{
    return std::round(value * 100.0) / 100.0;
}

// ISO 8601 in UTC with milliseconds, the form every timestamp in the document takes.
QString isoUtc(const QDateTime& t)
{
    return t.toUTC().toString(Qt::ISODateWithMs);
}

struct OptionEntry
{
    const char* name;
    const char* code;
    double price;
};

// Each entry lists exactly three options; items() takes its options from the front of this array.
struct MenuEntry
{
    const char* name;
    const char* code;
    double price;
    OptionEntry options[3];
};

const MenuEntry kMenu[] = {
    {"X-Búrguer Clássico",
     "LANCHE01",
     24.90,
     {{"Bacon extra", "ADC01", 4.50}, {"Queijo cheddar", "ADC02", 3.00}, {"Ovo", "ADC03", 2.00}}},
    {"Pizza Calabresa Grande",
     "PIZZA08",
     54.00,
     {{"Borda de catupiry", "BRD01", 9.00}, {"Azeitonas", "ADC10", 2.50}, {"Cebola roxa", "ADC11", 1.50}}},
    {"Açaí 500 ml",
     "ACAI500",
     19.90,
     {{"Granola", "ACP01", 1.50}, {"Leite condensado", "ACP02", 2.00}, {"Morango", "ACP03", 3.00}}},
    {"Coxinha de Frango",
     "SALG02",
     7.50,
     {{"Catupiry", "SALG02C", 1.00}, {"Molho de pimenta", "MOL01", 0.00}, {"Maionese verde", "MOL02", 0.50}}},
    {"Refrigerante Lata 350 ml",
     "BEB01",
     6.00,
     {{"Gelo e limão", "BEB01G", 0.00}, {"Copo", "BEB01C", 0.00}, {"Canudo", "BEB01K", 0.00}}},
    {"Prato Feito com Filé de Frango",
     "PF03",
     32.00,
     {{"Feijão tropeiro", "PFA1", 5.00}, {"Farofa", "PFA2", 2.00}, {"Salada", "PFA3", 3.50}}},
};

struct Address
{
    const char* street;
    const char* neighborhood;
    const char* city;
    const char* state;
    const char* postalCode;
};

const Address kAddresses[] = {
    {"Rua das Acácias", "Jardim São Paulo", "São Paulo", "SP", "02043000"},
    {"Avenida Getúlio Vargas", "Centro", "Alta Floresta D'Oeste", "RO", "76954000"},
    {"Rua Coronel Antônio Luz", "Funcionários", "Belo Horizonte", "MG", "30140120"},
    {"Travessa Padre Eutíquio", "Batista Campos", "Belém", "PA", "66033000"},
};

const char* const kCustomers[] = {"João da Silva", "Maria Conceição Araújo", "Pedro Henrique Gonçalves",
                                  "Ana Luísa Ribeiro", "Luiz Fernando D'Ávila"};
const char* const kCardBrands[] = {"VISA", "MASTERCARD", "ELO", "AMEX", "HIPERCARD"};
const char* const kVoucherBrands[] = {"TICKET", "SODEXO", "VR", "ALELO"};
const char* const kObservations[] = {"", "Sem cebola, por favor.", "Tocar o interfone 2 vezes.",
                                     "Entregar na portaria."};

// The "prepaid" flag always equals online, so only ONLINE methods count as paid in advance.
QJsonObject paymentMethod(const char* method, double value, bool online)
{
    return QJsonObject{{"value", value},
                       {"currency", "BRL"},
                       {"method", method},
                       {"type", online ? "ONLINE" : "OFFLINE"},
                       {"prepaid", online}};
}

} // namespace

// Writes 32 hex digits and puts a hyphen before digits 8, 12, 16 and 20, which gives the
// 8-4-4-4-12 layout; digit 16 keeps only its two low random bits above the forced 8, so it is 8 to
// b.
QString randomUuid(std::mt19937& rng)
{
    std::uniform_int_distribution<int> hex(0, 15);
    QString s;
    for (int i = 0; i < 32; ++i) {
        int digit = hex(rng);
        if (i == 12)
            digit = 4; // version 4
        else if (i == 16)
            digit = 8 + (digit & 3); // RFC 4122 variant
        if (i == 8 || i == 12 || i == 16 || i == 20)
            s += QLatin1Char('-');
        s += QString::number(digit, 16);
    }
    return s;
}

// Both bounds are inclusive, e.g. between(0, 3) returns 0, 1, 2 or 3.
int OrderFactory::between(int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(m_rng);
}

// The draw is rounded to cents, so the result can equal high.
double OrderFactory::amount(double low, double high)
{
    return cents(std::uniform_real_distribution<double>(low, high)(m_rng));
}

QJsonObject OrderFactory::build(const QString& orderId, const Merchant& merchant, const OrderShape& shape,
                                const QDateTime& createdAtUtc)
{
    using S = OrderShape;
    // With Any, 3 of the 4 outcomes of between(0, 3) give DELIVERY.
    const bool isDelivery = shape.type == S::Type::Any ? between(0, 3) != 0 : shape.type == S::Type::Delivery;
    // With Any, 1 draw in 5 is SCHEDULED.
    const bool scheduled =
        shape.timing == S::Timing::Any ? between(0, 4) == 0 : shape.timing == S::Timing::Scheduled;

    QJsonObject order{
        {"id", orderId},
        {"displayId", QString::number(between(1000, 9999))},
        {"orderType", isDelivery ? "DELIVERY" : "TAKEOUT"},
        {"orderTiming", scheduled ? "SCHEDULED" : "IMMEDIATE"},
        {"salesChannel", "IFOOD"},
        {"category", "FOOD"},
        {"isTest", false},
        {"createdAt", isoUtc(createdAtUtc)},
        {"merchant", QJsonObject{{"id", merchant.id}, {"name", merchant.name}}},
        {"customer", customer()},
    };

    // Immediate orders are ready 45 min (delivery) or 20 min (takeout) after creation. A scheduled
    // order created at 12:00 that draws 3 starts its window at 15:00, is ready at 15:30, and
    // starts preparation at 14:40.
    QDateTime ready = createdAtUtc.addSecs(isDelivery ? 45 * 60 : 20 * 60);
    QDateTime preparationStart = createdAtUtc;
    if (scheduled) {
        const QDateTime start = createdAtUtc.addSecs(between(2, 6) * 3600);
        ready = start.addSecs(30 * 60);
        preparationStart = start.addSecs(-20 * 60);
        order["schedule"] =
            QJsonObject{{"deliveryDateTimeStart", isoUtc(start)}, {"deliveryDateTimeEnd", isoUtc(ready)}};
    }
    order["preparationStartDateTime"] = isoUtc(preparationStart);
    if (isDelivery)
        order["delivery"] = delivery(ready);
    else
        order["takeout"] = takeout(ready);

    // items() adds up the subtotal through the pointer as it builds each item.
    double subTotal = 0;
    order["items"] = items(&subTotal);

    const double deliveryFee = isDelivery ? pick({0.0, 4.99, 6.90, 8.50}) : 0.0;
    double additionalFees = 0;
    // Example: one Coxinha at 7.50 with no options gives a subtotal under 20, which adds a 0.99
    // SMALL_ORDER_FEE.
    if (subTotal < 20) {
        additionalFees = 0.99;
        order["additionalFees"] =
            QJsonArray{QJsonObject{{"type", "SMALL_ORDER_FEE"}, {"value", additionalFees}}};
    }

    double benefitTotal = 0;
    // With Any, 1 draw in 3 sponsors the order.
    const bool sponsored =
        shape.benefit == S::Benefit::Any ? between(0, 2) == 0 : shape.benefit == S::Benefit::Sponsored;
    if (sponsored) // an order without benefits has no "benefits" member at all
        order["benefits"] = benefits(subTotal, &benefitTotal);

    // Example: subtotal 24.90 + delivery 4.99 + no fee − benefit 8.00 = 21.89, the amount the
    // payments must cover.
    const double orderAmount = cents(subTotal + deliveryFee + additionalFees - benefitTotal);
    order["total"] = QJsonObject{{"subTotal", subTotal},
                                 {"deliveryFee", deliveryFee},
                                 {"additionalFees", additionalFees},
                                 {"benefits", benefitTotal},
                                 {"orderAmount", orderAmount}};

    S::Payment payment = shape.payment;
    // Picks any value whose number lies from CashWithChange's through Split's, so payments() never
    // gets Any from here.
    if (payment == S::Payment::Any)
        payment = S::Payment(between(int(S::Payment::CashWithChange), int(S::Payment::Split)));
    order["payments"] = payments(payment, orderAmount);

    // One order in four carries extraInfo, independent of the shape.
    if (between(0, 3) == 0)
        order["extraInfo"] = QStringLiteral("Pedido com cupom de desconto");
    return order;
}

// localizerExpiration is 3 hours after the current wall-clock time, not after createdAt, so it is
// the one value a seed does not reproduce.
QJsonObject OrderFactory::customer()
{
    return QJsonObject{
        {"id", randomUuid(m_rng)},
        {"name", pick(kCustomers)},
        {"documentNumber", cpf()},
        {"ordersCountOnMerchant", between(0, 40)},
        {"segmentation", "Cliente frequente"},
        {"phone",
         QJsonObject{{"number", "0800 007 0110"},
                     {"localizer", QString::number(between(10000000, 99999999))},
                     {"localizerExpiration", isoUtc(QDateTime::currentDateTimeUtc().addSecs(3 * 3600))}}},
    };
}

// Draws nine digits and derives two check digits. For check digit k, digit i has weight k+1−i, and
// the result is (sum·10) mod 11, with 10 becoming 0. With nine 1s: sum 54, 540 mod 11 = 1; then 63
// + 1·2 = 65, 650 mod 11 = 1, giving "11111111111".
QString OrderFactory::cpf()
{
    int d[11];
    for (int i = 0; i < 9; ++i)
        d[i] = between(0, 9);
    for (int k = 9; k < 11; ++k) {
        int sum = 0;
        // The second check digit (k = 10) also weighs the first one, d[9], with weight 2.
        for (int i = 0; i < k; ++i)
            sum += d[i] * (k + 1 - i);
        const int rest = (sum * 10) % 11;
        d[k] = rest == 10 ? 0 : rest;
    }
    QString s;
    for (int v : d)
        s += QChar('0' + v);
    return s;
}

QJsonArray OrderFactory::items(double* subTotal)
{
    QJsonArray list;
    // One to four lines; the same menu entry may appear on several lines.
    const int count = between(1, 4);
    for (int i = 0; i < count; ++i) {
        const MenuEntry& entry = pick(kMenu);
        const int quantity = between(1, 3);
        QJsonArray options;
        double optionsPrice = 0;
        // Zero to two options, always the entry's first ones in table order, each at quantity 1
        // per unit.
        const int optionCount = between(0, 2);
        for (int o = 0; o < optionCount; ++o) {
            const OptionEntry& opt = entry.options[o];
            options.append(QJsonObject{{"index", o + 1},
                                       {"id", randomUuid(m_rng)},
                                       {"name", opt.name},
                                       {"externalCode", opt.code},
                                       {"unit", "UN"},
                                       {"quantity", 1},
                                       {"unitPrice", opt.price},
                                       {"addition", 0.0},
                                       {"price", opt.price}});
            optionsPrice += opt.price;
        }
        // Example: X-Búrguer 24.90 with Bacon 4.50 and cheddar 3.00, quantity 2, gives totalPrice
        // 64.80, price 49.80 and optionsPrice 15.00.
        const double total = cents((entry.price + optionsPrice) * quantity);
        QJsonObject item{{"index", i + 1},
                         {"id", randomUuid(m_rng)},
                         {"uniqueId", randomUuid(m_rng)},
                         {"name", entry.name},
                         {"externalCode", entry.code},
                         {"unit", "UN"},
                         {"quantity", quantity},
                         {"unitPrice", entry.price},
                         {"addition", 0.0},
                         {"price", cents(entry.price * quantity)},
                         {"optionsPrice", cents(optionsPrice * quantity)},
                         {"totalPrice", total},
                         {"options", options}};
        const QString note = QString::fromUtf8(pick(kObservations));
        // A note is drawn for every line, but only the first line can carry one, and only when the
        // drawn text is non-empty.
        if (!note.isEmpty() && i == 0)
            item["observations"] = note;
        list.append(item);
        *subTotal = cents(*subTotal + total);
    }
    return list;
}

QJsonObject OrderFactory::delivery(const QDateTime& when)
{
    // Street number and complement are random; latitude and longitude add a cent-rounded draw from
    // [0, 1] to fixed bases.
    const Address& a = pick(kAddresses);
    const QString number = QString::number(between(1, 2500));
    const QString street = QString::fromUtf8(a.street);
    return QJsonObject{
        {"mode", "DEFAULT"},
        {"deliveredBy", between(0, 1) ? "IFOOD" : "MERCHANT"},
        {"deliveryDateTime", isoUtc(when)},
        {"observations", pick(kObservations)},
        {"pickupCode", QString::number(between(1000, 9999))},
        {"deliveryAddress", QJsonObject{{"streetName", street},
                                        {"streetNumber", number},
                                        {"formattedAddress", street + QStringLiteral(", ") + number},
                                        {"neighborhood", a.neighborhood},
                                        {"complement", between(0, 1) ? "Apto 12" : ""},
                                        {"reference", "Próximo à padaria"},
                                        {"postalCode", a.postalCode},
                                        {"city", a.city},
                                        {"state", a.state},
                                        {"country", "BR"},
                                        {"coordinates", QJsonObject{{"latitude", -23.5 + amount(0, 1)},
                                                                    {"longitude", -46.6 + amount(0, 1)}}}}},
    };
}

QJsonObject OrderFactory::takeout(const QDateTime& when)
{
    return QJsonObject{
        {"mode", "DEFAULT"}, {"takeoutDateTime", isoUtc(when)}, {"observations", "Cliente retira no balcão"}};
}

QJsonArray OrderFactory::benefits(double subTotal, double* total)
{
    // Example: subtotal 12.00 and a drawn cap of 10 give min(6.00, 10) = 6.00. A 0.6 share gives
    // 3.60 to IFOOD and 2.40 to MERCHANT. The merchant share is the remainder, so the two always
    // add up to value.
    const double value = cents(std::min(subTotal * 0.5, double(pick({5, 8, 10, 15}))));
    // Usually shared; sometimes one side pays it all and its share is zero.
    double ifoodShare = cents(value * pick({0.0, 0.5, 0.6, 1.0}));
    QJsonArray sponsorship{
        QJsonObject{{"name", "IFOOD"}, {"value", ifoodShare}, {"description", "Incentivo da iFood"}},
        QJsonObject{
            {"name", "MERCHANT"}, {"value", cents(value - ifoodShare)}, {"description", "Incentivo da Loja"}},
    };
    *total = value;
    return QJsonArray{QJsonObject{{"value", value}, {"target", "CART"}, {"sponsorshipValues", sponsorship}}};
}

// Builds the "methods" list and tracks how much is prepaid; "pending" is the rest of orderAmount.
QJsonObject OrderFactory::payments(OrderShape::Payment kind, double orderAmount)
{
    using P = OrderShape::Payment;
    QJsonArray methods;
    double prepaid = 0;
    auto cash = [&](double value) {
        QJsonObject m = paymentMethod("CASH", value, false);
        // changeFor is the next multiple of the step strictly above value: 37.40 → (3 + 1)·10 =
        // 40; 30.00 → 40; 40.00 uses step 50 → 50.
        const double step = value < 40 ? 10 : 50;
        m["cash"] = QJsonObject{{"changeFor", (std::floor(value / step) + 1) * step}};
        methods.append(m);
    };
    auto card = [&](const char* method, double value, bool online, const char* brand) {
        QJsonObject m = paymentMethod(method, value, online);
        m["card"] = QJsonObject{{"brand", brand}};
        methods.append(m);
        // Card on delivery and meal voucher are OFFLINE, so they leave prepaid at 0 and the whole
        // amount pending.
        if (online)
            prepaid += value;
    };
    switch (kind) {
    // Any falls through to cash, which matches the empty OrderShape default if it reaches here
    // directly.
    case P::Any:
    case P::CashWithChange:
        cash(orderAmount);
        break;
    case P::CreditOnline:
        card("CREDIT", orderAmount, true, pick(kCardBrands));
        break;
    case P::DebitOnDelivery:
        card("DEBIT", orderAmount, false, pick(kCardBrands));
        break;
    case P::MealVoucher:
        card("MEAL_VOUCHER", orderAmount, false, pick(kVoucherBrands));
        break;
    case P::Pix:
        methods.append(paymentMethod("PIX", orderAmount, true));
        prepaid = orderAmount;
        break;
    case P::Split: {
        // Half goes to an online wallet, and cash takes the exact remainder. E.g. 21.90 → 10.95
        // wallet, 10.95 cash with change for 20.
        const double wallet = cents(orderAmount / 2);
        methods.append(paymentMethod("DIGITAL_WALLET", wallet, true));
        prepaid = wallet;
        cash(cents(orderAmount - wallet));
        break;
    }
    }
    // prepaid + pending always equals orderAmount, e.g. Pix gives pending 0 and cash gives pending
    // equal to the full amount.
    return QJsonObject{
        {"prepaid", cents(prepaid)}, {"pending", cents(orderAmount - prepaid)}, {"methods", methods}};
}

} // namespace ifoodsim
