/*
 * Sends fixture texts, altered by rule or at random, through TiPedido::fromJson and
 * TiStatusLoja::fromJson and checks that each call gives a model with a non-empty description or a
 * failure with a message. initTestCase turns four fixtures into seeds, and every later slot draws
 * on them. The slots replace one value at a time, truncate byte by byte, mutate from a seed that
 * can be replayed, and check exact results for huge and deeply nested inputs.
 */
#include "ApoioIfood.h"
#include "ifood/pedido/TiPedido.h"
#include "ifood/pedido/TiStatusLoja.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>

// Mutated fixtures through both parsers: every input must end in a model or in a failure
// with its message, never in a crash. Built with -DQV_ASAN=ON this also watches for
// overflows, leaks and undefined behaviour.
namespace {

// texto serves truncation and splicing, raiz serves structural changes, and caminhos lists the
// paths handed to alterado for that root.
struct Semente
{
    QByteArray texto;
    QJsonValue raiz;
    QStringList caminhos;
};

// Runs both parsers and reads every property of what they build.
void exercitar(const QString& texto)
{
    QString erro;
    if (const auto pedido = TiPedido::fromJson(texto, &erro))
        QVERIFY(!descrever(*pedido).isEmpty());
    else
        QVERIFY(!erro.isEmpty());
    // The status parser reuses erro, so clearing it keeps a message left by the order parser from
    // passing the status check.
    erro.clear();
    if (const auto status = TiStatusLoja::fromJson(texto, &erro))
        QVERIFY(!descrever(*status).isNull());
    else
        QVERIFY(!erro.isEmpty());
}

// Wraps folha at each level, in an object under "a" on even i and in an array on odd i; depth 3
// gives {"a":[{"a":folha}]}, and depth 0 gives folha itself.
QJsonValue aninhado(int profundidade, const QJsonValue& folha)
{
    QJsonValue valor = folha;
    for (int i = 0; i < profundidade; ++i)
        valor = i % 2 ? QJsonValue(QJsonArray{valor}) : QJsonValue(QJsonObject{{"a", valor}});
    return valor;
}

QString paraTexto(const QJsonValue& raiz)
{
    // A root that is not an array goes through toObject, so a scalar root is written as an empty
    // object.
    const QJsonDocument documento =
        raiz.isArray() ? QJsonDocument(raiz.toArray()) : QJsonDocument(raiz.toObject());
    return QString::fromUtf8(documento.toJson(QJsonDocument::Compact));
}

QJsonValue valorQualquer(QRandomGenerator& sorte)
{
    // Holds 21 values, matching the 21 draws per path in everyMemberOfEveryKind: 2147483648.0 is
    // 2^31, just past the 32-bit int range, and the two one-character strings are a lone surrogate
    // and a NUL.
    static const QList<QJsonValue> valores{QJsonValue::Null,
                                           true,
                                           false,
                                           0,
                                           -1,
                                           1.5,
                                           -1e308,
                                           1e300,
                                           2147483648.0,
                                           "",
                                           "x",
                                           " delivery ",
                                           "2024-05-10T22:15:31Z",
                                           "2024-99-99",
                                           QString(QChar(0xD800)),
                                           QString(QChar(0)),
                                           QJsonArray(),
                                           QJsonObject(),
                                           QJsonArray{QJsonObject()},
                                           QJsonArray{QJsonValue::Null},
                                           QJsonObject{{"value", 1}}};
    return valores.at(sorte.bounded(valores.size()));
}

QString mutacao(const QList<Semente>& sementes, QRandomGenerator& sorte)
{
    const Semente& s = sementes.at(sorte.bounded(sementes.size()));
    QJsonValue raiz = s.raiz;
    // Between zero and three structural changes; with zero the seed's tree passes unchanged into
    // the byte stage.
    const int estruturais = sorte.bounded(4);
    for (int i = 0; i < estruturais; ++i) {
        const QString& caminho = s.caminhos.at(sorte.bounded(s.caminhos.size()));
        switch (sorte.bounded(4)) {
        case 0: // another type in its place
            raiz = alterado(raiz, caminho, valorQualquer(sorte));
            break;
        case 1: // gone
            // Only a non-empty path is removed; the empty path is left as it is.
            if (!caminho.isEmpty())
                raiz = alterado(raiz, caminho, QJsonValue(QJsonValue::Undefined));
            break;
        case 2: // buried deep, sometimes past the parser's nesting limit
            // bounded's upper bound is exclusive, so depth runs from 1 to 1099.
            raiz = alterado(raiz, caminho, aninhado(sorte.bounded(1, 1100), valorQualquer(sorte)));
            break;
        default: // a long text
            raiz =
                alterado(raiz, caminho, QString(sorte.bounded(1, 200000), QChar(0x41 + sorte.bounded(26))));
            break;
        }
    }
    QByteArray bytes = paraTexto(raiz).toUtf8();
    // Five equal outcomes: truncate, overwrite bytes, splice with another seed, or keep the valid
    // JSON (two of the five).
    switch (sorte.bounded(5)) {
    case 0:
        // The bound size + 1 lets the whole text survive as well as leave nothing.
        bytes.truncate(sorte.bounded(bytes.size() + 1));
        break;
    case 1:
        // Overwrites 1 to 7 bytes at random positions with any byte value, which can break UTF-8
        // as well as JSON syntax.
        for (int i = sorte.bounded(1, 8); i > 0 && !bytes.isEmpty(); --i)
            bytes[sorte.bounded(bytes.size())] = char(sorte.bounded(256));
        break;
    case 2: {
        const Semente& outra = sementes.at(sorte.bounded(sementes.size()));
        bytes =
            bytes.left(sorte.bounded(bytes.size() + 1)) + outra.texto.mid(sorte.bounded(outra.texto.size()));
        break;
    }
    default: // left as valid JSON
        break;
    }
    // Invalid UTF-8 from the byte stage becomes replacement characters here, so the parsers
    // receive a QString, not raw bytes.
    return QString::fromUtf8(bytes);
}

} // namespace

