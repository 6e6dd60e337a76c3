/*
 * Drives a QueryTableModel over a Query on the cidade table and checks that each change made
 * through the query reaches the model as the matching Qt model signal: header change, reset,
 * layout change, insert, move or removal. The database, connection and tables are made once for
 * the whole case. Before each test, init seeds the rows and builds a fresh query, model and
 * QAbstractItemModelTester, so every test starts from five rows in codcidade order. The tester
 * checks the model's consistency as it changes, and the QSignalSpy counts pin down which signal
 * each query call produces.
 */
#include "DataTestTables.h"
#include "TestDatabase.h"
#include "platform/data/Query.h"
#include "platform/data/QueryTableModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <memory>

class TestQueryTableModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<Connection> m_conn;
    std::unique_ptr<Query> m_query;
    std::unique_ptr<QueryTableModel> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;

    // Reads the city names in view order. It looks the column up by field name because hiding or
    // showing a field shifts the column numbers.
    QStringList names() const
    {
        QStringList out;
        const int col = m_model->columnOf(QStringLiteral("nomecidade"));
        for (int r = 0; r < m_model->rowCount(); ++r)
            out << m_model->index(r, col).data().toString();
        return out;
    }

private slots:
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(TestDatabase::Template::Empty, QStringLiteral("model"));
        m_conn = std::make_unique<Connection>(m_db->settings());
        // Tables are created once per case; only their rows are seeded per test in init.
        createDataTestTables(*m_conn);
    }
    void init()
    {
        seedDataTestTables(*m_conn);
        // A new query per test means no cached edits, sort or filter carry over from the previous
        // test.
        m_query = std::make_unique<Query>(*m_conn);
        m_query->setSql(
            QStringLiteral("select codcidade, nomecidade, uf, codigomunicipio from cidade order by 1"));
        // Cached updates keep edits inside the query until applyUpdates, which
        // editsAppendsAndDeletes relies on when it checks the database at the end.
        m_query->setCachedUpdates(true);
        m_query->setDisplayLabel(QStringLiteral("nomecidade"), QStringLiteral("Cidade"));
        // With this field hidden the model starts with three columns, not four.
        m_query->setFieldVisible(QStringLiteral("codigomunicipio"), false);
        m_model = std::make_unique<QueryTableModel>(m_query.get());
        // Both are created before open, so the tester is already watching when the query first
        // loads its rows.
        m_tester = std::make_unique<QAbstractItemModelTester>(
            m_model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        m_query->open();
    }
    void cleanup()
    {
        // Torn down in reverse order of creation: the tester was given the model, and the model
        // was given the query.
        m_tester.reset();
        m_model.reset();
        m_query.reset();
    }
    void cleanupTestCase()
    {
        // The connection goes before the database it was opened on.
        m_conn.reset();
        m_db.reset();
    }

    void columnsAndHeaders()
    {
        QCOMPARE(m_model->rowCount(), 5);
        // Four fields are selected, but codigomunicipio is hidden, so there are three columns.
        // Header 2 has no display label and falls back to the field name uf.
        QCOMPARE(m_model->columnCount(), 3);
        QCOMPARE(m_model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Cidade"));
        QCOMPARE(m_model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("uf"));
        QCOMPARE(m_model->index(0, 1).data().toString(), QStringLiteral("Alta Floresta D'Oeste"));
        QCOMPARE(m_model->index(0, 0).data(Qt::EditRole).toInt(), 1);

        QSignalSpy headers(m_model.get(), &QAbstractItemModel::headerDataChanged);
        // A label change is reported as a header change only, while a visibility change below
        // alters the column count and comes as a model reset.
        m_query->fieldByName(QStringLiteral("uf")).setDisplayLabel(QStringLiteral("UF ↓"));
        QCOMPARE(headers.size(), 1);
        QCOMPARE(m_model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("UF ↓"));

        QSignalSpy resets(m_model.get(), &QAbstractItemModel::modelReset);
        m_query->fieldByName(QStringLiteral("codigomunicipio")).setVisible(true);
        QCOMPARE(resets.size(), 1);
        QCOMPARE(m_model->columnCount(), 4);
    }

    void sortKeepsPersistentIndexes()
    {
        // In codcidade order, row 2 is Sinop.
        const QPersistentModelIndex sinop = m_model->index(2, 1);
        QCOMPARE(sinop.data().toString(), QStringLiteral("Sinop"));
        QSignalSpy layout(m_model.get(), &QAbstractItemModel::layoutChanged);
        // Sorting a model column becomes the query's indexFieldNames and is reported as one layout
        // change, so persistent indexes follow their rows: Sinop goes from row 2 to row 0.
        m_model->sort(1, Qt::DescendingOrder);
        QCOMPARE(m_query->indexFieldNames(), QStringLiteral("nomecidade DESC"));
        QCOMPARE(layout.size(), 1);
        QCOMPARE(names().first(), QStringLiteral("Sinop"));
        QCOMPARE(sinop.row(), 0);
        QCOMPARE(sinop.data().toString(), QStringLiteral("Sinop"));
    }

    void editsAppendsAndDeletes()
    {
        // Sorting by name gives a posted row a place to move to. Row 4 is then the last name,
        // whose codcidade is 3, as the final database check shows.
        m_query->setIndexFieldNames(QStringLiteral("nomecidade"));
        QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(m_model.get(), &QAbstractItemModel::rowsInserted);
        QSignalSpy moved(m_model.get(), &QAbstractItemModel::rowsMoved);
        QSignalSpy removed(m_model.get(), &QAbstractItemModel::rowsRemoved);

        QVERIFY(m_model->setData(m_model->index(4, 2), QStringLiteral("PA")));
        QCOMPARE(m_query->state(), Query::State::Edit);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(m_model->index(4, 2).data().toString(), QStringLiteral("PA"));
        // A read-only field clears ItemIsEditable for its column only; the name column stays
        // editable.
        m_query->setFieldReadOnly(QStringLiteral("codcidade"), true);
        QVERIFY(!(m_model->flags(m_model->index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(m_model->flags(m_model->index(0, 1)) & Qt::ItemIsEditable);

        // A new row shows at the end, then takes its sorted place when posted.
        m_query->append();
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(m_model->rowCount(), 6);
        m_query->fieldByName(QStringLiteral("nomecidade")).setValue(QStringLiteral("Barra do Garças"));
        // Posting moves the new row from the end to row 2 with one rowsMoved. recNo being 3 for
        // model row 2 shows that recNo counts from one.
        m_query->post();
        QCOMPARE(moved.size(), 1);
        QCOMPARE(names().at(2), QStringLiteral("Barra do Garças"));
        QCOMPARE(m_query->recNo(), 3);

        // remove deletes the current record, the row just posted, which brings the count back to
        // five.
        m_query->remove();
        QCOMPARE(removed.size(), 1);
        QCOMPARE(m_model->rowCount(), 5);
        // applyUpdates writes the cached changes; the query below confirms that the uf edit
        // reached the table.
        m_query->applyUpdates();
        QCOMPARE(m_conn->scalar(QStringLiteral("select uf from cidade where codcidade = 3")).toString(),
                 QStringLiteral("PA"));
    }

    void filterAndRefreshReset()
    {
        QSignalSpy resets(m_model.get(), &QAbstractItemModel::modelReset);
        // Turning the filter on is reported as a single model reset, not as row removals.
        m_query->setFilter(QStringLiteral("uf = 'MT'"));
        m_query->setFiltered(true);
        QCOMPARE(resets.size(), 1);
        QCOMPARE(names(), QStringList({QStringLiteral("Cuiabá"), QStringLiteral("Sinop"),
                                       QStringLiteral("alta floresta")}));
        // The row is inserted through the connection, behind the query's back. refresh rereads and
        // resets again, and the filter still applies, so the new MT row makes four.
        m_conn->exec(QStringLiteral("insert into cidade (nomecidade, uf) values ('Sorriso', 'MT')"));
        m_query->refresh();
        QCOMPARE(resets.size(), 2);
        QCOMPARE(m_model->rowCount(), 4);
        // Closing the query empties the model.
        m_query->close();
        QCOMPARE(m_model->rowCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestQueryTableModel)
#include "tst_querytablemodel.moc"
