/*
 * Exercises TDBGridC on screen over a test database. The tests cover columns built from a query's
 * visible fields, the current row kept in step with the query, title-click sorting and its
 * handlers, boolean marker columns toggled by clicks, cell colours and pictures, a per-cell draw
 * hook, and saving and restoring layouts. initTestCase creates the database and tables once. init
 * reseeds the rows, empties the error log and reopens both queries and data sources before every
 * test. cleanup destroys the grid before the sources and queries it refers to. Results are read
 * back through the query, the header view, the model's header data, grabbed pixels or the error
 * log file.
 */
#include "DataTestTables.h"
#include "ScriptedDialogs.h"
#include "TableRows.h"
#include "TestDatabase.h"
#include "base/ErrorLog.h"
#include "controls/TDBGridC.h"
#include "controls/TDBLookupComboBoxC.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <stdexcept>

namespace {
// What _OnMouseUP received. It is kept so the test can compare the button, modifiers and position
// with the click that was made.
struct MouseUp
{
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    QPoint position;
};

// One call of _OnDrawColumnCell, kept to check the rect, cell and selected flag that the grid
// passed.
struct DrawCall
{
    QRect rect;
    int row;
    int column;
    bool selected;
};

// A single-colour picture, so a grabbed pixel shows which picture was drawn and where.
QPixmap solid(int width, int height, const QColor& color)
{
    QPixmap p(width, height);
    p.fill(color);
    return p;
}

// Pure colours, so a pixel comparison tells the true picture, the false picture and the hook's
// mark apart.
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 255, 0);
} // namespace

