/*
 * Exercises Connection against a live PostgreSQL server: named parameter binding, scalar results,
 * DbError's SQL state and connection-lost flag, prepared statements kept across schema changes and
 * session loss, and reconnection that keeps the settings. Tests that create tables get their own
 * TestDatabase and use its settings, while the others connect with testServerSettings(). Some
 * tests open a second Connection that ends the first one's server session with
 * pg_terminate_backend.
 */
#include "TestDatabase.h"
#include "platform/data/Connection.h"

#include <QSqlRecord>
#include <QTest>
#include <ctime>

class TestConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A zone away from UTC, where a shifted timestamp shows.
        qputenv("TZ", "America/Sao_Paulo");
        // tzset makes the C library read TZ again; without it the process keeps the zone it
        // started with and the timestamp test could pass even if values were shifted.
        tzset();
    }

    void timestampsKeepTheirLocalWallTime()
    {
        TestDatabase db(TestDatabase::Template::Empty);
        Connection c(db.settings());
        c.exec(QStringLiteral("create table t (d timestamp without time zone)"));
        const QDateTime quando(QDate(2024, 3, 5), QTime(14, 5, 9));
        c.exec(QStringLiteral("insert into t values (:d)"), {{QStringLiteral("d"), quando}});
        // to_char formats the stored value on the server, so this proves the wall time 14:05:09
        // reached the column as written; a conversion to UTC on the way would show a different
        // hour.
        QCOMPARE(c.scalar(QStringLiteral("select to_char(d, 'YYYY-MM-DD HH24:MI:SS') from t")).toString(),
                 QStringLiteral("2024-03-05 14:05:09"));
        QCOMPARE(c.scalar(QStringLiteral("select d from t")).toDateTime(), quando);
        // The suite's zero date survives too.
        const QDateTime zero(QDate(1899, 12, 30), QTime(0, 0));
        c.exec(QStringLiteral("update t set d = :d"), {{QStringLiteral("d"), zero}});
        QCOMPARE(c.scalar(QStringLiteral("select d from t")).toDateTime(), zero);
    }

    void boundValuesAndScalar()
    {
        Connection c(testServerSettings());
        // The apostrophe in the first value would break a statement built by splicing text, so a
        // correct result shows that the values travel as bound parameters.
        QCOMPARE(c.scalar(QStringLiteral("select :a || :b"),
                          {{QStringLiteral("a"), QStringLiteral("Alta Floresta D'")},
                           {QStringLiteral("b"), QStringLiteral("Oeste")}})
                     .toString(),
                 QStringLiteral("Alta Floresta D'Oeste"));
        // A query with no rows gives an invalid QVariant rather than an empty or zero value.
        QVERIFY(!c.scalar(QStringLiteral("select 1 where false")).isValid());
    }

    void errorsCarrySqlState()
    {
        Connection c(testServerSettings());
        try {
            c.exec(QStringLiteral("select * from no_such_table"));
            QFAIL("no error");
        } catch (const DbError& e) {
            // 42P01 is PostgreSQL's SQL state for an undefined table; an ordinary statement error
            // must not be flagged as a lost connection.
            QCOMPARE(e.sqlState(), QStringLiteral("42P01"));
            QVERIFY(!e.connectionLost());
            QVERIFY(e.message().contains(QStringLiteral("no_such_table")));
        }
        // The connection is still usable after a statement error.
        QCOMPARE(c.scalar(QStringLiteral("select 2")).toInt(), 2);
    }

    // Kept statements follow table changes and reconnections, and a failed one stays usable.
    void preparedStatementsSurviveChanges()
    {
        TestDatabase db(TestDatabase::Template::Empty);
        Connection c(db.settings());
        c.exec(QStringLiteral("create table t (id integer primary key, nome varchar(10))"));
        const QString insere = QStringLiteral("insert into t values (:id, :nome)");
        // The second insert reuses the kept statement and hits the primary key with id 1, so it
        // throws; the third call shows that the same statement still works after that failure.
        c.preparedQuery(insere, {{QStringLiteral("id"), 1}, {QStringLiteral("nome"), QStringLiteral("a")}});
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 c.preparedQuery(insere, {{QStringLiteral("id"), 1},
                                                          {QStringLiteral("nome"), QStringLiteral("b")}}));
        c.preparedQuery(insere, {{QStringLiteral("id"), 2}, {QStringLiteral("nome"), QStringLiteral("b")}});

        const QString todos = QStringLiteral("select * from t where id >= :min order by id");
        // Before the table changes, the kept select returns two columns.
        QCOMPARE(c.preparedQuery(todos, {{QStringLiteral("min"), 0}}).record().count(), 2);
        c.exec(QStringLiteral("alter table t add column extra integer"));
        QSqlQuery& q = c.preparedQuery(todos, {{QStringLiteral("min"), 2}});
        // After the alter table, the same kept statement reports three columns, so its result
        // follows the new table shape.
        QCOMPARE(q.record().count(), 3);
        QVERIFY(q.next());
        // With min 2 only the row with id 2 is returned, and column 1 holds its name "b".
        QCOMPARE(q.value(1).toString(), QStringLiteral("b"));

        Connection killer(testServerSettings());
        // The second connection ends c's server session, using the pid that c reports about
        // itself.
        killer.exec(QStringLiteral("select pg_terminate_backend(:pid)"),
                    {{QStringLiteral("pid"), c.scalar(QStringLiteral("select pg_backend_pid()"))}});
        // The first use of the kept statement after the session is gone throws; the next call must
        // reconnect, prepare it again and return rows from id 1.
        QVERIFY_THROWS_EXCEPTION(DbError, c.preparedQuery(todos, {{QStringLiteral("min"), 0}}));
        QSqlQuery& again = c.preparedQuery(todos, {{QStringLiteral("min"), 0}});
        QVERIFY(again.next());
        QCOMPARE(again.value(0).toInt(), 1);
    }

    void wrongPasswordIsRefused()
    {
        ConnectionSettings s = testServerSettings();
        // Appending a character guarantees the password differs from the working one.
        s.password += QStringLiteral("x");
        Connection c(s);
        // Opening must throw DbError rather than hand back a connection that is not usable.
        QVERIFY_THROWS_EXCEPTION(DbError, c.open());
    }

    void reconnectsAfterLostConnection()
    {
        ConnectionSettings s = testServerSettings();
        // A distinct application name lets the test check below that the new session was opened
        // with the same settings.
        s.applicationName = QStringLiteral("qv-lost-connection");
        Connection c(s);
        const int pid = c.scalar(QStringLiteral("select pg_backend_pid()")).toInt();
        Connection killer(testServerSettings());
        killer.exec(QStringLiteral("select pg_terminate_backend(:pid)"), {{QStringLiteral("pid"), pid}});
        // The statement that meets the loss fails; the next one runs on a new session.
        bool failed = false;
        try {
            c.scalar(QStringLiteral("select 1"));
        } catch (const DbError& e) {
            failed = true;
            // The error that meets the dead session must be flagged as a lost connection; the
            // message and state are printed if it is not.
            QVERIFY2(e.connectionLost(), qPrintable(e.message() + QStringLiteral(" / ") + e.sqlState()));
        }
        QVERIFY(failed);
        // A different backend pid shows that a new server session was opened.
        QVERIFY(c.scalar(QStringLiteral("select pg_backend_pid()")).toInt() != pid);
        QCOMPARE(c.scalar(QStringLiteral("select application_name from pg_stat_activity "
                                         "where pid = pg_backend_pid()"))
                     .toString(),
                 QStringLiteral("qv-lost-connection"));
    }
};

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