class TestIfoodFuzz : public QObject
{
    Q_OBJECT

    QList<Semente> m_sementes;

private slots:
    void initTestCase()
    {
        // Order matters: index 0, the delivery order, and index 3, the closed store status, are
        // used by name in later slots.
        for (const char* nome : {"pedido_entrega_imediato.json", "pedido_balcao_agendado.json",
                                 "status_loja_aberta.json", "status_loja_fechada.json"}) {
            Semente s;
            s.texto = lerFixture(QString::fromLatin1(nome));
            const QJsonDocument documento = QJsonDocument::fromJson(s.texto);
            s.raiz = documento.isArray() ? QJsonValue(documento.array()) : QJsonValue(documento.object());
            s.caminhos = caminhos(s.raiz);
            m_sementes.append(s);
        }
    }

    // Each member and element of each fixture replaced by a value of each kind, one at a time.
    void everyMemberOfEveryKind()
    {
        QRandomGenerator sorte(7);
        for (const Semente& s : m_sementes)
            for (const QString& caminho : s.caminhos)
                for (int i = 0; i < 21; ++i) {
                    exercitar(paraTexto(alterado(s.raiz, caminho, valorQualquer(sorte))));
                    // exercitar's QVERIFY only returns from exercitar, so this check is what stops
                    // the loop and reports the path that failed.
                    if (QTest::currentTestFailed())
                        QFAIL(qPrintable(caminho));
                }
    }

