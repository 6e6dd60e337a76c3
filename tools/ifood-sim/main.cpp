// ifood-sim: the iFood Merchant API simulator as a program. Prints its base URL on the first line of
// standard output and serves until it is killed.
#include "IfoodSimulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace ifoodsim;

namespace {

// Its name serves both as the command-line option and as the kind that applyFault dispatches on.
struct FaultOption
{
    const char* name;
    const char* help;
};

// Each entry becomes an option taking OP[:...]. Any name applyFault does not test falls into its
// last branch, the too-many settings.
const FaultOption kFaultOptions[] = {
    {"fail", "Next N requests of OP answer STATUS (default 503); N=-1: all. Form OP:N[:STATUS]."},
    {"fail-rate", "Requests of OP answer STATUS (default 503) with probability P. Form OP:P[:STATUS]."},
    {"delay", "Requests of OP answer MS milliseconds late. Form OP:MS."},
    {"hang", "Next N requests of OP never answer (default all). Form OP[:N]."},
    {"malformed", "Next N successful answers of OP are cut in half (default all). Form OP[:N]."},
    {"too-many", "Next N requests of OP answer 429 with Retry-After SECS (default 1). Form OP:N[:SECS]."},
    {"trickle",
     "Next N answers of OP send their body one byte every MS ms (default all, 100). Form OP[:N[:MS]]."},
    {"oversize", "Next N answers of OP are BYTES filler bytes (default all, 64 MiB). Form OP[:N[:BYTES]]."},
};

// Applies "OP:a[:b]" of one fault option; OP is usercode, token, merchants, polling, ack, order,
// status or verification.
bool applyFault(const QString& kind, const QString& setting, Faults (&faults)[kOperationCount],
                QString* error)
{
    // split always yields at least one part, so parts[0] exists; an empty setting then fails as an
    // unknown operation.
    const QStringList parts = setting.split(':');
    Operation op;
    if (!operationFromName(parts[0], &op)) {
        *error = QStringLiteral("unknown operation in --%1 %2").arg(kind, setting);
        return false;
    }
    Faults& f = faults[int(op)];
    auto num = [&](int i, double fallback) { return parts.size() > i ? parts[i].toDouble() : fallback; };
    if (kind == QLatin1String("fail")) {
        f.errorNext = int(num(1, -1));
        f.errorStatus = int(num(2, 503));
    } else if (kind == QLatin1String("fail-rate")) {
        f.errorProbability = num(1, 0.5);
        f.errorStatus = int(num(2, 503));
    } else if (kind == QLatin1String("delay")) {
        f.delayMs = int(num(1, 1000));
    } else if (kind == QLatin1String("hang")) {
        f.hangNext = int(num(1, -1));
    } else if (kind == QLatin1String("malformed")) {
        f.malformedNext = int(num(1, -1));
    } else if (kind == QLatin1String("trickle")) {
        f.trickleNext = int(num(1, -1));
        f.trickleIntervalMs = int(num(2, 100));
    } else if (kind == QLatin1String("oversize")) {
        f.oversizeNext = int(num(1, -1));
        // Read as a double so sizes past the int range survive; the default is 64 MiB.
        f.oversizeBytes = qint64(num(2, 64.0 * 1024 * 1024));
    } else {
        // Reached by too-many, the only remaining option in kFaultOptions.
        f.tooManyNext = int(num(1, -1));
        f.retryAfterSeconds = int(num(2, 1));
    }
    return true;
}

// The store statuses a demo goes through, one after the other, as iFood words them.
StoreStatus demoStatus(int step)
{
    StoreStatus s;
    // step % 4 cycles through OK, WARNING, CLOSED and ERROR, so step 5 shows WARNING again.
    switch (step % 4) {
    case 0:
        s.state = QStringLiteral("OK");
        s.message = {QStringLiteral("Loja aberta"), QStringLiteral("Recebendo pedidos normalmente")};
        break;
    case 1:
        s.state = QStringLiteral("WARNING");
        s.message = {QStringLiteral("Loja aberta com restrições"),
                     QStringLiteral("Área de entrega reduzida")};
        s.validations = {
            {QStringLiteral("Entregador indisponível"), QStringLiteral("Pedidos de entrega podem atrasar")}};
        break;
    case 2:
        s.state = QStringLiteral("CLOSED");
        s.message = {QStringLiteral("Loja fechada"), QStringLiteral("Fora do horário de funcionamento")};
        s.validations = {{QStringLiteral("Horário de funcionamento"), QStringLiteral("Abre às 11:00")},
                         {QStringLiteral("Pausa programada"), QStringLiteral("Sem pausa ativa")}};
        break;
    default:
        s.state = QStringLiteral("ERROR");
        s.message = {QStringLiteral("Loja fechada"), QStringLiteral("Problema na integração")};
        s.validations = {{QStringLiteral("Conexão"), QStringLiteral("O sistema da loja não responde")}};
        break;
    }
    return s;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("ifood-sim"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulator of the iFood Merchant API on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port (default: a free one)."),
                                  QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption rate(QStringLiteral("order-rate"),
                                  QStringLiteral("Automatic orders per minute."), QStringLiteral("n"),
                                  QStringLiteral("0"));
    const QCommandLineOption orders(QStringLiteral("orders"), QStringLiteral("Orders placed at start."),
                                    QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the order generator."),
                                  QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption expiresIn(QStringLiteral("expires-in"),
                                       QStringLiteral("Token lifetime in seconds."), QStringLiteral("s"),
                                       QStringLiteral("21600"));
    const QCommandLineOption order404(
        QStringLiteral("order-404"),
        QStringLiteral("Order details answer 404 to the first K requests of each order."),
        QStringLiteral("k"), QStringLiteral("0"));
    const QCommandLineOption clientId(QStringLiteral("client-id"),
                                      QStringLiteral("Client id (default: defaults.ini)."),
                                      QStringLiteral("id"));
    const QCommandLineOption clientSecret(QStringLiteral("client-secret"),
                                          QStringLiteral("Client secret (default: defaults.ini)."),
                                          QStringLiteral("secret"));
    const QCommandLineOption tlsCert(QStringLiteral("tls-cert"),
                                     QStringLiteral("PEM certificate: serve HTTPS."), QStringLiteral("file"));
    const QCommandLineOption tlsKey(QStringLiteral("tls-key"), QStringLiteral("PEM private key."),
                                    QStringLiteral("file"));
    const QCommandLineOption storeState(QStringLiteral("store-state"),
                                        QStringLiteral("Store state: OK, WARNING, CLOSED or ERROR."),
                                        QStringLiteral("state"), QStringLiteral("OK"));
    const QCommandLineOption storeCycle(QStringLiteral("store-cycle"),
                                        QStringLiteral("Change the store state every SECS seconds (demo)."),
                                        QStringLiteral("secs"));
    parser.addOptions({port, rate, orders, seed, expiresIn, order404, clientId, clientSecret, tlsCert, tlsKey,
                       storeState, storeCycle});
    for (const FaultOption& f : kFaultOptions)
        parser.addOption(
            QCommandLineOption(QLatin1String(f.name), QLatin1String(f.help), QStringLiteral("OP[:...]")));
    // process() handles --help and bad options itself, exiting before any settings are read.
    parser.process(app);

    // defaults.ini supplies the client credentials; the command line replaces each one only when
    // given.
    SimulatorSettings settings = SimulatorSettings::fromDefaultsIni();
    if (parser.isSet(clientId))
        settings.clientId = parser.value(clientId);
    if (parser.isSet(clientSecret))
        settings.clientSecret = parser.value(clientSecret);
    // A non-numeric port converts to 0, which asks for a free port, as the help says.
    settings.port = quint16(parser.value(port).toUInt());
    settings.seed = parser.value(seed).toUInt();
    settings.expiresInSeconds = parser.value(expiresIn).toInt();
    settings.ordersPerMinute = parser.value(rate).toDouble();
    settings.tlsCertificate = parser.value(tlsCert);
    settings.tlsKey = parser.value(tlsKey);
    // This is only a warning: the simulator still starts, but token() refuses every request while
    // the client id is empty.
    if (settings.clientId.isEmpty() || settings.clientSecret.isEmpty())
        std::fprintf(stderr,
                     "ifood-sim: no client id or secret (defaults.ini [ifood]); token requests will fail\n");

    Faults faults[kOperationCount];
    QString error;
    // Options are applied in command-line order, so a later setting of one kind for the same
    // operation overwrites an earlier one, while different kinds combine in one Faults.
    for (const FaultOption& f : kFaultOptions) {
        for (const QString& setting : parser.values(QLatin1String(f.name))) {
            if (!applyFault(QLatin1String(f.name), setting, faults, &error)) {
                std::fprintf(stderr, "ifood-sim: %s\n", qPrintable(error));
                // Exit code 2 means a bad fault option; 1 means the server could not start.
                return 2;
            }
        }
    }

    IfoodSimulator sim(settings);
    // Every operation, including Unknown, gets its Faults, which stay at their defaults when no
    // option named it.
    for (int op = 0; op < kOperationCount; ++op)
        sim.setFaults(Operation(op), faults[op]);
    sim.setOrderNotFoundFirst(parser.value(order404).toInt());
    StoreStatus status;
    status.state = parser.value(storeState);
    // The title echoes the state as typed, e.g. --store-state CLOSED gives "Loja CLOSED".
    status.message = {QStringLiteral("Loja ") + status.state,
                      QStringLiteral("Estado definido na linha de comando")};
    sim.setStoreStatus(status);
    // A non-positive or non-numeric --orders places none.
    for (int i = parser.value(orders).toInt(); i > 0; --i)
        sim.addOrder();
    if (!sim.start(&error)) {
        std::fprintf(stderr, "ifood-sim: %s\n", qPrintable(error));
        return 1;
    }
    QTimer cycle;
    int step = 0;
    // The demo cycle replaces the --store-state status at once with step 0 (OK) and then advances
    // one step per tick. The lambda captures step and sim by reference, and both live until
    // app.exec() returns.
    if (parser.isSet(storeCycle)) {
        sim.setStoreStatus(demoStatus(step));
        QObject::connect(&cycle, &QTimer::timeout, [&] { sim.setStoreStatus(demoStatus(++step)); });
        // The interval is at least one second, so 0 or a non-number still gives 1000 ms.
        cycle.start(std::max(1, parser.value(storeCycle).toInt()) * 1000);
    }
    // Printed only after start() succeeded, and flushed because standard output into a pipe is
    // block-buffered, so a parent process waiting for this first line would otherwise not see it.
    std::printf("%s\n", qPrintable(sim.baseUrl()));
    std::fflush(stdout);
    return app.exec();
}
