// A product list printed to PDF: 10,000 rows of six columns (text, integers, two decimals, money,
// a date) read through Query, laid out by the report engine with sums and "X de N", against the
// bare floor of the same cells drawn by QPainter::drawText into a QPdfWriter. Both start from rows
// already fetched; each figure is the median of three runs. The engine may take at most 1.3 times
// the floor. Memory: the peak while printing over the memory once the rows are fetched must not
// grow by more than 10 MB from 10,000 to 100,000 rows, and 100,000 rows peak at 100 MB at most.
// The first page of 100,000 rows is painted in under half a second, as is that of 100 rows.

#include "BenchMain.h"
#include "LibpqFloor.h"
#include "TestDatabase.h"
#include "platform/data/Query.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportLayout.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {
constexpr int kRows = 10000;
constexpr int kLargeRows = 100000;
constexpr int kRounds = 3;
const char* const kSql = "select codproduto, descricao, estoque, peso, preco, cadastro from produto"
                         " where codproduto <= :n order by codproduto";

// A result the benchmark cannot stand behind.
struct Failure : std::runtime_error
{
    explicit Failure(const QString& message) : std::runtime_error(message.toStdString()) {}
};

void createTable(Connection& c)
{
    c.exec(QStringLiteral("create table produto (codproduto integer primary key, descricao varchar(60),"
                          " estoque integer, peso numeric(12,2), preco numeric(12,2), cadastro date)"));
    c.exec(QStringLiteral("insert into produto select i, 'Produto ' || initcap(md5(i::text)), i % 500,"
                          " (i % 1000) / 4.0, i * 1.37, date '2020-01-01' + i % 2000"
                          " from generate_series(1, :n) i"),
           {{QStringLiteral("n"), kLargeRows}});
    c.exec(QStringLiteral("vacuum analyze produto"));
}

std::unique_ptr<Query> fetch(Connection& c, int rows)
{
    auto query = std::make_unique<Query>(c);
    query->setSql(QString::fromLatin1(kSql));
    query->setParam(QStringLiteral("n"), rows);
    query->open();
    if (query->recordCount() != rows)
        throw Failure(QStringLiteral("the query read %1 rows, not %2").arg(query->recordCount()).arg(rows));
    return query;
}

// The report reads the query's rows where they are, up to `limit` of them.
class QueryRows final : public ReportRows
{
public:
    QueryRows(const Query& query, int limit) : m_query(query), m_count(std::min(limit, query.recordCount()))
    {}
    int rowCount() const override { return m_count; }
    QVariant value(int row, int column) const override { return m_query.valueAt(row, column); }

private:
    const Query& m_query;
    int m_count;
};

ReportDefinition productReport()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    ReportDefinition d;
    d.title = QStringLiteral("Relatório de Produtos");
    d.company = QStringLiteral("Mercado Boa Vista Ltda");
    d.shading = true;
    d.columns = {{QStringLiteral("Código"), 60, CellAlignment::Right, NumberFormat::None, font, false},
                 {QStringLiteral("Descrição"), 300, CellAlignment::Left, NumberFormat::None, font, false},
                 {QStringLiteral("Estoque"), 70, CellAlignment::Right, NumberFormat::None, font, true},
                 {QStringLiteral("Peso"), 80, CellAlignment::Right, NumberFormat::Fixed2, font, true},
                 {QStringLiteral("Preço"), 140, CellAlignment::Right, NumberFormat::Money2, font, true},
                 {QStringLiteral("Cadastro"), 80, CellAlignment::Center, NumberFormat::None, font, false}};
    return d;
}

// The floor: every cell's text drawn where a fixed grid puts it, no bands, wrapping or formats.
double floorOnce(const ReportRows& rows, int columns, const QString& path)
{
    return millis([&] {
        QPdfWriter writer(path);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        painter.scale(writer.logicalDpiX() / 96.0, writer.logicalDpiY() / 96.0);
        QFont font(QStringLiteral("Arial"));
        font.setPointSizeF(13 * 72.0 / writer.logicalDpiY());
        painter.setFont(font);
        const int perPage = 61;
        for (int r = 0; r < rows.rowCount(); ++r) {
            if (r > 0 && r % perPage == 0)
                writer.newPage();
            const double y = 40 + (r % perPage) * 17.0;
            for (int c = 0; c < columns; ++c)
                painter.drawText(QPointF(20 + c * 120, y), rows.value(r, c).toString());
        }
    });
}

// What the user waits for: the layout of fetched rows and the PDF written.
double engineOnce(const ReportRows& rows, const QString& path, int* pages = nullptr)
{
    return millis([&] {
        const ReportLayout layout(productReport(), rows);
        QString error;
        if (!exportPdf(layout, path, {}, &error))
            throw Failure(error);
        if (pages)
            *pages = layout.pageCount();
    });
}

// The last page's sums against the server's, so that a run that lost rows cannot look fast.
void checkSums(Connection& c, const ReportRows& rows)
{
    const ReportLayout layout(productReport(), rows);
    const QStringList texts = layout.pageTexts(layout.pageCount() - 1);
    const QString stock = c.scalar(QStringLiteral("select sum(estoque) from produto where codproduto <= :n"),
                                   {{QStringLiteral("n"), rows.rowCount()}})
                              .toString();
    if (!texts.contains(stock))
        throw Failure(
            QStringLiteral("the report's sums %1 lack the server's %2").arg(texts.join(u' '), stock));
}

