// A list window's life on 100,000 rows: open the query and paint the grid's first screen, sort
// it by a title click, type a search word letter by letter. Opening may cost at most one and a
// half times libpq's own read of the same rows; a sort should stay under 100 ms and a keystroke
// under one frame (16 ms, median) and never stall (50 ms, max).

#include "LibpqFloor.h"
#include "TestDatabase.h"
#include "controls/TDBGridC.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>
#include <vector>

namespace {
constexpr int kRows = 100000;
constexpr int kRounds = 3;  // load and floor, taken as their medians
constexpr int kRepeats = 5; // times the search word is typed
const char* const kWord = "face";
const QString kSql = QStringLiteral("select * from cidade");

struct Failure
{
    QString message;
};

// The list shows what the server finds: a fast path that lost rows would show fast figures.
void checkAgainstServer(Connection& c, Query& query, const QString& typed)
{
    const int expected = c.scalar(QStringLiteral("select count(*) from cidade where nomecidade ilike :p"),
                                  {{QStringLiteral("p"), QStringLiteral("%%1%").arg(typed)}})
                             .toInt();
    if (query.recordCount() != expected)
        throw Failure{QStringLiteral("\"%1\" shows %2 rows, the server finds %3")
                          .arg(typed)
                          .arg(query.recordCount())
                          .arg(expected)};
}

// The list's grid, shown as a window of its own, sorting by a title click.
std::unique_ptr<TDBGridC> makeGrid(Query& query)
{
    auto grid = std::make_unique<TDBGridC>();
    grid->setDataSource(new DataSource(&query, grid.get()));
    grid->set_01OrdenaPorTitulo(true);
    grid->resize(1000, 700);
    return grid;
}

// Paints the grid now, as the screen would show it.
void paint(QWidget& grid)
{
    QCoreApplication::processEvents();
    grid.repaint();
}

struct Opened
{
    std::unique_ptr<Connection> connection;
    std::unique_ptr<Query> query;
    std::unique_ptr<TDBGridC> grid;
};

// From a connection already open, as the program has one, to the first screen painted.
double openList(const ConnectionSettings& settings, Opened& list)
{
    list = {};
    list.connection = std::make_unique<Connection>(settings);
    list.connection->open();
    list.query = std::make_unique<Query>(*list.connection);
    list.query->setSql(kSql);
    return millis([&] {
        list.query->open();
        list.grid = makeGrid(*list.query);
        list.grid->show();
        paint(*list.grid);
    });
}

// What the list's search does at each keystroke: the typed text against the sort field.
void search(Query& query, const QString& typed)
{
    if (typed.isEmpty()) {
        query.setFilter({});
        query.setFiltered(false);
        return;
    }
    query.setFilter(QStringLiteral("nomecidade like'%%1%'").arg(typed));
    query.setFilterCaseInsensitive(true);
    query.setFiltered(true);
}

void createTable(Connection& c)
{
    c.exec(QStringLiteral("create table cidade (codcidade serial primary key, nomecidade varchar(41),"
                          " uf char(2), codigomunicipio integer, cadastro date)"));
    c.exec(QStringLiteral("insert into cidade (nomecidade, uf, codigomunicipio, cadastro)"
                          " select initcap(md5(i::text)) || ' do Norte', chr(65 + i % 26) || chr(65 + i % 7),"
                          " i * 7, date '2000-01-01' + i % 9000 from generate_series(1, :n) i"),
           {{QStringLiteral("n"), kRows}});
    c.exec(QStringLiteral("vacuum analyze cidade"));
}

int run()
{
    TestDatabase db(TestDatabase::Template::Empty, QStringLiteral("bench_grid"));
    const ConnectionSettings settings = db.settings();
    {
        Connection c(settings);
        createTable(c);
    }
    {
        // Fonts and styles load once per program, before any list opens.
        TDBGridC warm;
        warm.show();
        paint(warm);
    }

    const LibpqSession conn = connectLibpq(settings);
    long checksum = 0;
    libpqFloor(conn.get(), kSql.toUtf8(), checksum); // the table into the server's cache
    std::vector<double> floors, loads;
    Opened list;
    for (int i = 0; i < kRounds; ++i) {
        floors.push_back(libpqFloor(conn.get(), kSql.toUtf8(), checksum));
        loads.push_back(openList(settings, list));
    }
    const double floor = median(floors), load = median(loads);
    Query& query = *list.query;
    TDBGridC& grid = *list.grid;
    if (query.recordCount() != kRows)
        throw Failure{QStringLiteral("the list shows %1 rows, not %2").arg(query.recordCount()).arg(kRows)};

    // A title click sorts by that column.
    QHeaderView* titles = grid.horizontalHeader();
    const int nome = grid.columnOf(QStringLiteral("nomecidade"));
    const double sort = millis([&] {
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                          QPoint(titles->sectionViewportPosition(nome) + 5, titles->height() / 2));
        paint(grid);
    });
    if (query.indexFieldNames() != QStringLiteral("nomecidade ASC"))
        throw Failure{QStringLiteral("the title click did not sort the list")};
    const QVariant first = list.connection->scalar(
        QStringLiteral("select codcidade from cidade order by lower(nomecidade), codcidade limit 1"));
    if (query.valueAt(0, 0) != first)
        throw Failure{QStringLiteral("the sorted list does not begin with the server's first row")};

    std::vector<double> strokes;
    std::vector<int> shown;
    const QString word = QString::fromLatin1(kWord);
    for (int r = 0; r < kRepeats; ++r) {
        search(query, {});
        paint(grid);
        for (int n = 1; n <= word.size(); ++n) {
            strokes.push_back(millis([&] {
                search(query, word.left(n));
                paint(grid);
            }));
            if (r == 0) {
                shown.push_back(query.recordCount());
                checkAgainstServer(*list.connection, query, word.left(n));
            }
        }
    }

    std::printf("rows: %d (checksum %ld)\n", kRows, checksum);
    std::printf("floor (libpq read): %.1f ms\n", floor);
    std::printf("load (open and first paint): %.1f ms\n", load);
    std::printf("sort (title click): %.1f ms, %s 100 ms\n", sort, sort <= 100 ? "within" : "OVER");
    for (int n = 0; n < word.size(); ++n) {
        std::printf("keystroke \"%s\" (%d rows):", qPrintable(word.left(n + 1)), shown[size_t(n)]);
        for (int r = 0; r < kRepeats; ++r)
            std::printf(" %.1f", strokes[size_t(r * word.size() + n)]);
        std::printf(" ms\n");
    }
    const double strokeMax = *std::max_element(strokes.begin(), strokes.end());
    std::printf("keystroke max: %.1f ms, %s 50 ms\n", strokeMax, strokeMax <= 50 ? "within" : "OVER");
    std::printf("keystroke median: %.1f ms (goal <= 16)\n", median(strokes));
    std::printf("ratio: %.2f (goal <= 1.5)\n", load / floor);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    try {
        return run();
    } catch (const DbError& e) {
        std::fprintf(stderr, "bench_grid: %s\n", qPrintable(e.message()));
    } catch (const Failure& e) {
        std::fprintf(stderr, "bench_grid: %s\n", qPrintable(e.message));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_grid: %s\n", e.what());
    }
    return 2;
}
