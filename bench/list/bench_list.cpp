// The city list window of a shop with 100,000 cities: shown with its first screen painted,
// read again with F5, one keystroke of the search window's simple search and one advanced
// search. Showing may cost at most one and a half times libpq's own read of the same rows, and
// a keystroke one frame (16 ms) at the median.

#include "LibpqFloor.h"
#include "SessaoTeste.h"
#include "controls/TDBGridC.h"
#include "database/TDMConexao.h"
#include "modules/cidade/TDMCidade.h"
#include "modules/cidade/TFListaCidade.h"
#include "modules/cidade/TFPesquisaCidade.h"
#include "platform/data/Query.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <libpq-fe.h>
#include <vector>

namespace {
// The table is topped up to this many rows, whatever it already holds.
constexpr int kRows = 100000;
constexpr int kRounds = 3;
const char* const kSql = "select cid.codcidade, cid.nomecidade, cid.uf, cid.codigomunicipio, cid.exterior,"
                         " cid.regiao from cidade cid";

// The floor: libpq alone reads every cell of the list's rows.
double floorOnce(const ConnectionSettings& settings)
{
    // The checksum is discarded here; only the returned time is kept.
    long checksum = 0;
    // A fresh libpq connection each round, opened before libpqFloor is called.
    const LibpqSession conn = connectLibpq(settings);
    return libpqFloor(conn.get(), kSql, checksum);
}

// processEvents first handles pending show and layout events, then repaint draws at once instead
// of queueing the paint.
void paint(QWidget& w)
{
    QCoreApplication::processEvents();
    w.repaint();
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    try {
        SessaoTeste sessao;
        sessao.entraComoCaixa();
        // The series length is the shortfall: with 30 cities already present it runs 1 to 99970,
        // giving 100000 in all.
        consulta(sessao.banco(),
                 QStringLiteral("insert into cidade (nomecidade, uf, codigomunicipio)"
                                " select initcap(md5(i::text)), 'MT', i from generate_series(1, :n) i"),
                 {{QStringLiteral("n"),
                   kRows - consulta(sessao.banco(), QStringLiteral("select count(*) from cidade")).toInt()}});
        // Refreshes the planner's statistics after the bulk insert, so the first round is not
        // planned on an empty table's figures.
        consulta(sessao.banco(), QStringLiteral("vacuum analyze cidade"));
        // The floor reads through the program's own connection settings, so both sides hit the
        // same database.
        const ConnectionSettings settings = DMConexao().DBPostgres().settings();

        std::vector<double> floors, shows, refreshes;
        for (int round = 0; round < kRounds; ++round) {
            floors.push_back(floorOnce(settings));
            // Closed before each round so no round starts with the query the previous one left
            // open.
            DMCidade().QListaCidade().close();
            TFListaCidade lista;
            lista.resize(1000, 700);
            // Timed from show to the first screen painted.
            shows.push_back(millis([&] {
                lista.show();
                paint(lista);
            }));
            refreshes.push_back(millis([&] {
                QTest::keyClick(lista.DGLista, Qt::Key_F5);
                paint(lista);
            }));
            lista.close();
        }

        TFPesquisaCidade pesquisa;
        pesquisa.resize(1000, 700);
        pesquisa.show();
        paint(pesquisa);
        QHeaderView* titulos = pesquisa.DGLista->horizontalHeader();
        const int nome = pesquisa.DGLista->columnOf(QStringLiteral("nomecidade"));
        // An untimed title click sorts the search window by name before the keystrokes.
        QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {},
                          QPoint(titulos->sectionViewportPosition(nome) + 5, titulos->height() / 2));
        std::vector<double> keystrokes;
        for (int round = 0; round < 5; ++round) {
            // Clearing and painting sit outside the timer, so each timed "a" starts from an empty
            // box.
            pesquisa.edtPesquisaSimples->clear();
            paint(pesquisa);
            keystrokes.push_back(millis([&] {
                QTest::keyClick(pesquisa.edtPesquisaSimples, Qt::Key_A);
                paint(pesquisa);
            }));
        }
        // The advanced search is timed once, not as a median, with the simple box empty.
        pesquisa.edtPesquisaSimples->clear();
        const double advanced = millis([&] {
            pesquisa.edtPesquisaAvancada->setText(QStringLiteral("ab*cd"));
            QTest::keyClick(pesquisa.edtPesquisaAvancada, Qt::Key_Return);
            paint(pesquisa);
        });

        // Medians of the three rounds: one slow round does not move them.
        const double floor = median(floors), show = median(shows);
        std::printf("rows %d\n", DMCidade().QListaCidade().recordCount());
        std::printf("libpq floor   %8.1f ms\n", floor);
        std::printf("list shown    %8.1f ms\n", show);
        std::printf("F5 refresh    %8.1f ms\n", median(refreshes));
        std::printf("advanced      %8.1f ms\n", advanced);
        std::printf("keystroke median: %.1f ms (goal <= 16)\n", median(keystrokes));
        // Example: a 200 ms floor and a 280 ms show give 1.40.
        std::printf("ratio: %.2f (goal <= 1.5)\n", show / floor);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_list: %s\n", e.what());
        // Any exception, database errors included, ends the run with 2.
        return 2;
    }
}
