/*
 * Exercises sort orders end to end: the city list's popup opens the order list, whose register
 * window saves an order and its columns, and the city list then sorts by it. The tests share one
 * session and build on each other's rows: the order made in the first test is searched,
 * duplicated, renamed and deleted by the ones after. RegistraOrdenacao in initTestCase adds the
 * order action to lists, and RetiraOrdenacao takes it back at the end. Several tests rename or
 * restore sequences and tables so that the next one starts from known keys. The last test breaks a
 * table or a value on purpose and checks which function name the error is logged under.
 */
#include "ApoioModulos.h"
#include "ScriptedDialogs.h"
#include "SessaoTeste.h"
#include "TableRows.h"
#include "controls/DBCheckBox.h"
#include "controls/TDBEditC.h"
#include "controls/TDBGridC.h"
#include "controls/TDBLookupComboBoxC.h"
#include "forms/AcoesLista.h"
#include "forms/TFHistoricoPadrao.h"
#include "modules/cidade/TDMCidade.h"
#include "modules/cidade/TFListaCidade.h"
#include "modules/cidade/TFPesquisaCidade.h"
#include "modules/cidade/UCCidade.h"
#include "modules/ordenacao/TDMCampos_Ordenacao.h"
#include "modules/ordenacao/TDMOrdenacao.h"
#include "modules/ordenacao/TFCadastroCampos_Ordenacao.h"
#include "modules/ordenacao/TFCadastroOrdenacao.h"
#include "modules/ordenacao/TFListaOrdenacao.h"
#include "modules/ordenacao/UCCampos_Ordenacao.h"
#include "modules/ordenacao/UCOrdenacao.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"

#include <QAction>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>
#include <memory>

// Sort orders as a user makes them: from a list's popup, through the register window and its
// columns, back to the list that applies them; and the rules of their names and deletion.
class TestOrdenacao : public QObject
{
    Q_OBJECT

    enum Caso { NovaOrdenacao, HistoricoOrdenacao, NovaColuna, CadastroColuna };

    // Opened once for all tests; its log is read by the last test.
    std::unique_ptr<SessaoTeste> m_sessao;

    QVariant banco(const QString& sql) { return consulta(m_sessao->banco(), sql); }
    // Joins a module's history change kinds in key order, with the module bound as a parameter.
    QString historicos(const QString& modulo)
    {
        return consulta(m_sessao->banco(),
                        QStringLiteral("select string_agg(tipoalteracao, ',' order by codhistoricoregistro) "
                                       "from historicoregistro where modulo = :m"),
                        {{QStringLiteral("m"), modulo}})
            .toString();
    }
    // The register window of a new column: the list's column `campo`, confirmed.
    static void novaColuna(TFListaCampos_Ordenacao& campos, const QString& campo, bool decrescente)
    {
        // The callback picks the column in the lookup, ticks descending when asked, and confirms
        // with F9; BtnNovo then opens that window.
        NextModal<TFCadastroCampos_Ordenacao> coluna([=](TFCadastroCampos_Ordenacao& j) {
            escolheNaLista(j.DBLookupComboBoxC1, campo);
            if (decrescente)
                j.ckDecrescente->click();
            QTest::keyClick(&j, Qt::Key_F9);
        });
        campos.BtnNovo->click();
    }
    void abreOrdens(const QString& modulo)
    {
        Query& q = DMOrdenacao().QListaOrdenacao();
        // Closed first so that the new module parameter takes effect when the query opens again.
        q.close();
        q.setParam(QStringLiteral("modulo"), modulo);
        q.open();
    }

private slots:
    void initTestCase()
    {
        m_sessao = std::make_unique<SessaoTeste>();
        m_sessao->entraComoCaixa();
        banco(
            QStringLiteral("delete from emitente; delete from cidade;"
                           "insert into cidade (nomecidade, uf) values ('Sinop', 'MT'), ('Bom Jesus', 'PI'),"
                           " ('Cuiaba', 'MT'), ('Alta Floresta', 'MT')"));
        // Adds the sort order action to the lists; the first test checks it is registered.
        UCOrdenacao::RegistraOrdenacao();
    }

    void cleanupTestCase()
    {
        UCOrdenacao::RetiraOrdenacao();
        m_sessao.reset();
    }

