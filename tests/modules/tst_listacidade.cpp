/*
 * Drives the city module through its real windows with keystrokes and scripted dialog answers,
 * then checks the database afterwards. One SessaoTeste opened in initTestCase logs in as the
 * cashier and seeds three cities, and every test reads those rows. Each check registers a callback
 * with NextModal for the window it expects. It then makes the call that opens that window, and
 * compares the collected steps once the call returns. The first test adds a city and deletes it
 * again, so later tests still see three cities.
 */
#include "RoteiroModulo.h"
#include "ScriptedDialogs.h"
#include "SessaoTeste.h"
#include "TableRows.h"
#include "base/uFuncoesUteis.h"
#include "controls/TDBComboBoxC.h"
#include "controls/TDBEditC.h"
#include "controls/TDBGridC.h"
#include "forms/TFHistoricoPadrao.h"
#include "modules/cidade/TDMCidade.h"
#include "modules/cidade/TFCadastroCidade.h"
#include "modules/cidade/TFListaCidade.h"
#include "modules/cidade/TFPesquisaCidade.h"
#include "modules/cidade/UCCidade.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <memory>

// The city module as a user meets it: the list, a new city in the register, the search, the
// history of the city and its deletion, all by function keys.
class TestListaCidade : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessaoTeste> m_sessao;

    // Runs the SQL on the session's connection and returns the single value consulta yields, which
    // the tests use for counts and aggregated strings.
    QVariant banco(const QString& sql) { return consulta(m_sessao->banco(), sql); }

