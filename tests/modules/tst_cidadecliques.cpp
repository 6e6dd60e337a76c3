/*
 * Qt Test suite that drives the city edit and list windows with mouse clicks and keys, against a
 * test database seeded with three cities. Each test positions the shared list query on a row and
 * scripts the answers to alerts with ScriptedDialogs. It queues a NextModal callback that receives
 * the window UCCidade::Alterar or UCCidade::ChamaLista opens, and acts inside it. Once the call
 * returns, it compares the alert texts, the rows, the history count and the environment log. The
 * session and the open list query come from initTestCase, and the rows the tests change stay
 * changed for the tests after them.
 */
#include "ApoioModulos.h"
#include "ScriptedDialogs.h"
#include "SessaoTeste.h"
#include "controls/TDBEditC.h"
#include "controls/TDBGridC.h"
#include "database/TDMConexao.h"
#include "modules/cidade/TDMCidade.h"
#include "modules/cidade/TFCadastroCidade.h"
#include "modules/cidade/TFListaCidade.h"
#include "modules/cidade/UCCidade.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/data/TransactionScope.h"

#include <QPushButton>
#include <QTest>
#include <memory>

// The city windows driven with the mouse, as a new user drives them: a click reaches the same
// handlers as a function key, and no click may end the program.
class TestCidadeCliques : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessaoTeste> m_sessao;

    // Runs SQL through consulta on the test session's database. This is a connection apart from
    // the windows' own, so locks and terminated backends on one do not reach the other.
    QVariant banco(const QString& sql) { return consulta(m_sessao->banco(), sql); }
    // Alterar is handed this query's data source, so the edit window works on whatever row the
    // query was located on just before.
    Query& lista() { return DMCidade().QListaCidade(); }
    DataSource* fonte() { return DMCidade().DSListaCidade(); }
    int codigoIbge(int cidade)
    {
        return banco(QStringLiteral("select codigomunicipio from cidade where codcidade = %1").arg(cidade))
            .toInt();
    }
    // Taken before and after a test, an unchanged count shows no save reached the history table.
    int historicos() { return banco(QStringLiteral("select count(*) from historicoregistro")).toInt(); }
    // The environment's log text; tests search it for the refused value, the server's termination
    // message or the failing column.
    QString registro() const { return m_sessao->ambiente().log(); }
    // Clicks into the field and types over its text, as a user does.
    static void digitaEm(QLineEdit* campo, const QString& texto)
    {
        // The click alone may leave the cursor inside the old text, so selectAll makes the typed
        // keys replace it rather than join it.
        clica(campo);
        campo->selectAll();
        QTest::keyClicks(campo, texto);
    }