    void aSortOrderIsMadeFromAListAndAppliedThere()
    {
        QVERIFY(AcaoListaRegistrada(AcaoLista::Ordenacao));
        ScriptedDialogs dialogs;
        for (int i = 0; i < 3; ++i)
            dialogs.answerAlerta(true); // "Operação realizada com sucesso!": the order, two columns
        QStringList passos;
        NextModal<TFListaCidade> listaCidades([&](TFListaCidade& cidades) {
            NextModal<TFListaOrdenacao> listaOrdens([&](TFListaOrdenacao& ordens) {
                NextModal<TFCadastroOrdenacao> cadastro([&](TFCadastroOrdenacao& j) {
                    // "nova:0": the columns panel is disabled while the order is unsaved.
                    passos << QStringLiteral("nova:%1").arg(j.Panel1->isEnabled());
                    QTest::keyClicks(j.edtNomeOrdenacao, QStringLiteral("Cidade decrescente"));
                    QTest::keyClick(j.edtNomeOrdenacao, Qt::Key_F9);
                    // "salva:1:1": after saving, the window stays open and the columns panel
                    // becomes usable.
                    passos << QStringLiteral("salva:%1:%2").arg(j.isVisible()).arg(j.Panel1->isEnabled());
                    TFListaCampos_Ordenacao& campos = *j.ListaCampos();
                    novaColuna(campos, QStringLiteral("uf"), false);
                    novaColuna(campos, QStringLiteral("nomecidade"), true);
                    // Moves the second column added, nomecidade, above uf, giving
                    // "Cidade|Sim|1,UF|Não|2".
                    campos.BtnSubir->click();
                    const QStringList colunas = {"caption", "decrescente", "posicao"};
                    passos << queryRows(*campos.DGLista->query(), colunas).join(QLatin1Char(','));
                    j.BtnSair->click();
                });
                QTest::keyClick(ordens.DGLista, Qt::Key_F1);
                passos << queryRows(*ordens.DGLista->query(), {"nomeordenacao", "posicionainiciolista"});
                // The history window opened by F6 below is met here and closed with Escape after
                // its title is recorded.
                NextModal<TFHistoricoPadrao> historico([&](TFHistoricoPadrao& h) {
                    passos << h.windowTitle();
                    QTest::keyClick(&h, Qt::Key_Escape);
                });
                QTest::keyClick(ordens.DGLista, Qt::Key_F6);
                // F9 closes the order list, letting trigger() below return.
                QTest::keyClick(ordens.DGLista, Qt::Key_F9);
            });
            QVERIFY(cidades.Ordenao1->isVisible());
            // Opens the order list; the NextModal registered just above handles it.
            cidades.Ordenao1->trigger();
            // The new order is in the list's combo; choosing it sorts the rows, ending on the last.
            TDBLookupComboBoxC* combo = cidades.dblOrdenacao;
            const int i = combo->findText(QStringLiteral("Cidade decrescente"));
            combo->setCurrentIndex(i);
            // Emitted by hand because setting the index alone does not emit activated.
            Q_EMIT combo->activated(i);
            const Query& q = *cidades.DGLista->query();
            // With the city name descending first, the four seeded cities come out from Sinop down
            // to Alta Floresta.
            passos << queryRows(q, {"nomecidade"}).join(QLatin1Char(','));
            passos << QStringLiteral("em:%1/%2").arg(q.recNo()).arg(q.recordCount());
            QTest::keyClick(cidades.DGLista, Qt::Key_F9);
        });
        UCCidade::ChamaLista();
        QCOMPARE(passos, QStringList({"nova:0", "salva:1:1", "Cidade|Sim|1,UF|Não|2",
                                      "Cidade decrescente|Não", "Histórico Ordenação Filtro",
                                      "Sinop,Cuiaba,Bom Jesus,Alta Floresta", "em:4/4"}));
        // One order row, for the Cidade module, of kind ordenacao.
        QCOMPARE(banco(QStringLiteral("select modulo || ':' || tipo from ordenacao")).toString(),
                 QStringLiteral("Cidade:ordenacao"));
        QCOMPARE(banco(QStringLiteral("select string_agg(campo || ':' || caption || ':' || decrescente, ',' "
                                      "order by posicao) from ordenacaocampo"))
                     .toString(),
                 QStringLiteral("nomecidade:Cidade:true,uf:UF:false"));
        QCOMPARE(historicos(QStringLiteral("Ordenacao")), QStringLiteral("Inserção"));
        QCOMPARE(historicos(QStringLiteral("Campos_Ordenacao")), QStringLiteral("Inserção,Inserção"));
        // Exactly the three scripted answers were used.
        QCOMPARE(dialogs.pendingAnswers(), 0);
    }

