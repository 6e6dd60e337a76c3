/*
 * Qt Test suite that runs the form-checking helpers against a PostgreSQL test database:
 * required-field checks, duplicate detection through TestaCampoDuplicado and
 * VerificaRegistroExistente, giving keys back to the cidade sequence with AtualizaSequencia,
 * PesquisaPadrao lookups and PreencheParametro. initTestCase creates the database and connects
 * once, and init rebuilds cidade as four rows with codes 1 to 4 before every test, so expected
 * codes and messages stay fixed. The helpers open queries on the shared DMConexao connection.
 * ScriptedDialogs answers each alert and records its text, so every test asserts both the result
 * and what the user was told.
 */
#include "ApoioConexao.h"
#include "ScriptedDialogs.h"
#include "TestDatabase.h"
#include "controls/TDBEditC.h"
#include "controls/TDBLookupComboBoxC.h"
#include "database/TDMConexao.h"
#include "database/cFuncoesConexaoBanco.h"
#include "forms/PesquisaPadrao.h"
#include "forms/Sequencia.h"
#include "forms/VerificacaoCampos.h"
#include "platform/data/DataSource.h"

#include <QDialog>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

class TestVerificacaoCampos : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_banco;
    // Built from the ini file of m_banco's database, so cleanupTestCase releases it before
    // m_banco.
    std::unique_ptr<AmbienteConexao> m_ambiente;

    // ConectarBanco and SelecionaBanco in initTestCase point this connection at the test database,
    // and every helper and fixture uses it.
    Connection& conexao() { return DMConexao().DBPostgres(); }

    // Returns the query already open. The caller owns it and must keep it alive while any
    // DataSource built on it is in use.
    std::unique_ptr<Query> abre(const QString& sql)
    {
        auto q = std::make_unique<Query>(conexao());
        q->setSql(sql);
        q->open();
        return q;
    }

    // The display labels are the words the duplicate messages use: "Cidade" and "Código" appear in
    // the expected texts of duplicates_data.
    std::unique_ptr<Query> cidades()
    {
        auto q = abre(QStringLiteral("select * from cidade order by codcidade"));
        q->setDisplayLabel(QStringLiteral("nomecidade"), QStringLiteral("Cidade"));
        q->setDisplayLabel(QStringLiteral("codcidade"), QStringLiteral("Código"));
        q->setCachedUpdates(true);
        return q;
    }

    // nextval consumes the key it returns, so each call moves the sequence on by one: two calls in
    // a row give 1 and then 2 in everyLastRowDeletedGivesItsKeyBack.
    qint64 proximoCodigo()
    {
        return conexao().scalar(QStringLiteral("select nextval('cidade_codcidade_seq')")).toLongLong();
    }

