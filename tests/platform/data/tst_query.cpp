/*
 * Exercises Query, the data layer's row set over a Connection. It covers named parameters, typed
 * fields and how they read user text, the Browse, Edit and Insert states, and writes that are
 * either immediate or held in a cache until applyUpdates. Filters, sorting, locate, refresh,
 * reconnection after a killed session and DataSource forwarding of Query signals are also checked.
 * The tables are created once in initTestCase and seeded by init before each test, and the tests
 * expect five cities. m_other is a second connection to the same database, used to see what the
 * server holds and to change rows behind a Query's back.
 */
#include "DataTestTables.h"
#include "TestDatabase.h"
#include "platform/data/DataSource.h"
#include "platform/data/DbError.h"
#include "platform/data/Query.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <memory>

class TestQuery : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<Connection> m_conn;  // the queries' connection
    std::unique_ptr<Connection> m_other; // another user of the same database

    // Reads one value through the second connection, so the result shows what the server holds as
    // another session sees it, not the Query's cache.
    QVariant other(const QString& sql, const QVariantMap& params = {})
    {
        return m_other->scalar(sql, params);
    }

    // Walks from first to eof collecting one field as text, and leaves q at eof, which navigation
    // checks afterwards.
    QStringList column(Query& q, const QString& field)
    {
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.fieldByName(field).asString();
        return out;
    }

    // cached selects whether posts wait for applyUpdates (true) or go to the server at once
    // (false), as statesAndImmediateWrites shows.
    std::unique_ptr<Query> cities(bool cached = true) { return openCities(*m_conn, cached); }

    // The company record as the suite reads it: joined to city and tax regime.
    std::unique_ptr<Query> emitente()
    {
        auto q = std::make_unique<Query>(*m_conn);
        q->setSql(QStringLiteral("select e.*, r.nomeregime, c.nomecidade, c.uf from emitente e"
                                 " join regimetributario r on r.codregime = e.codregime"
                                 " join cidade c on c.codcidade = e.codcidade where e.codemitente = :cod"));
        // Only emitente is written; columns from the joined tables become read-only, as
        // joinedAndCalculatedFieldsAreNeverWritten checks.
        q->setUpdateTable(QStringLiteral("emitente"));
        q->setCachedUpdates(true);
        // With default values on, append fills the server defaults, including the key's next
        // sequence value (see serverDefaultsOnAppend).
        q->setDefaultValues(true);
        // A calculated integer: 1 when the regime name contains Simples, otherwise 3. It is
        // computed per row and never written.
        q->addCalculatedField(QStringLiteral("regimetrib"), Field::Kind::Integer, [](const RowRef& r) {
            return r.value(QStringLiteral("nomeregime")).toString().contains(QLatin1String("Simples")) ? 1
                                                                                                       : 3;
        });
        return q;
    }

