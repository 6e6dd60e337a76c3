/*
 * Tests the sort-order columns module by calling UCCampos_Ordenacao against a test database that
 * has sort order 1 for module Cidade. Each check reads both the ordenacaocampo rows and what the
 * module's list query shows afterwards. A city grid built once over DMCidade's list stands for the
 * calling list, whose visible columns and titles are the choices offered. colunas rewrites the
 * table, resets its key sequence and reopens the list before most tests. Register windows are
 * driven through NextModal, and ScriptedDialogs answers the messages in order and records their
 * texts.
 */
#include "ApoioModulos.h"
#include "ScriptedDialogs.h"
#include "SessaoTeste.h"
#include "TableRows.h"
#include "controls/DBCheckBox.h"
#include "controls/TDBGridC.h"
#include "controls/TDBLookupComboBoxC.h"
#include "modules/cidade/TDMCidade.h"
#include "modules/ordenacao/TDMCampos_Ordenacao.h"
#include "modules/ordenacao/TFCadastroCampos_Ordenacao.h"
#include "modules/ordenacao/UCCampos_Ordenacao.h"
#include "platform/data/DataSource.h"
#include "platform/data/DbError.h"
#include "platform/data/Query.h"

#include <QTest>
#include <memory>

// A sort order's columns: choosing them among the calling list's, their positions, moving them
// up and down, and deleting them.
class TestCamposOrdenacao : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessaoTeste> m_sessao;
    // Lives for the whole run; the first test hides a column and retitles another on it, and later
    // tests depend on restoring them.
    std::unique_ptr<TDBGridC> m_grade;

    QVariant banco(const QString& sql) { return consulta(m_sessao->banco(), sql); }
    // Both reached through DMCampos_Ordenacao on each call, so they always refer to the module's
    // current list.
    Query& lista() { return DMCampos_Ordenacao().QListaCampos_Ordenacao(); }
    DataSource* fonte() { return DMCampos_Ordenacao().DSListaCampos_Ordenacao(); }

    // Sort order 1 with columns A, B, C... at the given positions; the list shows them.
    void colunas(const QList<int>& posicoes)
    {
        // Clears the columns of every sort order so that keys 1..n are free for the rows inserted
        // below.
        banco(QStringLiteral("delete from ordenacaocampo"));
        // Column i gets key i+1 and letter 'A'+i as both field and caption: {2, 5} gives A at
        // position 2 and B at position 5.
        for (int i = 0; i < posicoes.size(); ++i)
            consulta(
                m_sessao->banco(),
                QStringLiteral("insert into ordenacaocampo (codordenacaocampo, codordenacao, campo, caption, "
                               "posicao) values (:k, 1, :c, :c, :p)"),
                {{QStringLiteral("k"), i + 1},
                 {QStringLiteral("c"), QString(QChar('A' + i))},
                 {QStringLiteral("p"), posicoes[i]}});
        // Makes the next key follow the inserted ones: with two rows, setval(…, 2, true) gives 3
        // next; with none, setval(…, 1, false) gives 1 itself.
        banco(QStringLiteral("select setval('ordenacaocampo_codordenacaocampo_seq', %1, %2)")
                  .arg(qMax(1, int(posicoes.size())))
                  .arg(posicoes.isEmpty() ? "false" : "true"));
        abreLista();
    }
    void abreLista()
    {
        // Closing first makes open run the query again for sort order 1, so the list shows the
        // rows just written.
        lista().close();
        lista().setParam(QStringLiteral("codordenacao"), 1);
        lista().open();
    }
    // Gives "caption:position" pairs ordered by position, with ties ordered by key: {1, 1, 2}
    // reads "A:1,B:1,C:2".
    QString ordem()
    {
        return banco(QStringLiteral("select string_agg(caption || ':' || posicao, ',' order by posicao, "
                                    "codordenacaocampo) from ordenacaocampo where codordenacao = 1"))
            .toString();
    }
    // Counts history rows of module Campos_Ordenacao with the given change type.
    int historicos(const QString& tipo)
    {
        return consulta(
                   m_sessao->banco(),
                   QStringLiteral("select count(*) from historicoregistro where modulo = 'Campos_Ordenacao'"
                                  " and tipoalteracao = :t"),
                   {{QStringLiteral("t"), tipo}})
            .toInt();
    }
