// A list window's life on 100,000 rows: open the query, sort it by a title click, type a
// search. Loading may cost at most twice a bare read of the same rows; a sort or a filter
// should stay under a quarter of a second so that typing does not stall.

#include "TestDatabase.h"
#include "platform/data/Query.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <cstdio>

namespace {
constexpr int kRows = 100000;

template <typename F> double millis(F&& work)
{
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        TestDatabase db(TestDatabase::Template::Empty, QStringLiteral("bench_grid"));
        Connection c(db.settings());
        c.exec(QStringLiteral("create table cidade (codcidade serial primary key, nomecidade varchar(41),"
                              " uf char(2), codigomunicipio integer, cadastro date)"));
        c.exec(QStringLiteral(
                   "insert into cidade (nomecidade, uf, codigomunicipio, cadastro)"
                   " select initcap(md5(i::text)) || ' do Norte', chr(65 + i % 26) || chr(65 + i % 7), i * 7,"
                   " date '2000-01-01' + i % 9000 from generate_series(1, :n) i"),
               {{QStringLiteral("n"), kRows}});
        const QString sql = QStringLiteral("select * from cidade");

        const double bare = millis([&] {
            QSqlQuery q = c.query(sql);
            QVariantList cells;
            while (q.next())
                for (int i = 0; i < 5; ++i)
                    cells << q.value(i);
        });
        Query query(c);
        query.setSql(sql);
        const double load = millis([&] { query.open(); });
        const double sort =
            millis([&] { query.setIndexFieldNames(QStringLiteral(" uf DESC , nomecidade")); });
        query.setFilterCaseInsensitive(true);
        query.setFilter(QStringLiteral("nomecidade like'%ab%' or uf like'%ab%'"));
        const double filter = millis([&] { query.setFiltered(true); });

        std::printf("rows %d (shown after filter: %d)\n", kRows, query.recordCount());
        std::printf("load   %8.1f ms  bare read %8.1f ms  ratio %.2f (goal <= 2.00)\n", load, bare,
                    load / bare);
        std::printf("sort   %8.1f ms  (goal <= 250)\n", sort);
        std::printf("filter %8.1f ms  (goal <= 250)\n", filter);
        const bool ok = load <= 2 * bare && sort <= 250 && filter <= 250;
        std::printf("%s\n", ok ? "within goals" : "OUTSIDE GOALS");
        return ok ? 0 : 1;
    } catch (const DbError& e) {
        std::fprintf(stderr, "bench_grid: %s\n", qPrintable(e.message()));
        return 2;
    }
}