double firstPage(const ReportRows& rows)
{
    std::vector<double> times;
    for (int i = 0; i < kRounds; ++i)
        times.push_back(millis([&] {
            const ReportLayout layout(productReport(), rows);
            QImage image(layout.pageSize().toSize(), QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            layout.paintPage(0, painter);
        }));
    return median(times);
}

qint64 statusKb(const char* name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("/proc/self/status cannot be read"));
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(int(qstrlen(name))).trimmed().split(' ').first().toLongLong();
    throw Failure(QStringLiteral("/proc/self/status has no %1").arg(QLatin1String(name)));
}

// In a process of its own: the resident memory once `rows` rows are fetched, and the peak while
// they are printed. Writes "fetched peak" in kB.
int memoryChild(const QString& database, int rows)
{
    Connection c(testServerSettings(database));
    c.open();
    const std::unique_ptr<Query> query = fetch(c, rows);
    const QueryRows reportRows(*query, rows);
    QTemporaryDir dir;
    const qint64 fetched = statusKb("VmRSS:");
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1) // resets the peak to the present
        throw Failure(QStringLiteral("the peak memory cannot be reset"));
    clear.close();
    engineOnce(reportRows, dir.filePath(QStringLiteral("memoria.pdf")));
    std::printf("%lld %lld\n", fetched, statusKb("VmHWM:"));
    return 0;
}

struct Memory
{
    double fetchedMb, peakMb;
};

Memory memoryOf(const QString& database, int rows)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--memory"), database, QString::number(rows)});
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        throw Failure(QStringLiteral("the memory run of %1 rows failed: %2")
                          .arg(rows)
                          .arg(QString::fromLocal8Bit(child.readAllStandardError())));
    const QList<QByteArray> kb = child.readAllStandardOutput().trimmed().split(' ');
    return {kb.value(0).toDouble() / 1024, kb.value(1).toDouble() / 1024};
}

int run()
{
    TestDatabase db(TestDatabase::Template::Base, QStringLiteral("bench_report"));
    Connection c(db.settings());
    c.open();
    createTable(c);

    QTemporaryDir dir;
    const QString enginePdf = dir.filePath(QStringLiteral("engine.pdf"));
    const QString floorPdf = dir.filePath(QStringLiteral("floor.pdf"));
    const std::unique_ptr<Query> query = fetch(c, kRows);
    const QueryRows rows(*query, kRows);
    checkSums(c, rows);
    int pages = 0;
    engineOnce(rows, enginePdf, &pages); // fonts load once per program
    floorOnce(rows, query->fieldCount(), floorPdf);
    std::vector<double> floors, engines;
    for (int i = 0; i < kRounds; ++i) {
        floors.push_back(floorOnce(rows, query->fieldCount(), floorPdf));
        engines.push_back(engineOnce(rows, enginePdf));
    }
    const double floor = median(floors), engine = median(engines);
    const int floorPages = (kRows + 60) / 61;

    const std::unique_ptr<Query> large = fetch(c, kLargeRows);
    const double firstSmall = firstPage(QueryRows(*large, 100));
    const double firstLarge = firstPage(QueryRows(*large, kLargeRows));
    const Memory small = memoryOf(db.name(), kRows), big = memoryOf(db.name(), kLargeRows);
    const double growthSmall = small.peakMb - small.fetchedMb, growthBig = big.peakMb - big.fetchedMb;

    std::printf("rows: %d, columns: %d, pages: %d (engine), %d (floor)\n", kRows, query->fieldCount(), pages,
                floorPages);
    std::printf("floor (QPainter::drawText into QPdfWriter): %.1f ms, %.1f pages/s, %.0f rows/s\n", floor,
                floorPages * 1000 / floor, kRows * 1000 / floor);
    std::printf("engine (layout and PDF export): %.1f ms, %.1f pages/s, %.0f rows/s\n", engine,
                pages * 1000 / engine, kRows * 1000 / engine);
    std::printf("memory, %d rows: %.1f MB fetched, peak %.1f MB while printing (+%.1f MB)\n", kRows,
                small.fetchedMb, small.peakMb, growthSmall);
    std::printf("memory, %d rows: %.1f MB fetched, peak %.1f MB while printing (+%.1f MB)\n", kLargeRows,
                big.fetchedMb, big.peakMb, growthBig);
    const double growth = growthBig - growthSmall;
    std::printf("memory growth from %d to %d rows: %.1f MB, %s 10 MB\n", kRows, kLargeRows, growth,
                growth <= 10 ? "within" : "OVER");
    std::printf("memory peak, %d rows: %.1f MB, %s 100 MB\n", kLargeRows, big.peakMb,
                big.peakMb <= 100 ? "within" : "OVER");
    std::printf("first page, 100 rows: %.1f ms; %d rows: %.1f ms, %s 500 ms\n", firstSmall, kLargeRows,
                firstLarge, firstLarge < 500 ? "within" : "OVER");
    std::printf("ratio: %.2f (goal <= 1.3)\n", engine / floor);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    return runBenchmark("bench_report", [&] {
        const QStringList args = app.arguments();
        if (args.size() == 4 && args[1] == QStringLiteral("--memory"))
            return memoryChild(args[2], args[3].toInt());
        return run();
    });
}
