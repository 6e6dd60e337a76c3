/*
 * Checks RowView, which orders and filters a RowSource's rows by keeping a list of source row
 * numbers, against small in-memory tables. Table serves rows from lists, with a set of hidden rows
 * standing for deleted ones. BytesTable also serves each text cell as UTF-8, so sorts and filters
 * run on both read paths and must agree. Most tests set columns, sort keys from parseSort and a
 * filter from bindFilter, then rebuild and read results through rowAt and positionOf. Others check
 * incremental steps (sort, applyFilter, move, insert, renumber) against what a fresh rebuild
 * gives.
 */
#include "platform/data/RowView.h"

#include <QLocale>
#include <QTest>
#include <optional>
#include <set>

namespace {
// Rows held in plain lists, as a query holds its loaded rows.
class Table : public RowSource
{
public:
    std::vector<QList<QVariant>> rows;
    // Source row numbers the view must leave out whatever the filter says; filterAndSortTogether
    // uses this for a deleted row.
    std::set<int> hidden;

    int rowCount() const override { return int(rows.size()); }
    const QList<QVariant>& rowValues(int row) const override { return rows[size_t(row)]; }
    bool isRowHidden(int row) const override { return hidden.count(row) > 0; }
};

// The column order matches the cells row() builds: column 0 is id, 1 nome, 2 uf, 3 valor and 4
// ativo. Each kind decides how that column compares.
const QList<RowView::Column> kColumns = {
    {QStringLiteral("id"), Field::Kind::Integer},    {QStringLiteral("nome"), Field::Kind::String},
    {QStringLiteral("uf"), Field::Kind::String},     {QStringLiteral("valor"), Field::Kind::Float},
    {QStringLiteral("ativo"), Field::Kind::Boolean},
};

// The same rows, whose text cells the source also hands out as UTF-8 bytes, as a query does for
// the rows it has not read yet.
class BytesTable : public Table
{
public:
    // Non-text cells get an empty placeholder, so bytes[row][column] lines up with
    // rows[row][column].
    explicit BytesTable(const Table& table)
    {
        rows = table.rows;
        hidden = table.hidden;
        for (const auto& r : rows) {
            bytes.emplace_back();
            for (const QVariant& v : r)
                bytes.back().push_back(v.typeId() == QMetaType::QString ? v.toString().toUtf8()
                                                                        : QByteArray());
        }
    }
    // Non-text cells answer nullopt, so the view reads their value instead. Text cells answer a
    // view into bytes, which lives as long as this table.
    std::optional<QByteArrayView> cellUtf8(int row, int column) const override
    {
        const QVariant& v = rows[size_t(row)].at(column);
        if (v.typeId() != QMetaType::QString)
            return std::nullopt;
        return QByteArrayView(bytes[size_t(row)][size_t(column)]);
    }

private:
    std::vector<std::vector<QByteArray>> bytes;
};

QList<QVariant> row(int id, const QVariant& nome, const QString& uf, const QVariant& valor,
                    const QVariant& ativo)
{
    return {id, nome, uf, valor, ativo};
}

// Seven rows cover the edges the tests lean on: a null name (id 4), an empty name (id 7), names
// equal but for case (ids 5 and 6), a lower-case uf (id 5), a null valor (id 2) and a null ativo
// (id 4).
Table cities()
{
    Table t;
    t.rows = {
        row(1, QStringLiteral("Sinop"), QStringLiteral("MT"), 10.5, true),
        row(2, QStringLiteral("alta floresta"), QStringLiteral("MT"), QVariant(), false),
        row(3, QStringLiteral("Alta Floresta D'Oeste"), QStringLiteral("RO"), 3.0, true),
        row(4, QVariant(), QStringLiteral("RO"), 7.0, QVariant()),
        row(5, QStringLiteral("cuiabá"), QStringLiteral("mt"), 10.5, true),
        row(6, QStringLiteral("Cuiabá"), QStringLiteral("MT"), 2.0, false),
        row(7, QStringLiteral(""), QStringLiteral("AC"), 1.0, true),
    };
    return t;
}

// Maps each view position back to its source row and reads the id there, so expectations can be
// written as ids.
QList<int> ids(const Table& table, const RowView& view)
{
    QList<int> out;
    for (int pos = 0; pos < view.size(); ++pos)
        out << table.rows[size_t(view.rowAt(pos))].at(0).toInt();
    return out;
}
} // namespace