private slots:
    void initTestCase()
    {
        m_banco = std::make_unique<TestDatabase>(TestDatabase::Template::Current);
        m_ambiente = std::make_unique<AmbienteConexao>(arquivoIniTeste(m_banco->name()));
        // Failing here stops the suite before any test runs against an unconnected database.
        QVERIFY(ConectarBanco());
        SelecionaBanco(m_banco->name());
    }

    void cleanupTestCase()
    {
        m_ambiente.reset();
        m_banco.reset();
    }

    void init()
    {
        // emitente is emptied first because its rows hold a codcidade. The restart makes the four
        // inserts take codes in order: Cuiaba 1, Sinop 2, Alta Floresta D'Oeste 3, Bom Jesus 4.
        // The doubled quote is SQL's escape for the apostrophe.
        conexao().exec(QStringLiteral(
            "delete from emitente; delete from cidade; alter sequence cidade_codcidade_seq restart;"
            "insert into cidade (nomecidade, uf) values ('Cuiaba', 'MT'), ('Sinop', 'MT'),"
            " ('Alta Floresta D''Oeste', 'RO'), ('Bom Jesus', 'PI')"));
    }

    void requiredFieldsAreCheckedInOrder()
    {
        auto emitentes = abre(QStringLiteral("select * from emitente"));
        auto lista = abre(QStringLiteral("select codcidade, nomecidade from cidade order by nomecidade"));
        QDialog form;
        auto* layout = new QVBoxLayout(&form);
        auto* dados = new DataSource(emitentes.get(), &form);
        // The name DSTabela makes this the form's register source, whose state the check consults.
        // Renaming it later removes that role.
        dados->setObjectName(QStringLiteral("DSTabela"));
        DataSource listaCidades(lista.get());
        const auto edit = [&](const QString& campo) {
            auto* e = new TDBEditC(&form);
            e->setDataSource(dados);
            e->setDataField(campo);
            // Marks the control as required. Controls are added to the layout in the order
            // razaosocial, numero, cidade, which is also the order they are checked in.
            e->set_01Obrigatorio(true);
            layout->addWidget(e);
            return e;
        };
        TDBEditC* razao = edit(QStringLiteral("razaosocial"));
        TDBEditC* numero = edit(QStringLiteral("numero"));
        auto* cidade = new TDBLookupComboBoxC(&form);
        cidade->setListSource(&listaCidades);
        cidade->setKeyField(QStringLiteral("codcidade"));
        cidade->setListField(QStringLiteral("nomecidade"));
        cidade->setDataSource(dados);
        cidade->setDataField(QStringLiteral("codcidade"));
        cidade->set_01Obrigatorio(true);
        layout->addWidget(cidade);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));

        ScriptedDialogs dialogs;
        // The table is still browsing, so the check fails and no alert is scripted. The final
        // count of two alerts confirms that nothing was shown here.
        QVERIFY(!VerificaCamposObrigatorios(&form)); // browsing: refused without a word
        emitentes->append();
        // One alert is answered for the empty razaosocial. Focus then goes to it as the first
        // empty required control, ahead of numero and cidade.
        dialogs.answerAlerta(true);
        QVERIFY(!VerificaCamposObrigatorios(&form));
        QVERIFY(razao->hasFocus());
        emitentes->fieldByName(QStringLiteral("razaosocial")).setValue(QStringLiteral("Loja"));
        emitentes->fieldByName(QStringLiteral("numero")).setValue(QStringLiteral("10"));
        // Code 2 is Sinop, so the lookup shows that name through listaCidades.
        emitentes->fieldByName(QStringLiteral("codcidade")).setValue(2);
        QCOMPARE(cidade->currentText(), QStringLiteral("Sinop"));
        QVERIFY(VerificaCamposObrigatorios(&form));
        // Clearing the lookup empties codcidade again, so the check fails on cidade and moves
        // focus there.
        cidade->Limpar1->trigger(); // chosen, then cleared
        dialogs.answerAlerta(true);
        QVERIFY(!VerificaCamposObrigatorios(&form));
        QVERIFY(cidade->hasFocus());
        QCOMPARE(dialogs.alertTexts(), QStringList(2, QStringLiteral("Verifique Os Campos Em Negrito!")));
        Q_UNUSED(numero);

        // Without a source named DSTabela the browsing state is no longer consulted, so after
        // cancel the empty controls still refuse, this time with an alert.
        dados->setObjectName(QStringLiteral("outro")); // no register source: the controls alone decide
        emitentes->cancel();
        dialogs.answerAlerta(true);
        QVERIFY(!VerificaCamposObrigatorios(&form));
    }

    // Bom Jesus (code 4) has no state here. A new row is in the state `uf`.
    void duplicates_data()
    {
        QTest::addColumn<bool>("novo");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<bool>("porUf");
        QTest::addColumn<QVariant>("uf");
        QTest::addColumn<QString>("mensagem"); // empty: no duplicate
        // semUf is a null QVariant and stands for a city with no state.
        const QVariant rs(QStringLiteral("RS")), semUf;
        // Case is ignored: SINOP matches Sinop, code 2, and the message repeats the value as
        // typed.
        QTest::newRow("capitals match") << true << "nomecidade" << QVariant("SINOP") << false << rs
                                        << "Cidade SINOP já Informado no Código 2";
        QTest::newRow("apostrophe") << true << "nomecidade" << QVariant("alta floresta d'oeste") << false
                                    << rs << "Cidade alta floresta d'oeste já Informado no Código 3";
        // The new row holds key 4, which Bom Jesus already has, so the key field reports a
        // duplicate against code 4.
        QTest::newRow("a new row compares its key too")
            << true << "codcidade" << QVariant(4) << false << rs << "Código 4 já Informado no Código 4";
        // Cuiaba is edited to cuiaba. The only match is the row being edited, which is excluded,
        // so there is no message.
        QTest::newRow("the edited row is left out")
            << false << "nomecidade" << QVariant("cuiaba") << false << rs << "";
        QTest::newRow("edited into another row's name") << false << "nomecidade" << QVariant("Sinop") << false
                                                        << rs << "Cidade Sinop já Informado no Código 2";
        // With the state as parent, Sinop in RS does not clash with Sinop in MT.
        QTest::newRow("same name in another state")
            << true << "nomecidade" << QVariant("Sinop") << true << rs << "";
        QTest::newRow("same name in the same state")
            << true << "nomecidade" << QVariant("sinop") << true << QVariant("MT")
            << "Cidade sinop já Informado no Código 2";
        // No parent value: compared with the other rows that have none, and only with them.
        QTest::newRow("no state, a city without state")
            << true << "nomecidade" << QVariant("BOM JESUS") << true << semUf
            << "Cidade BOM JESUS já Informado no Código 4";
        QTest::newRow("no state, a city of a state")
            << true << "nomecidade" << QVariant("Sinop") << true << semUf << "";
        QTest::newRow("a state, a city without state")
            << true << "nomecidade" << QVariant("Bom Jesus") << true << QVariant("PI") << "";
    }

    void duplicates()
    {
        QFETCH(bool, novo);
        QFETCH(QString, campo);
        QFETCH(QVariant, valor);
        QFETCH(bool, porUf);
        QFETCH(QVariant, uf);
        QFETCH(QString, mensagem);
        // Makes Bom Jesus the only row with no state, for the last three rows of the table.
        conexao().exec(QStringLiteral("update cidade set uf = null where codcidade = 4"));
        auto q = cidades();
        // A new row takes the state from the table row. Edit stays on the first row by codcidade,
        // which is Cuiaba.
        if (novo) {
            q->append();
            q->fieldByName(QStringLiteral("uf")).setValue(uf);
        } else {
            q->edit(); // Cuiaba, code 1
        }
        q->fieldByName(campo).setValue(valor);
        ScriptedDialogs dialogs;
        // An alert is scripted only when a duplicate is expected, so an unexpected alert shows up
        // in the alertTexts comparison.
        if (!mensagem.isEmpty())
            dialogs.answerAlerta(true);
        // The state field is passed as parent only when porUf is set; nullptr compares against
        // every row. The result is true when no other row holds the value.
        const bool livre = TestaCampoDuplicado(
            QStringLiteral("cidade"), porUf ? q->findField(QStringLiteral("uf")) : nullptr,
            q->fieldByName(QStringLiteral("codcidade")), q->fieldByName(campo));
        QCOMPARE(livre, mensagem.isEmpty());
        QCOMPARE(dialogs.alertTexts(), mensagem.isEmpty() ? QStringList{} : QStringList{mensagem});
    }

    void duplicateFieldOfAFormIsFocused()
    {
        auto q = cidades();
        QDialog form;
        auto* layout = new QVBoxLayout(&form);
        DataSource dados(q.get());
        auto* uf = new TDBEditC(&form);
        auto* nome = new TDBEditC(&form);
        for (auto [e, campo] : {std::pair{uf, "uf"}, std::pair{nome, "nomecidade"}}) {
            e->setDataSource(&dados);
            e->setDataField(QString::fromLatin1(campo));
            layout->addWidget(e);
        }
        // Only nome is flagged for the duplicate check, so uf never takes part on its own.
        nome->set_04VerificaDuplicado(true);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Focus starts on uf so the test can see the check move it to nome.
        uf->setFocus();
        q->append();
        q->fieldByName(QStringLiteral("uf")).setValue(QStringLiteral("PI"));
        // In this test Bom Jesus keeps state PI, so "bom jesus" in PI clashes with code 4.
        q->fieldByName(QStringLiteral("nomecidade")).setValue(QStringLiteral("bom jesus"));
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(true);
        QVERIFY(!VerificaRegistroExistente(QStringLiteral("cidade"), QStringLiteral("codcidade"),
                                           QStringLiteral("uf"), &form));
        QVERIFY(nome->hasFocus());
        // No RS city is called Bom Jesus, so the same name now passes.
        q->fieldByName(QStringLiteral("uf")).setValue(QStringLiteral("RS"));
        QVERIFY(VerificaRegistroExistente(QStringLiteral("cidade"), QStringLiteral("codcidade"),
                                          QStringLiteral("uf"), &form));
    }

    // Keys 1 to 4 are taken when each row starts; `sorteados` more are drawn by register windows
    // (the sequence serves every session alike), then one key is given back, its row deleted first
    // when `apaga`.
    void sequenceGivesBackOnlyTheLastKeyDrawn_data()
    {
        QTest::addColumn<int>("sorteados");
        QTest::addColumn<bool>("apaga");
        QTest::addColumn<qint64>("devolvido");
        QTest::addColumn<qint64>("proximo");
        // A single draw takes 5. Giving 5 back makes it the next key again.
        QTest::newRow("the one key drawn, cancelled") << 1 << false << qint64(5) << qint64(5);
        // A drew 5, B drew 6: B cancels and 6 comes back; A's 5 is never handed out again.
        QTest::newRow("the later of two windows cancels") << 2 << false << qint64(6) << qint64(6);
        // A cancels 5 after B drew 6: the sequence stays at 6.
        QTest::newRow("the earlier of two windows cancels") << 2 << false << qint64(5) << qint64(7);
        // Code 4 is the last key drawn, so deleting it and giving it back makes 4 the next key.
        QTest::newRow("the highest code deleted") << 0 << true << qint64(4) << qint64(4);
        // Code 2 is not the last key drawn, so the sequence stays at 5.
        QTest::newRow("a lower code deleted") << 0 << true << qint64(2) << qint64(5);
        // The draw took 5 after code 4, so 4 is no longer the last key drawn. The sequence stays
        // and the next draw gives 6.
        QTest::newRow("the highest code deleted after a draw") << 1 << true << qint64(4) << qint64(6);
        // 9 was never drawn, so nothing changes.
        QTest::newRow("a key never drawn") << 0 << false << qint64(9) << qint64(5);
    }

    void sequenceGivesBackOnlyTheLastKeyDrawn()
    {
        QFETCH(int, sorteados);
        QFETCH(bool, apaga);
        QFETCH(qint64, devolvido);
        QFETCH(qint64, proximo);
        // A second session on the same database plays the part of another register window.
        Connection outraJanela(m_banco->settings());
        for (int i = 0; i < sorteados; ++i)
            (i % 2 ? outraJanela : conexao()).exec(QStringLiteral("select nextval('cidade_codcidade_seq')"));
        if (apaga)
            conexao().exec(QStringLiteral("delete from cidade where codcidade = :c"),
                           {{QStringLiteral("c"), devolvido}});
        AtualizaSequencia(QStringLiteral("cidade"), QStringLiteral("codcidade"), devolvido);
        QCOMPARE(proximoCodigo(), proximo);
    }

    // The last rows deleted one after the other each give their key back, down to the first.
    void everyLastRowDeletedGivesItsKeyBack()
    {
        for (qint64 codigo = 4; codigo >= 1; --codigo) {
            conexao().exec(QStringLiteral("delete from cidade where codcidade = :c"),
                           {{QStringLiteral("c"), codigo}});
            AtualizaSequencia(QStringLiteral("cidade"), QStringLiteral("codcidade"), codigo);
        }
        // Rows 4, 3, 2 and 1 were each the last key when given back, so the sequence rewinds to 1.
        // This call draws 1.
        QCOMPARE(proximoCodigo(), 1);
        // 1 was just drawn by proximoCodigo and no row holds it, so giving it back makes 1 next
        // again.
        AtualizaSequencia(QStringLiteral("cidade"), QStringLiteral("codcidade"), 1);
        QCOMPARE(proximoCodigo(), 1);
        // Drawn and not given back: the next draw follows it.
        QCOMPARE(proximoCodigo(), 2);
    }

    void aRefusedNameIsLoggedAndShown()
    {
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(true);
        // A column name carrying a second statement is refused. One alert is shown, a log entry
        // names the function, and the sequence stays at 5.
        AtualizaSequencia(QStringLiteral("cidade"), QStringLiteral("codcidade; drop table cidade"), 4);
        QCOMPARE(dialogs.alertTexts().size(), 1);
        QVERIFY(m_ambiente->log().contains(QStringLiteral("AtualizaSequencia")));
        QCOMPARE(proximoCodigo(), 5);
    }

    void searchResultIsFoundAndChosen()
    {
        auto q = cidades();
        DataSource dados(q.get());
        // Row 20 is inserted by another session after q was opened, so finding it shows that
        // PesquisaPadrao reaches rows that are not in the query's loaded rows.
        Connection outra(m_banco->settings());
        outra.exec(
            QStringLiteral("insert into cidade (codcidade, nomecidade, uf) values (20, 'Nova', 'MT')"));
        PesquisaPadrao(QStringLiteral("codcidade"), 20, &dados);
        QCOMPARE(q->fieldByName(QStringLiteral("nomecidade")).asString(), QStringLiteral("Nova"));
        // A zero code leaves the table on its current row, which is still 20.
        PesquisaPadrao(QStringLiteral("codcidade"), 0, &dados);
        QCOMPARE(q->fieldByName(QStringLiteral("codcidade")).asInteger(), 20);

        auto emitentes = abre(QStringLiteral("select * from emitente"));
        emitentes->append();
        DataSource dadosEmitente(emitentes.get());
        auto lista = abre(QStringLiteral("select codcidade, nomecidade from cidade order by nomecidade"));
        DataSource listaCidades(lista.get());
        TDBLookupComboBoxC cidade;
        cidade.setListSource(&listaCidades);
        cidade.setKeyField(QStringLiteral("codcidade"));
        cidade.setListField(QStringLiteral("nomecidade"));
        cidade.setDataSource(&dadosEmitente);
        cidade.setDataField(QStringLiteral("codcidade"));
        outra.exec(
            QStringLiteral("insert into cidade (codcidade, nomecidade, uf) values (21, 'Novissima', 'MT')"));
        // The combo overload finds row 21, inserted after lista was opened, shows its name and
        // writes its code into emitente's codcidade.
        PesquisaPadrao(21, &cidade);
        QCOMPARE(cidade.currentText(), QStringLiteral("Novissima"));
        QCOMPARE(emitentes->fieldByName(QStringLiteral("codcidade")).asInteger(), 21);
    }

    void detailFollowsItsMaster()
    {
        auto mestre = cidades();
        // Sinop, code 2, is in state MT.
        mestre->locate(QStringLiteral("codcidade"), 2);
        auto detalhe = std::make_unique<Query>(conexao());
        detalhe->setSql(QStringLiteral("select count(*) as n from cidade where uf = :uf"));
        DataSource dm(mestre.get()), dd(detalhe.get());
        // Fills :uf from the master's current row and opens the detail. Two cities are in MT:
        // Cuiaba and Sinop.
        PreencheParametro(&dd, &dm);
        QCOMPARE(detalhe->param(QStringLiteral("uf")).toString(), QStringLiteral("MT"));
        QCOMPARE(detalhe->fieldByName(QStringLiteral("n")).asInteger(), 2);
    }
};

// QTEST_MAIN creates a QApplication here because the tests show widgets.
QTEST_MAIN(TestVerificacaoCampos)
#include "tst_verificacaocampos.moc"