private slots:
    void initTestCase()
    {
        m_sessao = std::make_unique<SessaoTeste>();
        m_sessao->entraComoCaixa();
        // emitente rows carry a codcidade, so that table is emptied together with cidade. setval
        // moves the sequence to 3 so codes it hands out follow the seeded rows.
        banco(QStringLiteral("delete from emitente; delete from cidade;"
                             "insert into cidade (codcidade, nomecidade, uf, codigomunicipio) values"
                             " (1, 'Cuiaba', 'MT', 5103403), (2, 'Sao Paulo', 'SP', 3550308),"
                             " (3, 'Sinop', 'MT', 5107909);"
                             "select setval('cidade_codcidade_seq', 3)"));
        // Ordering by codcidade makes Próximo from city 1 land on city 2, which
        // aCorrectedValueIsSavedByAClick checks.
        lista().setIndexFieldNames(QStringLiteral("codcidade"));
        lista().open();
    }

    // Destroying the session here ends it after the last test.
    void cleanupTestCase() { m_sessao.reset(); }

    // The value stays in the field, is refused on leaving it and again by the button, and the
    // city's real code is never overwritten.
    void aRefusedValueIsNeverSaved_data()
    {
        // Each row pairs a refused text with the objectName of the button clicked afterwards.
        // Próximo and Último move through the list, so they must refuse too, not only Confirmar.
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("botao");
        QTest::newRow("a decimal, Confirmar") << "1,5"
                                              << "BtnConfirmar";
        QTest::newRow("a decimal, Próximo") << "1,5"
                                            << "BtnProximo";
        QTest::newRow("beyond the column, Confirmar") << "99999999999999999999"
                                                      << "BtnConfirmar";
        QTest::newRow("beyond the column, Último") << "99999999999999999999"
                                                   << "BtnUltimo";
    }

    void aRefusedValueIsNeverSaved()
    {
        QFETCH(QString, digitado);
        QFETCH(QString, botao);
        const int historicosAntes = historicos();
        QVERIFY(lista().locate(QStringLiteral("codcidade"), 2));
        ScriptedDialogs dialogs;
        // Three answers: the refusal on Tab, the refusal on the button, and the cancel
        // confirmation.
        dialogs.answerAlerta(true).answerAlerta(true).answerAlerta(true);
        QStringList vistos;
        NextModal<TFCadastroCidade> cadastro([&](TFCadastroCidade& j) {
            ativa(j);
            digitaEm(j.edtCodigoIBGE, digitado);
            QTest::keyClick(j.edtCodigoIBGE, Qt::Key_Tab);
            // QTRY_ polls because the refusal and the return of focus may arrive through events
            // processed after the Tab.
            QTRY_COMPARE(dialogs.alertTexts().size(), 1);
            QTRY_COMPARE(j.focusWidget(), j.edtCodigoIBGE);
            QCOMPARE(j.edtCodigoIBGE->text(), digitado);
            // findChild looks the button up by the objectName from the data row. Its refusal must
            // come at once, counted without polling.
            clica(j.findChild<QPushButton*>(botao));
            QCOMPARE(dialogs.alertTexts().size(), 2);
            QVERIFY(j.isVisible());
            QCOMPARE(j.focusWidget(), j.edtCodigoIBGE);
            QCOMPARE(j.edtCodigoIBGE->text(), digitado);
            clica(j.BtnCancelar);
            // Copied after Cancelar so the cancel confirmation is included. The comparison waits
            // until the window is gone.
            vistos = dialogs.alertTexts();
        });
        UCCidade::Alterar(fonte());
        // Without this check, a window that never opened would skip every comparison in the
        // callback and still pass.
        QVERIFY(cadastro.ran());
        QCOMPARE(vistos, QStringList({"Valor Digitado Incorretamente", "Valor Digitado Incorretamente",
                                      "Operação Cancelada Com Sucesso!"}));
        QCOMPARE(codigoIbge(2), 3550308);
        QCOMPARE(historicos(), historicosAntes);
        // For example, "1,5" must appear as "\"1,5\" em \"Código IBGE\"" in the log.
        QVERIFY(registro().contains(QStringLiteral("\"%1\" em \"Código IBGE\"").arg(digitado)));
    }

    // F9 on the field holding a refused value: one message, the focus stays, nothing saved.
    void theFunctionKeyRefusesOnce()
    {
        QVERIFY(lista().locate(QStringLiteral("codcidade"), 2));
        ScriptedDialogs dialogs;
        // The second answer covers whatever alert F10 brings. It is left out of vistos, which is
        // read before F10.
        dialogs.answerAlerta(true).answerAlerta(true);
        QStringList vistos;
        NextModal<TFCadastroCidade> cadastro([&](TFCadastroCidade& j) {
            ativa(j);
            digitaEm(j.edtCodigoIBGE, QStringLiteral("1,5"));
            QTest::keyClick(j.edtCodigoIBGE, Qt::Key_F9);
            // Read right after F9, so exactly one refusal means the key did not also trigger a
            // second check.
            vistos = dialogs.alertTexts();
            QCOMPARE(j.focusWidget(), j.edtCodigoIBGE);
            QTest::keyClick(j.edtCodigoIBGE, Qt::Key_F10);
        });
        UCCidade::Alterar(fonte());
        QCOMPARE(vistos, QStringList{"Valor Digitado Incorretamente"});
        QCOMPARE(codigoIbge(2), 3550308);
    }

    // A corrected value is saved by a click; the navigation buttons save first, silently.
    void aCorrectedValueIsSavedByAClick()
    {
        QVERIFY(lista().locate(QStringLiteral("codcidade"), 1));
        ScriptedDialogs dialogs;
        // One answer only: the navigation save that follows the correction raises no alert.
        dialogs.answerAlerta(true);
        NextModal<TFCadastroCidade> cadastro([&](TFCadastroCidade& j) {
            ativa(j);
            digitaEm(j.edtCodigoIBGE, QStringLiteral("1,5"));
            QTest::keyClick(j.edtCodigoIBGE, Qt::Key_Tab);
            QTRY_COMPARE(j.focusWidget(), j.edtCodigoIBGE);
            j.edtCodigoIBGE->selectAll();
            QTest::keyClicks(j.edtCodigoIBGE, QStringLiteral("5103404"));
            clica(j.BtnProximo);
            QVERIFY(j.isVisible());
            // Moving to city 2 and showing its code 3550308 proves Próximo both saved and
            // navigated.
            QCOMPARE(lista().fieldByName(QStringLiteral("codcidade")).asInteger(), 2);
            QCOMPARE(j.edtCodigoIBGE->text(), QStringLiteral("3550308"));
            clica(j.BtnSair);
        });
        UCCidade::Alterar(fonte());
        QCOMPARE(dialogs.alertTexts(), QStringList{"Valor Digitado Incorretamente"});
        // City 1 has the corrected code, so the save happened on Próximo before the move, not on
        // Sair.
        QCOMPARE(codigoIbge(1), 5103404);
    }

    // The server gone while the window is open: the user reads what happened in Portuguese,
    // keeps what was typed, and the next click saves it.
    void aLostConnectionKeepsTheWindowAndTheValues()
    {
        QVERIFY(lista().locate(QStringLiteral("codcidade"), 3));
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(true).answerAlerta(true);
        QStringList vistos;
        NextModal<TFCadastroCidade> cadastro([&](TFCadastroCidade& j) {
            ativa(j);
            digitaEm(j.edtCidade, QStringLiteral("Sinop Nova"));
            // The pid belongs to the windows' own connection. The test's separate connection then
            // kills that backend, waiting up to 5000 ms, so the next Confirmar meets a dead
            // connection.
            const QVariant pid = DMConexao().DBPostgres().scalar(QStringLiteral("select pg_backend_pid()"));
            banco(QStringLiteral("select pg_terminate_backend(%1, 5000)").arg(pid.toInt()));
            clica(j.BtnConfirmar);
            vistos = dialogs.alertTexts();
            QVERIFY(j.isVisible());
            QCOMPARE(j.edtCidade->text(), QStringLiteral("Sinop Nova"));
            // The second click must reconnect and save. That yields the success alert checked
            // after the window closes.
            clica(j.BtnConfirmar);
        });
        UCCidade::Alterar(fonte());
        QCOMPARE(vistos, QStringList{"A conexão com o banco de dados foi perdida. Tente novamente."});
        QCOMPARE(dialogs.alertTexts().last(), QStringLiteral("Operação realizada com sucesso!"));
        QCOMPARE(banco(QStringLiteral("select nomecidade from cidade where codcidade = 3")).toString(),
                 QStringLiteral("Sinop Nova"));
        // The prefix matches both "terminating" and "terminated" in the server's message.
        QVERIFY(registro().contains(QStringLiteral("terminat")));
    }

    // A city held by another program: the save gives up after the lock time-out instead of
    // freezing the window, says so, and the user's values stay for another try.
    void aRecordLockedElsewhereIsSaidSo()
    {
        // A second connection from the same server settings. While trava lives its transaction
        // stays open, and the for update keeps row 1 locked against the window.
        Connection outro(testServerSettings(m_sessao->banco()));
        auto trava = std::make_unique<TransactionScope>(outro);
        outro.exec(QStringLiteral("select 1 from cidade where codcidade = 1 for update"));
        QVERIFY(lista().locate(QStringLiteral("codcidade"), 1));
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(true).answerAlerta(true);
        QStringList vistos;
        NextModal<TFCadastroCidade> cadastro([&](TFCadastroCidade& j) {
            ativa(j);
            digitaEm(j.edtCidade, QStringLiteral("Cuiaba Travada"));
            clica(j.BtnConfirmar);
            vistos = dialogs.alertTexts();
            QVERIFY(j.isVisible());
            QCOMPARE(j.edtCidade->text(), QStringLiteral("Cuiaba Travada"));
            // Ending the transaction releases the lock, so the next Confirmar can save the same
            // typed value.
            trava.reset();
            clica(j.BtnConfirmar);
        });
        UCCidade::Alterar(fonte());
        QCOMPARE(vistos, QStringList{"O registro está em uso por outro usuário. Aguarde e tente novamente."});
        QCOMPARE(banco(QStringLiteral("select nomecidade from cidade where codcidade = 1")).toString(),
                 QStringLiteral("Cuiaba Travada"));
    }

    // "Excluir" clicked in the list: the row goes with its history; when reading the list
    // again fails after the deletion committed, the user is not told it failed.
    void aDeletionClickedInTheListIsReportedAsItWent()
    {
        // Rows 10 and 11 exist only for this test. The trigger is deferred, so it fires at commit
        // and only when row 11 is deleted. Renaming regiao then makes the list's read after that
        // commit fail, while the deletion of row 10 goes through normally.
        banco(QStringLiteral(
            "insert into cidade (codcidade, nomecidade, uf) values (10, 'Dez', 'MT'), (11, 'Onze', 'MT');"
            // Once a deletion commits, the list's statement no longer runs.
            "create function quebra_lista() returns trigger language plpgsql as $$ begin"
            " alter table cidade rename column regiao to regiao_antiga; return null; end $$;"
            "create constraint trigger quebra_lista after delete on cidade deferrable initially deferred"
            " for each row when (old.codcidade = 11) execute function quebra_lista()"));
        ScriptedDialogs dialogs;
        // Both answers accept the deletion question. Any error alert would appear in vistos and
        // fail the comparison.
        dialogs.answerAlerta(true).answerAlerta(true); // the two questions
        QStringList vistos;
        NextModal<TFListaCidade> listaCidades([&](TFListaCidade& janela) {
            ativa(janela);
            // Locating on the grid's own query selects the row BtnApagar removes.
            QVERIFY(janela.DGLista->query()->locate(QStringLiteral("codcidade"), 10));
            clica(janela.BtnApagar);
            QVERIFY(!janela.DGLista->query()->locate(QStringLiteral("codcidade"), 10));
            // After the first deletion row 11 becomes current, so the second click deletes it and
            // sets off the trigger.
            QVERIFY(janela.DGLista->query()->locate(QStringLiteral("codcidade"), 11));
            clica(janela.BtnApagar);
            vistos = dialogs.alertTexts();
            clica(janela.BtnSair);
        });
        UCCidade::ChamaLista();
        // A failed check in the callback returns only from the lambda, so this restore still runs
        // before the comparisons below and leaves the table as other code expects it.
        banco(QStringLiteral("drop trigger quebra_lista on cidade; drop function quebra_lista();"
                             "alter table cidade rename column regiao_antiga to regiao"));
        QCOMPARE(vistos, QStringList({"Deseja Excluir O Registro Selecionado?",
                                      "Deseja Excluir O Registro Selecionado?"}));
        QCOMPARE(banco(QStringLiteral("select count(*) from cidade where codcidade in (10, 11)")).toInt(), 0);
        // Two 'Exclusão' history rows show the second deletion committed even though reading the
        // list again failed.
        QCOMPARE(
            banco(QStringLiteral("select count(*) from historicoregistro where tipoalteracao = 'Exclusão'"
                                 " and codregistro in (10, 11)"))
                .toInt(),
            2);
        // The failed read of the list is logged, naming the renamed column.
        QVERIFY(registro().contains(QStringLiteral("regiao")));
    }
};

// QTEST_MAIN creates the application and runs the private slots in declaration order.
QTEST_MAIN(TestCidadeCliques)
#include "tst_cidadecliques.moc"