class TestRowView : public QObject
{
    Q_OBJECT

private slots:
    // Fixes the default locale for every test in the case.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    void sort_data()
    {
        QTest::addColumn<QString>("fieldNames");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("none") << "" << QList<int>{1, 2, 3, 4, 5, 6, 7};
        // Null before empty text before the rest; case only among otherwise equal texts, lower first.
        QTest::newRow("text") << "nome" << QList<int>{4, 7, 2, 3, 5, 6, 1};
        QTest::newRow("text desc") << "nome desc" << QList<int>{1, 6, 5, 3, 2, 7, 4};
        // AC (7) comes first. Then mt (5) sorts before the three MT rows, because case only breaks
        // ties. RO comes last, with the null name (4) ahead of 3.
        QTest::newRow("two keys") << "uf, nome" << QList<int>{7, 5, 2, 6, 1, 4, 3};
        // Spaces around names and commas are trimmed, and DESC is read in any case. The result is
        // RO 4, 3, then MT 2, 6, 1, then mt 5, then AC 7.
        QTest::newRow("suite's spacing") << " uf DESC , nome" << QList<int>{4, 3, 2, 6, 1, 5, 7};
        // A semicolon also separates keys, and field names match whatever their case.
        QTest::newRow("names ignore case") << "UF asc;Nome" << QList<int>{7, 5, 2, 6, 1, 4, 3};
        // The null valor (2) comes first, then 1.0 (7), 2.0 (6), 3.0 (3) and 7.0 (4). The 10.5 tie
        // between ids 1 and 5 is broken by id desc into 5, 1.
        QTest::newRow("number then desc tie-break") << "valor; id desc" << QList<int>{2, 7, 6, 3, 4, 5, 1};
        // Descending puts the null last. The 10.5 tie keeps source order 1, 5 rather than being
        // reversed.
        QTest::newRow("number desc, nulls last") << "valor desc" << QList<int>{1, 5, 4, 3, 6, 7, 2};
        // The null ativo (4) comes before false (2, 6), which comes before true.
        QTest::newRow("boolean") << "ativo, id" << QList<int>{4, 2, 6, 1, 3, 5, 7};
    }
    void sort()
    {
        QFETCH(QString, fieldNames);
        QFETCH(QList<int>, expected);
        const Table table = cities();
        RowView view(table);
        view.setColumns(kColumns);
        view.setSortKeys(view.parseSort(fieldNames));
        view.rebuild();
        QCOMPARE(ids(table, view), expected);

        // Sorting the rows shown again gives the same order as a rebuild, whatever their order.
        for (const QString& before :
             {QString(), QStringLiteral("id desc"), QStringLiteral("uf desc, nome")}) {
            RowView resorted(table);
            resorted.setColumns(kColumns);
            resorted.setSortKeys(resorted.parseSort(before));
            resorted.rebuild();
            resorted.setSortKeys(view.sortKeys());
            resorted.sort();
            QCOMPARE(ids(table, resorted), expected);
        }

        // Text read from the source's bytes sorts as text read from its values.
        const BytesTable bytes(table);
        RowView fromBytes(bytes);
        fromBytes.setColumns(kColumns);
        fromBytes.setSortKeys(fromBytes.parseSort(fieldNames));
        fromBytes.rebuild();
        QCOMPARE(ids(bytes, fromBytes), expected);
    }

