/*
 * Tests the city module by calling UCCidade against a test database seeded with three cities, keys
 * 1 to 3, and the key sequence at 3. The register window is driven with typed keys and clicks, and
 * ScriptedDialogs answers messages in order and records their texts. The slots run in declaration
 * order and share both the database and DMCidade's list query. Several of them set the key
 * sequence or the list's sort for the ones that follow. Each checks the table, the history rows
 * and the list's current row.
 */
#include "ApoioModulos.h"
#include "ScriptedDialogs.h"
#include "SessaoTeste.h"
#include "controls/TDBComboBoxC.h"
#include "controls/TDBEditC.h"
#include "database/ModulosDados.h"
#include "modules/cidade/TDMCidade.h"
#include "modules/cidade/TFCadastroCidade.h"
#include "modules/cidade/UCCidade.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"

#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <memory>

class TestCidade : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessaoTeste> m_sessao;

    QVariant consultaBanco(const QString& sql) { return consulta(m_sessao->banco(), sql); }
    Query& lista() { return DMCidade().QListaCidade(); }
    DataSource* fonte() { return DMCidade().DSListaCidade(); }
    // Counts history rows of module Cidade with the given change type.
    int historicos(const QString& tipo)
    {
        return consulta(m_sessao->banco(),
                        QStringLiteral("select count(*) from historicoregistro where modulo = 'Cidade' and "
                                       "tipoalteracao = :t"),
                        {{QStringLiteral("t"), tipo}})
            .toInt();
    }
    // Types a new city into the register window and confirms it with F9.
    static void digitaCidade(TFCadastroCidade& janela, const QString& nome, const QString& uf,
                             const QString& ibge)
    {
        QTest::keyClicks(janela.edtCidade, nome);
        // Setting the text alone is not a user's choice; emitting activated lets the form react as
        // it would to one.
        janela.cbUF->setCurrentText(uf);
        Q_EMIT janela.cbUF->activated(janela.cbUF->currentIndex());
        janela.edtCodigoIBGE->setFocus();
        QTest::keyClicks(janela.edtCodigoIBGE, ibge);
        QTest::keyClick(janela.edtCodigoIBGE, Qt::Key_F9);
    }