    void theSearchWindowOffersItsModulesSortOrders()
    {
        QStringList passos;
        NextModal<TFPesquisaCidade> pesquisa([&](TFPesquisaCidade& p) {
            NextModal<TFListaOrdenacao> listaOrdens([&](TFListaOrdenacao& ordens) {
                passos << ordens.ModuloOrigem + QLatin1Char(':') +
                              queryRows(*ordens.DGLista->query(), {"nomeordenacao"}).join(QLatin1Char(','));
                QTest::keyClick(ordens.DGLista, Qt::Key_F9);
            });
            p.Ordenao1->trigger();
            passos << QString::number(p.dblOrdenacao->count());
            QTest::keyClick(&p, Qt::Key_Escape);
        });
        // A search opened with no list behind it.
        UCCidade::Pesquisa(static_cast<DataSource*>(nullptr));
        // The order list knows its source module, and the search combo holds the single order made
        // earlier.
        QCOMPARE(passos, QStringList({"Cidade:Cidade decrescente", "1"}));
    }

    void aNameIsUniqueAcrossModules()
    {
        // The list is opened for another module, so the duplicate found below is in Cidade, not in
        // this module.
        abreOrdens(QStringLiteral("Regime_Tributário"));
        ScriptedDialogs dialogs;
        // Three answers: the empty-field warning, the duplicate and the cancellation.
        dialogs.answerAlerta(true).answerAlerta(true).answerAlerta(true);
        NextModal<TFCadastroOrdenacao> cadastro([](TFCadastroOrdenacao& j) {
            // F9 with no name yet triggers the bold-fields warning before the name is typed.
            QTest::keyClick(&j, Qt::Key_F9);
            // Upper case still matches "Cidade decrescente", code 1.
            QTest::keyClicks(j.edtNomeOrdenacao, QStringLiteral("CIDADE DECRESCENTE"));
            QTest::keyClick(j.edtNomeOrdenacao, Qt::Key_F9);
            QVERIFY(j.isVisible());
            QTest::keyClick(&j, Qt::Key_F10);
        });
        UCOrdenacao::OrdenacaoNovo(DMOrdenacao().DSListaOrdenacao(), QStringLiteral("Regime_Tributário"),
                                   nullptr);
        QCOMPARE(dialogs.alertTexts(),
                 QStringList({"Verifique Os Campos Em Negrito!",
                              "Nome Ordenação CIDADE DECRESCENTE já Informado no Código 1",
                              "Operação Cancelada Com Sucesso!"}));
        QCOMPARE(banco(QStringLiteral("select count(*) from ordenacao")).toInt(), 1);
        // The abandoned code went back to the sequence.
        QCOMPARE(banco(QStringLiteral("select nextval('ordenacao_codordenacao_seq')")).toInt(), 2);
        // The nextval above consumed 2, so the sequence is put back to 1.
        banco(QStringLiteral("select setval('ordenacao_codordenacao_seq', 1)"));
    }

    void aChangedSortOrderShowsItsColumnsAndStaysOpen()
    {
        abreOrdens(QStringLiteral("Cidade"));
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(true); // "Operação realizada com sucesso!"
        QStringList passos;
        NextModal<TFCadastroOrdenacao> cadastro([&](TFCadastroOrdenacao& j) {
            // "colunas:1:2": an existing order opens with its panel enabled and its two columns
            // listed.
            passos << QStringLiteral("colunas:%1:%2")
                          .arg(j.Panel1->isEnabled())
                          .arg(j.ListaCampos()->DGLista->query()->recordCount());
            // Selected first so the typing replaces the old name rather than appending to it.
            j.edtNomeOrdenacao->selectAll();
            QTest::keyClicks(j.edtNomeOrdenacao, QStringLiteral("Cidades de Z a A"));
            QTest::keyClick(j.edtNomeOrdenacao, Qt::Key_F9);
            // The window is still open after the save, with its exit button shown.
            passos << QStringLiteral("salva:%1:%2").arg(j.isVisible()).arg(j.BtnSair->isVisible());
            j.BtnSair->click();
        });
        UCOrdenacao::OrdenacaoAlterar(DMOrdenacao().DSListaOrdenacao(), nullptr);
        QCOMPARE(passos, QStringList({"colunas:1:2", "salva:1:1"}));
        QCOMPARE(banco(QStringLiteral("select nomeordenacao from ordenacao")).toString(),
                 QStringLiteral("Cidades de Z a A"));
        // The order list already holds the new name without being reopened here.
        QCOMPARE(DMOrdenacao().QListaOrdenacao().fieldByName(QStringLiteral("nomeordenacao")).asString(),
                 QStringLiteral("Cidades de Z a A"));
        QCOMPARE(historicos(QStringLiteral("Ordenacao")), QStringLiteral("Inserção,Alteração"));
    }