private slots:
    // Signs in through entraComoCaixa, leaves one city and sort order 1 "Por UF", and opens the
    // city list under the shared grid.
    void initTestCase()
    {
        m_sessao = std::make_unique<SessaoTeste>();
        m_sessao->entraComoCaixa();
        banco(
            QStringLiteral("delete from emitente; delete from cidade;"
                           "insert into cidade (codcidade, nomecidade, uf) values (1, 'Sinop', 'MT');"
                           "insert into ordenacao (codordenacao, modulo, nomeordenacao) values (1, 'Cidade', "
                           "'Por UF')"));
        DMCidade().QListaCidade().open();
        m_grade = std::make_unique<TDBGridC>();
        m_grade->setDataSource(DMCidade().DSListaCidade());
    }

    void cleanupTestCase()
    {
        m_grade.reset();
        m_sessao.reset();
    }

    void theChoicesAreTheColumnsTheListShows()
    {
        // A hidden column must not be offered, so regiao is absent from the expected choices.
        m_grade->setColumnVisible(m_grade->columnOf(QStringLiteral("regiao")), false);
        // Captions reach the server only as a bound value.
        const QString malicioso = QStringLiteral("Nome') as caption; drop table cidade; --");
        // A title carrying a quote and statement text must come back unchanged.
        m_grade->setColumnTitle(m_grade->columnOf(QStringLiteral("nomecidade")), malicioso);
        UCCampos_Ordenacao::MontaCamposOrdenacao(m_grade.get());
        Query& q = DMCampos_Ordenacao().QCamposGrid();
        QCOMPARE(queryRows(q, {QStringLiteral("campo"), QStringLiteral("caption")}),
                 QStringList({"codcidade|Código", "codigomunicipio|Código IBGE", "exterior|Exterior",
                              "nomecidade|" + malicioso, "uf|UF"}));
        // The city table still has its one row, so the title was handled only as data.
        QCOMPARE(banco(QStringLiteral("select count(*) from cidade")).toInt(), 1);

        // With no grid, the choices are emptied rather than kept from the last call.
        UCCampos_Ordenacao::MontaCamposOrdenacao(nullptr);
        QVERIFY(q.isEmpty());
        // Restores the title, because aChangedColumnTakesTheCaptionShown expects "Cidade".
        m_grade->setColumnTitle(m_grade->columnOf(QStringLiteral("nomecidade")), QStringLiteral("Cidade"));
    }

    // The next position is one above the highest and never below 1: none, 0 or -3 give 1, and {2,
    // 5} gives 6 without filling the gap.
    void theNextPositionFollowsTheHighest_data()
    {
        QTest::addColumn<QList<int>>("posicoes");
        QTest::addColumn<int>("proxima");
        QTest::newRow("none") << QList<int>{} << 1;
        QTest::newRow("only zero") << QList<int>{0} << 1;
        QTest::newRow("negative") << QList<int>{-3} << 1;
        QTest::newRow("with a gap") << QList<int>{2, 5} << 6;
    }

    void theNextPositionFollowsTheHighest()
    {
        QFETCH(QList<int>, posicoes);
        QFETCH(int, proxima);
        colunas(posicoes);
        QCOMPARE(UCCampos_Ordenacao::ProximaPosicaoOrdenacao(1), proxima);
    }

    void newColumnsAreChosenAndCheckedBeforeSaving()
    {
        colunas({});
        // regiao was hidden by the first test; it is shown again so the grid is back to all its
        // columns.
        m_grade->setColumnVisible(m_grade->columnOf(QStringLiteral("regiao")), true);
        ScriptedDialogs dialogs;
        // Four answers are needed in this order: the missing-field warning, the save, the
        // duplicate and the cancel.
        dialogs
            .answerAlerta(true)  // "Verifique Os Campos Em Negrito!"
            .answerAlerta(true)  // "Operação realizada com sucesso!"
            .answerAlerta(true)  // the duplicate
            .answerAlerta(true); // "Operação Cancelada Com Sucesso!"
        NextModal<TFCadastroCampos_Ordenacao> cadastro([&](TFCadastroCampos_Ordenacao& j) {
            // CodigoPai is the sort order passed as the second argument below.
            QCOMPARE(j.CodigoPai, 1);
            // Without a column nothing is saved.
            QTest::keyClick(&j, Qt::Key_F9);
            // The window stays open, so the save was refused without a chosen column.
            QVERIFY(j.isVisible());
            escolheNaLista(j.DBLookupComboBoxC1, QStringLiteral("uf"));
            j.ckDecrescente->click();
            QTest::keyClick(&j, Qt::Key_F9);
        });
        UCCampos_Ordenacao::Campos_OrdenacaoNovo(fonte(), 1, m_grade.get());
        // The first column lands at position 1 and takes the caption the grid shows for uf.
        QCOMPARE(ordem(), QStringLiteral("UF:1"));
        QCOMPARE(banco(QStringLiteral("select campo || decrescente from ordenacaocampo")).toString(),
                 QStringLiteral("uftrue"));
        // After saving, the list sits on the new row.
        QCOMPARE(lista().fieldByName(QStringLiteral("caption")).asString(), QStringLiteral("UF"));

        // A column occurs once in a sort order.
        NextModal<TFCadastroCampos_Ordenacao> repetida([&](TFCadastroCampos_Ordenacao& j) {
            escolheNaLista(j.DBLookupComboBoxC1, QStringLiteral("uf"));
            QTest::keyClick(&j, Qt::Key_F9);
            QVERIFY(j.isVisible());
            QTest::keyClick(&j, Qt::Key_F10);
        });
        // The refused duplicate names the key of the column already holding uf. The key drawn for
        // it is given back, so nextval returns 2.
        UCCampos_Ordenacao::Campos_OrdenacaoNovo(fonte(), 1, m_grade.get());
        QCOMPARE(dialogs.alertTexts(),
                 QStringList({"Verifique Os Campos Em Negrito!", "Operação realizada com sucesso!",
                              "Campo uf já Informado no Código 1", "Operação Cancelada Com Sucesso!"}));
        QCOMPARE(ordem(), QStringLiteral("UF:1"));
        // Only the saved column left an insertion history.
        QCOMPARE(historicos(QStringLiteral("Inserção")), 1);
        // The abandoned key went back to the sequence.
        QCOMPARE(banco(QStringLiteral("select nextval('ordenacaocampo_codordenacaocampo_seq')")).toInt(), 2);
    }

    void aChangedColumnTakesTheCaptionShown()
    {
        colunas({1, 2});
        // moveTo counts rows from 1, so row 2 is column B.
        lista().moveTo(2);
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(true);
        NextModal<TFCadastroCampos_Ordenacao> cadastro([&](TFCadastroCampos_Ordenacao& j) {
            escolheNaLista(j.DBLookupComboBoxC1, QStringLiteral("nomecidade"));
            QTest::keyClick(&j, Qt::Key_F9);
        });
        UCCampos_Ordenacao::Campos_OrdenacaoAlterar(fonte(), 1, m_grade.get());
        // B is replaced at position 2 by nomecidade, captioned "Cidade" as the grid titles it now.
        QCOMPARE(ordem(), QStringLiteral("A:1,Cidade:2"));
        QCOMPARE(historicos(QStringLiteral("Alteração")), 1);
    }

    // Up swaps a column with the one before it and down with the one after; the ends do not move.
    // A swap also renumbers the order 1..n, so {1, 4, 7} with C moved up gives A:1, C:2, B:3, and
    // ties vanish the same way.
    void movesSwapTheColumnWithItsNeighbour_data()
    {
        QTest::addColumn<QList<int>>("posicoes");
        QTest::addColumn<int>("linha");
        QTest::addColumn<bool>("sobe");
        QTest::addColumn<QString>("esperada");
        QTest::newRow("second up") << QList<int>{1, 2, 3} << 2 << true << "B:1,A:2,C:3";
        QTest::newRow("first down") << QList<int>{1, 2, 3} << 1 << false << "B:1,A:2,C:3";
        QTest::newRow("first up stays") << QList<int>{1, 2, 3} << 1 << true << "A:1,B:2,C:3";
        QTest::newRow("last down stays") << QList<int>{1, 2, 3} << 3 << false << "A:1,B:2,C:3";
        QTest::newRow("across a gap") << QList<int>{1, 4, 7} << 3 << true << "A:1,C:2,B:3";
        QTest::newRow("gap below") << QList<int>{2, 5, 9} << 1 << false << "B:1,A:2,C:3";
        QTest::newRow("tied positions") << QList<int>{1, 1, 2} << 2 << true << "B:1,A:2,C:3";
    }

    void movesSwapTheColumnWithItsNeighbour()
    {
        QFETCH(QList<int>, posicoes);
        QFETCH(int, linha);
        QFETCH(bool, sobe);
        QFETCH(QString, esperada);
        colunas(posicoes);
        lista().moveTo(linha);
        const QString movida = lista().fieldByName(QStringLiteral("caption")).asString();
        if (sobe)
            UCCampos_Ordenacao::SobeCampoOrdenacao(fonte());
        else
            UCCampos_Ordenacao::DesceCampoOrdenacao(fonte());
        QCOMPARE(ordem(), esperada);
        // The list stays on the column that was moved.
        QCOMPARE(lista().fieldByName(QStringLiteral("caption")).asString(), movida);
        // No two columns share a position afterwards.
        QCOMPARE(
            banco(QStringLiteral("select count(distinct posicao) = count(*) from ordenacaocampo")).toBool(),
            true);
    }

    // Moving C up from {1, 4, 7} would write position 3, as the "across a gap" row shows. The
    // constraint refuses it, so DbError comes out and every position stays as it was.
    void aFailedMoveChangesNothing()
    {
        colunas({1, 4, 7});
        banco(QStringLiteral("alter table ordenacaocampo add constraint semtres check (posicao <> 3)"));
        lista().moveTo(3);
        QVERIFY_THROWS_EXCEPTION(DbError, UCCampos_Ordenacao::SobeCampoOrdenacao(fonte()));
        // Dropped before the check, so a failing compare does not leave the constraint for later
        // tests.
        banco(QStringLiteral("alter table ordenacaocampo drop constraint semtres"));
        QCOMPARE(ordem(), QStringLiteral("A:1,B:4,C:7"));
    }

    // Deleting B from {1, 2, 3} leaves A and C at their positions without renumbering, and the
    // list moves to A.
    void aDeletedColumnLeavesTheOthersInPlace()
    {
        colunas({1, 2, 3});
        lista().moveTo(2);
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(true); // "Deseja Excluir O Registro Selecionado?"
        UCCampos_Ordenacao::Campos_OrdenacaoExcluir(fonte(), 1);
        QCOMPARE(ordem(), QStringLiteral("A:1,C:3"));
        QCOMPARE(historicos(QStringLiteral("Exclusão")), 1);
        QCOMPARE(lista().fieldByName(QStringLiteral("caption")).asString(), QStringLiteral("A"));

        // A refused deletion says so in its own words.
        banco(QStringLiteral("create function nao_apaga() returns trigger language plpgsql as "
                             "$$ begin raise exception 'bloqueado'; end $$;"
                             "create trigger nao_apaga before delete on ordenacaocampo "
                             "for each row execute function nao_apaga()"));
        // Two answers are needed here: the question, then the refusal message.
        dialogs.answerAlerta(true).answerAlerta(true);
        UCCampos_Ordenacao::Campos_OrdenacaoExcluir(fonte(), 1);
        // The trigger is dropped before the checks, since a failing QCOMPARE returns at once.
        banco(QStringLiteral("drop trigger nao_apaga on ordenacaocampo; drop function nao_apaga()"));
        QCOMPARE(dialogs.alertTexts().last(),
                 QStringLiteral("Não Foi Possível Excluir O Registro Selecionado!"));
        QCOMPARE(ordem(), QStringLiteral("A:1,C:3"));
        // The refused deletion left no history, so the count is still the one from above.
        QCOMPARE(historicos(QStringLiteral("Exclusão")), 1);
    }
};

QTEST_MAIN(TestCamposOrdenacao)
#include "tst_camposordenacao.moc"