class TestTDBGridC : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // Shared by all tests, and closed in cleanupTestCase before the database it points at is
    // dropped.
    std::unique_ptr<Connection> m_conn;
    // Holds the error log for the whole run; logEntries and logText read the file placed here.
    QTemporaryDir m_logDir;
    // Recreated by init before each test, so sort orders, filters, read-only flags and edits never
    // carry over between tests.
    std::unique_ptr<Query> m_cities;
    std::unique_ptr<Query> m_marks;
    std::unique_ptr<DataSource> m_dsCities;
    std::unique_ptr<DataSource> m_dsMarks;
    // Declared last, so it is destroyed first. cleanup also resets it before the sources and
    // queries it shows.
    std::unique_ptr<TDBGridC> m_grid;

    // A grid on screen over a data source.
    std::unique_ptr<TDBGridC> showGrid(DataSource* source)
    {
        auto grid = std::make_unique<TDBGridC>();
        grid->setObjectName(QStringLiteral("DGLista"));
        grid->setDataSource(source);
        grid->resize(640, 320);
        grid->show();
        if (!QTest::qWaitForWindowExposed(grid.get()))
            qFatal("the grid did not show");
        return grid;
    }

    // Centre of a section in header-viewport coordinates, found from its viewport position plus
    // half its size. Because it uses the logical column, the click lands on the right title even
    // after columns are moved.
    static QPoint titleCentre(const TDBGridC& grid, int column)
    {
        const QHeaderView* h = grid.horizontalHeader();
        return {h->sectionViewportPosition(column) + h->sectionSize(column) / 2, h->height() / 2};
    }
    static void clickTitle(TDBGridC& grid, int column)
    {
        // Clicks are sent to the header's viewport, not the header itself, because that widget
        // receives the mouse events.
        QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::LeftButton, {}, titleCentre(grid, column));
    }
    static QRect cellRect(const TDBGridC& grid, int row, int column)
    {
        return grid.visualRect(grid.model()->index(row, column));
    }
    static QPoint clickCell(TDBGridC& grid, int row, int column, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPoint at = cellRect(grid, row, column).center();
        QTest::mouseClick(grid.viewport(), button, {}, at);
        return at;
    }
    // The title as the header model reports it. Unlike columnTitle, it may carry a sort arrow.
    static QString shownTitle(const TDBGridC& grid, int column)
    {
        return grid.model()->headerData(column, Qt::Horizontal).toString();
    }
    static bool shownBold(const TDBGridC& grid, int column)
    {
        return grid.model()->headerData(column, Qt::Horizontal, Qt::FontRole).value<QFont>().bold();
    }

    // Counts occurrences of the entry heading "Data / Hora" in the log file; a missing or
    // unreadable file counts as zero entries.
    int logEntries() const
    {
        QFile f(ErrorLog::instance().filePath());
        return f.open(QIODevice::ReadOnly) ? int(f.readAll().count("Data / Hora")) : 0;
    }
    QString logText() const
    {
        QFile f(ErrorLog::instance().filePath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private slots:
    void initTestCase()
    {
        // The log is pointed at the temporary folder before anything can write to it.
        ErrorLog::instance().setDirectory(m_logDir.path());
        m_db = std::make_unique<TestDatabase>(TestDatabase::Template::Empty, QStringLiteral("grid"));
        m_conn = std::make_unique<Connection>(m_db->settings());
        createDataTestTables(*m_conn);
        // marcado gives two boolean fields that the marker tests use as marker columns.
        m_conn->exec(
            QStringLiteral("create table marcado (codmarcado serial primary key, nome varchar(30) not null,"
                           " ativo boolean, impresso boolean)"));
    }
    void init()
    {
        // Deleting the log file lets each test count only the entries it caused itself.
        QFile::remove(ErrorLog::instance().filePath());
        seedDataTestTables(*m_conn);
        // Restarting the identity makes codmarcado run from 1 to 6 in insert order. The ativo and
        // impresso values here are the starting states that the marker and colour tests expect for
        // each record.
        m_conn->exec(QStringLiteral(
            "truncate marcado restart identity;"
            "insert into marcado (nome, ativo, impresso) values ('um', true, false), ('dois', false, false),"
            " ('tres', true, true), ('quatro', false, true), ('cinco', true, false), ('seis', false, "
            "false)"));
        m_cities = openCities(*m_conn);
        // Gives nomecidade the title Cidade, which the title and sorting tests expect in place of
        // the field name.
        m_cities->setDisplayLabel(QStringLiteral("nomecidade"), QStringLiteral("Cidade"));
        m_marks = std::make_unique<Query>(*m_conn);
        m_marks->setSql(
            QStringLiteral("select codmarcado, nome, ativo, impresso from marcado order by codmarcado"));
        // With cached updates, a posted edit stays pending in the query until it is applied. The
        // marker tests use this to tell a change that only went to the query from one stored in
        // the database.
        m_marks->setCachedUpdates(true);
        m_marks->open();
        m_dsCities = std::make_unique<DataSource>(m_cities.get());
        m_dsMarks = std::make_unique<DataSource>(m_marks.get());
    }
    void cleanup()
    {
        // The grid goes first, then the sources and then the queries, so nothing is destroyed
        // while something still refers to it.
        m_grid.reset();
        m_dsCities.reset();
        m_dsMarks.reset();
        m_cities.reset();
        m_marks.reset();
    }
    void cleanupTestCase()
    {
        m_conn.reset();
        m_db.reset();
        ErrorLog::instance().reset();
    }

    // ---- columns and the current row -------------------------------------------------------

    void defaultColumnsAreTheVisibleFields()
    {
        // Hiding codcidade before the grid exists leaves two columns, nomecidade and uf. They are
        // titled by the display label where there is one and by the field name otherwise.
        m_cities->setFieldVisible(QStringLiteral("codcidade"), false);
        m_grid = showGrid(m_dsCities.get());
        QCOMPARE(m_grid->columnCount(), 2);
        QCOMPARE(m_grid->columnField(0), QStringLiteral("nomecidade"));
        QCOMPARE(m_grid->columnTitle(0), QStringLiteral("Cidade"));
        QCOMPARE(m_grid->columnTitle(1), QStringLiteral("uf"));
        QCOMPARE(shownTitle(*m_grid, 0), QStringLiteral("Cidade"));
        QCOMPARE(m_grid->columnOrder(1), 1);
        QVERIFY(m_grid->columnWidth(0) > 0);
        // The header's section size must match the width the grid stores for the column.
        QCOMPARE(m_grid->horizontalHeader()->sectionSize(0), m_grid->columnWidth(0));
        // A field shown later gets a column of its own at the end.
        m_cities->setFieldVisible(QStringLiteral("codcidade"), true);
        QCOMPARE(m_grid->columnCount(), 3);
        QCOMPARE(m_grid->columnOrder(m_grid->columnOf(QStringLiteral("codcidade"))), 2);
        // The new column's order and its visual position both become 2, one past the existing
        // columns.
        QCOMPARE(m_grid->horizontalHeader()->visualIndex(m_grid->columnOf(QStringLiteral("codcidade"))), 2);
    }

    void currentRowFollowsTheQueryBothWays()
    {
        m_grid = showGrid(m_dsCities.get());
        QCOMPARE(m_grid->currentIndex().row(), 0);
        // moveTo takes a one-based record number, so record 4 appears as row 3 and is selected.
        m_cities->moveTo(4);
        QCOMPARE(m_grid->currentIndex().row(), 3);
        QVERIFY(m_grid->selectionModel()->isSelected(m_grid->currentIndex()));
        // Clicking row 1 makes record 2 current in the query, and the clicked column becomes the
        // current column.
        clickCell(*m_grid, 1, 2);
        QCOMPARE(m_cities->recNo(), 2);
        QCOMPARE(m_grid->currentIndex().column(), 2);
        // last() moves the row to 4 while the current column stays at 2.
        m_cities->last();
        QCOMPARE(m_grid->currentIndex(), m_grid->model()->index(4, 2));
        // After a filter the grid shows the query's row again.
        m_cities->setFilter(QStringLiteral("uf = 'MT'"));
        m_cities->setFiltered(true);
        QCOMPARE(m_grid->currentIndex().row(), m_cities->recNo() - 1);
        // With no current cell, the row is selected in its leftmost shown column.
        m_grid->setColumnVisible(0, false);
        m_grid->moveColumn(2, 0);
        m_grid->selectionModel()->clear();
        m_cities->first();
        // Column 2 is expected because column 0 is hidden and moveColumn put column 2 first.
        QCOMPARE(m_grid->currentIndex(), m_grid->model()->index(0, 2));
    }

    // ---- title sorting ---------------------------------------------------------------------

    void threeTitleClicks()
    {
        m_grid = showGrid(m_dsCities.get());
        // Title sorting is off unless this switch is set; titleClickWithoutSortingDoesNothing
        // covers the off case.
        m_grid->set_01OrdenaPorTitulo(true);
        const int nome = m_grid->columnOf(QStringLiteral("nomecidade"));
        const int uf = m_grid->columnOf(QStringLiteral("uf"));
        // Sorting works on the rows held: a row the database gained meanwhile does not show.
        m_conn->exec(QStringLiteral("insert into cidade (nomecidade, uf) values ('Aaa', 'MT')"));

        struct Step
        {
            int column;
            QString sortOrder;
            QString title;
            TDBGridC::SortMark mark;
            QString first;
        };
        // The first click on a title sorts it ascending, a second click on the same title reverses
        // it, and a third goes back to ascending. A click on another title starts that column
        // ascending. The shown title gets ↓ for ascending and ↑ for descending.
        const QList<Step> steps = {
            {nome, QStringLiteral("nomecidade ASC"), QStringLiteral("Cidade ↓"),
             TDBGridC::SortMark::Ascending, QStringLiteral("alta floresta")},
            {nome, QStringLiteral("nomecidade DESC"), QStringLiteral("Cidade ↑"),
             TDBGridC::SortMark::Descending, QStringLiteral("Sinop")},
            {nome, QStringLiteral("nomecidade ASC"), QStringLiteral("Cidade ↓"),
             TDBGridC::SortMark::Ascending, QStringLiteral("alta floresta")},
            {uf, QStringLiteral("uf ASC"), QStringLiteral("uf ↓"), TDBGridC::SortMark::Ascending, QString()},
        };
        for (const Step& step : steps) {
            clickTitle(*m_grid, step.column);
            QCOMPARE(m_cities->indexFieldNames(), step.sortOrder);
            QCOMPARE(m_cities->recordCount(), 5);
            // The uf step has no expected first name, so the row order is not checked for it.
            if (!step.first.isEmpty())
                QCOMPARE(queryRows(*m_cities, {QStringLiteral("nomecidade")}).first(), step.first);
            for (int c = 0; c < m_grid->columnCount(); ++c) {
                const bool sorted = c == step.column;
                QCOMPARE(m_grid->sortMark(c), sorted ? step.mark : TDBGridC::SortMark::None);
                // Only the sorted column shows the arrow and a bold title; every other column
                // shows its plain title.
                QCOMPARE(shownTitle(*m_grid, c), sorted ? step.title : m_grid->columnTitle(c));
                QCOMPARE(shownBold(*m_grid, c), sorted);
                // Captions read elsewhere never carry a marker.
                QVERIFY(!m_grid->columnTitle(c).contains(QStringLiteral("↓")));
                QVERIFY(!m_grid->columnTitle(c).contains(QStringLiteral("↑")));
            }
            // The field's display label stays unmarked, so the arrow exists only in what the
            // header shows.
            QCOMPARE(m_cities->fieldByName(QStringLiteral("nomecidade")).displayLabel(),
                     QStringLiteral("Cidade"));
            // The saved layout holds no arrow, so restoring it never brings back a stale marker.
            QVERIFY(!m_grid->saveLayout().contains(QStringLiteral("↓").toUtf8()));
        }
        // LimparTitulos clears the marks, arrows and bold fonts, but it leaves the query sorted as
        // the last click set it.
        m_grid->LimparTitulos();
        for (int c = 0; c < m_grid->columnCount(); ++c) {
            QCOMPARE(m_grid->sortMark(c), TDBGridC::SortMark::None);
            QCOMPARE(shownTitle(*m_grid, c), m_grid->columnTitle(c));
            QVERIFY(!shownBold(*m_grid, c));
        }
        QCOMPARE(m_cities->indexFieldNames(), QStringLiteral("uf ASC"));
    }

    void titleClickDirection_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<TDBGridC::SortMark>("mark");
        // The next order depends on how the query's index field names read. The clicked field
        // alone with an upper-case ASC becomes DESC, and DESC becomes ASC. Anything else becomes
        // the clicked field ASC alone, whether that is no direction, lower-case asc, a leading
        // blank, a second field or another field entirely.
        QTest::newRow("unsorted") << QString() << QStringLiteral("nomecidade ASC")
                                  << TDBGridC::SortMark::Ascending;
        QTest::newRow("ascending") << QStringLiteral("nomecidade ASC") << QStringLiteral("nomecidade DESC")
                                   << TDBGridC::SortMark::Descending;
        QTest::newRow("descending") << QStringLiteral("nomecidade DESC") << QStringLiteral("nomecidade ASC")
                                    << TDBGridC::SortMark::Ascending;
        QTest::newRow("no direction") << QStringLiteral("nomecidade") << QStringLiteral("nomecidade ASC")
                                      << TDBGridC::SortMark::Ascending;
        QTest::newRow("other case") << QStringLiteral("nomecidade asc") << QStringLiteral("nomecidade ASC")
                                    << TDBGridC::SortMark::Ascending;
        QTest::newRow("leading blank") << QStringLiteral(" nomecidade ASC")
                                       << QStringLiteral("nomecidade ASC") << TDBGridC::SortMark::Ascending;
        QTest::newRow("two fields") << QStringLiteral("nomecidade ASC;uf") << QStringLiteral("nomecidade ASC")
                                    << TDBGridC::SortMark::Ascending;
        QTest::newRow("another field")
            << QStringLiteral("uf ASC") << QStringLiteral("nomecidade ASC") << TDBGridC::SortMark::Ascending;
    }
    void titleClickDirection()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(TDBGridC::SortMark, mark);
        // The order is set before the grid shows, so the first click has to read a sort order the
        // grid did not make itself.
        m_cities->setIndexFieldNames(before);
        m_grid = showGrid(m_dsCities.get());
        m_grid->set_01OrdenaPorTitulo(true);
        const int nome = m_grid->columnOf(QStringLiteral("nomecidade"));
        clickTitle(*m_grid, nome);
        QCOMPARE(m_cities->indexFieldNames(), after);
        QCOMPARE(m_grid->sortMark(nome), mark);
    }

    // Title clicks order names as Portuguese does, though the server and the tests run in C.UTF-8.
    void titleClicksSortNamesAsPortuguese()
    {
        // Replaces the cities with names that mix accented, unaccented and lower-case initials.
        // The expected list places each one by its letters, the accented and lower-case ones among
        // the plain ones.
        m_conn->exec(QStringLiteral(
            "delete from emitente; delete from cidade;"
            "insert into cidade (nomecidade, uf) values ('Óleo', 'SP'), ('Abatiá', 'PR'), ('Água Santa', "
            "'RS'),"
            " ('Xique-Xique', 'BA'), ('Érico Cardoso', 'BA'), ('Abaíra', 'BA'), ('Agudo', 'RS'),"
            " ('Aceguá', 'RS'), ('óbidos', 'PA')"));
        // Reloads the query so it holds the new cities before the grid shows them.
        m_cities->refresh();
        m_grid = showGrid(m_dsCities.get());
        m_grid->set_01OrdenaPorTitulo(true);
        const QStringList ascending = {"Abaíra",        "Abatiá", "Aceguá", "Água Santa", "Agudo",
                                       "Érico Cardoso", "óbidos", "Óleo",   "Xique-Xique"};
        clickTitle(*m_grid, m_grid->columnOf(QStringLiteral("nomecidade")));
        QCOMPARE(queryRows(*m_cities, {QStringLiteral("nomecidade")}), ascending);
        clickTitle(*m_grid, m_grid->columnOf(QStringLiteral("nomecidade")));
        // The second click must give exactly the reverse of the ascending list.
        QCOMPARE(queryRows(*m_cities, {QStringLiteral("nomecidade")}),
                 QStringList(ascending.crbegin(), ascending.crend()));
    }

    // A grid may own its data source: both go together.
    void gridOwningItsDataSourceIsDestroyed()
    {
        auto grid = std::make_unique<TDBGridC>();
        // The DataSource gets the grid as its parent. The test passes if destroying the grid,
        // together with the source it owns, completes.
        grid->setDataSource(new DataSource(m_cities.get(), grid.get()));
        grid->show();
        QVERIFY(QTest::qWaitForWindowExposed(grid.get()));
        grid.reset();
    }

    // A date shown as text sorts by its hidden timestamp; the marker stays on the column clicked.
    void titleSortsByAnotherField()
    {
        m_grid = showGrid(m_dsCities.get());
        m_grid->set_01OrdenaPorTitulo(true);
        // setSortField makes clicks on nomecidade sort the query by codcidade, while the mark is
        // still shown on the nomecidade column.
        m_grid->setSortField(QStringLiteral("nomecidade"), QStringLiteral("codcidade"));
        const int nome = m_grid->columnOf(QStringLiteral("nomecidade"));
        clickTitle(*m_grid, nome);
        QCOMPARE(m_cities->indexFieldNames(), QStringLiteral("codcidade ASC"));
        clickTitle(*m_grid, nome);
        QCOMPARE(m_cities->indexFieldNames(), QStringLiteral("codcidade DESC"));
        QCOMPARE(m_grid->sortMark(nome), TDBGridC::SortMark::Descending);
    }

    void titleClickKeepsTheCurrentRecordAndColumn()
    {
        m_grid = showGrid(m_dsCities.get());
        m_grid->set_01OrdenaPorTitulo(true);
        // A table view would select the whole column here.
        m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // Row 2, column 2 makes the third record current. Its key is kept to prove the sort did
        // not change the record.
        clickCell(*m_grid, 2, 2);
        const QVariant sinop = m_cities->fieldByName(QStringLiteral("codcidade")).value();
        clickTitle(*m_grid, m_grid->columnOf(QStringLiteral("nomecidade")));
        QCOMPARE(m_cities->fieldByName(QStringLiteral("codcidade")).value(), sinop);
        // The current column stays at 2 even though the title of nomecidade was clicked. The row
        // is wherever the same record ended up, and only that one cell is selected.
        QCOMPARE(m_grid->currentIndex().column(), 2);
        QCOMPARE(m_grid->currentIndex().row(), m_cities->recNo() - 1);
        QCOMPARE(m_grid->selectionModel()->selectedIndexes().size(), 1);
    }

    void titleClickWithoutSortingDoesNothing()
    {
        m_grid = showGrid(m_dsCities.get());
        int calls = 0;
        // Both sort handlers count their calls; neither may run while title sorting is off.
        m_grid->_03AntesdeOrdenarLista = [&](int) { ++calls; };
        m_grid->_04DepoisdeOrdenarLista = [&](int) { ++calls; };
        clickTitle(*m_grid, 1);
        QCOMPARE(calls, 0);
        QVERIFY(m_cities->indexFieldNames().isEmpty());
        QCOMPARE(m_grid->sortMark(1), TDBGridC::SortMark::None);
    }

    void handlersAndSortOrderLookupAroundATitleSort()
    {
        m_grid = showGrid(m_dsCities.get());
        m_grid->set_01OrdenaPorTitulo(true);
        TDBLookupComboBoxC lookup;
        lookup.setKeyValue(3);
        // The lookup is linked as the grid's sort-order selector and starts with key 3.
        m_grid->set_09DBLookupOrdenacao(&lookup);
        QStringList events;
        // Returns the query's order and the uf column's mark as an int, separated by a bar, so
        // each event records both.
        const auto state = [&] {
            return m_cities->indexFieldNames() + QLatin1Char('|') +
                   QString::number(int(m_grid->sortMark(m_grid->columnOf(QStringLiteral("uf")))));
        };
        m_grid->_03AntesdeOrdenarLista = [&](int column) {
            events << QStringLiteral("antes %1 %2").arg(column).arg(state());
        };
        m_grid->_04DepoisdeOrdenarLista = [&](int column) {
            events << QStringLiteral("depois %1 %2").arg(column).arg(state());
        };
        lookup._OnChange = [&](QObject* sender) {
            QCOMPARE(sender, static_cast<QObject*>(&lookup));
            events << QStringLiteral("lookup %1 %2").arg(lookup.keyValue().toInt()).arg(state());
        };
        const int nome = m_grid->columnOf(QStringLiteral("nomecidade"));
        const int uf = m_grid->columnOf(QStringLiteral("uf"));

        clickTitle(*m_grid, uf);
        clickTitle(*m_grid, nome);
        // Clicking uf logs antes with no order and mark 0. Then the lookup's key is set to 0, and
        // its change handler sees uf already sorted ascending, before depois. Clicking nomecidade
        // logs antes while uf is still sorted, no lookup event, and then depois with nomecidade
        // ASC and uf's mark back to 0.
        QCOMPARE(events, QStringList({QStringLiteral("antes 2 |0"), QStringLiteral("lookup 0 uf ASC|1"),
                                      QStringLiteral("depois 2 uf ASC|1"), QStringLiteral("antes 1 uf ASC|1"),
                                      QStringLiteral("depois 1 nomecidade ASC|0")}));
        QCOMPARE(lookup.keyValue().toInt(), 0);
    }

    // ---- marker columns --------------------------------------------------------------------

    void markerClick_data()
    {
        // campos lists the marker fields and usa turns markers on. clicked names the column
        // clicked on row 2, which is record 3 with both flags true. semImgFalse drops the false
        // picture and apply applies edits at once. The remaining columns are the expected ativo
        // and impresso values, the count of after-marker handler calls, the query state and the
        // ativo value stored in the database.
        QTest::addColumn<QString>("campos");
        QTest::addColumn<bool>("usa");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<bool>("semImgFalse");
        QTest::addColumn<bool>("apply");
        QTest::addColumn<bool>("ativo");
        QTest::addColumn<bool>("impresso");
        QTest::addColumn<int>("depois");
        QTest::addColumn<Query::State>("state");
        QTest::addColumn<bool>("ativoGravado");

        const QString ativo = QStringLiteral("ativo"), impresso = QStringLiteral("impresso");
        const QString nome = QStringLiteral("nome");
        const auto browse = Query::State::Browse, edit = Query::State::Edit;
        // Record 3 starts with ativo and impresso true.
        QTest::newRow("left on marker") << ativo << true << Qt::LeftButton << ativo << false << false << false
                                        << true << 1 << edit << true;
        // A left click off the marker column toggles nothing, yet the after-marker handler still
        // runs once.
        QTest::newRow("left on other column") << ativo << true << Qt::LeftButton << nome << false << false
                                              << true << true << 1 << browse << true;
        // A right click on the marker toggles nothing and does not run the handler.
        QTest::newRow("right on marker") << ativo << true << Qt::RightButton << ativo << false << false
                                         << true << true << 0 << browse << true;
        QTest::newRow("markers off") << ativo << false << Qt::LeftButton << ativo << false << false << true
                                     << true << 0 << browse << true;
        QTest::newRow("two fields, first") << QStringLiteral("ativo,impresso") << true << Qt::LeftButton
                                           << ativo << false << false << false << true << 1 << edit << true;
        QTest::newRow("two fields, second")
            << QStringLiteral("ativo,impresso") << true << Qt::LeftButton << impresso << false << false
            << true << false << 1 << edit << true;
        // The blank before impresso keeps the name from matching, so nothing toggles, although the
        // handler runs.
        QTest::newRow("blank after comma")
            << QStringLiteral("ativo, impresso") << true << Qt::LeftButton << impresso << false << false
            << true << true << 1 << browse << true;
        // Field names match case-sensitively, so Ativo does not name the ativo column.
        QTest::newRow("other case") << QStringLiteral("Ativo") << true << Qt::LeftButton << ativo << false
                                    << false << true << true << 1 << browse << true;
        // The toggle still happens when there is no false picture.
        QTest::newRow("no false picture") << ativo << true << Qt::LeftButton << ativo << true << false
                                          << false << true << 1 << edit << true;
        // With apply set, the edit is posted and applied, so the query is back in browse and the
        // database holds false.
        QTest::newRow("applied at once") << ativo << true << Qt::LeftButton << ativo << false << true << false
                                         << true << 1 << browse << false;
    }
    void markerClick()
    {
        QFETCH(QString, campos);
        QFETCH(bool, usa);
        QFETCH(Qt::MouseButton, button);
        QFETCH(QString, clicked);
        QFETCH(bool, semImgFalse);
        QFETCH(bool, apply);

        m_grid = showGrid(m_dsMarks.get());
        m_grid->set_10UsaCampoMarcador(usa);
        m_grid->set_11CampoMarcador(campos);
        m_grid->set_11ApplyAposMarcador(apply);
        m_grid->set_12ImgTrue(solid(10, 8, kRed));
        // The false picture is narrower than the true one, so the drawing tests can see how
        // pictures are placed.
        m_grid->set_13ImgFalse(semImgFalse ? QPixmap() : solid(4, 8, kBlue));
        QStringList events;
        QList<MouseUp> ups;
        m_grid->_OnDepoisExecutarMarcador = [&](QObject* sender) {
            QCOMPARE(sender, static_cast<QObject*>(m_grid.get()));
            events << QStringLiteral("depois");
        };
        m_grid->_OnMouseUP = [&](Qt::MouseButton b, Qt::KeyboardModifiers m, const QPoint& p) {
            events << QStringLiteral("mouseup");
            ups << MouseUp{b, m, p};
        };

        const QPoint at = clickCell(*m_grid, 2, m_grid->columnOf(clicked), button);
        QCOMPARE(m_marks->recNo(), 3);
        QTEST(m_marks->fieldByName(QStringLiteral("ativo")).asBoolean(), "ativo");
        QTEST(m_marks->fieldByName(QStringLiteral("impresso")).asBoolean(), "impresso");
        QTEST(m_marks->state(), "state");
        QTEST(int(events.count(QStringLiteral("depois"))), "depois");
        // Whatever the marker did, the mouse-up handler runs last and exactly once, with the same
        // button and point and no modifiers.
        QCOMPARE(events.last(), QStringLiteral("mouseup"));
        QCOMPARE(ups.size(), 1);
        QCOMPARE(ups[0].button, button);
        QCOMPARE(ups[0].modifiers, Qt::NoModifier);
        QCOMPARE(ups[0].position, at);
        // Reads straight from the database, so ativoGravado shows whether the change got past the
        // query's cache.
        QTEST(m_conn->scalar(QStringLiteral("select ativo from marcado where codmarcado = 3")).toBool(),
              "ativoGravado");
    }

    void secondMarkerClickTogglesBack()
    {
        m_grid = showGrid(m_dsMarks.get());
        m_grid->set_10UsaCampoMarcador(true);
        m_grid->set_11CampoMarcador(QStringLiteral("impresso"));
        const int impresso = m_grid->columnOf(QStringLiteral("impresso"));
        // Record 2 starts with impresso false. Each click on row 1 flips it and leaves the query
        // in edit.
        for (bool expected : {true, false, true}) {
            clickCell(*m_grid, 1, impresso);
            QCOMPARE(m_marks->fieldByName(QStringLiteral("impresso")).asBoolean(), expected);
            QCOMPARE(m_marks->state(), Query::State::Edit);
        }
        // Moving on posts the row, as leaving any edited row does.
        clickCell(*m_grid, 4, m_grid->columnOf(QStringLiteral("nome")));
        QCOMPARE(m_marks->recNo(), 5);
        QCOMPARE(m_marks->state(), Query::State::Browse);
        // The posted row is still only pending in the cache, and valueAt at row index 1 reads true
        // after three toggles.
        QVERIFY(m_marks->updatesPending());
        QVERIFY(m_marks->valueAt(1, m_marks->fieldByName(QStringLiteral("impresso")).index()).toBool());
    }

    void failingToggleIsShownAndMouseUpStillRuns()
    {
        // Making ativo read-only makes the toggle fail, so the error path runs.
        m_marks->setFieldReadOnly(QStringLiteral("ativo"), true);
        m_grid = showGrid(m_dsMarks.get());
        m_grid->set_10UsaCampoMarcador(true);
        m_grid->set_11CampoMarcador(QStringLiteral("ativo"));
        int depois = 0, ups = 0;
        m_grid->_OnDepoisExecutarMarcador = [&](QObject*) { ++depois; };
        m_grid->_OnMouseUP = [&](Qt::MouseButton, Qt::KeyboardModifiers, const QPoint&) { ++ups; };
        ScriptedDialogs dialogs;
        // The scripted dialog answers the one alert the failure raises, so the test does not wait
        // for a person.
        dialogs.answerAlerta(true);
        clickCell(*m_grid, 0, m_grid->columnOf(QStringLiteral("ativo")));
        QCOMPARE(dialogs.calls().size(), 1);
        // The failure is logged once. The after-marker handler is skipped, mouse-up still runs and
        // record 1 keeps ativo true.
        QCOMPARE(logEntries(), 1);
        QCOMPARE(depois, 0);
        QCOMPARE(ups, 1);
        QVERIFY(m_marks->fieldByName(QStringLiteral("ativo")).asBoolean());
    }

    // ---- drawing ---------------------------------------------------------------------------

    void rowColours_data()
    {
        QTest::addColumn<int>("record");
        QTest::addColumn<QColor>("background");
        const QColor grey(233, 233, 233);
        for (int record = 1; record <= 6; ++record)
            QTest::addRow("record %d", record) << record << (record % 2 == 1 ? grey : QColor(Qt::white));
    }
    void rowColours()
    {
        QFETCH(int, record);
        QFETCH(QColor, background);
        m_grid = showGrid(m_dsMarks.get());
        // cellBackground takes a zero-based row, so record n is passed as n - 1.
        QCOMPARE(m_grid->cellBackground(record - 1, false), background);
        const QRect cell = cellRect(*m_grid, record - 1, m_grid->columnOf(QStringLiteral("nome")));
        const QImage shot = m_grid->viewport()->grab().toImage();
        // Samples the nome cell just inside its right edge at mid-height, to check that the
        // painted colour matches cellBackground.
        QCOMPARE(shot.pixelColor(cell.right() - 3, cell.center().y()), background);
        QCOMPARE(TDBGridC::cellForeground(false), QColor(Qt::black));
    }

    void selectedCellInTheHighlightColour()
    {
        m_grid = showGrid(m_dsMarks.get());
        const int nome = m_grid->columnOf(QStringLiteral("nome"));
        clickCell(*m_grid, 3, nome);
        const QColor highlight = m_grid->palette().color(QPalette::Active, QPalette::Highlight);
        QCOMPARE(m_grid->cellBackground(3, true), highlight);
        // With selected true, cellBackground gives the highlight for any row, 2 as well as 3, so
        // whether a cell counts as selected is decided by the caller.
        QCOMPARE(m_grid->cellBackground(2, true), highlight);
        QCOMPARE(TDBGridC::cellForeground(true), QColor(Qt::white));
        const QRect cell = cellRect(*m_grid, 3, nome);
        const QImage shot = m_grid->viewport()->grab().toImage();
        QCOMPARE(shot.pixelColor(cell.right() - 3, cell.center().y()), highlight);
        // Scans the left half of the cell for any white pixel, white being the selected text
        // colour.
        bool whiteText = false;
        for (int x = cell.left(); x < cell.center().x() && !whiteText; ++x)
            for (int y = cell.top(); y <= cell.bottom() && !whiteText; ++y)
                whiteText = shot.pixelColor(x, y) == QColor(Qt::white);
        QVERIFY(whiteText);
        // The cells beside it keep the row's colour.
        const QRect beside = cellRect(*m_grid, 3, m_grid->columnOf(QStringLiteral("ativo")));
        QCOMPARE(shot.pixelColor(beside.right() - 3, beside.center().y()), QColor(Qt::white));
    }

    void markerPictures()
    {
        m_grid = showGrid(m_dsMarks.get());
        m_grid->set_10UsaCampoMarcador(true);
        m_grid->set_11CampoMarcador(QStringLiteral("ativo,impresso"));
        m_grid->set_12ImgTrue(solid(10, 8, kRed));
        m_grid->set_13ImgFalse(solid(4, 8, kBlue));
        const int ativo = m_grid->columnOf(QStringLiteral("ativo"));
        const int impresso = m_grid->columnOf(QStringLiteral("impresso"));
        // Lowers the header's minimum section size so that a 7-pixel column is allowed rather than
        // clamped up.
        m_grid->horizontalHeader()->setMinimumSectionSize(5);
        m_grid->setColumnWidth(impresso, 7); // narrower than the picture
        QCOMPARE(m_grid->horizontalHeader()->sectionSize(impresso), 7);
        QImage shot = m_grid->viewport()->grab().toImage();

        // Record 2 (row 1): ativo false; record 3: both true.
        for (int row : {1, 2}) {
            const QRect cell = cellRect(*m_grid, row, ativo);
            // Pictures are centred by the true picture's width of 10. In a cell 60 wide, the left
            // edge is 25 pixels in.
            const int left = cell.left() + (cell.width() - 10) / 2;
            const bool value = row == 2;
            // Both pictures cover left + 1, so the colour there tells the value: blue for row 1's
            // false and red for row 2's true.
            QCOMPARE(shot.pixelColor(left + 1, cell.top() + 1), value ? kRed : kBlue);
            // The false picture is narrower but placed by the true one's width.
            QCOMPARE(shot.pixelColor(left + 7, cell.top() + 1),
                     value ? kRed : m_grid->cellBackground(row, false));
            // Below the picture the cell is filled: no text.
            QCOMPARE(shot.pixelColor(cell.left() + 3, cell.bottom() - 1), m_grid->cellBackground(row, false));
        }
        const QRect narrow = cellRect(*m_grid, 2, impresso);
        // The 10-pixel picture overflows the 7-pixel impresso cell, yet its red still reaches the
        // cell's left edge.
        QCOMPARE(shot.pixelColor(narrow.left(), narrow.top() + 1), kRed);

        // Without the false picture neither is drawn and the text shows.
        m_grid->set_13ImgFalse(QPixmap());
        shot = m_grid->viewport()->grab().toImage();
        const QRect cell = cellRect(*m_grid, 2, ativo);
        bool text = false, red = false;
        for (int x = cell.left(); x <= cell.right(); ++x)
            for (int y = cell.top(); y <= cell.bottom(); ++y) {
                const QColor c = shot.pixelColor(x, y);
                red = red || c == kRed;
                // Any dark pixel counts as text. With no false picture, no red may appear even
                // though ativo is true in row 2.
                text = text || c.lightness() < 100;
            }
        QVERIFY(text);
        QVERIFY(!red);
    }

    void drawHookIsCalledLastForEachCell()
    {
        m_grid = showGrid(m_dsMarks.get());
        m_grid->set_10UsaCampoMarcador(true);
        m_grid->set_11CampoMarcador(QStringLiteral("ativo"));
        m_grid->set_12ImgTrue(solid(10, 8, kRed));
        m_grid->set_13ImgFalse(solid(10, 8, kBlue));
        QList<DrawCall> calls;
        // Records each call and paints a 2×2 green mark at the top centre of the cell.
        m_grid->_OnDrawColumnCell = [&](QPainter* p, const QRect& rect, int row, int column, bool selected) {
            calls << DrawCall{rect, row, column, selected};
            p->fillRect(QRect(rect.left() + rect.width() / 2, rect.top() + 1, 2, 2), kGreen);
        };
        const QImage shot = m_grid->viewport()->grab().toImage();
        const int ativo = m_grid->columnOf(QStringLiteral("ativo"));
        // The hook runs once for every cell: six rows times the number of columns.
        QCOMPARE(calls.size(), 6 * m_grid->columnCount());
        for (const DrawCall& call : std::as_const(calls)) {
            QCOMPARE(call.rect, cellRect(*m_grid, call.row, call.column));
            // Only the current cell, in row 0 and the current column, is reported as selected.
            QCOMPARE(call.selected, call.row == 0 && call.column == m_grid->currentIndex().column());
        }
        const QRect marker = cellRect(*m_grid, 0, ativo);
        // Drawn over the marker picture.
        QCOMPARE(shot.pixelColor(marker.left() + marker.width() / 2, marker.top() + 1), kGreen);
        // Two pixels left of the mark the red picture still shows, so the hook ran after the
        // picture and changed only what it painted.
        QCOMPARE(shot.pixelColor(marker.left() + marker.width() / 2 - 2, marker.top() + 1), kRed);
    }

    void failingDrawHookIsLoggedOncePerPaint()
    {
        m_grid = showGrid(m_dsMarks.get());
        // Every cell's call throws, yet one paint of all the cells must produce exactly one log
        // entry that carries the message.
        m_grid->_OnDrawColumnCell = [](QPainter*, const QRect&, int, int, bool) {
            throw std::runtime_error("falha ao desenhar");
        };
        const QImage shot = m_grid->viewport()->grab().toImage();
        QCOMPARE(logEntries(), 1);
        QVERIFY(logText().contains(QStringLiteral("falha ao desenhar")));
        // The cell itself is still drawn.
        const QRect cell = cellRect(*m_grid, 1, m_grid->columnOf(QStringLiteral("nome")));
        // Row 1 is record 2, which is white, so the cell was filled despite the exception.
        QCOMPARE(shot.pixelColor(cell.right() - 3, cell.center().y()), QColor(Qt::white));
    }

    // ---- layout ----------------------------------------------------------------------------

    void layoutRoundTrip()
    {
        m_grid = showGrid(m_dsMarks.get());
        TDBGridC& a = *m_grid;
        const int cod = a.columnOf(QStringLiteral("codmarcado"));
        const int nome = a.columnOf(QStringLiteral("nome"));
        const int ativo = a.columnOf(QStringLiteral("ativo"));
        const int impresso = a.columnOf(QStringLiteral("impresso"));
        // Changes width, visibility, order, title and alignment, so the saved bytes carry every
        // kind of setting.
        a.setColumnWidth(nome, 150);
        a.horizontalHeader()->resizeSection(ativo, 61); // as a drag on the title's edge does
        a.setColumnVisible(cod, false);
        a.moveColumn(impresso, 0);
        a.setColumnTitle(ativo, QStringLiteral("Ativo?"));
        a.setColumnAlignment(nome, Qt::AlignRight | Qt::AlignVCenter);
        QCOMPARE(a.columnWidth(ativo), 61);
        QCOMPARE(a.columnAtOrder(0), impresso);
        // Moving impresso to order 0 shifts the others along, so the hidden cod goes from order 0
        // to 1.
        QCOMPARE(a.columnOrder(cod), 1);
        QCOMPARE(a.horizontalHeader()->visualIndex(impresso), 0);
        QVERIFY(a.horizontalHeader()->isSectionHidden(cod));
        // The alignment is visible through the model's TextAlignmentRole, not only in the stored
        // column.
        QCOMPARE(a.model()->index(0, nome).data(Qt::TextAlignmentRole).toInt(),
                 int(Qt::AlignRight | Qt::AlignVCenter));
        const QByteArray bytes = a.saveLayout();

        const std::unique_ptr<TDBGridC> b = showGrid(m_dsMarks.get());
        // A fresh grid on the same source has default columns, so only the restore can make the
        // two lists equal.
        QVERIFY(b->columns() != a.columns());
        QVERIFY(b->restoreLayout(bytes));
        QCOMPARE(b->columns(), a.columns());
        // Saving the restored layout gives the same bytes back.
        QCOMPARE(b->saveLayout(), bytes);
        for (int c = 0; c < a.columnCount(); ++c) {
            QCOMPARE(b->columnTitle(c), a.columnTitle(c));
            QCOMPARE(shownTitle(*b, c), shownTitle(a, c));
            QCOMPARE(b->horizontalHeader()->visualIndex(c), a.horizontalHeader()->visualIndex(c));
            QCOMPARE(b->horizontalHeader()->isSectionHidden(c), a.horizontalHeader()->isSectionHidden(c));
            QCOMPARE(b->horizontalHeader()->sectionSize(c), a.horizontalHeader()->sectionSize(c));
        }
        QCOMPARE(b->columnTitle(ativo), QStringLiteral("Ativo?"));
        // The hidden column keeps the width it had when it was saved.
        QCOMPARE(b->columnWidth(cod), a.columnWidth(cod));
        // Showing the hidden column again brings back its width.
        b->setColumnVisible(cod, true);
        QCOMPARE(b->horizontalHeader()->sectionSize(cod), a.columnWidth(cod));
        // The header drawn the same way: one picture of each title bar.
        b->setColumnVisible(cod, false);
        // Both headers are compared as images, so titles, order, widths and hidden sections must
        // all be drawn alike.
        QCOMPARE(b->horizontalHeader()->grab().toImage(), a.horizontalHeader()->grab().toImage());
    }

    void layoutOutlivesResetsOfTheRows()
    {
        m_grid = showGrid(m_dsMarks.get());
        const int nome = m_grid->columnOf(QStringLiteral("nome"));
        const int cod = m_grid->columnOf(QStringLiteral("codmarcado"));
        m_grid->setColumnWidth(nome, 133);
        m_grid->setColumnVisible(cod, false);
        m_grid->moveColumn(nome, 3);
        const QByteArray before = m_grid->saveLayout();
        // Filtering, then closing and reopening the query, resets its rows. The grid's widths,
        // hidden columns and order must come through unchanged.
        m_marks->setFilter(QStringLiteral("ativo = true"));
        m_marks->setFiltered(true);
        m_marks->close();
        m_marks->open();
        QCOMPARE(m_grid->saveLayout(), before);
        QCOMPARE(m_grid->horizontalHeader()->sectionSize(nome), 133);
        QVERIFY(m_grid->horizontalHeader()->isSectionHidden(cod));
        QCOMPARE(m_grid->horizontalHeader()->visualIndex(nome), 3);
    }

    void layoutRestoredBeforeTheQueryOpens()
    {
        m_grid = showGrid(m_dsMarks.get());
        m_grid->setColumnWidth(1, 140);
        m_grid->moveColumn(3, 0);
        const QByteArray bytes = m_grid->saveLayout();

        Query later(*m_conn);
        later.setSql(m_marks->sql());
        DataSource ds(&later);
        const std::unique_ptr<TDBGridC> b = showGrid(&ds);
        // With the query not yet open there are no fields and so no columns. restoreLayout still
        // accepts the bytes, and the settings appear once open() brings the fields.
        QCOMPARE(b->columnCount(), 0);
        QVERIFY(b->restoreLayout(bytes));
        later.open();
        QCOMPARE(b->saveLayout(), bytes);
        QCOMPARE(b->horizontalHeader()->sectionSize(1), 140);
        QCOMPARE(b->horizontalHeader()->visualIndex(3), 0);
    }

    void unreadableLayoutGivesTheDefault_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Names two real fields of marcado in the encoder's own format.
        const QByteArray good = encodeGridLayout({{QStringLiteral("codmarcado"), QString(), 60, true, 1, 0},
                                                  {QStringLiteral("nome"), QString(), 90, true, 0, 0}});
        QByteArray otherVersion = good;
        // The version follows the four-byte magic as a big-endian quint16, so byte 5 is its low
        // byte; setting it to 2 makes the version 2.
        otherVersion[5] = 2;
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbage") << QByteArray("\x01\x02garbage that is no layout", 27);
        QTest::newRow("truncated") << good.left(good.size() - 3);
        QTest::newRow("other version") << otherVersion;
        // Two stray bytes after a valid stream are enough to refuse it.
        QTest::newRow("trailing bytes") << good + QByteArray("xx");
    }
    void unreadableLayoutGivesTheDefault()
    {
        QFETCH(QByteArray, bytes);
        m_grid = showGrid(m_dsMarks.get());
        const QList<GridColumn> defaults = m_grid->columns();
        // Changes width, visibility, order and title first, so a failed restore is seen to reset
        // each of them to the defaults rather than leave them as they were.
        m_grid->setColumnWidth(1, 211);
        m_grid->setColumnVisible(0, false);
        m_grid->moveColumn(2, 0);
        m_grid->setColumnTitle(1, QStringLiteral("Nome"));
        QVERIFY(!m_grid->restoreLayout(bytes));
        QCOMPARE(m_grid->columns(), defaults);
        QVERIFY(!m_grid->horizontalHeader()->isSectionHidden(0));
        QCOMPARE(m_grid->horizontalHeader()->visualIndex(2), 2);
        QCOMPARE(m_grid->horizontalHeader()->sectionSize(1), defaults[1].width);
        QCOMPARE(logEntries(), 1);
        // One log entry names the grid by its object name, together with the method.
        QVERIFY(logText().contains(QStringLiteral("DGLista.restoreLayout")));
    }

    void layoutWithAFieldTheQueryLacks()
    {
        m_grid = showGrid(m_dsMarks.get());
        QList<GridColumn> columns = m_grid->columns();
        columns[1].width = 177;
        columns[2].order = 4;
        columns << GridColumn{QStringLiteral("naoexiste"), QStringLiteral("X"), 50, true, 2, 0};
        // The stream is valid, but it names a field the query lacks. restoreLayout returns false
        // and logs that field, yet it still applies what fits, so column 1 gets width 177.
        QVERIFY(!m_grid->restoreLayout(encodeGridLayout(columns)));
        QCOMPARE(m_grid->columnCount(), 4);
        QCOMPARE(m_grid->columnOf(QStringLiteral("naoexiste")), -1);
        QCOMPARE(m_grid->columnWidth(1), 177);
        // The saved orders are 0, 1, 4, 3 and 2 for naoexiste. With naoexiste dropped they close
        // up by rank, so column 2 becomes 3 and column 3 becomes 2.
        QCOMPARE(m_grid->columnOrder(2), 3);
        QCOMPARE(m_grid->columnOrder(3), 2);
        QCOMPARE(logEntries(), 1);
        QVERIFY(logText().contains(QStringLiteral("naoexiste")));
    }
};

// A full application object is needed here, because the tests show widgets, click them and grab
// pixels.
QTEST_MAIN(TestTDBGridC)
#include "tst_tdbgridc.moc"