    // Long text runs of equal first characters: the second pass of the sort orders them.
    void sortsTextSharingItsStart()
    {
        Table table;
        const QStringList names = {QStringLiteral("São José do Rio Claro"),
                                   QStringLiteral("São José dos Quatro Marcos"),
                                   QStringLiteral("SÃO JOSÉ DO RIO CLARO"),
                                   QStringLiteral("São José do Povo"),
                                   QStringLiteral("São José"),
                                   QStringLiteral("Sao Jose do Xingu"),
                                   QStringLiteral("são josé do rio claro")};
        for (int i = 0; i < names.size(); ++i)
            table.rows.push_back(row(i + 1, names[i], QStringLiteral("MT"), double(i % 2), true));
        for (const bool fromBytes : {false, true}) {
            const BytesTable bytes(table);
            const Table& source = fromBytes ? static_cast<const Table&>(bytes) : table;
            RowView view(source);
            view.setColumns(kColumns);
            view.setSortKeys(view.parseSort(QStringLiteral("nome, valor desc")));
            view.rebuild();
            // "São José" (5) and "do Povo" (4) come first. The three "do Rio Claro" share letters
            // and accents, so case decides: lower 7, mixed 1, upper 3. Unaccented "do Xingu" (6)
            // follows by its letters, and "dos" (2) comes last because a blank sorts before a
            // letter.
            QCOMPARE(ids(source, view), (QList<int>{5, 4, 7, 1, 3, 6, 2}));
        }
    }

    // Names as a Brazilian reader orders them, given here in that order: letters by their base,
    // accents and then case only among names otherwise equal, whatever the machine's locale.
    void sortsAsPortuguese_data()
    {
        QTest::addColumn<QStringList>("ordered");
        QTest::newRow("accent second") << QStringList{"Aceguá", "Água Santa", "Agudo"};
        QTest::newRow("accent inside") << QStringList{"Abaíra", "Abatiá"};
        QTest::newRow("accented capitals among their letters") << QStringList{
            "Água Boa", "Ângulo", "Áurea", "Érico Cardoso", "Óbidos", "Óleo", "Xique-Xique", "Zé Doca"};
        QTest::newRow("cedilla as c") << QStringList{"Cáceres", "Cacoal", "Caçu"};
        // Accents weigh before case. The unaccented spellings order lower, capitalised, upper, and
        // Agudó follows all three.
        QTest::newRow("accent before case") << QStringList{"agudo", "Agudo", "AGUDO", "Agudó"};
        QTest::newRow("blank before letters")
            << QStringList{"Santa Rita", "Santa Rita do Sapucaí", "Santana", "Santo Antônio"};
        // A combining acute after A sorts like the precomposed Á in the first row.
        QTest::newRow("decomposed accent")
            << QStringList{"Aceguá", QStringLiteral("A\u0301gua Santa"), "Agudo"};
        // ß counts as ss, so the two names tie up to the last letter, where A comes before B.
        QTest::newRow("sharp s as ss") << QStringList{"Straße A", "Strasse B"};
        QTest::newRow("past the first letters")
            << QStringList{"São José do Rio Clarão", "São José do Rio Claro", "São José do Rio Pardo"};
    }
    void sortsAsPortuguese()
    {
        QFETCH(QStringList, ordered);
        Table table;
        // Loaded in an order of their own: reversed, the middle one first.
        QStringList loaded(ordered.crbegin(), ordered.crend());
        // For {a, b, c} this loads b, c, a, so neither the input order nor its reverse is already
        // sorted.
        loaded.move(loaded.size() / 2, 0);
        for (int i = 0; i < loaded.size(); ++i)
            table.rows.push_back(row(i, loaded[i], QStringLiteral("MT"), 0.0, true));
        // Descending reverses the whole list, including the order that accents and case decide.
        QStringList descending(ordered.crbegin(), ordered.crend());
        for (const bool fromBytes : {false, true}) {
            const BytesTable bytes(table);
            const Table& source = fromBytes ? static_cast<const Table&>(bytes) : table;
            for (const bool desc : {false, true}) {
                RowView view(source);
                view.setColumns(kColumns);
                view.setSortKeys(view.parseSort(desc ? QStringLiteral("nome desc") : QStringLiteral("nome")));
                view.rebuild();
                QStringList shown;
                for (int pos = 0; pos < view.size(); ++pos)
                    shown << source.rows[size_t(view.rowAt(pos))].at(1).toString();
                QCOMPARE(shown, desc ? descending : ordered);
            }
        }
    }

