/*
 * Tests TransactionScope nesting and how a connection and cached Query updates behave at commit,
 * rollback and failure, against a database made for this test. m_conn plays the program's
 * connection and m_other a second session, so counts and names read through m_other show only
 * committed data. initTestCase adds a unique constraint and a deferred foreign key so failures can
 * be provoked at a statement or only at COMMIT. init resets three cities before every test, and
 * cleanup checks that no transaction was left open. Cases cover nesting, early exit, exceptions,
 * failed statements, end-of-transaction listeners, a killed backend and queries whose updates must
 * stay pending until the outermost commit succeeds.
 */
#include "DataTestTables.h"
#include "TestDatabase.h"
#include "database/TDMConexao.h"
#include "platform/data/Query.h"
#include "platform/data/TransactionScope.h"

#include <QLocale>
#include <QTest>
#include <memory>

class TestTransactions : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<Connection> m_conn;  // the program's connection
    std::unique_ptr<Connection> m_other; // another user of the same database

    int count(const QString& table)
    {
        // Runs on m_other, so rows written in an uncommitted transaction on m_conn are not
        // counted.
        return m_other->scalar(QStringLiteral("select count(*) from ") + table).toInt();
    }
    QString cityName(int cod)
    {
        return m_other
            ->scalar(QStringLiteral("select nomecidade from cidade where codcidade = :c"),
                     {{QStringLiteral("c"), cod}})
            .toString();
    }
    // Every city goes in as 'MT', so a name already present in MT breaks the cidade_nome_uf
    // constraint; for example, "Sinop" collides with init's row.
    void insertCity(Connection& c, const QString& name)
    {
        c.exec(QStringLiteral("insert into cidade (nomecidade, uf) values (:n, 'MT')"),
               {{QStringLiteral("n"), name}});
    }

    // immediateWritesJoinTheScope passes false; every other test uses the default.
    std::unique_ptr<Query> cities(bool cached = true) { return openCities(*m_conn, cached); }

    // The change-history entry of a record, written through the shared insert command.
    void writeHistory(int codregistro, const QVariant& codfuncionario = {})
    {
        Query historico(*m_conn);
        historico.setSql(QStringLiteral(
            "insert into historicoregistro (codfuncionario, datahora, modulo, tabelabanco, codregistro, "
            "sequenciaregistro, informacoes, tipoalteracao) values (:codfuncionario, :datahora, :modulo, "
            ":tabelabanco, :codregistro, :sequenciaregistro, :informacoes, :tipoalteracao)"));
        historico.setParam(QStringLiteral("codfuncionario"), codfuncionario);
        historico.setParam(QStringLiteral("datahora"), QDateTime::currentDateTime());
        historico.setParam(QStringLiteral("modulo"), QStringLiteral("Cidade"));
        historico.setParam(QStringLiteral("tabelabanco"), QStringLiteral("cidade"));
        historico.setParam(QStringLiteral("codregistro"), codregistro);
        historico.setParam(QStringLiteral("sequenciaregistro"), 1);
        historico.setParam(QStringLiteral("informacoes"), QStringLiteral("Nome alterado"));
        historico.setParam(QStringLiteral("tipoalteracao"), QStringLiteral("Alteração"));
        ExecutaComando(historico);
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        m_db =
            std::make_unique<TestDatabase>(TestDatabase::Template::Current, QStringLiteral("transactions"));
        m_conn = std::make_unique<Connection>(m_db->settings());
        m_other = std::make_unique<Connection>(m_db->settings());
        // A check that the server makes only at COMMIT, as deferred constraints do.
        m_conn->exec(QStringLiteral(
            "alter table cidade add constraint cidade_nome_uf unique (nomecidade, uf);"
            "create table vinculo (codcidade integer references cidade deferrable initially deferred)"));
    }
    void init()
    {
        // "restart identity" gives Sinop, Cuiabá and Porto Velho the keys 1, 2 and 3 in every
        // test, so the next insert gets 4, which several tests check.
        m_conn->exec(QStringLiteral("truncate cidade, historicoregistro, vinculo restart identity cascade;"
                                    "insert into cidade (nomecidade, uf) values ('Sinop', 'MT'), ('Cuiabá', "
                                    "'MT'), ('Porto Velho', 'RO')"));
    }
    void cleanup() { QVERIFY(!m_conn->inTransaction()); }
    void cleanupTestCase()
    {
        // Both connections are released before the TestDatabase that supplied their settings.
        m_other.reset();
        m_conn.reset();
        m_db.reset();
    }

    void onlyTheOutermostScopeCommits()
    {
        {
            TransactionScope outer(*m_conn);
            QVERIFY(outer.isOutermost());
            insertCity(*m_conn, QStringLiteral("Sorriso"));
            {
                TransactionScope inner(*m_conn);
                QVERIFY(!inner.isOutermost());
                insertCity(*m_conn, QStringLiteral("Lucas do Rio Verde"));
                inner.commit();
            }
            // The inner commit wrote nothing for other sessions: m_other still counts the 3 rows
            // from init.
            QCOMPARE(count(QStringLiteral("cidade")), 3);
            QVERIFY(m_conn->inTransaction());
            outer.commit();
            QVERIFY(!m_conn->inTransaction());
        }
        // The outer commit publishes both inserts: 3 + 2 = 5.
        QCOMPARE(count(QStringLiteral("cidade")), 5);

        // Without the outer commit the inner one's rows go too.
        {
            TransactionScope outer(*m_conn);
            TransactionScope inner(*m_conn);
            insertCity(*m_conn, QStringLiteral("Vilhena"));
            inner.commit();
        }
        QCOMPARE(count(QStringLiteral("cidade")), 5);
        // A second commit on the same scope throws DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, [&] {
            TransactionScope scope(*m_conn);
            scope.commit();
            scope.commit();
        }());
    }

    void anInnerScopeLeftEarlyDoomsTheWhole()
    {
        TransactionScope outer(*m_conn);
        insertCity(*m_conn, QStringLiteral("Sorriso"));
        {
            TransactionScope inner(*m_conn);
            insertCity(*m_conn, QStringLiteral("Vilhena"));
            // an early return: no commit
        }
        // The inner scope ended without commit, so the outer commit throws and the whole
        // transaction, including Sorriso, is rolled back.
        QVERIFY_THROWS_EXCEPTION(DbError, outer.commit());
        QVERIFY(!m_conn->inTransaction());
        QCOMPARE(count(QStringLiteral("cidade")), 3);
    }

    void anExceptionRollsBack()
    {
        auto work = [&] {
            TransactionScope scope(*m_conn);
            insertCity(*m_conn, QStringLiteral("Sorriso"));
            throw std::runtime_error("the caller gave up");
        };
        // The scope's destructor, run during unwinding, rolls back the insert.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, work());
        QCOMPARE(count(QStringLiteral("cidade")), 3);
        // The connection is usable at once, outside any transaction.
        insertCity(*m_conn, QStringLiteral("Sorriso"));
        QCOMPARE(count(QStringLiteral("cidade")), 4);
    }

    void aFailedStatementDoomsEvenWhenCaught()
    {
        TransactionScope scope(*m_conn);
        insertCity(*m_conn, QStringLiteral("Sorriso"));
        // Sinop in MT duplicates a row from init. The error is caught, but the transaction is
        // still doomed.
        QVERIFY_THROWS_EXCEPTION(DbError, insertCity(*m_conn, QStringLiteral("Sinop")));
        try {
            scope.commit();
            QFAIL("committed");
        } catch (const DbError& e) {
            // The commit reports the earlier failure: SQLSTATE 23505 is PostgreSQL's unique
            // violation, and the message names the constraint.
            QCOMPARE(e.sqlState(), QStringLiteral("23505"));
            QVERIFY2(e.message().contains(QLatin1String("cidade_nome_uf")), qPrintable(e.message()));
        }
        QCOMPARE(count(QStringLiteral("cidade")), 3);
    }

    void listenersHearTheOutcomeOnce()
    {
        QList<bool> heard;
        QObject context;
        auto listen = [&] {
            m_conn->onTransactionEnd(&context, [&](bool committed) { heard << committed; });
        };
        // Registering a listener outside a transaction throws.
        QVERIFY_THROWS_EXCEPTION(DbError, listen()); // no transaction open
        {
            TransactionScope outer(*m_conn);
            {
                TransactionScope inner(*m_conn);
                listen();
                inner.commit();
            }
            // An inner commit does not end the transaction, so no listener has run yet.
            QVERIFY(heard.isEmpty());
            outer.commit();
        }
        {
            TransactionScope scope(*m_conn);
            listen();
        }
        // The outer commit reported true once. The second scope ended without commit and reported
        // false.
        QCOMPARE(heard, (QList<bool>{true, false}));
        {
            auto gone = std::make_unique<QObject>();
            TransactionScope scope(*m_conn);
            m_conn->onTransactionEnd(gone.get(), [&](bool) { heard << true; });
            // The listener's context is destroyed before the commit, so its callback must not run
            // and the count stays 2.
            gone.reset();
            scope.commit();
        }
        QCOMPARE(heard.size(), 2);
    }

    void aLostConnectionEndsTheTransaction()
    {
        // The backend pid is taken before the scope opens so that m_other can terminate that
        // session in the middle of the transaction.
        const QVariantMap pid{
            {QStringLiteral("pid"), m_conn->scalar(QStringLiteral("select pg_backend_pid()"))}};
        {
            TransactionScope scope(*m_conn);
            insertCity(*m_conn, QStringLiteral("Sorriso"));
            m_other->exec(QStringLiteral("select pg_terminate_backend(:pid)"), pid);
            try {
                insertCity(*m_conn, QStringLiteral("Vilhena"));
                QFAIL("no error");
            } catch (const DbError& e) {
                QVERIFY2(e.connectionLost(), qPrintable(e.message()));
            }
            // The rest of the scope must not run on a new session, one statement at a time.
            try {
                insertCity(*m_conn, QStringLiteral("Juína"));
                QFAIL("no error");
            } catch (const DbError& e) {
                QVERIFY2(e.connectionLost(), qPrintable(e.message()));
            }
            // After the loss the connection still counts as in a transaction; only the failing
            // commit ends it.
            QVERIFY(m_conn->inTransaction());
            try {
                scope.commit();
                QFAIL("committed");
            } catch (const DbError& e) {
                QVERIFY2(e.connectionLost(), qPrintable(e.message()));
            }
            QVERIFY(!m_conn->inTransaction());
        }
        QCOMPARE(count(QStringLiteral("cidade")), 3);
        // The next statement reconnects and commits by itself.
        insertCity(*m_conn, QStringLiteral("Juína"));
        QCOMPARE(count(QStringLiteral("cidade")), 4);

        // A scope that meets the loss and ends without commit leaves nothing behind either.
        const QVariantMap pid2{
            {QStringLiteral("pid"), m_conn->scalar(QStringLiteral("select pg_backend_pid()"))}};
        {
            TransactionScope scope(*m_conn);
            m_other->exec(QStringLiteral("select pg_terminate_backend(:pid)"), pid2);
            QVERIFY_THROWS_EXCEPTION(DbError, insertCity(*m_conn, QStringLiteral("Vilhena")));
        }
        QVERIFY(!m_conn->inTransaction());
        TransactionScope again(*m_conn);
        insertCity(*m_conn, QStringLiteral("Vilhena"));
        again.commit();
        QCOMPARE(count(QStringLiteral("cidade")), 5);
    }

    void cachedUpdatesWaitForTheCommit()
    {
        auto q = cities();
        Field& cod = q->fieldByName(QStringLiteral("codcidade"));
        Field& nome = q->fieldByName(QStringLiteral("nomecidade"));
        // Row 1 is renamed and a new row is appended; post keeps both as cached changes.
        q->edit();
        nome.setValue(QStringLiteral("Sinop do Norte"));
        q->append();
        nome.setValue(QStringLiteral("Sorriso"));
        q->post();
        {
            TransactionScope scope(*m_conn);
            q->applyUpdates();
            // applyUpdates ran inside the uncommitted scope, so m_other still reads the old name.
            QCOMPARE(cityName(1), QStringLiteral("Sinop"));
            QVERIFY(q->updatesPending());
            // Until the commit the query keeps its pending state, its old values and a null key on
            // the new row.
            QVERIFY(cod.isNull()); // the server's key waits for the commit
            q->first();
            QCOMPARE(nome.oldValue().toString(), QStringLiteral("Sinop"));
            scope.commit();
        }
        QVERIFY(!q->updatesPending());
        QCOMPARE(cityName(1), QStringLiteral("Sinop do Norte"));
        QCOMPARE(nome.oldValue().toString(), QStringLiteral("Sinop do Norte"));
        q->last();
        // The appended row got key 4, the next value after init's three rows.
        QCOMPARE(cod.asInteger(), 4);
        QCOMPARE(cityName(4), QStringLiteral("Sorriso"));
    }

    // A position swap: one row written twice and another once, under a unique constraint, and a
    // new row changed again after its insert, all in one transaction.
    void rowsWrittenAgainInOneScope()
    {
        auto q = cities();
        Field& nome = q->fieldByName(QStringLiteral("nomecidade"));
        Field& uf = q->fieldByName(QStringLiteral("uf"));
        {
            TransactionScope scope(*m_conn);
            // Swapping names between rows 1 and 2, both in MT, goes through the temporary name
            // "troca" so that no write breaks the unique (name, uf) constraint.
            q->moveTo(1);
            q->edit();
            nome.setValue(QStringLiteral("troca"));
            q->applyUpdates();
            q->moveTo(2);
            q->edit();
            nome.setValue(QStringLiteral("Sinop"));
            q->applyUpdates();
            q->moveTo(1);
            q->edit();
            nome.setValue(QStringLiteral("Cuiabá"));
            q->applyUpdates();
            // Changed and changed back: the second write undoes the first.
            q->moveTo(3);
            q->edit();
            nome.setValue(QStringLiteral("Porto Velho Novo"));
            q->applyUpdates();
            q->edit();
            nome.setValue(QStringLiteral("Porto Velho"));
            q->applyUpdates();

            q->append();
            nome.setValue(QStringLiteral("Sorriso"));
            uf.setValue(QStringLiteral("RO"));
            // The new row is inserted as Sorriso/RO and then updated to MT in the same
            // transaction.
            q->applyUpdates();
            q->edit(); // the appended row again
            uf.setValue(QStringLiteral("MT"));
            q->applyUpdates();
            scope.commit();
        }
        QVERIFY(!q->updatesPending());
        QCOMPARE(cityName(1), QStringLiteral("Cuiabá"));
        QCOMPARE(cityName(2), QStringLiteral("Sinop"));
        QCOMPARE(cityName(3), QStringLiteral("Porto Velho"));
        QCOMPARE(m_other->scalar(QStringLiteral("select uf from cidade where codcidade = 4")).toString(),
                 QStringLiteral("MT"));
        QCOMPARE(q->fieldByName(QStringLiteral("codcidade")).asInteger(), 4);
        // Four rows in the end: the appended row was inserted once and then updated, not inserted
        // twice.
        QCOMPARE(count(QStringLiteral("cidade")), 4);
    }

    // What a register window does on save: the record and its history entry in one transaction.
    void aRefusedCommitLeavesTheRecordPendingAndNoHistory()
    {
        auto q = cities();
        Field& nome = q->fieldByName(QStringLiteral("nomecidade"));
        q->locate(QStringLiteral("codcidade"), 2);
        q->edit();
        nome.setValue(QStringLiteral("Cuiabá do Norte"));
        q->append();
        nome.setValue(QStringLiteral("Sorriso"));
        q->post();
        try {
            TransactionScope scope(*m_conn);
            q->applyUpdates();
            writeHistory(2);
            // Found wrong only at COMMIT.
            m_conn->exec(QStringLiteral("insert into vinculo values (99)"));
            scope.commit();
            QFAIL("committed");
        } catch (const DbError& e) {
            QCOMPARE(e.sqlState(), QStringLiteral("23503"));
        }
        // The refused commit rolled back the city changes and the history entry together.
        QCOMPARE(count(QStringLiteral("historicoregistro")), 0);
        QCOMPARE(count(QStringLiteral("cidade")), 3);
        QCOMPARE(cityName(2), QStringLiteral("Cuiabá"));
        // The rows are as the user typed them, still waiting, and can be edited and saved again.
        QVERIFY(q->updatesPending());
        // The query still shows four rows, with the appended one current and still lacking a
        // server key.
        QCOMPARE(q->recordCount(), 4);
        QVERIFY(q->fieldByName(QStringLiteral("codcidade")).isNull());
        QCOMPARE(nome.asString(), QStringLiteral("Sorriso"));
        QVERIFY(q->locate(QStringLiteral("codcidade"), 2));
        QCOMPARE(nome.asString(), QStringLiteral("Cuiabá do Norte"));
        QCOMPARE(nome.oldValue().toString(), QStringLiteral("Cuiabá"));
        q->edit();
        nome.setValue(QStringLiteral("Cuiabá Nova"));
        q->post();
        {
            TransactionScope scope(*m_conn);
            q->applyUpdates();
            writeHistory(2);
            scope.commit();
        }
        QVERIFY(!q->updatesPending());
        QCOMPARE(count(QStringLiteral("historicoregistro")), 1);
        QCOMPARE(cityName(2), QStringLiteral("Cuiabá Nova"));
        q->last();
        const int key = q->fieldByName(QStringLiteral("codcidade")).asInteger();
        QVERIFY(key > 3); // the refused insert used up a number of the sequence
        QCOMPARE(cityName(key), QStringLiteral("Sorriso"));
    }

    void aLaterFailureInTheScopeLeavesTheRecordPending()
    {
        auto q = cities();
        Field& nome = q->fieldByName(QStringLiteral("nomecidade"));
        q->edit();
        nome.setValue(QStringLiteral("Sinop do Norte"));
        q->post();
        auto save = [&] {
            TransactionScope scope(*m_conn);
            q->applyUpdates();
            // This statement fails inside the scope, so the commit is never reached and the scope
            // rolls back.
            writeHistory(1, 999999); // no such employee
            scope.commit();
        };
        QVERIFY_THROWS_EXCEPTION(DbError, save());
        QCOMPARE(cityName(1), QStringLiteral("Sinop"));
        QCOMPARE(count(QStringLiteral("historicoregistro")), 0);
        QVERIFY(q->updatesPending());
        q->first();
        QCOMPARE(nome.asString(), QStringLiteral("Sinop do Norte"));
        // Applied outside any scope, the pending change is written at once.
        q->applyUpdates();
        QCOMPARE(cityName(1), QStringLiteral("Sinop do Norte"));
    }

    void deletesWaitForTheCommit()
    {
        auto q = cities();
        q->moveTo(3);
        q->remove();
        {
            TransactionScope scope(*m_conn);
            // The scope ends without commit, so the delete is rolled back and stays pending, while
            // the query keeps hiding the row locally.
            q->applyUpdates();
        }
        QCOMPARE(count(QStringLiteral("cidade")), 3);
        QVERIFY(q->updatesPending());
        QCOMPARE(q->recordCount(), 2);
        {
            TransactionScope scope(*m_conn);
            q->applyUpdates();
            scope.commit();
        }
        QVERIFY(!q->updatesPending());
        QCOMPARE(count(QStringLiteral("cidade")), 2);
        // After a successful commit there is nothing to cancel, so the deleted row does not
        // return.
        q->cancelUpdates();
        QCOMPARE(q->recordCount(), 2);
    }

    void immediateWritesJoinTheScope()
    {
        // With caching off, post and remove write at once, and those writes join the open scope.
        auto q = cities(false);
        Field& nome = q->fieldByName(QStringLiteral("nomecidade"));
        {
            TransactionScope scope(*m_conn);
            q->edit();
            nome.setValue(QStringLiteral("Sinop do Norte"));
            q->post();
            q->moveTo(2);
            q->remove();
            QCOMPARE(q->recordCount(), 2);
        }
        // The scope ended without commit, so both immediate writes were rolled back.
        QCOMPARE(cityName(1), QStringLiteral("Sinop"));
        QCOMPARE(count(QStringLiteral("cidade")), 3);
        // Both stay pending; applying them again writes them.
        QVERIFY(q->updatesPending());
        q->first();
        QCOMPARE(nome.asString(), QStringLiteral("Sinop do Norte"));
        q->applyUpdates();
        QVERIFY(!q->updatesPending());
        QCOMPARE(cityName(1), QStringLiteral("Sinop do Norte"));
        QCOMPARE(count(QStringLiteral("cidade")), 2);
    }

    void aQueryGoneBeforeTheCommitIsSkipped()
    {
        TransactionScope scope(*m_conn);
        {
            auto q = cities();
            q->edit();
            q->fieldByName(QStringLiteral("nomecidade")).setValue(QStringLiteral("Sinop do Norte"));
            q->applyUpdates();
        }
        // The query was destroyed after applying its update. The commit must not touch it, and the
        // update it applied is committed with the transaction.
        scope.commit();
        QCOMPARE(cityName(1), QStringLiteral("Sinop do Norte"));
    }
};

QTEST_GUILESS_MAIN(TestTransactions)
#include "tst_transactions.moc"
