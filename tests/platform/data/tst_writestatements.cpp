/*
 * Checks the SQL text and named parameters that updateStatement, insertStatement and
 * deleteStatement build for one table, and checks that quotedColumn and the builders refuse
 * unusable names by throwing DbError. Most cases use the cidade row below. kColumns describes each
 * position and kRead is the row as read. Each test row changes one or two positions of kRead with
 * with(). Parameters are named p0, p1 and so on, in the order they appear in the SQL, so the tests
 * compare them by position. An update with nothing changed gives an empty optional, while an
 * insert gives a statement that also lists the row positions its returning clause fills.
 */
#include "platform/data/DbError.h"
#include "platform/data/WriteStatements.h"

#include <QTest>

namespace {
// cidade as a list reads it: its own columns, a joined one and a calculated one.
const QList<WriteColumn> kColumns = {
    {QStringLiteral("codcidade"), Field::Kind::Integer, true, true},
    {QStringLiteral("nomecidade"), Field::Kind::String, true, false},
    {QStringLiteral("uf"), Field::Kind::String, true, false},
    {QStringLiteral("nomeregime"), Field::Kind::String, false, false},  // joined
    {QStringLiteral("regimetrib"), Field::Kind::Integer, false, false}, // calculated
    {QStringLiteral("valor"), Field::Kind::Float, true, true},
};
// kRead holds one value per entry of kColumns, by position: index 3 is the joined column, 4 the
// calculated one and 5 valor. The third flag in kColumns is false only on those two, and they
// never reach a statement. The fourth flag is set on codcidade and valor, and the insert cases
// show that it lets a null in those columns be left out.
const QList<QVariant> kRead = {
    1, QStringLiteral("Sinop"), QStringLiteral("MT"), QStringLiteral("Simples"), 1, 10.0};
// The key pairs the column name codcidade with the value as read, 1; updates put it in the where
// clause even when the new row changes codcidade.
const WriteKey kKey = {{QStringLiteral("codcidade")}, {1}};

// Takes the row by value so kRead is never touched; column must be an existing position of the
// row.
QList<QVariant> with(QList<QVariant> row, int column, const QVariant& value)
{
    row[column] = value;
    return row;
}
} // namespace