private slots:
    void initTestCase()
    {
        m_sessao = std::make_unique<SessaoTeste>();
        m_sessao->entraComoCaixa();
        // Three cities with keys 1 to 3, and the sequence at 3, so the first new city draws 4.
        consultaBanco(QStringLiteral("delete from emitente; delete from cidade;"
                                     "insert into cidade (codcidade, nomecidade, uf, codigomunicipio) values"
                                     " (1, 'Bom Jesus', 'PI', 2201903), (2, 'Cuiaba', 'MT', 5103403),"
                                     " (3, 'Sinop', 'MT', 5107909);"
                                     "select setval('cidade_codcidade_seq', 3)"));
        lista().open();
    }

    void cleanupTestCase() { m_sessao.reset(); }

    void aNewCityIsSavedWithItsHistory()
    {
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(true); // "Operação realizada com sucesso!"
        NextModal<TFCadastroCidade> cadastro([](TFCadastroCidade& j) {
            // The code is the key already drawn, 4, and cannot be typed over.
            QVERIFY(j.edtCodigo->isReadOnly());
            QCOMPARE(j.edtCodigo->text(), QStringLiteral("4"));
            // Same name as city 1, but another state, so it is accepted.
            digitaCidade(j, QStringLiteral("Bom Jesus"), QStringLiteral("RS"), QStringLiteral("4302402"));
        });
        UCCidade::Novo(fonte());
        QCOMPARE(dialogs.alertTexts(), QStringList{"Operação realizada com sucesso!"});
        QCOMPARE(consultaBanco(QStringLiteral("select uf from cidade where codcidade = 4")).toString(),
                 QStringLiteral("RS"));
        QCOMPARE(historicos(QStringLiteral("Inserção")), 1);
        // The list moves to the new row.
        QCOMPARE(lista().fieldByName(QStringLiteral("codcidade")).asInteger(), 4);
    }

    void aNameIsUniqueWithinItsState()
    {

        ScriptedDialogs dialogs;
        dialogs.answerAlerta(true).answerAlerta(true);
        NextModal<TFCadastroCidade> cadastro([](TFCadastroCidade& j) {
            // A name differing from city 1 in case alone clashes within PI; the window stays open
            // with the focus back on the name.
            digitaCidade(j, QStringLiteral("BOM JESUS"), QStringLiteral("PI"), QStringLiteral("1"));
            QVERIFY(j.isVisible());
            QCOMPARE(j.focusWidget(), j.edtCidade);
            QTest::keyClick(&j, Qt::Key_F10);
        });
        UCCidade::Novo(fonte());
        // The message names the existing city's code.
        QCOMPARE(dialogs.alertTexts(), QStringList({"Cidade BOM JESUS já Informado no Código 1",
                                                    "Operação Cancelada Com Sucesso!"}));
        // The abandoned key is given back.
        QCOMPARE(consultaBanco(QStringLiteral("select nextval('cidade_codcidade_seq')")).toInt(), 5);
        // The nextval above drew the given-back 5; setting the sequence to 4 makes 5 the next key
        // again.
        consultaBanco(QStringLiteral("select setval('cidade_codcidade_seq', 4)"));
    }

    void aRefusedSaveKeepsTheRecordEditable()
    {
        // Any save of the name "Proibida" is refused by the server from here on.
        consultaBanco(
            QStringLiteral("alter table cidade add constraint semproibida check (nomecidade <> 'Proibida')"));
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(true).answerAlerta(true);
        bool editavel = false;
        NextModal<TFCadastroCidade> cadastro([&](TFCadastroCidade& j) {
            lista().locate(QStringLiteral("codcidade"), 3);
            j.edtCidade->setFocus();
            j.edtCidade->selectAll();
            QTest::keyClicks(j.edtCidade, QStringLiteral("Proibida"));
            QTest::keyClick(j.edtCidade, Qt::Key_F9);
            // The refused save keeps the window open, the table in Edit and the typed name.
            editavel = j.isVisible() && DMCidade().TabCidade().state() == Query::State::Edit &&
                       j.edtCidade->text() == QStringLiteral("Proibida");
            QTest::keyClick(&j, Qt::Key_F10);
        });
        lista().locate(QStringLiteral("codcidade"), 3);
        UCCidade::Alterar(fonte());
        QVERIFY(editavel);
        QCOMPARE(dialogs.alertTexts().size(), 2);
        // The first message carries the server's error, which names the constraint.
        QVERIFY(dialogs.alertTexts().first().contains(QStringLiteral("semproibida")));
        // Nothing was saved, so no change history and city 3 is still "Sinop".
        QCOMPARE(historicos(QStringLiteral("Alteração")), 0);
        QCOMPARE(
            consultaBanco(QStringLiteral("select nomecidade from cidade where codcidade = 3")).toString(),
            QStringLiteral("Sinop"));
        consultaBanco(QStringLiteral("alter table cidade drop constraint semproibida"));
    }

    // When the row was deleted by another session between reading the list and acting on it, both
    // change and delete say so.
    void rowsGoneMeanwhileAreSaidSo_data()
    {
        QTest::addColumn<bool>("excluir");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("change") << false << "Não Existe Informação A Ser Alterada!";
        QTest::newRow("delete") << true << "Não Existe Informação A Ser Excluída!";
    }

    void rowsGoneMeanwhileAreSaidSo()
    {
        QFETCH(bool, excluir);
        QFETCH(QString, mensagem);
        consultaBanco(
            QStringLiteral("insert into cidade (codcidade, nomecidade, uf) values (90, 'Fantasma', 'MT')"));
        lista().refresh();
        QVERIFY(lista().locate(QStringLiteral("codcidade"), 90));
        consultaBanco(QStringLiteral("delete from cidade where codcidade = 90")); // another user
        ScriptedDialogs dialogs;
        // Deletion asks first, so it needs one more answer than a change.
        if (excluir)
            dialogs.answerAlerta(true); // the question
        dialogs.answerAlerta(true);
        excluir ? UCCidade::Excluir(fonte()) : UCCidade::Alterar(fonte());
        QCOMPARE(dialogs.alertTexts().last(), mensagem);
        // Row 90 is gone from the list, so the list was read again.
        QVERIFY(!lista().locate(QStringLiteral("codcidade"), 90)); // the list was read again
        // No deletion has run before this test, so any deletion history would come from here.
        QCOMPARE(historicos(QStringLiteral("Exclusão")), 0);
    }

    // A row inserted with the sequence's default key is deleted; as the highest key drawn, that
    // key is given back and nextval returns it again.
    void deletingTheHighestCodeGivesItBack()
    {
        const int codigo =
            consultaBanco(QStringLiteral("insert into cidade (nomecidade, uf) values ('Sorriso', 'MT')"
                                         " returning codcidade"))
                .toInt();
        lista().refresh();
        QVERIFY(lista().locate(QStringLiteral("codcidade"), codigo));
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(true); // the question
        UCCidade::Excluir(fonte());
        QCOMPARE(consulta(m_sessao->banco(),
                          QStringLiteral("select count(*) from cidade where codcidade = :c"),
                          {{QStringLiteral("c"), codigo}})
                     .toInt(),
                 0);
        QCOMPARE(consultaBanco(QStringLiteral("select nextval('cidade_codcidade_seq')")).toInt(), codigo);
    }

    // With rows sorted by code, deleting 3 lands on 2. Deleting 1 has no row above, so the list
    // lands on 2, now the first.
    void aDeletionMovesToTheRowAbove_data()
    {
        QTest::addColumn<int>("excluida");
        QTest::addColumn<int>("destino");
        QTest::newRow("a middle row") << 3 << 2;
        QTest::newRow("the first row") << 1 << 2;
    }

    void aDeletionMovesToTheRowAbove()
    {
        QFETCH(int, excluida);
        QFETCH(int, destino);
        // Sorting by code makes "above" mean the next lower code.
        lista().setIndexFieldNames(QStringLiteral("codcidade"));
        lista().refresh();
        QVERIFY(lista().locate(QStringLiteral("codcidade"), excluida));
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(true);
        UCCidade::Excluir(fonte());
        QCOMPARE(lista().fieldByName(QStringLiteral("codcidade")).asInteger(), destino);
        QVERIFY(!lista().locate(QStringLiteral("codcidade"), excluida));
        // The deletion history is recorded under the deleted code.
        QCOMPARE(consultaBanco(
                     QStringLiteral("select count(*) from historicoregistro where tipoalteracao = 'Exclusão'"
                                    " and codregistro = %1")
                         .arg(excluida))
                     .toInt(),
                 1);
    }

    // Without a sort chosen, the list and the search keep key order: a saved row does not move to
    // the end, so "Próximo" still goes to the row after it.
    void aSavedRowKeepsItsPlaceInAnUnsortedList()
    {
        lista().setIndexFieldNames(QString());
        lista().refresh();
        lista().first();
        const int codigo = lista().fieldByName(QStringLiteral("codcidade")).asInteger();
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(true); // "Operação realizada com sucesso!"
        NextModal<TFCadastroCidade> cadastro([](TFCadastroCidade& j) {
            j.edtCidade->setFocus();
            j.edtCidade->selectAll();
            QTest::keyClicks(j.edtCidade, QStringLiteral("Primeira"));
            QTest::keyClick(j.edtCidade, Qt::Key_F9);
        });
        UCCidade::Alterar(fonte());
        QVERIFY(cadastro.ran());
        // The search window's rows too.
        Query& pesquisa = DMCidade().QPesquisaCidade();
        pesquisa.close();
        pesquisa.open();
        // Both queries must keep ascending code order with the changed row still first.
        for (Query* q : {&lista(), &pesquisa}) {
            QStringList codigos;
            const int chave = q->fieldByName(QStringLiteral("codcidade")).index();
            for (int linha = 0; linha < q->recordCount(); ++linha)
                codigos << q->valueAt(linha, chave).toString();
            QStringList ordenados = codigos;
            // Codes are compared as numbers, since as text "10" would sort before "2".
            std::sort(ordenados.begin(), ordenados.end(),
                      [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
            QCOMPARE(codigos, ordenados);
            QCOMPARE(codigos.first().toInt(), codigo);
        }
        QCOMPARE(lista().fieldByName(QStringLiteral("codcidade")).asInteger(), codigo);
    }

    // The next-row button saves the typed change silently, shows another row and leaves the window
    // open.
    void aNavigationButtonSavesWithoutAMessage()
    {
        lista().setIndexFieldNames(QStringLiteral("codcidade"));
        lista().refresh();
        lista().first();
        const int codigo = lista().fieldByName(QStringLiteral("codcidade")).asInteger();
        const int alteracoes = historicos(QStringLiteral("Alteração"));
        ScriptedDialogs dialogs; // no answer scripted: any message fails the test
        QStringList passos;
        NextModal<TFCadastroCidade> cadastro([&](TFCadastroCidade& j) {
            j.edtCidade->setFocus();
            j.edtCidade->selectAll();
            // digita is used because the name has an accented letter.
            digita(j.edtCidade, QStringLiteral("Cuiabá"));
            QTest::mouseClick(j.BtnProximo, Qt::LeftButton);
            // The three facts go into one string, so a failure shows them all at once; each bool
            // prints as 1 or 0.
            passos << QStringLiteral("aberta:%1 mostra:%2 sair:%3")
                          .arg(j.isVisible())
                          .arg(lista().fieldByName(QStringLiteral("codcidade")).asInteger() != codigo)
                          .arg(j.BtnSair->isVisible());
            QTest::mouseClick(j.BtnSair, Qt::LeftButton);
        });
        UCCidade::Alterar(fonte());
        QCOMPARE(passos, QStringList{"aberta:1 mostra:1 sair:1"});
        QCOMPARE(dialogs.alertTexts(), QStringList{});
        QCOMPARE(
            consultaBanco(QStringLiteral("select nomecidade from cidade where codcidade = %1").arg(codigo))
                .toString(),
            QStringLiteral("Cuiabá"));
        // Exactly one change history row was added by the silent save.
        QCOMPARE(historicos(QStringLiteral("Alteração")), alteracoes + 1);
    }

    void deletingTheLastKeyDrawnGivesItBack()
    {
        const int codigo =
            consultaBanco(QStringLiteral("insert into cidade (nomecidade, uf) values ('Nova Mutum', 'MT') "
                                         "returning codcidade"))
                .toInt();
        lista().refresh();
        QVERIFY(lista().locate(QStringLiteral("codcidade"), codigo));
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(true); // "Deseja Excluir O Registro Selecionado?"
        UCCidade::Excluir(fonte());
        QCOMPARE(consultaBanco(QStringLiteral("select count(*) from cidade where codcidade = %1").arg(codigo))
                     .toInt(),
                 0);
        QCOMPARE(consultaBanco(QStringLiteral("select nextval('cidade_codcidade_seq')")).toInt(), codigo);
        // Sets the sequence back one so the key just given back and redrawn by nextval is drawn
        // again next time.
        consultaBanco(QStringLiteral("select setval('cidade_codcidade_seq', %1)").arg(codigo - 1));
    }

    void deletingTheOnlyCityLeavesAnEmptyList()
    {
        // Keeps only the city with the lowest key.
        consultaBanco(
            QStringLiteral("delete from cidade where codcidade <> (select min(codcidade) from cidade)"));
        lista().refresh();
        QCOMPARE(lista().recordCount(), 1);
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(true);
        UCCidade::Excluir(fonte());
        QCOMPARE(consultaBanco(QStringLiteral("select count(*) from cidade")).toInt(), 0);
        QVERIFY(lista().isActive());
        QCOMPARE(lista().recordCount(), 0);
        // Only the question was shown; emptying the list brings no further message.
        QCOMPARE(dialogs.alertTexts(), QStringList{"Deseja Excluir O Registro Selecionado?"});
    }
};

QTEST_MAIN(TestCidade)
#include "tst_cidade.moc"
