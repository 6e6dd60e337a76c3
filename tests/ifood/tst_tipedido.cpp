/*
 * Qt Test cases that pin down how TiPedido::fromJson turns an order JSON document into a TiPedido
 * and its parts: customer, delivery, items with options, payments and coupons. Most cases load one
 * of two fixture files, rewrite a single member through textoAlterado, parse the result and check
 * one getter, so each row isolates one mapping rule. Data-driven slots pair a *_data method that
 * adds rows with the slot of the same name that fetches them. The rules covered include enum
 * defaults, text normalization, change and coupon arithmetic, which malformed members make
 * construction fail with an error text, and that copies are independent.
 */
#include "ApoioIfood.h"
#include "ifood/pedido/TiPedido.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <stdexcept>

// Runs in America/Sao_Paulo (UTC-3), so "22:15Z" is 19:15 locally.
namespace {

// Fixture files read through lerFixture; the delivery one is the base that entregaCom and the
// change and payment tests edit.
const QString entrega = QStringLiteral("pedido_entrega_imediato.json");
const QString balcao = QStringLiteral("pedido_balcao_agendado.json");

// Builds a QDateTime in the machine's local time zone, the default for this constructor, so
// expected values are written as local wall-clock times; ms defaults to 0 for whole seconds.
QDateTime local(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// The delivery fixture with the member at `caminho` set to the JSON literal `valor`.
std::optional<TiPedido> entregaCom(const QString& caminho, const QString& valor, QString* erro = nullptr)
{
    // Parses the edited text in one step, so a row only states the member path and its
    // replacement; erro may be left null when the row does not check the message.
    return TiPedido::fromJson(textoAlterado(lerFixture(entrega), caminho, valorJson(valor)), erro);
}

} // namespace

// Test class whose private slots QTest runs in order; slots ending in _data only supply rows for
// the slot of the same name.
class TestTiPedido : public QObject
{
    Q_OBJECT

private slots:
    // Reads the immediate delivery fixture end to end and checks every mapped field, including the
    // arithmetic that ties them: 67.3 + 7.99 + 0.99 - 10 gives the 66.28 total, and the two
    // coupons 6 + 4 make the 10 discount.
    void deliveryOrderReadsEveryPart()
    {
        QString erro;
        const std::optional<TiPedido> p = TiPedido::fromJson(QString::fromUtf8(lerFixture(entrega)), &erro);
        // QVERIFY2 prints the parser's error text when parsing fails, so a broken fixture is
        // reported with its reason.
        QVERIFY2(p, qPrintable(erro));
        QCOMPARE(p->Id(), "4f7c2a1e-93b5-4d8e-a6c1-2b9e07d5f3a8");
        QCOMPARE(p->DisplayId(), "7A2F");
        QCOMPARE(p->OrderType(), TTipoPedido::TEntrega);
        QCOMPARE(p->OrderTiming(), TTipoMomento::TImediato);
        // createdAt is returned in local time, and in this fixture PreparationStart equals it to
        // the millisecond.
        QCOMPARE(p->CreatedAt(), local(2024, 5, 10, 19, 15, 31, 482));
        QCOMPARE(p->PreparationStart(), local(2024, 5, 10, 19, 15, 31, 482));
        QCOMPARE(p->ExtraInfo(), "Pagamento em dinheiro e cartão na entrega");
        QCOMPARE(p->SubTotal(), 67.3);
        QCOMPARE(p->TaxaEntrega(), 7.99);
        QCOMPARE(p->Acrescimo(), 0.99);
        QCOMPARE(p->Desconto(), 10.0);
        QCOMPARE(p->TotalPedido(), 66.28);
        // Members absent from a delivery order leave the takeout and schedule fields at their
        // defaults: DataHoraZero() for dates and a null QString for the note.
        QCOMPARE(p->Retirada_DataHora(), DataHoraZero());
        QCOMPARE(p->Retirada_Observacao(), QString());
        QCOMPARE(p->DTInicioEntrega(), DataHoraZero());
        QCOMPARE(p->DTFimEntrega(), DataHoraZero());

        // Cliente, Entrega, Produtos and Pagamentos return pointers that are null when the part is
        // absent, so each is checked before it is dereferenced.
        QVERIFY(p->Cliente());
        const TiCliente& c = *p->Cliente();
        QCOMPARE(c.ID(), "8d3d7a1e-5c2b-4f0a-9e61-7c4b2a9d1f05");
        QCOMPARE(c.Codigo(), "27731955");
        QCOMPARE(c.Nome(), "Mariana Souza");
        QCOMPARE(c.Documento(), "12345678909");
        QCOMPARE(c.QtdPedidos(), 7);
        QCOMPARE(c.N0800(), "0800 200 1234");

        QVERIFY(p->Entrega());
        const TiEntrega& e = *p->Entrega();
        QCOMPARE(e.DataHora(), local(2024, 5, 10, 20, 5, 31));
        QCOMPARE(e.Observacao(), "Interfone com defeito, ligar ao chegar");
        QCOMPARE(e.Logradouro(), "Rua das Acácias");
        QCOMPARE(e.Numero(), "142");
        QCOMPARE(e.Bairro(), "Jardim Paulista");
        QCOMPARE(e.Complemento(), "Apto 31");
        QCOMPARE(e.Referencia(), "Portão azul");
        QCOMPARE(e.CEP(), "01415000");
        QCOMPARE(e.Cidade(), "São Paulo");
        QCOMPARE(e.UF(), "SP");

        QVERIFY(p->Produtos());
        const TiItens& itens = *p->Produtos();
        QCOMPARE(itens.Count(), 2);
        const TiItem& burger = itens.GetObject(0);
        QCOMPARE(burger.Id(), "b6e0f1c2-1111-4a2b-8c3d-000000000001");
        QCOMPARE(burger.Nome(), "X-Burger Artesanal");
        QCOMPARE(burger.Codigo(), "XB01");
        QCOMPARE(burger.Unidade(), "UN");
        QCOMPARE(burger.Quantidade(), 2.0);
        QCOMPARE(burger.Unitario(), 25.9);
        QCOMPARE(burger.Acrescimo(), 0.0);
        // Preco is quantity times unit price, 2 × 25.9 = 51.8, and PrecoTotal adds the options'
        // 8.0 for 59.8.
        QCOMPARE(burger.Preco(), 51.8);
        QCOMPARE(burger.TotalOpcoes(), 8.0);
        QCOMPARE(burger.PrecoTotal(), 59.8);
        QCOMPARE(burger.Observacoes(), "Sem cebola");
        QCOMPARE(burger.Opcoes().Count(), 2);
        const TiOpcao& bacon = burger.Opcoes().GetObject(0);
        QCOMPARE(bacon.ID(), "c7f2a3b4-2222-4c5d-9e6f-000000000001");
        QCOMPARE(bacon.Nome(), "Bacon extra");
        QCOMPARE(bacon.Codigo(), "AD-BAC");
        QCOMPARE(bacon.Unidade(), "UN");
        QCOMPARE(bacon.Quantidade(), 2.0);
        QCOMPARE(bacon.Preco(), 3.0);
        QCOMPARE(bacon.Adicional(), 0.0);
        // Option total is quantity times price, 2 × 3.0 = 6.0, with no extra.
        QCOMPARE(bacon.Total(), 6.0);
        QCOMPARE(burger.Opcoes()[1].Nome(), "Cheddar cremoso");
        // operator[] and Item give the same elements as GetObject, all by position.
        QCOMPARE(itens[1].Nome(), "Refrigerante lata 350 ml");
        QVERIFY(itens.Item(1).Opcoes().isEmpty()); // no "options": an empty list, not none

        QVERIFY(p->Pagamentos());
        const TiPagamentos& pg = *p->Pagamentos();
        QCOMPARE(pg.PrePago(), 0.0);
        // Nothing is prepaid, so the whole 66.28 total is still pending.
        QCOMPARE(pg.Pendente(), 66.28);
        QCOMPARE(pg.Count(), 2);
        QCOMPARE(pg[0].Metodo(), "DINHEIRO");
        QCOMPARE(pg[0].Valor(), 36.28);
        QCOMPARE(pg[0].Tipo(), TTipoPagamento::TOffline);
        // Change is the amount tendered minus the value, so 13.72 with 36.28 due means 50 was
        // tendered; the card method has none, and TotalTroco sums both.
        QCOMPARE(pg[0].Troco(), 13.72);
        QCOMPARE(pg[1].Metodo(), "CREDITO");
        QCOMPARE(pg[1].Bandeira(), "MASTERCARD");
        QCOMPARE(pg[1].Tipo(), TTipoPagamento::TOffline);
        QCOMPARE(pg[1].Troco(), 0.0);
        QCOMPARE(pg.TotalTroco(), 13.72);

        // Cupons is a plain list rather than a pointer, empty when there are none; its entries 6 +
        // 4 make up the 10.0 discount.
        QCOMPARE(p->Cupons().size(), 2);
        QCOMPARE(p->Cupons()[0].Tipo(), "IFOOD");
        QCOMPARE(p->Cupons()[0].Valor(), 6.0);
        // Any sponsor name other than IFOOD comes out as Loja, as the coupons rows trace.
        QCOMPARE(p->Cupons()[1].Tipo(), "Loja");
        QCOMPARE(p->Cupons()[1].Valor(), 4.0);
    }