class TestWriteStatements : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the whole new row. updateStatement compares it with kRead position by
    // position, puts only changed writable columns in the set clause in kColumns order, and adds
    // the key condition last.
    void update_data()
    {
        QTest::addColumn<QList<QVariant>>("values");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("params"); // p0, p1, ...
        QTest::newRow("one column") << with(kRead, 1, QStringLiteral("Sinop do Norte"))
                                    << "update cidade set nomecidade = :p0 where codcidade = :p1"
                                    << QVariantList{QStringLiteral("Sinop do Norte"), 1};
        // Text compares with case, so uf read as MT and written as mt is a change.
        QTest::newRow("case counts") << with(kRead, 2, QStringLiteral("mt"))
                                     << "update cidade set uf = :p0 where codcidade = :p1"
                                     << QVariantList{QStringLiteral("mt"), 1};
        // A null replacing a value is a change and is bound as a null parameter.
        QTest::newRow("to null") << with(kRead, 2, QVariant())
                                 << "update cidade set uf = :p0 where codcidade = :p1"
                                 << QVariantList{QVariant(), 1};
        // codcidade goes from 1 to 7 and valor from 10.0 to 12.5. Both set clauses take p0 and p1
        // in column order, and the where clause still binds the read key, 1, as p2, so the row is
        // found by its old key.
        QTest::newRow("two columns, key too")
            << with(with(kRead, 0, 7), 5, 12.5)
            << "update cidade set codcidade = :p0, valor = :p1 where codcidade = :p2"
            << QVariantList{7, 12.5, 1};
        // An empty sql marks a row where no statement may be built.
        QTest::newRow("nothing changed") << kRead << "" << QVariantList{};
        // valor written as the integer 10 compares equal to the read double 10.0, so no update is
        // built.
        QTest::newRow("same number, other type") << with(kRead, 5, 10) << "" << QVariantList{};
        // nomeregime and regimetrib differ from kRead, but columns whose third flag is false are
        // never written.
        QTest::newRow("joined and calculated never")
            << with(with(kRead, 3, QStringLiteral("Normal")), 4, 3) << "" << QVariantList{};
    }
    void update()
    {
        QFETCH(QList<QVariant>, values);
        QFETCH(QString, sql);
        QFETCH(QVariantList, params);
        const auto s = updateStatement(QStringLiteral("cidade"), kColumns, values, kRead, kKey);
        // has_value must match whether an sql was expected, so the rows with an empty sql prove
        // that no statement comes back.
        QCOMPARE(s.has_value(), !sql.isEmpty());
        if (!s)
            return;
        QCOMPARE(s->sql, sql);
        // Comparing the count first keeps extra parameters from passing unnoticed, since the loop
        // only looks up p0 to pN-1.
        QCOMPARE(s->params.size(), params.size());
        for (int i = 0; i < params.size(); ++i)
            QCOMPARE(s->params.value(QStringLiteral("p%1").arg(i)), params[i]);
    }

    void insert_data()
    {
        QTest::addColumn<QList<QVariant>>("values");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("params");
        // The returning clause names the four writable columns in kColumns order, whatever values
        // are given.
        const QString returning = QStringLiteral(" returning codcidade, nomecidade, uf, valor");
        // Every writable column has a value, so all four are sent; nomeregime and regimetrib are
        // left out even though kRead has values for them.
        QTest::newRow("every column") << kRead
                                      << "insert into cidade (codcidade, nomecidade, uf, valor)"
                                         " values (:p0, :p1, :p2, :p3)" +
                                             returning
                                      << QVariantList{1, QStringLiteral("Sinop"), QStringLiteral("MT"), 10.0};
        // The server fills the key from its sequence; a null without a default is sent.
        QTest::newRow("nulls") << QList<QVariant>{QVariant(), QStringLiteral("Sinop"),
                                                  QVariant(), QVariant(),
                                                  1,          QVariant()}
                               << "insert into cidade (nomecidade, uf) values (:p0, :p1)" + returning
                               << QVariantList{QStringLiteral("Sinop"), QVariant()};
        // With every value null, codcidade and valor are dropped for their defaults, while
        // nomecidade and uf have none and are still sent as nulls.
        QTest::newRow("only defaults")
            << QList<QVariant>{QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}
            << "insert into cidade (nomecidade, uf) values (:p0, :p1)" + returning
            << QVariantList{QVariant(), QVariant()};
    }
    void insert()
    {
        QFETCH(QList<QVariant>, values);
        QFETCH(QString, sql);
        QFETCH(QVariantList, params);
        const WriteStatement s = insertStatement(QStringLiteral("cidade"), kColumns, values);
        QCOMPARE(s.sql, sql);
        QCOMPARE(s.params.size(), params.size());
        for (int i = 0; i < params.size(); ++i)
            QCOMPARE(s.params.value(QStringLiteral("p%1").arg(i)), params[i]);
        // The answer's columns land on the row's writable positions.
        QCOMPARE(s.returned, (QList<int>{0, 1, 2, 5}));
    }

    // When every column is null and has a default, no column list is left, so the statement takes
    // the default values form and binds no parameters.
    void insertOfDefaultsOnly()
    {
        const QList<WriteColumn> columns = {{QStringLiteral("cod"), Field::Kind::Integer, true, true},
                                            {QStringLiteral("criado"), Field::Kind::DateTime, true, true}};
        const WriteStatement s = insertStatement(QStringLiteral("log"), columns, {QVariant(), QVariant()});
        QCOMPARE(s.sql, QStringLiteral("insert into log default values returning cod, criado"));
        QVERIFY(s.params.isEmpty());
    }

    void remove()
    {
        // Key names and values pair by position; each pair becomes an equality, joined by and and
        // numbered p0, p1 in key order.
        const WriteStatement s = deleteStatement(
            QStringLiteral("permissaofuncionario"),
            {{QStringLiteral("codfuncionario"), QStringLiteral("modulo")}, {3, QStringLiteral("Cidade")}});
        QCOMPARE(s.sql, QStringLiteral(
                            "delete from permissaofuncionario where codfuncionario = :p0 and modulo = :p1"));
        QCOMPARE(s.params.value(QStringLiteral("p0")), QVariant(3));
        QCOMPARE(s.params.value(QStringLiteral("p1")), QVariant(QStringLiteral("Cidade")));
    }

    void namesAreChecked_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("insertFails");
        QTest::addColumn<bool>("updateFails");
        QTest::addColumn<bool>("deleteFails");
        // Each row marks which builders must throw. The table name is used by all three builders,
        // the column only by insert and update, and the key only by update and delete, so a bad
        // name fails just the builders that write it.
        QTest::newRow("table with a statement") << "cidade; drop table cidade"
                                                << "nomecidade"
                                                << "codcidade" << true << true << true;
        QTest::newRow("quoted table") << "\"Cidade\""
                                      << "nomecidade"
                                      << "codcidade" << true << true << true;
        QTest::newRow("upper-case column") << "cidade"
                                           << "NomeCidade"
                                           << "codcidade" << true << true << false;
        QTest::newRow("column with a blank") << "cidade"
                                             << "nome cidade"
                                             << "codcidade" << true << true << false;
        QTest::newRow("table with a final line break") << "cidade\n"
                                                       << "nomecidade"
                                                       << "codcidade" << true << true << true;
        QTest::newRow("column with a final line break") << "cidade"
                                                        << "nome\n"
                                                        << "codcidade" << true << true << false;
        QTest::newRow("key with a comment") << "cidade"
                                            << "nomecidade"
                                            << "codcidade--" << false << true << true;
        // An empty key fails update and delete; insert needs no key and succeeds.
        QTest::newRow("no key") << "cidade"
                                << "nomecidade"
                                << "" << false << true << true;
        QTest::newRow("plain") << "cidade"
                               << "nomecidade"
                               << "codcidade" << false << false << false;
    }
    void namesAreChecked()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, key);
        QFETCH(bool, insertFails);
        QFETCH(bool, updateFails);
        QFETCH(bool, deleteFails);
        const QList<WriteColumn> columns = {{column, Field::Kind::String, true, false}};
        // A non-empty key name gets the value 1; an empty name means no key at all rather than a
        // key with an empty name.
        const WriteKey k = key.isEmpty() ? WriteKey{} : WriteKey{{key}, {1}};
        // Only DbError counts as a refusal; any other exception escapes the lambda and fails the
        // test.
        auto fails = [](auto&& build) {
            try {
                build();
            } catch (const DbError&) {
                return true;
            }
            return false;
        };
        QCOMPARE(fails([&] { insertStatement(table, columns, {QStringLiteral("x")}); }), insertFails);
        // The new value x differs from the read y, so update always has a change to write. An
        // unchanged row would return nothing before it needed the key, as keyNeededOnlyForAWrite
        // shows.
        QCOMPARE(
            fails([&] { updateStatement(table, columns, {QStringLiteral("x")}, {QStringLiteral("y")}, k); }),
            updateFails);
        QCOMPARE(fails([&] { deleteStatement(table, k); }), deleteFails);
    }

    // quotedColumn keeps the name's case inside double quotes, so mixed case, keywords,
    // underscores and digits pass. A quote, a blank, a line break, a leading digit, a non-ASCII
    // letter or an empty name is refused.
    void quotedColumnKeepsTheNameAsWritten_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quoted"); // empty: refused
        QTest::newRow("lower case") << "nomecidade"
                                    << "\"nomecidade\"";
        QTest::newRow("capitals") << "NomeGrande"
                                  << "\"NomeGrande\"";
        QTest::newRow("keyword") << "user"
                                 << "\"user\"";
        QTest::newRow("underscore and digits") << "_Campo2"
                                               << "\"_Campo2\"";
        QTest::newRow("quote inside") << "Nome\"Grande"
                                      << "";
        QTest::newRow("final line break") << "NomeGrande\n"
                                          << "";
        QTest::newRow("blank") << "Nome Grande"
                               << "";
        QTest::newRow("leading digit") << "2Campo"
                                       << "";
        // The Kelvin sign looks like a capital K but is not ASCII, so it is refused.
        QTest::newRow("kelvin sign") << QStringLiteral("\u212Aelvin") << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void quotedColumnKeepsTheNameAsWritten()
    {
        QFETCH(QString, name);
        QFETCH(QString, quoted);
        if (quoted.isEmpty())
            QVERIFY_THROWS_EXCEPTION(DbError, quotedColumn(name));
        else
            QCOMPARE(quotedColumn(name), quoted);
    }

    // With no key, an unchanged row gives an empty optional without throwing; a changed row needs
    // the key and throws DbError instead.
    void keyNeededOnlyForAWrite()
    {
        QVERIFY(!updateStatement(QStringLiteral("cidade"), kColumns, kRead, kRead, {}));
        QVERIFY_THROWS_EXCEPTION(DbError, updateStatement(QStringLiteral("cidade"), kColumns,
                                                          with(kRead, 1, QStringLiteral("X")), kRead, {}));
    }
};

// Runs the tests with a console application object and no GUI.
QTEST_GUILESS_MAIN(TestWriteStatements)
#include "tst_writestatements.moc"
