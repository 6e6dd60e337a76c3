// The iFood polling as a shop runs it, against the simulator on 127.0.0.1 and a company database.
//
// Memory: the running integration after an hour-long day at 2 orders a minute, the day
// compressed by shortening the 30-s and 10-s intervals; goal <= 80 MB and no growth after the
// first cycles.
//
// Throughput: 500 new orders (a PLACED and a CONFIRMED event each) stored by the program's own
// cycles, run back to back, against the least the same work can cost: the same requests made by
// a bare loop and each order's row written by one statement. Goal: at most 1.5 times the floor.

#include "CenarioIfood.h"
#include "PisoPolling.h"
#include "ifood/FrenteTrabalhadorIfood.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <malloc.h>
#include <optional>
#include <stdexcept>

using namespace ifoodsim;

namespace {

constexpr int kPedidosVazao = 500;
constexpr int kPedidosDia = 120;
// A day's minute lasts 100 ms: a 30-s interval becomes 50 ms, a 10-s one 17 ms.
constexpr int kIntervaloDiaMs = 50;
constexpr int kIntervaloTelaDiaMs = 17;
constexpr int kCiclosAquecimento = 10;
constexpr int kPrazoMs = 60000;
constexpr int kRodadasVazao = 5;
constexpr int kOrcamentoVazaoMs = 30000;

void falha(const QString& mensagem)
{
    throw std::runtime_error(mensagem.toStdString());
}

// Resident memory of this process, in MB, as the kernel counts it.
double memoriaResidenteMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        falha(QStringLiteral("/proc/self/status ilegível"));
    // Read whole: a file of /proc reports no size, so atEnd() holds from the start.
    const QList<QByteArray> linhas = status.readAll().split('\n');
    for (const QByteArray& linha : linhas) {
        if (linha.startsWith("VmRSS:"))
            return linha.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    falha(QStringLiteral("VmRSS ausente"));
    return 0;
}

// The heap that the in-process simulator takes to keep a day's order documents, which it never
// lets go: part of the process's growth that is not the integration's.
double heapDoSimuladorMb()
{
    IfoodSimulator simulador(CenarioIfood::configuracaoSimulador());
    const size_t antes = mallinfo2().uordblks;
    for (int i = 0; i < kPedidosDia; ++i)
        simulador.addOrder();
    return double(mallinfo2().uordblks - antes) / (1024.0 * 1024.0);
}

// The benchmark server has no templates yet: the same tool as the test run builds them.
void criaModelos()
{
    QProcess ferramenta;
    ferramenta.start(QCoreApplication::applicationDirPath() + QStringLiteral("/qv-make-templates"), {});
    if (!ferramenta.waitForFinished(300000) || ferramenta.exitStatus() != QProcess::NormalExit ||
        ferramenta.exitCode() != 0)
        falha(QStringLiteral("qv-make-templates falhou: %1")
                  .arg(QString::fromLocal8Bit(ferramenta.readAllStandardError())));
}

ConfiguracaoIfood configuracao(CenarioIfood& c, int polling, int status, int tela)
{
    ConfiguracaoIfood cfg = c.configuracao();
    cfg.relogio = {}; // the real clock: the worker runs on its own thread
    cfg.timeoutHttpMs = 10000;
    cfg.intervaloPollingMs = polling;
    cfg.intervaloStatusMs = status;
    cfg.intervaloTelaMs = tela;
    return cfg;
}

void aguardaOuFalha(const std::function<bool()>& condicao, const char* oQue)
{
    if (!aguarda(condicao, kPrazoMs))
        falha(QStringLiteral("tempo esgotado: %1").arg(QLatin1String(oQue)));
}

// Orders whose row holds the order's JSON and the given last code.
int linhasCompletas(CenarioIfood& c, const QString& code)
{
    return c.admin()
        .scalar(QStringLiteral("select count(*) from polling where coalesce(pedido, '') <> '' and code = :c"),
                {{QStringLiteral("c"), code}})
        .toInt();
}

// Starts the integration and waits until its timers run; `porCiclo` sees every cycle's end.
std::unique_ptr<FrenteTrabalhadorIfood> iniciaIntegracao(CenarioIfood& c, const ConfiguracaoIfood& cfg,
                                                         const std::function<void()>& porCiclo)
{
    auto integracao = std::make_unique<FrenteTrabalhadorIfood>(c.banco().settings(), cfg);
    QObject::connect(integracao.get(), &FrenteTrabalhadorIfood::pollingConcluido, porCiclo);
    bool rodando = false;
    const QMetaObject::Connection inicio =
        QObject::connect(integracao.get(), &IntegracaoIfood::emExecucao, [&rodando] { rodando = true; });
    integracao->iniciar();
    aguardaOuFalha([&] { return rodando; }, "início da integração");
    QObject::disconnect(inicio);
    return integracao;
}

// The events of one day's step: a new order, and the earlier ones moved on.
void passoDoDia(CenarioIfood& c, QStringList& pedidos, int passo)
{
    if (passo < kPedidosDia)
        pedidos << c.sim().addOrder();
    auto move = [&](int atraso, auto etapa) {
        const int k = passo - atraso;
        if (k >= 0 && k < pedidos.size())
            c.sim().addEvent(pedidos[k], etapa(pedidos[k]));
    };
    move(1, [](const QString&) { return OrderStage::Confirmed; });
    move(3, [&](const QString& id) {
        const bool entrega = c.sim().orderDocument(id).value(QLatin1String("orderType")).toString() ==
                             QLatin1String("DELIVERY");
        return entrega ? OrderStage::Dispatched : OrderStage::ReadyToPickup;
    });
    move(6, [](const QString&) { return OrderStage::Concluded; });
}

void memoriaDoDia()
{
    const double inicio = memoriaResidenteMb();
    CenarioIfood c;
    c.ativa();
    int ciclos = 0;
    double aquecida = 0;
    auto integracao =
        iniciaIntegracao(c, configuracao(c, kIntervaloDiaMs, kIntervaloDiaMs, kIntervaloTelaDiaMs), [&] {
            if (++ciclos == kCiclosAquecimento)
                aquecida = memoriaResidenteMb();
        });
    QElapsedTimer relogio;
    relogio.start();
    QStringList pedidos;
    QStringList quartos; // the resident memory at each quarter of the day: a plateau or a slope
    const int passos = kPedidosDia + 6;
    for (int passo = 0; passo < passos; ++passo) {
        passoDoDia(c, pedidos, passo);
        aguardaOuFalha([&] { return c.sim().pendingEventIds().isEmpty(); }, "eventos do dia");
        c.sim().clearRecords(); // the simulator's own log is not the integration's memory
        if ((passo + 1) % (kPedidosDia / 4) == 0 && quartos.size() < 4)
            quartos << QString::number(memoriaResidenteMb(), 'f', 1);
    }
    aguardaOuFalha([&] { return ciclos >= kCiclosAquecimento; }, "primeiros ciclos");
    const double fim = memoriaResidenteMb();
    integracao.reset();
    const int concluidos = linhasCompletas(c, stageCode(OrderStage::Concluded));
    if (concluidos != kPedidosDia)
        falha(QStringLiteral("dia: %1 de %2 pedidos concluídos com o documento")
                  .arg(concluidos)
                  .arg(kPedidosDia));
    std::printf("day: %d orders at 2 a minute, %d steps, %d cycles in %.1f s (a minute in %d ms)\n",
                kPedidosDia, passos, ciclos, double(relogio.elapsed()) / 1000.0, 2 * kIntervaloDiaMs);
    std::printf("rss before the integration: %.1f MB\n", inicio);
    std::printf("rss after %d cycles: %.1f MB\n", kCiclosAquecimento, aquecida);
    std::printf("rss at each quarter of the day: %s MB\n", qPrintable(quartos.join(QStringLiteral(", "))));
    std::printf("rss at the end of the day: %.1f MB\n", fim);
    std::printf("of that, the in-process simulator keeps the day's %d order documents: %.1f MB of heap\n",
                kPedidosDia, heapDoSimuladorMb());
    std::printf("memory: %.0f MB (goal <= 80 MB), growth after warm-up: %.1f MB\n", fim, fim - aquecida);
}

void criaPedidosVazao(CenarioIfood& c)
{
    QStringList pedidos;
    for (int i = 0; i < kPedidosVazao; ++i)
        pedidos << c.sim().addOrder();
    for (const QString& id : std::as_const(pedidos))
        c.sim().addEvent(id, OrderStage::Confirmed);
}

// When the simulator received the first polling request, the last order-details request and the
// last acknowledgement: the cycle's whole work (up to the later of the two), its PLACED part
// (details fetched, rows inserted) and its CONFIRMED part (rows updated, nothing fetched); and the
// time from each event's delivery to its acknowledgement.
struct Duracao
{
    double totalMs = 0;
    double colocadosMs = 0;
    double confirmadosMs = 0;
    int requisicoes = 0; // polling, details and acknowledgements up to the last of them
    qint64 confirmacaoMedianaMs = 0;
    qint64 confirmacaoMaximaMs = 0;
};

Duracao duracaoNoSimulador(CenarioIfood& c)
{
    const QList<RecordedRequest> polls = c.sim().requests(Operation::Polling);
    const QList<RecordedRequest> detalhes = c.sim().requests(Operation::OrderDetails);
    const QList<RecordedRequest> acks = c.sim().requests(Operation::Acknowledgment);
    if (polls.isEmpty() || detalhes.isEmpty() || acks.isEmpty())
        falha(QStringLiteral("faltam requisições de polling, de detalhes ou de confirmação"));
    const QDateTime inicio = polls.first().receivedAtUtc;
    const QDateTime ultimoDetalhe = detalhes.last().receivedAtUtc;
    // The program acknowledges first and fetches details after; the floor the other way round.
    const RecordedRequest& fim = acks.last().number > detalhes.last().number ? acks.last() : detalhes.last();
    Duracao d;
    d.totalMs = double(inicio.msecsTo(fim.receivedAtUtc));
    d.colocadosMs = double(inicio.msecsTo(ultimoDetalhe));
    d.confirmadosMs = double(std::max<qint64>(0, ultimoDetalhe.msecsTo(acks.last().receivedAtUtc)));
    QList<qint64> confirmacoes = c.sim().deliveryToAckMs().values();
    std::sort(confirmacoes.begin(), confirmacoes.end());
    if (!confirmacoes.isEmpty()) {
        d.confirmacaoMedianaMs = confirmacoes.at(confirmacoes.size() / 2);
        d.confirmacaoMaximaMs = confirmacoes.last();
    }
    for (const QList<RecordedRequest>* lista : {&polls, &detalhes, &acks})
        d.requisicoes += int(std::count_if(lista->cbegin(), lista->cend(),
                                           [&](const RecordedRequest& r) { return r.number <= fim.number; }));
    return d;
}

// One run of either side: its times and what else it has to say.
struct Rodada
{
    Duracao d;
    QString extra;
};

void imprime(const char* quem, int rodadas, const Rodada& r)
{
    std::printf("%s (best of %d): %d orders (%d events) in %.0f ms (PLACED part %.0f ms, CONFIRMED part "
                "%.0f ms), %d requests%s\n",
                quem, rodadas, kPedidosVazao, 2 * kPedidosVazao, r.d.totalMs, r.d.colocadosMs,
                r.d.confirmadosMs, r.d.requisicoes, qPrintable(r.extra));
    std::printf("%s: delivery to acknowledgement median %lld ms, maximum %lld ms\n", quem,
                static_cast<long long>(r.d.confirmacaoMedianaMs),
                static_cast<long long>(r.d.confirmacaoMaximaMs));
}

void confereVazao(CenarioIfood& c, const char* quem)
{
    const int completas = linhasCompletas(c, stageCode(OrderStage::Confirmed));
    const int linhas = c.admin().scalar(QStringLiteral("select count(*) from polling")).toInt();
    if (completas != kPedidosVazao || linhas != kPedidosVazao || !c.sim().pendingEventIds().isEmpty())
        falha(QStringLiteral("%1: %2 linhas, %3 completas, %4 eventos pendentes")
                  .arg(QLatin1String(quem))
                  .arg(linhas)
                  .arg(completas)
                  .arg(c.sim().pendingEventIds().size()));
}

Rodada vazaoPrograma()
{
    CenarioIfood c;
    c.ativa();
    criaPedidosVazao(c);
    int ciclos = 0;
    auto integracao = iniciaIntegracao(c, configuracao(c, 0, 30000, 10000), [&] { ++ciclos; });
    // Details come after the acknowledgement: the work ends when every row is complete.
    aguardaOuFalha(
        [&] {
            return c.sim().pendingEventIds().isEmpty() && ciclos > 0 &&
                   linhasCompletas(c, stageCode(OrderStage::Confirmed)) == kPedidosVazao;
        },
        "eventos do programa");
    integracao.reset();
    confereVazao(c, "programa");
    if (!c.textoDoLog().isEmpty())
        std::printf("program error log:\n%s\n", qPrintable(c.textoDoLog()));
    return {duracaoNoSimulador(c), QStringLiteral(", %1 cycles").arg(ciclos)};
}

Rodada vazaoPiso()
{
    CenarioIfood c;
    criaPedidosVazao(c);
    const ResultadoPiso r = ExecutaPiso(QUrl(c.sim().baseUrl()), c.sim().issueTokens().accessToken,
                                        c.sim().settings().merchants.value(0).id, c.banco().settings());
    confereVazao(c, "piso");
    return {duracaoNoSimulador(c), QStringLiteral(", %1 statements (HTTP %2 ms, %3 ms a request; SQL %4 ms)")
                                       .arg(r.escritas)
                                       .arg(r.httpMs, 0, 'f', 0)
                                       .arg(r.httpMs / r.requisicoes, 0, 'f', 2)
                                       .arg(r.sqlMs, 0, 'f', 0)};
}

// The two sides in turn, the best run of each kept: one run is noisy on a shared machine. A slow
// peer (a run of many seconds) stops the repetitions early, so the whole stays bounded.
void vazao()
{
    std::optional<Rodada> programa;
    std::optional<Rodada> piso;
    int rodadas = 0;
    QElapsedTimer tempo;
    tempo.start();
    while (rodadas < kRodadasVazao && (rodadas == 0 || tempo.elapsed() < kOrcamentoVazaoMs)) {
        const Rodada p = vazaoPrograma();
        const Rodada f = vazaoPiso();
        if (!programa || p.d.totalMs < programa->d.totalMs)
            programa = p;
        if (!piso || f.d.totalMs < piso->d.totalMs)
            piso = f;
        ++rodadas;
    }
    imprime("program", rodadas, *programa);
    imprime("floor", rodadas, *piso);
    std::printf("ratio: %.2f (goal <= 1.5)\n", programa->d.totalMs / piso->d.totalMs);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        criaModelos();
        memoriaDoDia();
        vazao();
    } catch (const DbError& e) {
        std::fprintf(stderr, "bench_polling: %s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_polling: %s\n", e.what());
        return 1;
    }
    return 0;
}