    void badSort_data()
    {
        QTest::addColumn<QString>("fieldNames");
        QTest::newRow("unknown column") << "semcampo";
        QTest::newRow("unknown direction") << "nome sideways";
        QTest::newRow("extra word") << "nome desc nulls";
    }
    void badSort()
    {
        QFETCH(QString, fieldNames);
        const Table table = cities();
        RowView view(table);
        view.setColumns(kColumns);
        // parseSort rejects each of these by throwing DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, view.parseSort(fieldNames));
    }

    void filter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("caseInsensitive");
        QTest::addColumn<QList<int>>("expected");
        // A whitespace-only filter passes every row.
        QTest::newRow("blank") << "  " << false << QList<int>{1, 2, 3, 4, 5, 6, 7};
        QTest::newRow("equals") << "uf = 'MT'" << false << QList<int>{1, 2, 6};
        // Case insensitivity also reaches the literal, which adds id 5 with its "mt".
        QTest::newRow("equals, any case") << "uf = 'MT'" << true << QList<int>{1, 2, 5, 6};
        QTest::newRow("like") << "nome like'%floresta%'" << false << QList<int>{2};
        // Ignoring case adds id 3, whose "Floresta" is capitalised.
        QTest::newRow("like, any case") << "nome like'%floresta%'" << true << QList<int>{2, 3};
        QTest::newRow("quote in literal") << "nome = 'Alta Floresta D''Oeste'" << false << QList<int>{3};
        // The null name (4) fails <> as well as =, while the empty name (7) passes.
        QTest::newRow("not equal skips nulls") << "nome <> 'Sinop'" << false << QList<int>{2, 3, 5, 6, 7};
        QTest::newRow("null literal") << "nome = null" << false << QList<int>{4};
        QTest::newRow("or with parentheses")
            << "uf = 'RO' or (valor > 5 and ativo)" << false << QList<int>{1, 3, 4, 5};
        // not (uf = 'MT') keeps 3, 4, 5 (case counts, so "mt" passes) and 7. valor < 5 then leaves
        // 3 (3.0) and 7 (1.0).
        QTest::newRow("not and") << "not (uf = 'MT') and valor < 5" << false << QList<int>{3, 7};
        // A bare boolean field passes true rows only; the null (4) and false rows fail.
        QTest::newRow("boolean field") << "ativo" << false << QList<int>{1, 3, 5, 7};
    }
    void filter()
    {
        QFETCH(QString, filter);
        QFETCH(bool, caseInsensitive);
        QFETCH(QList<int>, expected);
        const Table table = cities();
        RowView view(table);
        view.setColumns(kColumns);
        view.setFilter(view.bindFilter(filter, caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive));
        view.rebuild();
        QCOMPARE(ids(table, view), expected);
        // passesFilter is asked per source row and must agree with the rows the rebuild kept.
        for (int i = 0; i < table.rowCount(); ++i)
            QCOMPARE(view.passesFilter(i), expected.contains(table.rows[size_t(i)].at(0).toInt()));
    }

    // A list searched key by key filters only the rows it shows while each text extends the last;
    // the rows must be those a filter of every row gives, in the same order.
    void narrowingGivesWhatARebuildGives_data()
    {
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<bool>("caseInsensitive");
        QTest::addColumn<QString>("sort");
        QTest::addColumn<int>("editedAfter"); // an edit after that filter, or -1
        const QString nome = QStringLiteral("nome like'%%1%'");
        QTest::newRow("typing") << QStringList{"", nome.arg("a"), nome.arg("al"), nome.arg("alt"),
                                               nome.arg("alta")}
                                << true << "nome" << -1;
        QTest::newRow("typing, case counts")
            << QStringList{nome.arg("a"), nome.arg("Al"), nome.arg("Alt")} << false << "uf desc, nome" << -1;
        QTest::newRow("accents") << QStringList{nome.arg("á"), nome.arg("Á"), nome.arg("IABÁ")} << true << ""
                                 << -1;
        QTest::newRow("typing, then deleting")
            << QStringList{nome.arg("al"), nome.arg("alt"), nome.arg("al"), nome.arg("a")} << true
            << "nome desc" << -1;
        QTest::newRow("a row edited since")
            << QStringList{nome.arg("o"), nome.arg("op"), nome.arg("opa")} << true << "nome" << 1;
        QTest::newRow("two columns") << QStringList{"nome like'%a%' or uf like'%a%'",
                                                    "nome like'%at%' or uf like'%at%'"}
                                     << true << "uf" << -1;
    }
    void narrowingGivesWhatARebuildGives()
    {
        QFETCH(QStringList, filters);
        QFETCH(bool, caseInsensitive);
        QFETCH(QString, sort);
        QFETCH(int, editedAfter);
        const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
        for (const bool fromBytes : {false, true}) {
            Table plain = cities();
            // Built from plain, so both sources hold the same rows.
            BytesTable bytes(plain);
            Table& source = fromBytes ? static_cast<Table&>(bytes) : plain;
            RowView view(source);
            view.setColumns(kColumns);
            view.setSortKeys(view.parseSort(sort));
            view.rebuild();
            for (int i = 0; i < filters.size(); ++i) {
                // The existing view is filtered step by step, while fresh applies the same sort
                // and filter from nothing; their ids must match.
                view.applyFilter(view.bindFilter(filters[i], cs));
                RowView fresh(source);
                fresh.setColumns(kColumns);
                fresh.setSortKeys(fresh.parseSort(sort));
                fresh.setFilter(fresh.bindFilter(filters[i], cs));
                fresh.rebuild();
                QCOMPARE(ids(source, view), ids(source, fresh));
                if (i == editedAfter) {
                    // A row the filter hides changes in place and would pass the next one.
                    QVERIFY(view.positionOf(1) < 0);
                    source.rows[1][1] = QStringLiteral("alta flopa");
                    // bytes is rebuilt so its UTF-8 cells carry the edited name.
                    if (fromBytes)
                        bytes = BytesTable(source);
                    // The edited row then shows under "opa" just as in fresh, so after
                    // sourceChanged the next applyFilter does not only narrow the rows already
                    // shown.
                    view.sourceChanged();
                }
            }
        }
    }

    void filterAndSortTogether()
    {
        Table table = cities();
        table.hidden = {0}; // Sinop, deleted
        RowView view(table);
        view.setColumns(kColumns);
        view.setFilter(view.bindFilter(QStringLiteral("uf = 'mt'"), Qt::CaseInsensitive));
        view.setSortKeys(view.parseSort(QStringLiteral("nome desc")));
        view.rebuild();
        // uf matches in any case, so rows 2, 5 and 6 pass; Sinop, which also passes, is hidden.
        // nome desc gives Cuiabá (6), cuiabá (5), alta floresta (2): descending reverses case
        // order too.
        QCOMPARE(ids(table, view), (QList<int>{6, 5, 2}));
        // positionOf takes a source row: row 1 (id 2) is at position 2, and hidden row 0 gives -1.
        QCOMPARE(view.positionOf(1), 2);
        QCOMPARE(view.positionOf(0), -1);
        QVERIFY(view.isFiltered());

        // New columns: the filter and sort named the old ones.
        view.setColumns(kColumns.mid(0, 2));
        // The rebuild drops the filter and sort, leaving source order without hidden row 0.
        view.rebuild();
        QVERIFY(!view.isFiltered());
        QCOMPARE(ids(table, view), (QList<int>{2, 3, 4, 5, 6, 7}));
        // uf is no longer a column, and "nome =" lacks its operand; both raise FilterError from
        // bindFilter.
        QVERIFY_THROWS_EXCEPTION(FilterError,
                                 view.bindFilter(QStringLiteral("uf = 'MT'"), Qt::CaseSensitive));
        QVERIFY_THROWS_EXCEPTION(FilterError, view.bindFilter(QStringLiteral("nome ="), Qt::CaseSensitive));
    }

    // An edited row is put back in its place alone: after the rows it ties with.
    void editedRowFindsItsPlace_data()
    {
        QTest::addColumn<QString>("fieldNames");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("to the front")
            << "nome" << 0 << 1 << QVariant(QStringLiteral("ABC")) << QList<int>{4, 7, 1, 2, 3, 5, 6};
        QTest::newRow("to the back") << "nome" << 3 << 1 << QVariant(QStringLiteral("zz"))
                                     << QList<int>{7, 2, 3, 5, 6, 1, 4};
        // "CUIABÁ" ties with ids 5 and 6 on letters and accent, and upper case puts it after both.
        QTest::newRow("onto a tie") << "nome" << 1 << 1 << QVariant(QStringLiteral("CUIABÁ"))
                                    << QList<int>{4, 7, 3, 5, 6, 2, 1};
        // "Alta Floresta D" still sorts after "alta floresta" and before "cuiabá", so id 3 stays
        // at position 3.
        QTest::newRow("stays") << "nome" << 2 << 1 << QVariant(QStringLiteral("Alta Floresta D"))
                               << QList<int>{4, 7, 2, 3, 5, 6, 1};
        // id 1's valor becomes null and it lands after id 2, the other null, even though source
        // order would put id 1 first.
        QTest::newRow("to null, descending")
            << "valor desc" << 0 << 3 << QVariant() << QList<int>{5, 4, 3, 6, 7, 2, 1};
        // id 7 becomes RO and sorts inside that group by nome: null 4, empty 7, then 3.
        QTest::newRow("second key") << " uf DESC , nome" << 6 << 2 << QVariant(QStringLiteral("RO"))
                                    << QList<int>{4, 7, 3, 2, 6, 1, 5};
        // With no sort keys, nothing moves.
        QTest::newRow("unsorted") << "" << 1 << 1 << QVariant(QStringLiteral("zz"))
                                  << QList<int>{1, 2, 3, 4, 5, 6, 7};
    }
    void editedRowFindsItsPlace()
    {
        QFETCH(QString, fieldNames);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QVariant, value);
        QFETCH(QList<int>, expected);
        Table table = cities();
        RowView view(table);
        view.setColumns(kColumns);
        view.setSortKeys(view.parseSort(fieldNames));
        view.rebuild();
        table.rows[size_t(row)][column] = value;
        const int from = view.positionOf(row);
        // from is the edited row's current position; sortedPosition finds where it now belongs
        // among the other rows, and move puts it there.
        const int to = view.sortedPosition(from);
        view.move(from, to);
        QCOMPARE(ids(table, view), expected);
        QCOMPARE(view.positionOf(row), to);
    }

    void keepsInStepWithTheSource()
    {
        Table table = cities();
        RowView view(table);
        view.setColumns(kColumns);
        view.setSortKeys(view.parseSort(QStringLiteral("id desc")));
        view.rebuild();
        table.rows.push_back(row(8, QStringLiteral("Sorriso"), QStringLiteral("MT"), 4.0, true));
        // insert places source row 7 at the given position without sorting, so id 8 ends last even
        // under id desc.
        view.insert(view.size(), 7);
        QCOMPARE(ids(table, view), (QList<int>{7, 6, 5, 4, 3, 2, 1, 8}));
        // removeAt drops by position; position 0 holds id 7.
        view.removeAt(0);
        QCOMPARE(ids(table, view), (QList<int>{6, 5, 4, 3, 2, 1, 8}));

        // The source drops ids 2 and 4 (rows 1 and 3); the others are numbered anew.
        const std::vector<int> newNumber = {0, -1, 1, -1, 2, 3, 4, 5};
        // The higher index is erased first, so index 1 still names id 2.
        table.rows.erase(table.rows.begin() + 3);
        table.rows.erase(table.rows.begin() + 1);
        view.renumber(newNumber);
        QCOMPARE(ids(table, view), (QList<int>{6, 5, 3, 1, 8}));
        // rows() gives source row numbers in view order: id 6 is now row 3 and id 8 row 5.
        QCOMPARE(view.rows(), (std::vector<int>{3, 2, 1, 0, 5}));
        view.clear();
        QVERIFY(view.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestRowView)
#include "tst_rowview.moc"
