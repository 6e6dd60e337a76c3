/*
 * Checks that a PgResult from Connection::fetch reads each statement exactly as a QSqlQuery from
 * Connection::query on the same connection does. Both readings must give the same row and column
 * counts, column names, type ids, lengths and precisions, and the same cells, with doubles
 * compared bit for bit and date-times by wall time and time spec. compareWithDriver runs both
 * readings of one statement and reports a mismatching cell with describe. The data-driven cases
 * cover scalar types, bound parameters, a typed table, many rows, another session zone and another
 * client encoding. Other tests cover errors with their SQL state, refusal of a second statement,
 * re-preparing after a table change, and results outliving later statements.
 */
#include "TestDatabase.h"
#include "platform/data/PgResult.h"

#include <QDateTime>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimeZone>
#include <bit>
#include <cmath>
#include <memory>

// A result fetched through libpq must read exactly as Qt's driver reads the same statement:
// same columns, same types, same values, to the last bit and the time zone.
class TestPgResult : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    // One connection serves both readings, so the driver and PgResult run under the same session
    // settings; tests that change a setting set it back.
    std::unique_ptr<Connection> m_conn;

    // Failure text: type name and string form, plus for a QDateTime its time spec as an integer
    // and its UTC offset in seconds, because two date-times can print alike yet differ in zone.
    static QByteArray describe(const QVariant& v)
    {
        QByteArray text = QByteArray(v.typeName()) + " " + v.toString().toUtf8();
        if (v.typeId() == QMetaType::QDateTime)
            text += " timeSpec " + QByteArray::number(int(v.toDateTime().timeSpec())) + " offset " +
                    QByteArray::number(v.toDateTime().offsetFromUtc());
        return text;
    }

    // Equal only when both are valid or both invalid and they share a meta type, so a
    // QVariant(int) and a QVariant(qlonglong) both holding 1 differ.
    static bool same(const QVariant& a, const QVariant& b)
    {
        if (a.isValid() != b.isValid() || a.metaType() != b.metaType())
            return false;
        switch (a.typeId()) {
        case QMetaType::Double: // to the last bit and the sign of 0; NaN as NaN
            // Any NaN matches any NaN whatever its payload; otherwise all 64 bits must match, so
            // reading -0.0 as 0.0 fails here even though == would accept it.
            return std::isnan(a.toDouble())
                       ? std::isnan(b.toDouble())
                       : std::bit_cast<quint64>(a.toDouble()) == std::bit_cast<quint64>(b.toDouble());
        case QMetaType::QDateTime: // the same instant is not enough: the same wall time and zone
            // The ISO text with milliseconds catches the same instant at another offset, e.g.
            // 14:05 UTC against 19:35 at +05:30, which == alone accepts.
            return a.toDateTime() == b.toDateTime() &&
                   a.toDateTime().timeSpec() == b.toDateTime().timeSpec() &&
                   a.toDateTime().toString(Qt::ISODateWithMs) == b.toDateTime().toString(Qt::ISODateWithMs);
        default:
            // Every other type uses QVariant equality, after the meta type check above.
            return a == b;
        }
    }

    // The driver's reading, with its nulls as the data layer keeps them: no value.
    static QVariant driverValue(const QSqlQuery& q, int column)
    {
        const QVariant v = q.value(column);
        // A null of any type becomes an invalid QVariant, so same() expects PgResult to give an
        // invalid QVariant for SQL null.
        return v.isNull() ? QVariant() : v;
    }

    // Runs sql once as a QSqlQuery and once as a PgResult, with the same named params, then
    // compares the column metadata and every cell row by row.
    void compareWithDriver(const QString& sql, const QVariantMap& params = {})
    {
        QSqlQuery q = m_conn->query(sql, params);
        const std::shared_ptr<const PgResult> result = m_conn->fetch(sql, params);
        // q.size() is the driver's row count; QSqlQuery reports -1 when it cannot tell, which
        // would fail this comparison.
        QCOMPARE(result->rowCount(), q.size());
        const QSqlRecord record = q.record();
        QCOMPARE(result->columnCount(), record.count());
        for (int column = 0; column < record.count(); ++column) {
            const QSqlField f = record.field(column);
            QCOMPARE(result->columnName(column), f.name());
            // The column type, taken as an int, must equal the meta type id the driver gives the
            // field.
            QCOMPARE(int(result->columnType(column)), f.typeID());
            QCOMPARE(result->columnLength(column), f.length());
            QCOMPARE(result->columnPrecision(column), f.precision());
        }
        // row advances with q.next(), so PgResult is indexed in the order the driver walks its
        // rows.
        for (int row = 0; q.next(); ++row) {
            for (int column = 0; column < record.count(); ++column) {
                const QVariant expected = driverValue(q, column), actual = result->value(row, column);
                // The message reads "row, column: actual instead of expected", each side described
                // with its type.
                QVERIFY2(same(actual, expected), QByteArray::number(row) + ", " + QByteArray::number(column) +
                                                     ": " + describe(actual) + " instead of " +
                                                     describe(expected));
            }
        }
    }