    // Scheduled takeout fixture: no delivery part, takeout and schedule dates filled, and the 64.9
    // subtotal less the 8.0 discount gives 56.9, all of it prepaid.
    void scheduledTakeoutOrderReadsEveryPart()
    {
        QString erro;
        const std::optional<TiPedido> p = TiPedido::fromJson(QString::fromUtf8(lerFixture(balcao)), &erro);
        QVERIFY2(p, qPrintable(erro));
        QCOMPARE(p->DisplayId(), "C19B");
        QCOMPARE(p->OrderType(), TTipoPedido::TBalcao);
        QCOMPARE(p->OrderTiming(), TTipoMomento::TAgendado);
        QCOMPARE(p->CreatedAt(), local(2024, 5, 11, 13, 2, 10));
        // Preparation starts at 11:30, before the 13:02 creation time, so PreparationStart is not
        // simply CreatedAt.
        QCOMPARE(p->PreparationStart(), local(2024, 5, 11, 11, 30, 0));
        QCOMPARE(p->ExtraInfo(), QString());
        QCOMPARE(p->Retirada_DataHora(), local(2024, 5, 11, 15, 0, 0));
        QCOMPARE(p->Retirada_Observacao(), "Retirar no balcão lateral");
        QCOMPARE(p->DTInicioEntrega(), local(2024, 5, 11, 14, 45, 0));
        // Milliseconds survive the conversion: the schedule end keeps its 250 ms.
        QCOMPARE(p->DTFimEntrega(), local(2024, 5, 11, 15, 0, 0, 250));
        QCOMPARE(p->SubTotal(), 64.9);
        QCOMPARE(p->TaxaEntrega(), 0.0);
        QCOMPARE(p->Acrescimo(), 0.0);
        QCOMPARE(p->Desconto(), 8.0);
        QCOMPARE(p->TotalPedido(), 56.9);
        QVERIFY(!p->Entrega());

        QVERIFY(p->Cliente());
        QCOMPARE(p->Cliente()->Nome(), "João Pereira");
        // A customer without a document gives a null QString rather than failing.
        QCOMPARE(p->Cliente()->Documento(), QString());
        QCOMPARE(p->Cliente()->QtdPedidos(), 1);
        QCOMPARE(p->Cliente()->Codigo(), "55120487");

        QVERIFY(p->Produtos());
        QCOMPARE(p->Produtos()->Count(), 1);
        const TiItem& pizza = p->Produtos()->GetObject(0);
        // The item's 5.0 extra equals the single option's 5.0 total.
        QCOMPARE(pizza.Acrescimo(), 5.0);
        QCOMPARE(pizza.PrecoTotal(), 64.9);
        QCOMPARE(pizza.Opcoes().Count(), 1);
        QCOMPARE(pizza.Opcoes()[0].Nome(), "Borda recheada de catupiry");
        QCOMPARE(pizza.Opcoes()[0].Total(), 5.0);

        QVERIFY(p->Pagamentos());
        const TiPagamentos& pg = *p->Pagamentos();
        QCOMPARE(pg.PrePago(), 56.9);
        QCOMPARE(pg.Pendente(), 0.0);
        QCOMPARE(pg.Count(), 1);
        QCOMPARE(pg[0].Metodo(), "VALE REFEICAO");
        QCOMPARE(pg[0].Bandeira(), "TICKET");
        QCOMPARE(pg[0].Tipo(), TTipoPagamento::TOnline); // card without "type", "prepaid" true
        QCOMPARE(pg.TotalTroco(), 0.0);

        // Three shares: IFOOD 5, MERCHANT 3 and one of 0, which is no coupon.
        QCOMPARE(p->Cupons().size(), 2);
        QCOMPARE(p->Cupons()[0].Tipo(), "IFOOD");
        QCOMPARE(p->Cupons()[0].Valor(), 5.0);
        QCOMPARE(p->Cupons()[1].Tipo(), "Loja");
        QCOMPARE(p->Cupons()[1].Valor(), 3.0);
    }