private slots:
    void initTestCase()
    {
        // The Brazilian Portuguese locale makes decimals use a comma and dates read as dd/MM/yyyy,
        // which the typed-text and fieldKinds rows depend on.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        m_db = std::make_unique<TestDatabase>(TestDatabase::Template::Empty, QStringLiteral("query"));
        m_conn = std::make_unique<Connection>(m_db->settings());
        m_other = std::make_unique<Connection>(m_db->settings());
        createDataTestTables(*m_conn);
    }
    // Seeds the test tables before each test function.
    void init() { seedDataTestTables(*m_conn); }
    // Connections are released before the test database they were opened on.
    void cleanupTestCase()
    {
        m_other.reset();
        m_conn.reset();
        m_db.reset();
    }

    // What a user types into a field becomes its value, or is refused untouched: never 0,
    // empty or a value that wrapped around the column's range.
    void typedTextIsReadOrRefused_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QVariant>("valor"); // invalid: refused
        const QVariant recusado;
        // Surrounding spaces are trimmed before the number is read.
        QTest::newRow("integer") << "inteiro"
                                 << " 3550308 " << QVariant(3550308);
        QTest::newRow("integer, negative") << "inteiro"
                                           << "-12" << QVariant(-12);
        // In this locale 1,5 is one and a half, which an integer column cannot take.
        QTest::newRow("integer, a decimal") << "inteiro"
                                            << "1,5" << recusado;
        // One past the int4 maximum must be refused, not wrapped to a negative number.
        QTest::newRow("integer, beyond its column") << "inteiro"
                                                    << "2147483648" << recusado;
        QTest::newRow("integer, far beyond") << "inteiro"
                                             << "99999999999999999999" << recusado;
        QTest::newRow("smallint, its largest") << "pequeno"
                                               << "32767" << QVariant(32767);
        QTest::newRow("smallint, beyond") << "pequeno"
                                          << "32768" << recusado;
        QTest::newRow("bigint, its largest")
            << "grande"
            << "9223372036854775807" << QVariant(Q_INT64_C(9223372036854775807));
        QTest::newRow("bigint, beyond") << "grande"
                                        << "9223372036854775808" << recusado;
        // The comma is the decimal separator, so 1234,5 reads as 1234.5.
        QTest::newRow("decimal") << "dinheiro"
                                 << "1234,5" << QVariant(1234.5);
        QTest::newRow("decimal, not a number") << "dinheiro"
                                               << "12a" << recusado;
        QTest::newRow("date") << "dia"
                              << "28/02/2026" << QVariant(QDate(2026, 2, 28));
        QTest::newRow("date that does not exist") << "dia"
                                                  << "31/02/2026" << recusado;
        QTest::newRow("time that does not exist") << "hora"
                                                  << "25:00:00" << recusado;
        QTest::newRow("boolean, neither") << "ativo"
                                          << "talvez" << recusado;
        // Blank text clears the field to null rather than being refused.
        QTest::newRow("empty clears") << "inteiro"
                                      << "  " << QVariant();
    }
    void typedTextIsReadOrRefused()
    {
        QFETCH(QString, campo);
        QFETCH(QString, texto);
        QFETCH(QVariant, valor);
        Query q(*m_conn);
        q.setSql(QStringLiteral("select * from tipos"));
        q.setCachedUpdates(true);
        q.open();
        q.append();
        Field& f = q.fieldByName(campo);
        // The display label must show up in the InvalidValue, so the user learns which field was
        // wrong.
        f.setDisplayLabel(QStringLiteral("Rótulo"));
        const QVariant antes = f.value();
        // A refusal is expected only when no value is given and the text is not blank; blank text
        // expects null.
        const bool recusado = !valor.isValid() && !texto.trimmed().isEmpty();
        try {
            // On success the field must hold the expected value or be null; on refusal the
            // exception carries the label and the typed text.
            f.setAsString(texto);
            QVERIFY2(!recusado, qPrintable(f.value().toString()));
            QVERIFY(valor.isValid() ? f.value() == valor : f.isNull());
        } catch (const InvalidValue& e) {
            QVERIFY2(recusado, qPrintable(e.message()));
            QCOMPARE(e.label(), QStringLiteral("Rótulo"));
            QVERIFY(e.message().contains(texto));
            // A refused text leaves the field holding what append put there.
            QCOMPARE(f.value(), antes);
        }
    }

    // A value set by the program that the column cannot hold is refused, never wrapped.
    void integerColumnsKeepTheirRange()
    {
        Query q(*m_conn);
        q.setSql(QStringLiteral("select * from tipos"));
        q.setCachedUpdates(true);
        q.open();
        q.append();
        // 1e20, 40000 in a smallint and 3000000000 in an int4 all throw DbError instead of storing
        // a truncated value.
        QVERIFY_THROWS_EXCEPTION(DbError, q.fieldByName(QStringLiteral("inteiro")).setValue(1e20));
        QVERIFY_THROWS_EXCEPTION(DbError, q.fieldByName(QStringLiteral("pequeno")).setValue(40000));
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 q.fieldByName(QStringLiteral("inteiro")).setValue(Q_INT64_C(3000000000)));
        // 3000000000 fits int8, so grande accepts what inteiro refused.
        q.fieldByName(QStringLiteral("grande")).setValue(Q_INT64_C(3000000000));
        QCOMPARE(q.fieldByName(QStringLiteral("grande")).asLargeInt(), Q_INT64_C(3000000000));
    }

    void parametersStayData_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("quote") << QStringLiteral("Alta Floresta D'Oeste");
        QTest::newRow("statement") << QStringLiteral("'; drop table cidade; --");
        QTest::newRow("always true") << QStringLiteral("x' or '1'='1");
    }
    void parametersStayData()
    {
        QFETCH(QString, value);
        Query q(*m_conn);
        // Parameter names are case-sensitive: :v and :V are two parameters, listed in order of
        // first use.
        q.setSql(QStringLiteral("select :v::text as v, count(*) as n from cidade where nomecidade = :V"));
        QCOMPARE(q.paramNames(), QStringList({QStringLiteral("v"), QStringLiteral("V")}));
        q.setParam(QStringLiteral("v"), value);
        // Setting an unknown parameter is an error rather than being ignored.
        QVERIFY_THROWS_EXCEPTION(DbError, q.setParam(QStringLiteral("nosuch"), 1));
        q.open();
        QCOMPARE(q.fieldByName(QStringLiteral("v")).asString(), value);
        // Only the real city name matches; the texts shaped like SQL are compared as plain data
        // and match nothing.
        QCOMPARE(q.fieldByName(QStringLiteral("n")).asInteger(),
                 value.startsWith(QLatin1String("Alta")) ? 1 : 0);
        // Still five cities through the other connection, so the drop text never ran.
        QCOMPARE(other(QStringLiteral("select count(*) from cidade")).toInt(), 5);
        // Text in quotes, comments and casts is not a parameter.
        q.setSql(QStringLiteral("select ':x' as a, 1::int as b -- :y\n where :z::text is null"));
        // ':x' in quotes, :y after --, and the ::int and ::text casts are skipped, leaving only
        // :z.
        QCOMPARE(q.paramNames(), QStringList{QStringLiteral("z")});
        q.open();
        // An unset :z goes as null, so the where clause holds and one row is returned.
        QCOMPARE(q.recordCount(), 1);
    }

    // Each row gives a column of tipos, the class name its field reports, its size, and its text
    // in this locale; an empty text means the column is null in the inserted row.
    void fieldKinds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("text");
        QTest::newRow("smallint") << "pequeno"
                                  << "TSmallintField" << 0 << "-3";
        QTest::newRow("integer") << "inteiro"
                                 << "TIntegerField" << 0 << "1234567";
        QTest::newRow("bigint") << "grande"
                                << "TLargeintField" << 0 << "9000000000";
        QTest::newRow("double") << "real8"
                                << "TFloatField" << 0 << "1234,5";
        // The expected class follows the declared numeric: numeric(12,2) gets TBCDField, while
        // numeric(30,10) and plain numeric get TFMTBCDField.
        QTest::newRow("numeric(12,2)") << "dinheiro"
                                       << "TBCDField" << 0 << "10,25";
        QTest::newRow("numeric(30,10)") << "largo"
                                        << "TFMTBCDField" << 0 << "0,5";
        QTest::newRow("numeric") << "livre"
                                 << "TFMTBCDField" << 0 << "";
        QTest::newRow("date") << "dia"
                              << "TDateField" << 0 << "01/03/2024";
        QTest::newRow("time") << "hora"
                              << "TTimeField" << 0 << "14:05:09";
        QTest::newRow("timestamp") << "momento"
                                   << "TDateTimeField" << 0 << "01/03/2024 14:05:09";
        QTest::newRow("boolean") << "ativo"
                                 << "TBooleanField" << 0 << "True";
        QTest::newRow("text") << "texto"
                              << "TMemoField" << 0 << "longo";
        QTest::newRow("varchar(30)") << "nome"
                                     << "TStringField" << 30 << "Sinop";
        // varchar without a length is a memo like text, with size 0, while varchar(30) and char(2)
        // report their declared length.
        QTest::newRow("varchar") << "semtamanho"
                                 << "TMemoField" << 0 << "";
        QTest::newRow("char(2)") << "uf"
                                 << "TStringField" << 2 << "MT";
        QTest::newRow("bytea") << "dados"
                               << "TBlobField" << 0 << "ab";
    }
    void fieldKinds()
    {
        QFETCH(QString, name);
        QFETCH(QString, className);
        QFETCH(int, size);
        QFETCH(QString, text);
        // Inserted through the other connection, so the Query reads a row it did not write; livre
        // and semtamanho are left out and stay null.
        m_other->exec(QStringLiteral(
            "insert into tipos (pequeno, inteiro, grande, real8, dinheiro, largo, dia, hora, momento, ativo, "
            "texto,"
            " nome, uf, dados) values (-3, 1234567, 9000000000, 1234.5, 10.25, 0.5, '2024-03-01', '14:05:09',"
            " '2024-03-01 14:05:09', true, 'longo', 'Sinop', 'MT', 'ab')"));
        Query q(*m_conn);
        q.setSql(QStringLiteral("select * from tipos"));
        q.open();
        const Field& f = q.fieldByName(name);
        QCOMPARE(f.className(), className);
        QCOMPARE(f.size(), size);
        QCOMPARE(f.asString(), text);
        QCOMPARE(f.isNull(), text.isEmpty());
        // A plain select * from one table sets the update table and the primary key fields without
        // being told.
        QCOMPARE(q.updateTable(), QStringLiteral("tipos"));
        QCOMPARE(q.keyFields(), QStringList{QStringLiteral("id")});
    }

    void statesAndImmediateWrites()
    {
        // Immediate writes: each post reaches the server at once.
        auto q = cities(false);
        // The spy records every state change, checked in full at the end.
        QSignalSpy states(q.get(), &Query::stateChanged);
        QCOMPARE(q->state(), Query::State::Browse);
        Field& nome = q->fieldByName(QStringLiteral("nomecidade"));
        QVERIFY_THROWS_EXCEPTION(DbError, nome.setValue(QStringLiteral("x"))); // browsing

        q->edit();
        nome.setValue(QStringLiteral("Alta Floresta"));
        // cancel restores the value read from the server.
        q->cancel();
        QCOMPARE(nome.asString(), QStringLiteral("Alta Floresta D'Oeste"));

        q->edit();
        nome.setValue(QStringLiteral("Alta Floresta do Oeste"));
        q->post();
        // The other connection sees the post with no applyUpdates.
        QCOMPARE(other(QStringLiteral("select nomecidade from cidade where codcidade = 1")).toString(),
                 QStringLiteral("Alta Floresta do Oeste"));

        q->append();
        // Append goes past the last of the five rows, so recNo is 6.
        QCOMPARE(q->recNo(), 6);
        QVERIFY(q->fieldByName(QStringLiteral("codcidade")).isNull());
        q->cancel();
        QCOMPARE(q->recordCount(), 5);

        q->append();
        nome.setValue(QStringLiteral("Vilhena"));
        q->fieldByName(QStringLiteral("uf")).setValue(QStringLiteral("RO"));
        q->post();
        // The server's key comes back with the insert.
        QCOMPARE(q->fieldByName(QStringLiteral("codcidade")).asInteger(), 6);
        // With immediate writes nothing stays pending after a post.
        QVERIFY(!q->updatesPending());

        q->moveTo(4);
        // After row 4 is removed, the current row is the one that followed it.
        q->remove();
        QCOMPARE(q->recordCount(), 5);
        QCOMPARE(q->fieldByName(QStringLiteral("nomecidade")).asString(), QStringLiteral("alta floresta"));
        QCOMPARE(other(QStringLiteral("select count(*) from cidade where codcidade = 4")).toInt(), 0);
        // A delete the server refuses leaves the row in place.
        q->moveTo(3);
        try {
            q->remove();
            QFAIL("no error");
        } catch (const DbError& e) {
            // The server refuses with a foreign-key violation, because a row elsewhere still
            // refers to this city.
            QCOMPARE(e.sqlState(), QStringLiteral("23503"));
        }
        QCOMPARE(q->recordCount(), 5);
        QCOMPARE(q->fieldByName(QStringLiteral("nomecidade")).asString(), QStringLiteral("Sinop"));

        // Eight changes in all: edit and append each go out of Browse and back, and neither remove
        // adds a state change.
        const QList<Query::State> expected = {
            Query::State::Edit,   Query::State::Browse, Query::State::Edit,   Query::State::Browse,
            Query::State::Insert, Query::State::Browse, Query::State::Insert, Query::State::Browse};
        QCOMPARE(states.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(states.at(i).at(0).value<Query::State>(), expected.at(i));
    }

    void navigation()
    {
        auto q = cities();
        // A freshly opened query sits at bof on its first row.
        QVERIFY(q->bof());
        QCOMPARE(column(*q, QStringLiteral("uf")), QStringList({"RO", "MT", "MT", "RO", "MT"}));
        QVERIFY(q->eof());
        // Walking past the end leaves recNo on the last row, 5.
        QCOMPARE(q->recNo(), 5);
        q->prior();
        QCOMPARE(q->recNo(), 4);
        // moveTo outside 1 to 5 returns false.
        QVERIFY(!q->moveTo(9));
        QVERIFY(q->moveTo(2));
        QCOMPARE(q->fieldByName(QStringLiteral("nomecidade")).asString(), QStringLiteral("Cuiabá"));
        // Reopening with no rows makes eof, bof and isEmpty all true.
        q->setSql(QStringLiteral("select * from cidade where false"));
        q->open();
        QVERIFY(q->eof() && q->bof() && q->isEmpty());
        // Edit on an empty query inserts, as the suite's single-row tables rely on.
        q->edit();
        QCOMPARE(q->state(), Query::State::Insert);
    }

    void cachedApplyWritesOnlyChangedColumns()
    {
        auto q = emitente();
        q->setParam(QStringLiteral("cod"), 1);
        q->open();
        // Another user changes a column we do not touch, after we read the row.
        m_other->exec(
            QStringLiteral("update emitente set nomefantasia = 'Nova Fantasia' where codemitente = 1"));
        q->edit();
        q->fieldByName(QStringLiteral("razaosocial")).setValue(QStringLiteral("Quorvane Comércio Ltda"));
        // With cached updates, post only stores the change, and the server keeps the old name
        // until applyUpdates.
        q->post();
        QVERIFY(q->updatesPending());
        QCOMPARE(other(QStringLiteral("select razaosocial from emitente where codemitente = 1")).toString(),
                 QStringLiteral("Quorvane Ltda"));
        // The update writes only razaosocial, so the other user's nomefantasia survives, giving
        // the joined text checked below.
        q->applyUpdates();
        QVERIFY(!q->updatesPending());
        QCOMPARE(other(QStringLiteral(
                           "select razaosocial || '/' || nomefantasia from emitente where codemitente = 1"))
                     .toString(),
                 QStringLiteral("Quorvane Comércio Ltda/Nova Fantasia"));
    }

    void oldAndNewValues()
    {
        auto q = cities();
        Field& nome = q->fieldByName(QStringLiteral("nomecidade"));
        q->edit();
        nome.setValue(QStringLiteral("Alta Floresta"));
        // oldValue stays the value read until applyUpdates, after which the applied value becomes
        // the old value.
        QCOMPARE(nome.oldValue().toString(), QStringLiteral("Alta Floresta D'Oeste"));
        QCOMPARE(nome.value().toString(), QStringLiteral("Alta Floresta"));
        q->post();
        QCOMPARE(nome.oldValue().toString(), QStringLiteral("Alta Floresta D'Oeste"));
        q->applyUpdates();
        QCOMPARE(nome.oldValue().toString(), QStringLiteral("Alta Floresta"));
        q->append();
        // An appended row has no old value.
        QVERIFY(nome.oldValue().isNull());
        q->cancel();
        // cancelUpdates brings back the values as read.
        q->first();
        q->edit();
        nome.setValue(QStringLiteral("Outra"));
        // next posts the edit before moving, and the second row is then removed.
        q->next();
        q->remove();
        QCOMPARE(q->recordCount(), 4);
        // cancelUpdates drops both the edit and the removal; the first name shows the applied
        // value, not Outra.
        q->cancelUpdates();
        QCOMPARE(q->recordCount(), 5);
        QCOMPARE(column(*q, QStringLiteral("nomecidade")).first(), QStringLiteral("Alta Floresta"));
    }

    void serverDefaultsOnAppend()
    {
        auto q = emitente();
        // Code -1 matches no emitente, so the query opens with its columns but no rows.
        q->setParam(QStringLiteral("cod"), -1);
        q->open();
        // defaultExpression is the column default as the server reports it.
        QCOMPARE(q->fieldByName(QStringLiteral("codemitente")).defaultExpression(),
                 QStringLiteral("nextval('emitente_codemitente_seq'::regclass)"));
        // The key has a default and is not required; codcidade is required.
        QVERIFY(!q->fieldByName(QStringLiteral("codemitente")).isRequired());
        QVERIFY(q->fieldByName(QStringLiteral("codcidade")).isRequired());
        q->append();
        // Append already drew the key from the sequence, so it equals the sequence's last_value.
        const QVariant key = q->fieldByName(QStringLiteral("codemitente")).value();
        QVERIFY(!key.isNull());
        QCOMPARE(key.toInt(),
                 other(QStringLiteral("select last_value from emitente_codemitente_seq")).toInt());
        // farmacia's default shows as the text False.
        QCOMPARE(q->fieldByName(QStringLiteral("farmacia")).asString(), QStringLiteral("False"));
        QVERIFY(!q->fieldByName(QStringLiteral("cei")).isNull());
        QVERIFY_THROWS_EXCEPTION(DbError, q->post()); // codcidade is required
        q->fieldByName(QStringLiteral("codcidade")).setValue(4);
        q->fieldByName(QStringLiteral("codregime")).setValue(QStringLiteral("2"));
        q->fieldByName(QStringLiteral("razaosocial")).setValue(QStringLiteral("Nova"));
        q->applyUpdates(); // posts first
        QCOMPARE(other(QStringLiteral("select razaosocial from emitente where codemitente = :k"),
                       {{QStringLiteral("k"), key}})
                     .toString(),
                 QStringLiteral("Nova"));

        // Without default values the key stays empty until the server returns it.
        auto plain = cities();
        plain->append();
        QVERIFY(plain->fieldByName(QStringLiteral("codcidade")).isNull());
        plain->fieldByName(QStringLiteral("nomecidade")).setValue(QStringLiteral("Vilhena"));
        plain->applyUpdates();
        // The key comes back from the insert, one past the five seeded cities.
        QCOMPARE(plain->fieldByName(QStringLiteral("codcidade")).asInteger(), 6);
    }

    void joinedAndCalculatedFieldsAreNeverWritten()
    {
        auto q = emitente();
        q->setParam(QStringLiteral("cod"), 1);
        q->open();
        // Emitente 1's regime name contains Simples, so the calculated field gives 1.
        QCOMPARE(q->fieldByName(QStringLiteral("regimetrib")).asInteger(), 1);
        QVERIFY(q->fieldByName(QStringLiteral("nomecidade")).isReadOnly());
        QVERIFY(q->fieldByName(QStringLiteral("regimetrib")).isReadOnly());
        // Only columns of the update table can be written.
        QVERIFY(!q->fieldByName(QStringLiteral("codcidade")).isReadOnly());
        q->edit();
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 q->fieldByName(QStringLiteral("nomecidade")).setValue(QStringLiteral("X")));
        QVERIFY_THROWS_EXCEPTION(DbError, q->fieldByName(QStringLiteral("regimetrib")).setValue(3));
        q->fieldByName(QStringLiteral("codcidade")).setValue(2);
        q->fieldByName(QStringLiteral("codregime")).setValue(2);
        q->applyUpdates();
        QCOMPARE(
            other(QStringLiteral("select codcidade || '/' || codregime from emitente where codemitente = 1"))
                .toString(),
            QStringLiteral("2/2"));
        // Sinop is still named once, so the joined city was not written.
        QCOMPARE(other(QStringLiteral("select count(*) from cidade where nomecidade = 'Sinop'")).toInt(), 1);

        // A join without an update table reads fine but cannot write.
        Query join(*m_conn);
        join.setSql(QStringLiteral(
            "select e.codemitente, c.nomecidade from emitente e join cidade c using (codcidade)"));
        join.setCachedUpdates(true);
        join.open();
        QVERIFY(join.updateTable().isEmpty());
        join.edit();
        join.fieldByName(QStringLiteral("nomecidade")).setValue(QStringLiteral("X"));
        // Edit and post succeed in the cache; the failure comes only at applyUpdates, with no
        // table to write to.
        join.post();
        QVERIFY_THROWS_EXCEPTION(DbError, join.applyUpdates());
    }

    void errorsCarrySqlStateAndKeepTheCache()
    {
        auto q = cities();
        Field& nome = q->fieldByName(QStringLiteral("nomecidade"));
        Field& uf = q->fieldByName(QStringLiteral("uf"));
        // The second append posts the first appended row.
        q->append();
        nome.setValue(QStringLiteral("Vilhena"));
        uf.setValue(QStringLiteral("RO"));
        q->append();
        nome.setValue(QStringLiteral("Sinop"));
        uf.setValue(QStringLiteral("MT"));
        q->post();
        try {
            q->applyUpdates();
            QFAIL("no error");
        } catch (const DbError& e) {
            // The second row repeats an existing name and state, so the server reports a unique
            // violation naming the constraint.
            QCOMPARE(e.sqlState(), QStringLiteral("23505"));
            QVERIFY2(e.message().contains(QLatin1String("cidade_nome_uf")), qPrintable(e.message()));
        }
        // Nothing was written half, and both rows are still waiting.
        QCOMPARE(other(QStringLiteral("select count(*) from cidade")).toInt(), 5);
        QVERIFY(q->updatesPending());
        // Seven rows: the five read plus the two appended.
        QCOMPARE(q->recordCount(), 7);
        // Renaming the duplicate lets both pending inserts apply together.
        q->edit();
        nome.setValue(QStringLiteral("Sinop do Norte"));
        q->applyUpdates();
        QCOMPARE(other(QStringLiteral("select count(*) from cidade")).toInt(), 7);

        // A row that another user deleted is reported, not silently skipped.
        m_other->exec(QStringLiteral("delete from cidade where codcidade = 5"));
        q->locate(QStringLiteral("codcidade"), 5);
        q->edit();
        nome.setValue(QStringLiteral("Alta Floresta MT"));
        // The update finds no row, since city 5 was deleted, and that counts as an error; the
        // change stays pending.
        QVERIFY_THROWS_EXCEPTION(DbError, q->applyUpdates());
        QVERIFY(q->updatesPending());

        // Without cached updates a failed post stays in its state with the typed values.
        auto direct = cities(false);
        direct->edit();
        direct->fieldByName(QStringLiteral("nomecidade")).setValue(QStringLiteral("Cuiabá"));
        direct->fieldByName(QStringLiteral("uf")).setValue(QStringLiteral("MT"));
        // Cuiabá/MT already exists as city 2, so the server refuses the update.
        QVERIFY_THROWS_EXCEPTION(DbError, direct->post());
        QCOMPARE(direct->state(), Query::State::Edit);
        direct->cancel();
        // cancel after the failed post restores the values read, so uf is back to RO.
        QCOMPARE(direct->fieldByName(QStringLiteral("uf")).asString(), QStringLiteral("RO"));
    }

    void filter()
    {
        auto q = cities();
        q->setFilter(QStringLiteral("nomecidade = 'Alta Floresta D''Oeste'"));
        QCOMPARE(q->recordCount(), 5); // not filtering yet
        q->setFiltered(true);
        QCOMPARE(q->recordCount(), 1);
        QCOMPARE(q->fieldByName(QStringLiteral("uf")).asString(), QStringLiteral("RO"));

        // Case-sensitive, %ALTA% matches no name and only city 4 passes the second clause, so one
        // row shows; case-insensitive adds cities 1 and 5.
        q->setFilter(QStringLiteral("nomecidade like'%ALTA%' or (uf = 'RO' and codcidade > 3)"));
        QCOMPARE(q->recordCount(), 1);
        q->setFilterCaseInsensitive(true);
        QCOMPARE(column(*q, QStringLiteral("codcidade")), QStringList({"1", "4", "5"}));

        // A malformed filter or one with an unknown field throws FilterError and leaves the
        // previous filter and its rows in place.
        QVERIFY_THROWS_EXCEPTION(FilterError, q->setFilter(QStringLiteral("uf = 'RO' and")));
        QVERIFY_THROWS_EXCEPTION(FilterError, q->setFilter(QStringLiteral("semcampo = 1")));
        QCOMPARE(q->filter(), QStringLiteral("nomecidade like'%ALTA%' or (uf = 'RO' and codcidade > 3)"));
        QCOMPARE(q->recordCount(), 3);

        // A posted row that leaves the filter leaves the view.
        q->first();
        q->edit();
        q->fieldByName(QStringLiteral("uf")).setValue(QStringLiteral("MT"));
        q->fieldByName(QStringLiteral("nomecidade")).setValue(QStringLiteral("Sorriso"));
        // City 1 becomes Sorriso/MT and fails both clauses, so the view drops from 3 rows to 2.
        q->post();
        QCOMPARE(q->recordCount(), 2);
        q->setFiltered(false);
        QCOMPARE(q->recordCount(), 5);
    }

    // A search typed key by key narrows the rows shown; at every key they are those a freshly
    // opened list shows for the same text, also after an edit in between.
    void typedSearchShowsWhatAFreshListShows()
    {
        // Case-insensitive substring filter on the name for what has been typed so far.
        auto search = [](Query& q, const QString& typed) {
            q.setFilter(QStringLiteral("nomecidade like'%%1%'").arg(typed));
            q.setFilterCaseInsensitive(true);
            q.setFiltered(true);
        };
        // A new query, sorted by name and filtered by the same text, gives the expected codes.
        auto fresh = [&](const QString& typed) {
            auto q = cities(false);
            q->setIndexFieldNames(QStringLiteral("nomecidade"));
            search(*q, typed);
            return column(*q, QStringLiteral("codcidade"));
        };
        auto q = cities(false);
        q->setIndexFieldNames(QStringLiteral("nomecidade"));
        for (const QString& typed : {QStringLiteral("a"), QStringLiteral("al")}) {
            search(*q, typed);
            QCOMPARE(column(*q, QStringLiteral("codcidade")), fresh(typed));
        }
        // With immediate writes, the fresh lists read the rename from the server, so both sides
        // must place Altamira the same way.
        QVERIFY(q->locate(QStringLiteral("codcidade"), 5));
        q->edit();
        q->fieldByName(QStringLiteral("nomecidade")).setValue(QStringLiteral("Altamira"));
        q->post();
        for (const QString& typed :
             {QStringLiteral("alt"), QStringLiteral("alta"), QStringLiteral("altam")}) {
            search(*q, typed);
            QCOMPARE(column(*q, QStringLiteral("codcidade")), fresh(typed));
        }
        // By altam only the renamed city is left.
        QCOMPARE(column(*q, QStringLiteral("nomecidade")), QStringList{QStringLiteral("Altamira")});
    }

    void sort_data()
    {
        QTest::addColumn<QString>("fieldNames");
        QTest::addColumn<QStringList>("codes");
        // Field lists may use commas or semicolons, spaces, and asc or desc in either case; an
        // empty list keeps the order the rows were read in.
        QTest::newRow("suite's spacing") << " nomecidade DESC , uf" << QStringList({"3", "4", "2", "1", "5"});
        QTest::newRow("semicolons") << "uf;nomecidade" << QStringList({"5", "2", "3", "1", "4"});
        QTest::newRow("lower-case desc")
            << "uf desc, nomecidade asc" << QStringList({"1", "4", "5", "2", "3"});
        QTest::newRow("none") << "" << QStringList({"1", "2", "3", "4", "5"});
    }
    void sort()
    {
        QFETCH(QString, fieldNames);
        QFETCH(QStringList, codes);
        auto q = cities();
        q->moveTo(3);
        q->setIndexFieldNames(fieldNames);
        QCOMPARE(q->indexFieldNames(), fieldNames);
        QCOMPARE(q->fieldByName(QStringLiteral("codcidade")).asInteger(), 3); // same row stays current
        QCOMPARE(column(*q, QStringLiteral("codcidade")), codes);
        // An unknown field is refused and the previous sort stays in force.
        QVERIFY_THROWS_EXCEPTION(DbError, q->setIndexFieldNames(QStringLiteral("semcampo")));
        QCOMPARE(q->indexFieldNames(), fieldNames);
    }

    void locate()
    {
        auto q = cities();
        Field& cod = q->fieldByName(QStringLiteral("codcidade"));
        QVERIFY(q->locate(QStringLiteral("nomecidade"), QStringLiteral("Sinop")));
        QCOMPARE(cod.asInteger(), 3);
        // Matching is case-sensitive unless CaseInsensitive is given.
        QVERIFY(!q->locate(QStringLiteral("nomecidade"), QStringLiteral("sinop")));
        QCOMPARE(cod.asInteger(), 3); // a miss does not move
        QVERIFY(q->locate(QStringLiteral("nomecidade"), QStringLiteral("sinop"), Query::CaseInsensitive));
        // Several fields are separated by ;, one value each; PartialKey lets 'alta' match a longer
        // name, and MT picks city 5 over city 1, which is RO.
        QVERIFY(q->locate(QStringLiteral("nomecidade;uf"),
                          QVariantList{QStringLiteral("alta"), QStringLiteral("MT")},
                          Query::CaseInsensitive | Query::PartialKey));
        QCOMPARE(cod.asInteger(), 5);
        // A text value finds the integer key 4.
        QVERIFY(q->locate(QStringLiteral("codcidade"), QStringLiteral("4")));
        QCOMPARE(q->recNo(), 4);
    }

    void refreshKeepsThePosition()
    {
        auto q = cities();
        q->setIndexFieldNames(QStringLiteral("nomecidade"));
        QVERIFY(q->locate(QStringLiteral("nomecidade"), QStringLiteral("Sinop")));
        // Sorted by name, Sinop is the last of the five.
        QCOMPARE(q->recNo(), 5);
        m_other->exec(QStringLiteral("insert into cidade (nomecidade, uf) values ('Barra do Garças', 'MT')"));
        q->refresh();
        QCOMPARE(q->recordCount(), 6);
        QCOMPARE(q->fieldByName(QStringLiteral("nomecidade")).asString(), QStringLiteral("Sinop"));
        // Barra do Garças sorts before Sinop, so refresh keeps Sinop current, now at recNo 6.
        QCOMPARE(q->recNo(), 6);
        // The row gone: the same record number.
        q->moveTo(5);
        m_other->exec(QStringLiteral("delete from cidade where nomecidade = 'Porto Velho'"));
        q->refresh();
        // The current row is gone from the server, so the position stays at record 5, now holding
        // the row that sorted after it.
        QCOMPARE(q->recNo(), 5);
        QCOMPARE(q->fieldByName(QStringLiteral("nomecidade")).asString(), QStringLiteral("Sinop"));
        // Pending changes are not thrown away by a refresh.
        q->edit();
        q->fieldByName(QStringLiteral("uf")).setValue(QStringLiteral("AC"));
        QVERIFY_THROWS_EXCEPTION(DbError, q->refresh());
        QVERIFY(q->updatesPending());
    }

    void reconnectsAfterTheSessionIsKilled()
    {
        auto q = cities();
        // m_conn's backend pid, so m_other can end exactly that session.
        const int pid = m_conn->scalar(QStringLiteral("select pg_backend_pid()")).toInt();
        q->edit();
        q->fieldByName(QStringLiteral("uf")).setValue(QStringLiteral("AC"));
        q->post();
        m_other->exec(QStringLiteral("select pg_terminate_backend(:pid)"), {{QStringLiteral("pid"), pid}});
        // The statement that meets the loss fails and keeps the cache; the next one reconnects.
        try {
            q->applyUpdates();
            QFAIL("no error");
        } catch (const DbError& e) {
            QVERIFY2(e.connectionLost(), qPrintable(e.message()));
        }
        QVERIFY(q->updatesPending());
        // The second apply reconnects and writes the cached change.
        q->applyUpdates();
        QCOMPARE(other(QStringLiteral("select uf from cidade where codcidade = 1")).toString(),
                 QStringLiteral("AC"));

        const int pid2 = m_conn->scalar(QStringLiteral("select pg_backend_pid()")).toInt();
        // A different pid shows that a new session was opened.
        QVERIFY(pid2 != pid);
        m_other->exec(QStringLiteral("select pg_terminate_backend(:pid)"), {{QStringLiteral("pid"), pid2}});
        // Once the session is killed, the first open meets the dead session and throws; the second
        // reconnects and reads the five rows.
        q->close();
        QVERIFY_THROWS_EXCEPTION(DbError, q->open());
        q->open();
        QCOMPARE(q->recordCount(), 5);
    }

    void dataSourceForwards()
    {
        auto q = cities();
        DataSource ds(q.get());
        QSignalSpy states(&ds, &DataSource::stateChanged);
        QSignalSpy data(&ds, &DataSource::dataChanged);
        QSignalSpy scrolls(&ds, &DataSource::scrolled);
        // edit through the data source puts the query in Edit and emits one stateChanged.
        QVERIFY(ds.edit());
        QCOMPARE(states.size(), 1);
        q->fieldByName(QStringLiteral("uf")).setValue(QStringLiteral("AC"));
        // dataChanged carries the index of the field that changed.
        QCOMPARE(data.last().at(0).toInt(), q->fieldByName(QStringLiteral("uf")).index());
        q->next(); // posts and moves
        QCOMPARE(scrolls.size(), 1);
        // While disabled, the data source does not forward scrolls.
        ds.setEnabled(false);
        q->next();
        QCOMPARE(scrolls.size(), 1);
        ds.setAutoEdit(false);
        ds.setEnabled(true);
        // With autoEdit off, edit through the data source returns false.
        QVERIFY(!ds.edit());
    }
};

QTEST_GUILESS_MAIN(TestQuery)
#include "tst_query.moc"
