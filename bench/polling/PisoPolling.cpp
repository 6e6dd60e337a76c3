/*
 * Measures the least that one polling cycle can cost, with no data layer in between. A bare client
 * on QNetworkAccessManager makes one request at a time and waits for each on a local event loop.
 * The cycle fetches the event list and groups it by order. For each order it either fetches the
 * details and inserts a row, or updates the row, through two statements prepared once. It then
 * posts the same list back as the acknowledgement. ExecutaPiso wraps a single cycle in a named
 * QPSQL connection that it opens, closes and removes, while HTTP and SQL time are summed
 * separately.
 */
#include "PisoPolling.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <stdexcept>

namespace {

// A named connection leaves the default one alone, and removeDatabase at the end needs this same
// name.
const QString kConexao = QStringLiteral("bench_polling_piso");

// Holds no pending requests: each call returns only after its answer is read, so requests run
// strictly in sequence.
class ClienteNu
{
public:
    // The Authorization and merchant header values are built once here and set on every request.
    ClienteNu(const QUrl& base, const QString& token, const QString& loja)
        : m_base(base), m_autorizacao("Bearer " + token.toUtf8()), m_loja(loja.toUtf8())
    {}

    QByteArray get(const QString& caminho) { return espera(m_rede.get(pedido(caminho))); }
    QByteArray post(const QString& caminho, const QByteArray& corpo)
    {
        return espera(m_rede.post(pedido(caminho), corpo));
    }
    int requisicoes() const { return m_requisicoes; }
    double ms() const { return double(m_tempo) / 1e6; }

private:
    // setPath replaces whatever path the base URL has; GET requests carry the JSON content type
    // too.
    QNetworkRequest pedido(const QString& caminho) const
    {
        QUrl url = m_base;
        url.setPath(caminho);
        QNetworkRequest r(url);
        r.setRawHeader("Authorization", m_autorizacao);
        r.setRawHeader("x-polling-merchants", m_loja);
        r.setRawHeader("Accept", "application/json");
        r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        return r;
    }

    // Timing starts when the reply is handed over, so the time covers waiting plus reading the
    // body. A failed request still counts and adds its time before the throw.
    QByteArray espera(QNetworkReply* reply)
    {
        ++m_requisicoes;
        QElapsedTimer t;
        t.start();
        // A reply that has already finished will not emit finished again, and the loop would then
        // wait forever.
        if (!reply->isFinished()) {
            QEventLoop laco;
            QObject::connect(reply, &QNetworkReply::finished, &laco, &QEventLoop::quit);
            laco.exec();
        }
        const QByteArray corpo = reply->readAll();
        const QNetworkReply::NetworkError erro = reply->error();
        const QString mensagem = reply->errorString();
        // The reply belongs to the caller once returned by the manager; it is deleted before the
        // possible throw so nothing is left behind.
        delete reply;
        m_tempo += t.nsecsElapsed();
        if (erro != QNetworkReply::NoError)
            throw std::runtime_error("piso: " + mensagem.toStdString());
        return corpo;
    }