    // Rows give the orderType JSON literal, the expected enum and its TextoTipoPedido label. Only
    // DELIVERY, compared after trimming and ignoring case, yields TEntrega; every other value,
    // including a longer word, empty, null and a missing member, falls to TBalcao.
    void orderType_data()
    {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<TTipoPedido>("tipo");
        QTest::addColumn<QString>("texto");
        QTest::newRow("DELIVERY") << "\"DELIVERY\"" << TTipoPedido::TEntrega << "ENTREGA";
        QTest::newRow("lower case") << "\"delivery\"" << TTipoPedido::TEntrega << "ENTREGA";
        QTest::newRow("blanks around") << "\"  Delivery \"" << TTipoPedido::TEntrega << "ENTREGA";
        QTest::newRow("TAKEOUT") << "\"TAKEOUT\"" << TTipoPedido::TBalcao << "BALCAO";
        QTest::newRow("INDOOR") << "\"INDOOR\"" << TTipoPedido::TBalcao << "BALCAO";
        QTest::newRow("longer word") << "\"DELIVERYS\"" << TTipoPedido::TBalcao << "BALCAO";
        QTest::newRow("empty") << "\"\"" << TTipoPedido::TBalcao << "BALCAO";
        QTest::newRow("null") << "null" << TTipoPedido::TBalcao << "BALCAO";
        // <ausente> is the marker these rows use for a member removed from the document.
        QTest::newRow("missing") << "<ausente>" << TTipoPedido::TBalcao << "BALCAO";
    }

    void orderType()
    {
        QFETCH(QString, valor);
        QFETCH(TTipoPedido, tipo);
        QFETCH(QString, texto);
        // Rewrites only orderType in the delivery fixture, so the rest still parses and any change
        // in the result comes from this one member.
        const auto p = entregaCom(QStringLiteral("orderType"), valor);
        QVERIFY(p);
        QCOMPARE(p->OrderType(), tipo);
        QCOMPARE(TextoTipoPedido(p->OrderType()), texto);
    }

    // Same rule as orderType: trimmed, case-insensitive IMMEDIATE gives TImediato, and anything
    // else, including absence, gives TAgendado.
    void orderTiming_data()
    {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<TTipoMomento>("momento");
        QTest::newRow("IMMEDIATE") << "\"IMMEDIATE\"" << TTipoMomento::TImediato;
        QTest::newRow("lower case with blanks") << "\" immediate  \"" << TTipoMomento::TImediato;
        QTest::newRow("SCHEDULED") << "\"SCHEDULED\"" << TTipoMomento::TAgendado;
        QTest::newRow("empty") << "\"\"" << TTipoMomento::TAgendado;
        QTest::newRow("null") << "null" << TTipoMomento::TAgendado;
        QTest::newRow("missing") << "<ausente>" << TTipoMomento::TAgendado;
    }