private slots:
    void initTestCase()
    {
        m_sessao = std::make_unique<SessaoTeste>();
        m_sessao->entraComoCaixa();
        // Restarting the key sequence makes the three seeded cities take the first keys, so the
        // counts and keys the tests expect do not depend on earlier runs.
        banco(QStringLiteral(
            "delete from emitente; delete from cidade; alter sequence cidade_codcidade_seq restart;"
            "insert into cidade (nomecidade, uf, codigomunicipio) values ('Cuiaba', 'MT', 5103403),"
            " ('Sinop', 'MT', 5107909), ('Sorriso', 'MT', 5107925)"));
    }

    void cleanupTestCase() { m_sessao.reset(); }

    void listRegisterSearchHistoryAndDelete()
    {
        ScriptedDialogs dialogs;
        respostasRoteiro(dialogs);
        QStringList passos;
        // Records the row count and the layout menu text, then hands the window to percorreLista,
        // which adds, searches, shows history and deletes, appending its own steps to passos.
        NextModal<TFListaCidade> listaCidades([&](TFListaCidade& lista) {
            passos << QStringLiteral("lista:%1:%2")
                          .arg(lista.DGLista->query()->recordCount())
                          .arg(lista.EditarLayoutdaGrida1->text());
            percorreLista(lista,
                          {.colunaNome = QStringLiteral("nomecidade"),
                           .novo = QStringLiteral("Lucas do Rio Verde"),
                           .digita =
                               [](TFCadastroPadrao& janela) {
                                   auto& j = static_cast<TFCadastroCidade&>(janela);
                                   QTest::keyClicks(j.edtCidade, QStringLiteral("Lucas do Rio Verde"));
                                   j.cbUF->setCurrentText(QStringLiteral("MT"));
                                   // Setting the text does not emit activated, which Qt emits only
                                   // for user choices, so it is emitted by hand to reach the
                                   // handler a real pick would call.
                                   Q_EMIT j.cbUF->activated(j.cbUF->currentIndex());
                                   QTest::keyClicks(j.edtCodigoIBGE, QStringLiteral("5105259"));
                                   // F9 in the last field confirms the register window.
                                   QTest::keyClick(j.edtCodigoIBGE, Qt::Key_F9);
                               },
                           .pesquisa = QStringLiteral("sin")},
                          passos);
            // F9 on the grid ends the list, so ChamaLista returns and the checks below run.
            QTest::keyClick(lista.DGLista, Qt::Key_F9);
        });
        UCCidade::ChamaLista();
        // Three seeded rows, the new city saved, "sin" finding Sinop, one history entry for it,
        // and three rows again after the deletion.
        QCOMPARE(passos, QStringList({"lista:3:Colunas", "nova:Lucas do Rio Verde", "achada:Sinop",
                                      "historico:Histórico Cidade:1", "restam:3"}));
        QCOMPARE(banco(QStringLiteral("select count(*) from cidade where nomecidade = 'Lucas do Rio Verde'"))
                     .toInt(),
                 0);
        // The insertion and then the deletion of the added city, ordered by history key.
        QCOMPARE(banco(QStringLiteral("select string_agg(tipoalteracao, ',' order by codhistoricoregistro)"
                                      " from historicoregistro where modulo = 'Cidade'"))
                     .toString(),
                 QStringLiteral("Inserção,Exclusão"));
        QCOMPARE(dialogs.alertTexts(),
                 QStringList({"Operação realizada com sucesso!", "Deseja Excluir O Registro Selecionado?"}));
    }

    // Each data row gives a bool pesquisa, so the check runs once against the list and once
    // against the search window.
    void exteriorReadsSimOrNao_data() { linhasListaEPesquisa(); }

    void exteriorReadsSimOrNao()
    {
        QFETCH(bool, pesquisa);
        // The comparison yields a boolean, true for Sinop alone, which the grid must show as Sim
        // or Não.
        banco(QStringLiteral("update cidade set exterior = (nomecidade = 'Sinop')"));
        QStringList mostradas;
        abreCidades(pesquisa, [&](TDBGridC& grade, TDBLookupComboBoxC&) {
            const QAbstractItemModel& m = *grade.model();
            const int nome = grade.columnOf(QStringLiteral("nomecidade"));
            const int exterior = grade.columnOf(QStringLiteral("exterior"));
            for (int linha = 0; linha < m.rowCount(); ++linha)
                mostradas << m.index(linha, nome).data().toString() + QLatin1Char(':') +
                                 m.index(linha, exterior).data().toString();
        });
        // Sorted so that only the pairs are compared, not the grid's row order.
        mostradas.sort();
        QCOMPARE(mostradas, QStringList({"Cuiaba:Não", "Sinop:Sim", "Sorriso:Não"}));
    }

    // Both windows hide a column the user may not see, and record a right for every other
    // column they show, so that an administrator can deny it later.
    void columnRightsHoldInBothWindows_data() { linhasListaEPesquisa(); }

    void columnRightsHoldInBothWindows()
    {
        QFETCH(bool, pesquisa);
        // Denies the caixa user the IBGE code column before the window opens.
        banco(QStringLiteral(
            "delete from permissaofuncionario where modulo = 'Cidade';"
            "insert into permissaofuncionario (codfuncionario, modulo, campooperacao, tipo, caption, "
            "habilitado)"
            " select codfuncionario, 'Cidade', 'codigomunicipio', 'Geral', 'Código IBGE', false"
            " from funcionario where usuario = 'caixa'"));
        QStringList visiveis;
        abreCidades(pesquisa, [&](TDBGridC& grade, TDBLookupComboBoxC&) {
            for (int c = 0; c < grade.columnCount(); ++c)
                if (grade.isColumnVisible(c))
                    visiveis << grade.columnField(c);
        });
        QVERIFY(!visiveis.isEmpty());
        QVERIFY2(!visiveis.contains(QStringLiteral("codigomunicipio")), qPrintable(visiveis.join(',')));
        // Every enabled right of the module; each column the grid showed must appear among them.
        const QStringList registradas =
            tableRows(m_sessao->banco(), QStringLiteral("select campooperacao from permissaofuncionario"
                                                        " where modulo = 'Cidade' and habilitado"));
        for (const QString& coluna : std::as_const(visiveis))
            QVERIFY2(registradas.contains(coluna), qPrintable(coluna));
    }
};

QTEST_MAIN(TestListaCidade)
#include "tst_listacidade.moc"