    void aSortOrderWithColumnsIsKeptWithoutHistory()
    {
        abreOrdens(QStringLiteral("Cidade"));
        ScriptedDialogs dialogs;
        // One answer confirms the deletion question and one dismisses the refusal shown while
        // columns remain.
        dialogs.answerAlerta(true).answerAlerta(true); // the question, then the refusal
        UCOrdenacao::OrdenacaoExcluir(DMOrdenacao().DSListaOrdenacao());
        QCOMPARE(dialogs.alertTexts().last(),
                 QStringLiteral("Não Foi Possível Excluir o Registro Selecionado!"));
        // The refused deletion leaves the row and adds no history entry.
        QCOMPARE(banco(QStringLiteral("select count(*) from ordenacao")).toInt(), 1);
        QCOMPARE(historicos(QStringLiteral("Ordenacao")), QStringLiteral("Inserção,Alteração"));

        banco(QStringLiteral("delete from ordenacaocampo"));
        // Without columns, only the confirmation is needed.
        dialogs.answerAlerta(true);
        UCOrdenacao::OrdenacaoExcluir(DMOrdenacao().DSListaOrdenacao());
        QCOMPARE(banco(QStringLiteral("select count(*) from ordenacao")).toInt(), 0);
        QCOMPARE(historicos(QStringLiteral("Ordenacao")), QStringLiteral("Inserção,Alteração,Exclusão"));
        // The order list is left empty after the deletion.
        QVERIFY(DMOrdenacao().QListaOrdenacao().isEmpty());
    }

    void theSortOrderListIsAMovableToolWindowOfItsOwnSize()
    {
        QStringList passos;
        NextModal<TFListaOrdenacao> listaOrdens([&](TFListaOrdenacao& ordens) {
            const Qt::WindowFlags f = ordens.windowFlags();
            passos << ordens.windowTitle() << ordens.EditarLayoutdaGrida1->text();
            // The list must be a tool window with a title bar and a frame, so the user can move
            // it.
            passos << QStringLiteral("ferramenta:%1 titulo:%2 sem-moldura:%3")
                          .arg((f & Qt::WindowType_Mask) == Qt::Tool)
                          .arg(f.testFlag(Qt::WindowTitleHint))
                          .arg(f.testFlag(Qt::FramelessWindowHint));
            const QRect area = ordens.screen()->availableGeometry();
            passos << QStringLiteral("menor que a tela:%1")
                          .arg(ordens.width() < area.width() && ordens.height() < area.height());
            // Where the user drags it, it stays, also when the list is read again.
            const QPoint destino = ordens.pos() + QPoint(30, 20);
            ordens.move(destino);
            // F5 on the grid; the position is checked again after it.
            QTest::keyClick(ordens.DGLista, Qt::Key_F5);
            passos << QStringLiteral("movida:%1").arg(ordens.pos() == destino);
            QTest::keyClick(ordens.DGLista, Qt::Key_F9);
        });
        UCOrdenacao::ChamaListaOrdenacao(QStringLiteral("Cidade"), nullptr);
        QCOMPARE(passos,
                 QStringList({"Lista Ordenação Filtro", "Colunas", "ferramenta:1 titulo:1 sem-moldura:0",
                              "menor que a tela:1", "movida:1"}));
    }

    void listAndSearchShowTheSortOrdersByCode_data() { linhasListaEPesquisa(); }