    void orderTiming()
    {
        QFETCH(QString, valor);
        QFETCH(TTipoMomento, momento);
        const auto p = entregaCom(QStringLiteral("orderTiming"), valor);
        QVERIFY(p);
        QCOMPARE(p->OrderTiming(), momento);
    }

    void createdAt_data()
    {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QDateTime>("esperado"); // invalid: the current time
        // Timestamps are converted to local time: 02:00Z is 23:00 the previous day at UTC-3, and
        // 02:00:00.5+01:00 is 01:00:00.5Z, hence 22:00:00.500 local.
        QTest::newRow("UTC") << "\"2024-05-10T02:00:00Z\"" << local(2024, 5, 9, 23, 0, 0);
        QTest::newRow("offset") << "\"2024-05-10T02:00:00.5+01:00\"" << local(2024, 5, 9, 22, 0, 0, 500);
        // A missing, null or empty createdAt gives DataHoraZero(), while text that does not parse
        // gives the current time instead.
        QTest::newRow("missing") << "<ausente>" << DataHoraZero();
        QTest::newRow("null") << "null" << DataHoraZero();
        QTest::newRow("empty") << "\"\"" << DataHoraZero();
        QTest::newRow("unparsable") << "\"ontem\"" << QDateTime();
    }

    void createdAt()
    {
        QFETCH(QString, valor);
        QFETCH(QDateTime, esperado);
        // The parse time is not known in advance, so it is bracketed: the result must fall between
        // a clock reading taken before parsing and one taken after.
        const QDateTime antes = QDateTime::currentDateTime();
        const auto p = entregaCom(QStringLiteral("createdAt"), valor);
        QVERIFY(p);
        if (esperado.isValid())
            QCOMPARE(p->CreatedAt(), esperado);
        else
            QVERIFY(antes <= p->CreatedAt() && p->CreatedAt() <= QDateTime::currentDateTime());
    }

    // Payment method codes map to Portuguese labels after trimming and upper-casing; an unknown
    // code is returned upper-cased, which is why DINHEIRO, not itself a code, still comes back
    // unchanged, and an empty or missing method gives an empty string.
    void paymentMethod_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("metodo");
        QTest::newRow("CASH") << "\"CASH\""
                              << "DINHEIRO";
        QTest::newRow("CREDIT") << "\"CREDIT\""
                                << "CREDITO";
        QTest::newRow("DEBIT") << "\"DEBIT\""
                               << "DEBITO";
        QTest::newRow("MEAL_VOUCHER") << "\"MEAL_VOUCHER\""
                                      << "VALE REFEICAO";
        QTest::newRow("FOOD_VOUCHER") << "\"FOOD_VOUCHER\""
                                      << "VALE ALIMENTACAO";
        QTest::newRow("GIFT_CARD") << "\"GIFT_CARD\""
                                   << "GIFT CARD";
        QTest::newRow("DIGITAL_WALLET") << "\"DIGITAL_WALLET\""
                                        << "CARTEIRA DIGITAL";
        QTest::newRow("PIX") << "\"PIX\""
                             << "PIX";
        QTest::newRow("OTHER") << "\"OTHER\""
                               << "OUTROS";
        QTest::newRow("lower case with blanks") << "\"  credit \""
                                                << "CREDITO";
        QTest::newRow("unknown stays upper-cased") << "\"voucher_x\""
                                                   << "VOUCHER_X";
        QTest::newRow("suite name is not a code") << "\"DINHEIRO\""
                                                  << "DINHEIRO";
        QTest::newRow("empty") << "\"\""
                               << "";
        QTest::newRow("missing") << "<ausente>"
                                 << "";
    }

    void paymentMethod()
    {
        QFETCH(QString, method);
        QFETCH(QString, metodo);
        // Edits the second payment method; the first stays as the fixture has it.
        const auto p = entregaCom(QStringLiteral("payments/methods/1/method"), method);
        QVERIFY(p);
        QCOMPARE(p->Pagamentos()->GetObject(1).Metodo(), metodo);
    }