    // Every truncation of the delivery order, byte by byte.
    void everyTruncation()
    {
        const QByteArray texto = m_sementes.first().texto;
        // n runs from 0 to the full size, covering both the empty text and the complete one.
        for (qsizetype n = 0; n <= texto.size(); ++n) {
            exercitar(QString::fromUtf8(texto.left(n)));
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QString::number(n)));
        }
    }

    void randomMutations()
    {
        // Both the seed and the count can be set from the environment to replay a failure; the
        // seed is printed first for that reason.
        const quint32 semente = qEnvironmentVariableIsSet("QV_FUZZ_SEMENTE")
                                    ? quint32(qEnvironmentVariableIntValue("QV_FUZZ_SEMENTE"))
                                    : 20240510u;
        const int iteracoes = qEnvironmentVariableIsSet("QV_FUZZ_ITERACOES")
                                  ? qEnvironmentVariableIntValue("QV_FUZZ_ITERACOES")
                                  : 20000;
        qInfo("seed %u, %d iterations", semente, iteracoes);
        QRandomGenerator sorte(semente);
        for (int i = 0; i < iteracoes; ++i) {
            const QString texto = mutacao(m_sementes, sorte);
            exercitar(texto);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("iteration %1: %2").arg(i).arg(texto.left(2000))));
        }
    }

    void hugeInputs()
    {
        const QByteArray pedido = m_sementes.at(0).texto;
        // 8 << 20 gives 8,388,608 characters, all of which DisplayId must keep.
        const QString oitoMega(8 << 20, QLatin1Char('7'));
        auto p = TiPedido::fromJson(textoAlterado(pedido, "displayId", oitoMega));
        QVERIFY(p);
        QCOMPARE(p->DisplayId().size(), oitoMega.size());

        const QDateTime antes = QDateTime::currentDateTime();
        // 2,097,152 nines are not a valid date; the test only asks that CreatedAt is not earlier
        // than the moment taken just before.
        p = TiPedido::fromJson(textoAlterado(pedido, "createdAt", QString(2 << 20, QLatin1Char('9'))));
        QVERIFY(p);
        QVERIFY(p->CreatedAt() >= antes);

        const QString espacos(1 << 20, QLatin1Char(' '));
        // 1,048,576 spaces on each side must still be read as a delivery order.
        p = TiPedido::fromJson(textoAlterado(pedido, "orderType", espacos + "delivery" + espacos));
        QVERIFY(p);
        QCOMPARE(p->OrderType(), TTipoPedido::TEntrega);

        QJsonArray itens;
        for (int i = 0; i < 200000; ++i)
            itens.append(QJsonObject{{"name", QString::number(i)}, {"quantity", i}});
        p = TiPedido::fromJson(textoAlterado(pedido, "items", itens));
        QVERIFY(p);
        QCOMPARE(p->Produtos()->Count(), 200000);
        QCOMPARE(p->Produtos()->GetObject(199999).Nome(), "199999");

        QJsonArray cotas;
        for (int i = 0; i < 50000; ++i)
            cotas.append(QJsonObject{{"name", i % 2 ? "IFOOD" : "MERCHANT"}, {"value", i % 3}});
        p = TiPedido::fromJson(textoAlterado(pedido, "benefits/0/sponsorshipValues", cotas));
        QVERIFY(p);
        // Values i % 3 are zero for i = 0, 3, …, 49998, which is 16667 entries, so only the 33333
        // non-zero shares become coupons.
        QCOMPARE(p->Cupons().size(), 50000 - 16667);

        QJsonArray validacoes;
        for (int i = 0; i < 100000; ++i)
            validacoes.append(QJsonObject{{"message", QJsonObject{{"title", QString::number(i)}}}});
        const auto s =
            TiStatusLoja::fromJson(textoAlterado(m_sementes.at(3).texto, "0/validations", validacoes));
        QVERIFY(s);
        QCOMPARE(s->Mensagens().size(), 100000);
    }

    void deepNesting()
    {
        // Within the parser's limit, in a member the model does not read: the order builds.
        const QJsonValue fundo = aninhado(1000, QStringLiteral("fundo"));
        QVERIFY(TiPedido::fromJson(textoAlterado(m_sementes.at(0).texto, "merchant", fundo)));
        // Where the model reads an object, an array nested 1000 deep is the wrong kind.
        QVERIFY(
            !TiPedido::fromJson(textoAlterado(m_sementes.at(0).texto, "customer/phone", aninhado(1000, 1))));
        // Past the limit the text is not JSON: the empty order and the empty status.
        const QString fundoDemais = QString(200000, QLatin1Char('[')) + QString(200000, QLatin1Char(']'));
        const auto p = TiPedido::fromJson(fundoDemais);
        QVERIFY(p);
        QCOMPARE(descrever(*p), descrever(TiPedido()));
        // 20 << 20 gives 20,971,520 unclosed braces, which must give a default-built TiStatusLoja.
        const auto s = TiStatusLoja::fromJson(QString(20 << 20, QLatin1Char('{')));
        QVERIFY(s);
        QCOMPARE(descrever(*s), descrever(TiStatusLoja()));
    }
};

QV_IFOOD_TESTE_MAIN(TestIfoodFuzz)
#include "tst_ifood_fuzz.moc"