private slots:
    // Creates an empty database for this suite and opens one connection. The amostra table gives
    // tableColumns typed columns with a length or precision, such as varchar(30), numeric(12,2)
    // and timestamp(0).
    void initTestCase()
    {
        m_db = std::make_unique<TestDatabase>(TestDatabase::Template::Empty, QStringLiteral("pgresult"));
        m_conn = std::make_unique<Connection>(m_db->settings());
        m_conn->exec(QStringLiteral(
            "create table amostra (id serial primary key, nome varchar(30), uf char(2), texto text,"
            " dinheiro numeric(12,2), largo numeric(30,10), livre numeric, momento timestamp(0), bits "
            "bit(3))"));
    }
    // The connection is released before the test database object that supplied its settings.
    void cleanupTestCase()
    {
        m_conn.reset();
        m_db.reset();
    }

    // Each row is a comma-separated list of expressions selected in one statement, so one row
    // yields a single result row with several columns of mixed values, nulls included.
    void sameAsTheDriver_data()
    {
        QTest::addColumn<QString>("values");
        QTest::newRow("boolean") << "true, false, null::boolean";
        QTest::newRow("smallint") << "(-3)::int2, 32767::int2, (-32768)::int2, null::int2";
        // The int4 and int8 rows include both ends of each range.
        QTest::newRow("integer") << "(-2147483648)::int4, 0::int4, 2147483647::int4";
        QTest::newRow("bigint")
            << "9000000000::int8, (-9000000000)::int8, 0::int8, 9223372036854775807::int8,"
               " (-9223372036854775808)::int8";
        // A subnormal (1e-310), the largest finite double, negative zero, NaN and both infinities,
        // which same() tells apart bit for bit.
        QTest::newRow("double")
            << "1234.5::float8, 0.1::float8, 1e-310::float8, 1.7976931348623157e308::float8,"
               " (-0.0)::float8, 'NaN'::float8, 'Infinity'::float8, '-Infinity'::float8";
        QTest::newRow("real") << "0.1::float4, 3.4e38::float4, (-1.5e-40)::float4, 'NaN'::float4";
        // Numerics beyond the double range (10^400 and 1e-400), unconstrained precision and the
        // special values NaN and Infinity must convert exactly as the driver converts them.
        QTest::newRow("numeric")
            << "10.25::numeric(12,2), 0.5::numeric(30,10), 12345678901234567890.123::numeric,"
               " 'NaN'::numeric, ('1' || repeat('0', 400))::numeric, 1e-400::numeric,"
               " (-7)::numeric, 'Infinity'::numeric";
        // BC dates, years below 1000 and at or above 10000, and infinite dates are the awkward
        // cases of date text.
        QTest::newRow("date")
            << "'2024-03-01'::date, '0099-01-01'::date, '0044-03-15 BC'::date, 'infinity'::date,"
               " '-infinity'::date, '9999-12-31'::date, '10000-01-01'::date, null::date";
        // '24:00' is accepted by the server as a time of day; timetz carries an offset.
        QTest::newRow("time")
            << "'14:05:09'::time, '14:05:09.123456'::time, '24:00'::time, '14:05:09+03'::timetz";
        QTest::newRow("timestamp")
            << "'2024-03-01 14:05:09.123456'::timestamp, '2024-10-20 00:30'::timestamp,"
               " 'infinity'::timestamp, '0044-03-15 10:00 BC'::timestamp";
        QTest::newRow("timestamptz")
            << "'2024-03-01 14:05:09+00'::timestamptz, '2024-07-01 10:00-05:30'::timestamptz,"
               " '1950-01-01 00:00:00.5+00'::timestamptz, '-infinity'::timestamptz";
        // Hex input, an escaped backslash and an empty byte string.
        QTest::newRow("bytea") << "'\\x00ff41'::bytea, 'abc\\\\'::bytea, ''::bytea";
        // char(2) holding 'M' comes back padded, and the driver's padding must be kept.
        QTest::newRow("text") << "'Alta Floresta D''Oeste'::text, 'cuiabá ção'::varchar(30), ''::text,"
                                 " 'M'::char(2), 'MT'::char(2), '🙂'::text, null::text";
        // Types with no reading of their own, read as text per the row name; the array and bit
        // string are included.
        QTest::newRow("other types as text")
            << "'{\"a\": 1}'::json, '{\"a\": 1}'::jsonb, 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'::uuid,"
               " 26::oid, '1 day'::interval, 'pg_class'::name, 'x'::\"char\", array[1, 2], B'101'::bit(3)";
        QTest::newRow("types read as numbers") << "'12'::xid, 'now'::regproc, '7'::cid";
    }
    // The row's list becomes one select statement.
    void sameAsTheDriver()
    {
        QFETCH(QString, values);
        compareWithDriver(QStringLiteral("select ") + values);
    }

    // Timestamps with a zone arrive in the session's zone and become the program's local time.
    void sameInAnotherSessionZone()
    {
        // A zone with a half-hour offset, so a wrong offset shows up in the minutes of the wall
        // time.
        m_conn->exec(QStringLiteral("set timezone to 'Asia/Kolkata'"));
        compareWithDriver(
            QStringLiteral("select '2024-03-01 14:05:09+00'::timestamptz, now()::timestamp(0)"));
        // Sets the session back to the system zone's id, so the tests after this one read
        // timestamps in that zone.
        m_conn->exec(
            QStringLiteral("set timezone to '%1'").arg(QString::fromLatin1(QTimeZone::systemTimeZoneId())));
    }

    void tableColumns()
    {
        // One full row and one all-null row, so every column type is checked both with a value and
        // as null.
        m_conn->exec(
            QStringLiteral("insert into amostra (nome, uf, texto, dinheiro, largo, livre, momento, bits)"
                           " values ('Sinop', 'MT', 'longo', 10.25, 0.5, 3, '2024-03-01 14:05:09', B'101'),"
                           " (null, null, null, null, null, null, null, null)"));
        compareWithDriver(QStringLiteral("select * from amostra order by id"));
        // Fetched without order, since only the column metadata is read from it.
        const std::shared_ptr<const PgResult> result =
            m_conn->fetch(QStringLiteral("select * from amostra"), {});
        // The table's oid, as the server resolves it through a regclass cast.
        const unsigned table = m_conn->scalar(QStringLiteral("select 'amostra'::regclass::oid")).toUInt();
        QCOMPARE(result->columnTable(0), table);
        // A computed column has no source table, and columnTable reports 0 for it.
        QCOMPARE(m_conn->fetch(QStringLiteral("select 1 + 1"), {})->columnTable(0), 0u);
    }

    void manyRows()
    {
        // 500 rows of integer, text, date, numeric and boolean columns; the date is 2000-01-01
        // plus i days and the numeric is i times 1.5.
        compareWithDriver(QStringLiteral("select i, 'cidade ' || i, date '2000-01-01' + i, i * 1.5, i % 2 = 0"
                                         " from generate_series(1, 500) i"));
    }

    // Bound values reach the server as the driver's own binding sends them.
    void parametersAsTheDriverSends_data()
    {
        // Values of each kind bound as :v, among them three kinds of nothing: a null QString, an
        // invalid QVariant and a null QDate.
        QTest::addColumn<QVariant>("value");
        QTest::newRow("text with a quote") << QVariant(QStringLiteral("Alta Floresta D'Oeste"));
        QTest::newRow("backslash") << QVariant(QStringLiteral("a\\b"));
        QTest::newRow("null text") << QVariant(QString());
        QTest::newRow("empty text") << QVariant(QStringLiteral(""));
        QTest::newRow("no value") << QVariant();
        QTest::newRow("integer") << QVariant(-42);
        QTest::newRow("large") << QVariant(qlonglong(9000000000));
        QTest::newRow("double") << QVariant(0.1);
        QTest::newRow("boolean") << QVariant(true);
        QTest::newRow("date") << QVariant(QDate(2024, 3, 1));
        QTest::newRow("null date") << QVariant(QDate());
        QTest::newRow("local time") << QVariant(QDateTime(QDate(2024, 3, 1), QTime(14, 5, 9, 120)));
        QTest::newRow("utc time") << QVariant(QDateTime(QDate(2024, 3, 1), QTime(14, 5, 9), Qt::UTC));
        QTest::newRow("time of day") << QVariant(QTime(23, 59, 58));
        // Four bytes with a zero byte first, so the length is given rather than stopping at the
        // zero.
        QTest::newRow("bytes") << QVariant(QByteArray("\x00\x01'\\", 4));
    }
    void parametersAsTheDriverSends()
    {
        QFETCH(QVariant, value);
        const QVariantMap params{{QStringLiteral("v"), value}};
        // Casting to text shows the value as the server received it, and the is null column shows
        // whether it arrived as SQL null.
        compareWithDriver(QStringLiteral("select :v::text, :v is null"), params);
    }

    void errorsCarryTheSqlState()
    {
        try {
            m_conn->fetch(QStringLiteral("select * from semtabela"), {});
            QFAIL("no error");
        } catch (const DbError& e) {
            // The SQL state for a reference to a table that does not exist, here semtabela.
            QCOMPARE(e.sqlState(), QStringLiteral("42P01"));
            QVERIFY2(e.message().contains(QLatin1String("semtabela")), qPrintable(e.message()));
            // An ordinary statement error must not be reported as a lost connection.
            QVERIFY(!e.connectionLost());
        }
        // Both ways a value goes: as text, and as the driver's typed literal (a decimal number).
        for (const QVariant& zero : {QVariant(0), QVariant(0.0)}) {
            try {
                // With 0 and with 0.0 the division runs in the server and fails with the
                // division-by-zero state.
                m_conn->fetch(QStringLiteral("select 1 / :zero"), {{QStringLiteral("zero"), zero}});
                QFAIL("no error");
            } catch (const DbError& e) {
                QCOMPARE(e.sqlState(), QStringLiteral("22012"));
            }
        }
        // After the failures the connection still runs statements.
        QCOMPARE(m_conn->fetch(QStringLiteral("select 1"), {})->value(0, 0), QVariant(1));
        // The statement that failed at run time is kept and runs again.
        QCOMPARE(
            m_conn->fetch(QStringLiteral("select 1 / :zero"), {{QStringLiteral("zero"), 1.0}})->value(0, 0),
            QVariant(1));
    }

    // A separator inside quotes or a comment is text, and one may close the statement; a second
    // statement is refused and runs nothing.
    void oneStatementOnly()
    {
        // The ; inside quotes and the one after -- are text, and the comment runs to the newline,
        // so only select ';' runs.
        QCOMPARE(m_conn->fetch(QStringLiteral("select ';' -- ; select 2\n"), {})->value(0, 0),
                 QVariant(QStringLiteral(";")));
        // Extra separators with only a comment between them still count as a single statement.
        QCOMPARE(m_conn->fetch(QStringLiteral("select 2; /* done */ ;\n"), {})->value(0, 0), QVariant(2));
        m_conn->exec(QStringLiteral("create table registro (n int)"));
        // Refused with and without parameters; the count below shows the insert never ran in
        // either case.
        QVERIFY_THROWS_EXCEPTION(
            DbError, m_conn->fetch(QStringLiteral("select 1; insert into registro values (1)"), {}));
        QVERIFY_THROWS_EXCEPTION(
            DbError, m_conn->fetch(QStringLiteral("select :x::float8; insert into registro values (1)"),
                                   {{QStringLiteral("x"), 0.5}}));
        QCOMPARE(m_conn->scalar(QStringLiteral("select count(*) from registro")).toInt(), 0);
    }

    // A kept statement whose table changed its columns is prepared again.
    void tableChangedUnderAKeptStatement()
    {
        m_conn->exec(QStringLiteral("create table mutante (a int)"));
        m_conn->exec(QStringLiteral("insert into mutante values (1)"));
        // A decimal number goes as the driver's literal, to a statement kept for the session.
        const QString sql = QStringLiteral("select * from mutante where :minimo::float8 < a");
        const QVariantMap params{{QStringLiteral("minimo"), 0.5}};
        // The first fetch prepares the statement while the table has one column.
        QCOMPARE(m_conn->fetch(sql, params)->columnCount(), 1);
        m_conn->exec(QStringLiteral("alter table mutante add column b text default 'x'"));
        // The same sql and params must now return both columns, with the default 'x' filled into
        // the existing row.
        const std::shared_ptr<const PgResult> after = m_conn->fetch(sql, params);
        QCOMPARE(after->columnCount(), 2);
        QCOMPARE(after->value(0, 1), QVariant(QStringLiteral("x")));
    }

    // The result belongs to its reader: later statements, even the same one, leave it whole.
    void resultOutlivesLaterStatements()
    {
        // Binds :n as an int and as a double, the two ways errorsCarryTheSqlState says a value is
        // sent.
        for (const QVariant& one : {QVariant(1), QVariant(1.0)}) {
            const QString sql = QStringLiteral("select :n::int * 2");
            const std::shared_ptr<const PgResult> first = m_conn->fetch(sql, {{QStringLiteral("n"), one}});
            const std::shared_ptr<const PgResult> second = m_conn->fetch(sql, {{QStringLiteral("n"), 5}});
            // An unrelated statement after both fetches must leave both results intact.
            m_conn->exec(QStringLiteral("select 1"));
            // first still reads 1 * 2 after the same statement ran again with 5.
            QCOMPARE(first->value(0, 0), QVariant(2));
            QCOMPARE(second->value(0, 0), QVariant(10));
        }
    }

    void otherClientEncoding()
    {
        // LATIN1 makes the server send á as a single byte, which both readings must decode to the
        // same text.
        m_conn->exec(QStringLiteral("set client_encoding to 'LATIN1'"));
        compareWithDriver(QStringLiteral("select 'cuiabá'::text, 5::int4"));
        // UTF8 is set back for the rest of the suite.
        m_conn->exec(QStringLiteral("set client_encoding to 'UTF8'"));
    }
};

QTEST_GUILESS_MAIN(TestPgResult)
#include "tst_pgresult.moc"