    // A non-blank card type decides the kind, and only upper-case ONLINE after trimming gives
    // TOnline, so online in lower case is offline even when prepaid. With no card, a null card or
    // a blank type, the method's prepaid flag decides: true gives TOnline, false or missing
    // TOffline. Bandeira is the card brand or empty.
    void paymentType_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("prepaid");
        QTest::addColumn<TTipoPagamento>("tipo");
        QTest::addColumn<QString>("bandeira");
        QTest::newRow("card ONLINE") << R"({"type":"ONLINE"})"
                                     << "false" << TTipoPagamento::TOnline << "";
        QTest::newRow("card ONLINE trimmed") << R"({"type":" ONLINE "})"
                                             << "false" << TTipoPagamento::TOnline << "";
        QTest::newRow("card online lower case") << R"({"type":"online"})"
                                                << "true" << TTipoPagamento::TOffline << "";
        QTest::newRow("card OFFLINE wins over prepaid") << R"({"type":"OFFLINE","brand":"VISA"})"
                                                        << "true" << TTipoPagamento::TOffline << "VISA";
        QTest::newRow("brand only, prepaid") << R"({"brand":"ELO"})"
                                             << "true" << TTipoPagamento::TOnline << "ELO";
        QTest::newRow("blank type, prepaid") << R"({"type":"  "})"
                                             << "true" << TTipoPagamento::TOnline << "";
        QTest::newRow("no card, prepaid") << "<ausente>"
                                          << "true" << TTipoPagamento::TOnline << "";
        QTest::newRow("no card, not prepaid") << "<ausente>"
                                              << "false" << TTipoPagamento::TOffline << "";
        QTest::newRow("null card, no prepaid") << "null"
                                               << "<ausente>" << TTipoPagamento::TOffline << "";
        // "sim" is not a boolean, yet parsing succeeds because a set card type means prepaid is
        // never read, whereas a text prepaid that is read fails construction.
        QTest::newRow("card type set, prepaid not read") << R"({"type":"ONLINE"})"
                                                         << "\"sim\"" << TTipoPagamento::TOnline << "";
    }

    void paymentType()
    {
        QFETCH(QString, card);
        QFETCH(QString, prepaid);
        QFETCH(TTipoPagamento, tipo);
        QFETCH(QString, bandeira);
        QString documento =
            textoAlterado(lerFixture(entrega), QStringLiteral("payments/methods/1/card"), valorJson(card));
        // The second edit starts from the first edit's output, so both changes land in one
        // document.
        documento = textoAlterado(documento.toUtf8(), QStringLiteral("payments/methods/1/prepaid"),
                                  valorJson(prepaid));
        QString erro;
        const auto p = TiPedido::fromJson(documento, &erro);
        QVERIFY2(p, qPrintable(erro));
        QCOMPARE(p->Pagamentos()->GetObject(1).Tipo(), tipo);
        QCOMPARE(p->Pagamentos()->GetObject(1).Bandeira(), bandeira);
    }

    // Change is changeFor minus the method's value whenever changeFor is above 0, and 0 otherwise
    // or without a cash object: 50 - 37.5 = 12.5, 20 - 37.5 = -17.5, and with no value 20 - 0 =
    // 20.
    void change_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("cash");
        QTest::addColumn<double>("troco");
        QTest::newRow("37.5 for 50") << "37.5"
                                     << R"({"changeFor":50})" << 12.5;
        QTest::newRow("changeFor 0") << "37.5"
                                     << R"({"changeFor":0})" << 0.0;
        QTest::newRow("changeFor negative") << "37.5"
                                            << R"({"changeFor":-10})" << 0.0;
        QTest::newRow("cash without changeFor") << "37.5"
                                                << "{}" << 0.0;
        QTest::newRow("no cash") << "37.5"
                                 << "<ausente>" << 0.0;
        QTest::newRow("null cash") << "37.5"
                                   << "null" << 0.0;
        QTest::newRow("exact amount") << "50"
                                      << R"({"changeFor":50})" << 0.0;
        QTest::newRow("tendered less than due") << "37.5"
                                                << R"({"changeFor":20})" << -17.5;
        QTest::newRow("no value") << "<ausente>"
                                  << R"({"changeFor":20})" << 20.0;
    }

    void change()
    {
        QFETCH(QString, value);
        QFETCH(QString, cash);
        QFETCH(double, troco);
        QString documento =
            textoAlterado(lerFixture(entrega), QStringLiteral("payments/methods/0/value"), valorJson(value));
        documento =
            textoAlterado(documento.toUtf8(), QStringLiteral("payments/methods/0/cash"), valorJson(cash));
        // Called without an error pointer, since every row here is expected to parse.
        const auto p = TiPedido::fromJson(documento);
        QVERIFY(p);
        QCOMPARE(p->Pagamentos()->GetObject(0).Troco(), troco);
        QCOMPARE(p->Pagamentos()->TotalTroco(), troco); // the card payment adds nothing
    }

    // Sums change over all methods: 15 - 10 = 5, 50 - 20 = 30 and 0 for the PIX method without
    // cash, for 35. The first method has no method code, so change does not depend on the method
    // being CASH.
    void totalChangeSumsEveryMethod()
    {
        const QString metodos = QStringLiteral(R"([{"value":10,"cash":{"changeFor":15}},
            {"value":20,"method":"CASH","cash":{"changeFor":50}},{"value":5,"method":"PIX"}])");
        const auto p = entregaCom(QStringLiteral("payments/methods"), metodos);
        QVERIFY(p);
        QCOMPARE(p->Pagamentos()->Count(), 3);
        QCOMPARE(p->Pagamentos()->TotalTroco(), 35.0);
    }

    // Coupons come only from the first benefit's sponsorshipValues. Each share with a value above
    // 0 becomes a coupon, in order; a name equal to IFOOD ignoring case but not blanks is labelled
    // IFOOD, and any other or no name Loja. A zero share is dropped before its name is checked, so
    // a numeric name there does not fail.
    void coupons_data()
    {
        QTest::addColumn<QString>("benefits");
        QTest::addColumn<QStringList>("cupons"); // "Tipo=Valor", in order
        QTest::newRow("IFOOD, other name, zero")
            << R"([{"sponsorshipValues":[{"name":"IFOOD","value":5.0},{"name":"MERCHANT","value":3.0},
                   {"name":"IFOOD","value":0}]}])"
            << QStringList{"IFOOD=5", "Loja=3"};
        QTest::newRow("name in lower case")
            << R"([{"sponsorshipValues":[{"name":"ifood","value":2.5}]}])" << QStringList{"IFOOD=2.5"};
        QTest::newRow("name not trimmed")
            << R"([{"sponsorshipValues":[{"name":" IFOOD","value":1}]}])" << QStringList{"Loja=1"};
        QTest::newRow("no name") << R"([{"sponsorshipValues":[{"value":1}]}])" << QStringList{"Loja=1"};
        QTest::newRow("negative and missing values")
            << R"([{"sponsorshipValues":[{"name":"IFOOD","value":-4},{"name":"IFOOD"},{"name":"X","value":null}]}])"
            << QStringList();
        QTest::newRow("zero share not read at all")
            << R"([{"sponsorshipValues":[{"name":7,"value":0},{"name":"IFOOD","value":1}]}])"
            << QStringList{"IFOOD=1"};
        QTest::newRow("later benefits not read")
            << R"([{"sponsorshipValues":[{"name":"IFOOD","value":1}]},{"sponsorshipValues":[{"value":9}]},"x"])"
            << QStringList{"IFOOD=1"};
        // A first benefit with no sponsorshipValues yields no coupons even when a later one has
        // shares.
        QTest::newRow("first benefit without shares")
            << R"([{"value":3},{"sponsorshipValues":[{"value":9}]}])" << QStringList();
        QTest::newRow("null shares") << R"([{"sponsorshipValues":null}])" << QStringList();
        QTest::newRow("empty shares") << R"([{"sponsorshipValues":[]}])" << QStringList();
        QTest::newRow("no benefits") << "<ausente>" << QStringList();
        QTest::newRow("null benefits") << "null" << QStringList();
    }

    void coupons()
    {
        QFETCH(QString, benefits);
        QFETCH(QStringList, cupons);
        QString erro;
        const auto p = entregaCom(QStringLiteral("benefits"), benefits, &erro);
        QVERIFY2(p, qPrintable(erro));
        QStringList lidos;
        for (const TiCupom& c : p->Cupons())
            lidos << c.Tipo() + QLatin1Char('=') + QString::number(c.Valor());
        QCOMPARE(lidos, cupons);
    }

    // Without a total object every amount stays 0, whereas a total object missing any required
    // member fails, as constructionFails shows.
    void noTotalLeavesAmountsAtZero()
    {
        const auto p = entregaCom(QStringLiteral("total"), QStringLiteral("<ausente>"));
        QVERIFY(p);
        QCOMPARE(p->SubTotal(), 0.0);
        QCOMPARE(p->TaxaEntrega(), 0.0);
        QCOMPARE(p->Acrescimo(), 0.0);
        QCOMPARE(p->Desconto(), 0.0);
        QCOMPARE(p->TotalPedido(), 0.0);
    }

    // Rows where construction must fail with a non-empty error. Each of the five total members is
    // required once total is present: missing, null or a string fails. The other rows put a
    // wrongly typed value at one path, such as an array where an object is expected, a fractional
    // count or one beyond the int range.
    void constructionFails_data()
    {
        QTest::addColumn<QString>("caminho");
        QTest::addColumn<QString>("valor");
        const QStringList obrigatorios{"subTotal", "deliveryFee", "additionalFees", "benefits",
                                       "orderAmount"};
        for (const QString& membro : obrigatorios) {
            QTest::addRow("total without %s", qPrintable(membro)) << "total/" + membro << "<ausente>";
            QTest::addRow("total with null %s", qPrintable(membro)) << "total/" + membro << "null";
            QTest::addRow("total with text %s", qPrintable(membro)) << "total/" + membro << "\"10.5\"";
        }
        QTest::newRow("empty total object") << "total"
                                            << "{}";
        // An empty benefits array fails, though a missing or null benefits member only gives no
        // coupons.
        QTest::newRow("empty benefits") << "benefits"
                                        << "[]";
        QTest::newRow("benefits an object") << "benefits"
                                            << "{}";
        QTest::newRow("first benefit not an object") << "benefits/0"
                                                     << "5";
        // A null first benefit fails, unlike a null benefits member, because the first element is
        // read whenever the array is present.
        QTest::newRow("first benefit null") << "benefits/0"
                                            << "null";
        QTest::newRow("shares an object") << "benefits/0/sponsorshipValues"
                                          << "{}";
        QTest::newRow("share not an object") << "benefits/0/sponsorshipValues/1"
                                             << "\"x\"";
        QTest::newRow("share value as text") << "benefits/0/sponsorshipValues/0/value"
                                             << "\"6\"";
        QTest::newRow("share name a number") << "benefits/0/sponsorshipValues/0/name"
                                             << "1";
        QTest::newRow("id a number") << "id"
                                     << "123";
        QTest::newRow("displayId a boolean") << "displayId"
                                             << "true";
        QTest::newRow("orderType a number") << "orderType"
                                            << "1";
        QTest::newRow("orderTiming an array") << "orderTiming"
                                              << "[]";
        QTest::newRow("createdAt a number") << "createdAt"
                                            << "1715379331";
        QTest::newRow("extraInfo an object") << "extraInfo"
                                             << "{}";
        QTest::newRow("total an array") << "total"
                                        << "[]";
        QTest::newRow("takeout text") << "takeout"
                                      << "\"x\"";
        QTest::newRow("takeout date a number") << "takeout/takeoutDateTime"
                                               << "5";
        QTest::newRow("schedule a number") << "schedule"
                                           << "1";
        QTest::newRow("customer text") << "customer"
                                       << "\"Mariana\"";
        QTest::newRow("orders count as text") << "customer/ordersCountOnMerchant"
                                              << "\"7\"";
        QTest::newRow("orders count fractional") << "customer/ordersCountOnMerchant"
                                                 << "2.5";
        // 3000000000 exceeds the 32-bit int maximum 2147483647, so the count is rejected rather
        // than stored.
        QTest::newRow("orders count too large") << "customer/ordersCountOnMerchant"
                                                << "3000000000";
        QTest::newRow("phone an array") << "customer/phone"
                                        << "[]";
        QTest::newRow("localizer a number") << "customer/phone/localizer"
                                            << "27731955";
        QTest::newRow("delivery an array") << "delivery"
                                           << "[]";
        QTest::newRow("address a number") << "delivery/deliveryAddress"
                                          << "1";
        QTest::newRow("postal code a number") << "delivery/deliveryAddress/postalCode"
                                              << "1415000";
        QTest::newRow("items an object") << "items"
                                         << "{}";
        QTest::newRow("item text") << "items/1"
                                   << "\"x\"";
        QTest::newRow("item null") << "items/0"
                                   << "null";
        QTest::newRow("item quantity as text") << "items/0/quantity"
                                               << "\"2\"";
        QTest::newRow("options an object") << "items/0/options"
                                           << "{}";
        QTest::newRow("option a number") << "items/0/options/1"
                                         << "2";
        QTest::newRow("option price a boolean") << "items/0/options/0/price"
                                                << "true";
        QTest::newRow("payments an array") << "payments"
                                           << "[]";
        QTest::newRow("prepaid as text") << "payments/prepaid"
                                         << "\"0\"";
        QTest::newRow("methods an object") << "payments/methods"
                                           << "{}";
        QTest::newRow("method an array") << "payments/methods/0"
                                         << "[]";
        QTest::newRow("method prepaid as text") << "payments/methods/0/prepaid"
                                                << "\"false\"";
        QTest::newRow("cash a number") << "payments/methods/0/cash"
                                       << "50";
        QTest::newRow("changeFor as text") << "payments/methods/0/cash/changeFor"
                                           << "\"50\"";
        QTest::newRow("card a boolean") << "payments/methods/1/card"
                                        << "true";
        QTest::newRow("card brand a number") << "payments/methods/1/card/brand"
                                             << "1";
        QTest::newRow("card type a number") << "payments/methods/1/card/type"
                                            << "1";
    }

    // Both an empty result and a filled erro are required, so a failure that leaves the message
    // empty is caught.
    void constructionFails()
    {
        QFETCH(QString, caminho);
        QFETCH(QString, valor);
        QString erro;
        const auto p = entregaCom(caminho, valor, &erro);
        QVERIFY(!p);
        QVERIFY(!erro.isEmpty());
    }

    // Null is missing: for every member of both fixtures, null and removal build the same order.
    void nullMemberIsMissingMember_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("caminho");
        // Walks every member path of both fixtures as returned by caminhos.
        for (const QString& fixture : {entrega, balcao}) {
            const QJsonObject raiz = QJsonDocument::fromJson(lerFixture(fixture)).object();
            for (const QString& caminho : caminhos(raiz)) {
                const QString ultimo = caminho.section(QLatin1Char('/'), -1);
                bool indice = false;
                // A last segment that parses as an integer names an array element rather than a
                // member, so such paths, and the empty root path, get no row.
                ultimo.toInt(&indice);
                if (!caminho.isEmpty() && !indice)
                    QTest::addRow("%s %s", qPrintable(fixture.left(14)), qPrintable(caminho))
                        << fixture << caminho;
            }
        }
    }

    void nullMemberIsMissingMember()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, caminho);
        QString erroNulo, erroAusente;
        // QJsonValue::Null writes null at the path, and the Undefined value passed below is how
        // this test asks textoAlterado for removal.
        const auto nulo =
            TiPedido::fromJson(textoAlterado(lerFixture(fixture), caminho, QJsonValue::Null), &erroNulo);
        const auto ausente = TiPedido::fromJson(
            textoAlterado(lerFixture(fixture), caminho, QJsonValue(QJsonValue::Undefined)), &erroAusente);
        // Success, error text and, on success, the descrever output must all match, so null is
        // handled exactly like absence.
        QCOMPARE(bool(nulo), bool(ausente));
        QCOMPARE(erroNulo, erroAusente);
        if (nulo)
            QCOMPARE(descrever(*nulo), descrever(*ausente));
    }

    // Text that is not valid JSON at all, from empty input to nesting too deep for the parser,
    // yields a default order with no error rather than a failure.
    void textThatIsNotJsonGivesTheEmptyOrder_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "  \n ";
        QTest::newRow("plain text") << "Serviço indisponível";
        QTest::newRow("HTML error page") << "<html><body>502 Bad Gateway</body></html>";
        // A truncated prefix of the delivery fixture.
        QTest::newRow("cut short") << QString::fromUtf8(lerFixture(entrega).left(300));
        QTest::newRow("trailing comma") << R"({"id":"1",})";
        QTest::newRow("two numbers") << "1 2";
        QTest::newRow("misspelt null") << "nul";
        QTest::newRow("nested past the parser's limit")
            << QString(5000, QLatin1Char('[')) + QString(5000, ']');
    }

    void textThatIsNotJsonGivesTheEmptyOrder()
    {
        QFETCH(QString, texto);
        QString erro;
        const auto p = TiPedido::fromJson(texto, &erro);
        QVERIFY(p);
        QVERIFY(erro.isEmpty());
        QCOMPARE(p->OrderType(), TTipoPedido::TBalcao);
        QCOMPARE(p->OrderTiming(), TTipoMomento::TAgendado);
        QCOMPARE(p->CreatedAt(), DataHoraZero());
        QCOMPARE(p->DisplayId(), QString());
        QVERIFY(!p->Cliente() && !p->Entrega() && !p->Produtos() && !p->Pagamentos());
        QVERIFY(p->Cupons().isEmpty());
        // Beyond the spot checks, the whole order must describe the same as a default-constructed
        // TiPedido.
        QCOMPARE(descrever(*p), descrever(TiPedido()));
    }

    // JSON that parses but whose top level is not an object fails with an error, unlike unparsable
    // text, so null fails here while the misspelt nul above gives the empty order.
    void jsonThatIsNotAnObjectFails_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::newRow("array") << "[]";
        QTest::newRow("array of the order") << "[" + QString::fromUtf8(lerFixture(entrega)) + "]";
        QTest::newRow("number") << "42";
        QTest::newRow("number with blanks and exponent") << " \n-0.5e3 ";
        QTest::newRow("string") << "\"pedido\"";
        QTest::newRow("null") << "null";
        QTest::newRow("boolean") << "true";
    }

    void jsonThatIsNotAnObjectFails()
    {
        QFETCH(QString, texto);
        QString erro;
        QVERIFY(!TiPedido::fromJson(texto, &erro));
        QVERIFY(!erro.isEmpty());
    }

    // {} parses to an object with no members, so every part takes its missing-member default,
    // matching TiPedido().
    void emptyObjectGivesDefaults()
    {
        const auto p = TiPedido::fromJson(QStringLiteral("{}"));
        QVERIFY(p);
        QCOMPARE(descrever(*p), descrever(TiPedido()));
    }

    void failureWithoutErrorArgumentIsSafe()
    {
        // A total object with none of its required members fails, and with the error pointer left
        // at its default the failure is still reported by the empty optional.
        QVERIFY(!TiPedido::fromJson(QStringLiteral(R"({"total":{}})")));
        QVERIFY(!TiPedido::fromJson(QStringLiteral("[]")));
    }

    // New parses an object and appends it, returning a pointer to the new element, or null with
    // erro set when the object is rejected. Positions outside 0 to Count()-1, including -1 and any
    // index into an empty list, throw std::out_of_range. TiItens::fromJson fails when any element
    // is not an object.
    void listsGiveElementsByPosition()
    {
        TiOpcoes opcoes;
        QString erro;
        TiOpcao* nova = opcoes.New(QJsonObject{{"name", "Gelo"}, {"quantity", 1}}, &erro);
        QVERIFY(nova);
        QCOMPARE(nova->Nome(), "Gelo");
        // name must be a string, so a number makes New fail.
        QVERIFY(!opcoes.New(QJsonObject{{"name", 1}}, &erro)); // fails, list unchanged
        QVERIFY(!erro.isEmpty());
        QCOMPARE(opcoes.Count(), 1);
        QCOMPARE(opcoes.GetObject(0).Quantidade(), 1.0);
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, opcoes.GetObject(1));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, opcoes.GetObject(-1));
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, TiItens().Item(0));

        const auto itens =
            TiItens::fromJson(QJsonArray{QJsonObject{{"name", "A"}}, QJsonObject{{"name", "B"}}});
        QVERIFY(itens);
        QCOMPARE(itens->Count(), 2);
        QCOMPARE(itens->GetObject(1).Nome(), "B");
        QVERIFY(!TiItens::fromJson(QJsonArray{QJsonObject{}, 5}, &erro));
    }

    // Copying a TiPedido copies its parts too: changing the copy's display id and a product name
    // leaves the original as parsed.
    void copiesAreIndependent()
    {
        const auto original = TiPedido::fromJson(QString::fromUtf8(lerFixture(entrega)));
        QVERIFY(original);
        TiPedido copia = *original;
        copia.setDisplayId(QStringLiteral("0000"));
        // Produtos gives a pointer to the stored list, so the list is copied out, edited through
        // the non-const GetObject and written back with setProdutos.
        TiItens itens = *copia.Produtos();
        itens.GetObject(0).setNome(QStringLiteral("Outro"));
        copia.setProdutos(itens);
        QCOMPARE(original->DisplayId(), "7A2F");
        QCOMPARE(original->Produtos()->GetObject(0).Nome(), "X-Burger Artesanal");
        QCOMPARE(copia.Produtos()->GetObject(0).Nome(), "Outro");
    }
};

QV_IFOOD_TESTE_MAIN(TestTiPedido)
#include "tst_tipedido.moc"