    void listAndSearchShowTheSortOrdersByCode()
    {
        QFETCH(bool, pesquisa);
        // Stored neither by code nor by name.
        banco(QStringLiteral(
            "delete from ordenacaocampo; delete from ordenacao;"
            "insert into ordenacao (codordenacao, modulo, nomeordenacao) values (13, 'Cidade', 'Meio'),"
            " (11, 'Cidade', 'Zeta'), (12, 'Cidade', 'Alfa')"));
        QStringList nomes;
        abreCidades(pesquisa, [&](TDBGridC&, TDBLookupComboBoxC& combo) {
            for (int i = 0; i < combo.count(); ++i)
                nomes << combo.itemText(i);
        });
        QCOMPARE(nomes, QStringList({"Zeta", "Alfa", "Meio"}));
    }

    // Each row names a failure case and the log entry, module then function, that it must leave.
    void errorsAreLoggedUnderTheFunctionsName_data()
    {
        QTest::addColumn<int>("caso");
        QTest::addColumn<QString>("entrada");
        QTest::newRow("new sort order") << int(NovaOrdenacao) << "Ordenacao:OrdenacaoNovo";
        QTest::newRow("its history") << int(HistoricoOrdenacao) << "Ordenacao:ChamaHistoricoOrdenacao";
        QTest::newRow("new column") << int(NovaColuna) << "Campos_Ordenacao:Campos_OrdenacaoNovo";
        QTest::newRow("column register window")
            << int(CadastroColuna) << "Campos_Ordenacao:ChamaCadastroCampos_Ordenacao";
    }

    void errorsAreLoggedUnderTheFunctionsName()
    {
        QFETCH(int, caso);
        QFETCH(QString, entrada);
        // A single order with code 20, which the column cases attach to.
        banco(
            QStringLiteral("delete from ordenacaocampo; delete from ordenacao;"
                           "insert into ordenacao (codordenacao, modulo, nomeordenacao) values (20, 'Cidade',"
                           " 'Por nome')"));
        abreOrdens(QStringLiteral("Cidade"));
        // The city list must be open so the grid below has columns to offer.
        if (!DMCidade().QListaCidade().isActive())
            DMCidade().QListaCidade().open();
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(true); // the error, shown
        // A grid bound to the city list serves as the source of columns for a new one.
        TDBGridC grade;
        grade.setDataSource(DMCidade().DSListaCidade());
        switch (Caso(caso)) {
        case NovaOrdenacao: {
            banco(QStringLiteral("alter table ordenacao rename to ordenacao_fora"));
            // The guard renames the table back when the case block ends, before the checks and
            // before the next data row.
            const auto volta = qScopeGuard(
                [this] { banco(QStringLiteral("alter table ordenacao_fora rename to ordenacao")); });
            UCOrdenacao::OrdenacaoNovo(DMOrdenacao().DSListaOrdenacao(), QStringLiteral("Cidade"), nullptr);
            break;
        }
        case HistoricoOrdenacao: // asked from a list that is not one of sort orders
            // The source given is the city list, not the order list.
            UCOrdenacao::ChamaHistoricoOrdenacao(DMCidade().DSListaCidade());
            break;
        case NovaColuna: {
            banco(QStringLiteral("alter table ordenacaocampo rename to ordenacaocampo_fora"));
            const auto volta = qScopeGuard([this] {
                banco(QStringLiteral("alter table ordenacaocampo_fora rename to ordenacaocampo"));
            });
            UCCampos_Ordenacao::Campos_OrdenacaoNovo(DMCampos_Ordenacao().DSListaCampos_Ordenacao(), 20,
                                                     &grade);
            break;
        }
        case CadastroColuna: // a column title the server cannot take as text
            // A NUL character in the title, which the server rejects in text.
            grade.setColumnTitle(grade.columnOf(QStringLiteral("uf")), QStringLiteral("U") + QChar(0));
            UCCampos_Ordenacao::Campos_OrdenacaoNovo(DMCampos_Ordenacao().DSListaCampos_Ordenacao(), 20,
                                                     &grade);
            // Cancelling the column dataset keeps the failed new column from carrying into the
            // next data row.
            DMCampos_Ordenacao().TabCampos_Ordenacao().cancel();
            break;
        }
        // The last log line names the module and the function that raised the error.
        QCOMPARE(m_sessao->ambiente().entradasDoLog().last(), entrada);
        // The error is shown to the user exactly once.
        QCOMPARE(dialogs.alertTexts().size(), 1);
    }
};

QTEST_MAIN(TestOrdenacao)
#include "tst_ordenacao.moc"