    QNetworkAccessManager m_rede;
    QUrl m_base;
    QByteArray m_autorizacao;
    QByteArray m_loja;
    int m_requisicoes = 0;
    qint64 m_tempo = 0;
};

// Adds the statement's time to ms even when it fails, before throwing.
void executa(QSqlQuery& q, double& ms)
{
    QElapsedTimer t;
    t.start();
    const bool ok = q.exec();
    ms += double(t.nsecsElapsed()) / 1e6;
    if (!ok)
        throw std::runtime_error("piso: " + q.lastError().text().toStdString());
}

// Prepared once per cycle and rebound for each order, so the server parses each statement only
// once.
QSqlQuery prepara(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw std::runtime_error("piso: " + q.lastError().text().toStdString());
    return q;
}

// An order's events of one batch, in array order: its row is written once, with the last codes.
struct EventosDoPedido
{
    QString orderId;
    QString code;
    QString fullCode;
    bool novo = false; // a PLACED among them: the details are fetched and the row inserted
};

// Keeps orders in the order of their first event, while later events overwrite the codes. Example:
// A:PLC, B:CFM, A:CFM gives A with CFM and novo, then B with CFM and not novo. Events without
// orderId all group under the empty string.
QList<EventosDoPedido> agrupa(const QJsonArray& eventos)
{
    QList<EventosDoPedido> pedidos;
    QHash<QString, qsizetype> posicao;
    for (const QJsonValue& valor : eventos) {
        const QJsonObject evento = valor.toObject();
        const QString orderId = evento.value(QLatin1String("orderId")).toString();
        auto p = posicao.constFind(orderId);
        if (p == posicao.cend()) {
            // The stored index is the list's size before the append, which is where the new order
            // lands.
            p = posicao.insert(orderId, pedidos.size());
            pedidos.append({orderId, {}, {}, false});
        }
        EventosDoPedido& pedido = pedidos[*p];
        pedido.code = evento.value(QLatin1String("code")).toString();
        pedido.fullCode = evento.value(QLatin1String("fullCode")).toString();
        // Once a PLC is seen, novo stays true even if later events of the same order carry other
        // codes.
        pedido.novo = pedido.novo || pedido.code == QLatin1String("PLC");
    }
    return pedidos;
}

ResultadoPiso cicloNu(ClienteNu& http, const QSqlDatabase& db)
{
    QSqlQuery insere =
        prepara(db, QStringLiteral("insert into polling (code, fullcode, orderid, pedido, tipo, "
                                   "displayid, datahorapedido) values (:code, :fullcode, "
                                   ":orderid, :pedido, :tipo, :displayid, :datahorapedido)"));
    QSqlQuery atualiza = prepara(
        db, QStringLiteral("update polling set code = :code, fullcode = :fullcode where orderid = :orderid"));
    ResultadoPiso r;
    const QByteArray lista = http.get(QStringLiteral("/events/v1.0/events:polling"));
    // A body that is not a JSON array yields an empty array: nothing is written, but the
    // acknowledgement is still posted.
    const QJsonArray eventos = QJsonDocument::fromJson(lista).array();
    for (const EventosDoPedido& evento : agrupa(eventos)) {
        // The update binds only code, fullcode and orderid; the insert's other four values are
        // rebound below on every use.
        QSqlQuery& q = evento.novo ? insere : atualiza;
        q.bindValue(QStringLiteral(":code"), evento.code);
        q.bindValue(QStringLiteral(":fullcode"), evento.fullCode);
        q.bindValue(QStringLiteral(":orderid"), evento.orderId);
        if (evento.novo) {
            // One details request per new order, each awaited before the next.
            const QByteArray texto = http.get(QStringLiteral("/order/v1.0/orders/") + evento.orderId);
            const QJsonObject pedido = QJsonDocument::fromJson(texto).object();
            const bool entrega =
                pedido.value(QLatin1String("orderType")).toString() == QLatin1String("DELIVERY");
            q.bindValue(QStringLiteral(":pedido"), QString::fromUtf8(texto));
            // Any orderType other than DELIVERY, including a missing one, is stored as BALCAO.
            q.bindValue(QStringLiteral(":tipo"),
                        entrega ? QStringLiteral("ENTREGA") : QStringLiteral("BALCAO"));
            q.bindValue(QStringLiteral(":displayid"), pedido.value(QLatin1String("displayId")).toString());
            // An unreadable createdAt gives an invalid QDateTime, which is bound as it is.
            q.bindValue(
                QStringLiteral(":datahorapedido"),
                QDateTime::fromString(pedido.value(QLatin1String("createdAt")).toString(), Qt::ISODateWithMs)
                    .toLocalTime());
        }
        executa(q, r.sqlMs);
        ++r.escritas;
    }
    // Acknowledges by posting back the raw list exactly as received, after every row is written;
    // the answer is discarded.
    http.post(QStringLiteral("/events/v1.0/events/acknowledgment"), lista);
    // Events and writes differ: a batch of 1000 events for 500 orders gives eventos 1000 and
    // escritas 500.
    r.eventos = int(eventos.size());
    // One poll, one request per new order and one acknowledgement: 500 new orders make 502.
    r.requisicoes = http.requisicoes();
    r.httpMs = http.ms();
    return r;
}

} // namespace

ResultadoPiso ExecutaPiso(const QUrl& base, const QString& tokenAcesso, const QString& loja,
                          const ConnectionSettings& banco)
{
    ResultadoPiso r;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), kConexao);
        db.setHostName(banco.host);
        db.setPort(banco.port);
        db.setUserName(banco.user);
        db.setPassword(banco.password);
        db.setDatabaseName(banco.database);
        if (!db.open())
            throw std::runtime_error("piso: " + db.lastError().text().toStdString());
        ClienteNu http(base, tokenAcesso, loja);
        r = cicloNu(http, db);
        db.close();
    }
    QSqlDatabase::removeDatabase(kConexao);
    return r;
}
