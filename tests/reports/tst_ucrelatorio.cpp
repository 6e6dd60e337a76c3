/*
 * Drives the report module's windows against a real database session of the cashier, starting from
 * the city module's list. initTestCase seeds two cities, opens the city list query and binds a
 * grid to it, then swaps UCRelatorio's print routine for a lambda that records the report code,
 * keeping the previous routine in m_impressao; cleanupTestCase puts it back. init empties the
 * report tables and the change history and resets the report key so a test's first report gets
 * code 1. Each NextModal holds the steps for a window of its type that the call after it opens,
 * ScriptedDialogs queues answers to alerts and records their texts, and the results are read back
 * by SQL through banco, linhas and contagens.
 */
#include "ApoioModulos.h"
#include "Gestures.h"
#include "NextModal.h"
#include "PdfText.h"
#include "ScriptedDialogs.h"
#include "SessaoTeste.h"
#include "TableRows.h"
#include "base/ErrorLog.h"
#include "controls/DBCheckBox.h"
#include "controls/TDBComboBoxC.h"
#include "controls/TDBEditC.h"
#include "controls/TDBGridC.h"
#include "controls/TDBLookupComboBoxC.h"
#include "controls/TDBMemoC.h"
#include "controls/TDBRadioGroupC.h"
#include "controls/TEnterTabC.h"
#include "modules/cidade/TDMCidade.h"
#include "modules/cidade/TFListaCidade.h"
#include "modules/cidade/UCCidade.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "reports/ImprimeRelatorio.h"
#include "reports/ReportPreview.h"
#include "reports/TFCadastroCampoCalculado.h"
#include "reports/TFCadastroFiltro.h"
#include "reports/TFCadastroOrdenacaoRelatorio.h"
#include "reports/TFCadastroRelatorio.h"
#include "reports/TFFiltroRelatorio.h"
#include "reports/TFListaRelatorio.h"
#include "reports/TFPesquisaRelatorio.h"
#include "reports/UCRelatorio.h"
#include "reports/core/TDMRelatorio.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <memory>

// Report definitions as a user makes them from a module's list: the columns taken from the
// list, calculated columns, filters and orderings, the maker's reports, and what a save, a
// cancel and a deletion leave in the database.
class TestUCRelatorio : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessaoTeste> m_sessao;
    // The grid over the city list: the report list gets it as the source of a new report's
    // columns, and its column 5 width is what the saved "Região" column must carry.
    std::unique_ptr<TDBGridC> m_grade;
    // Codes the replaced print routine received, in call order; emptied by init.
    QList<int> m_impressos;
    // The print routine in place before initTestCase replaced it: restored at the end, and called
    // directly when a report must really be printed.
    UCRelatorio::ImpressaoRelatorio m_impressao;

    // Runs one statement with named parameters and returns its single value, so it serves both for
    // setup and for one-value reads.
    QVariant banco(const QString& sql, const QVariantMap& params = {})
    {
        return consulta(m_sessao->banco(), sql, params);
    }
    // Every row of the query as one string with "|" between columns, as in "1|Cidades por
    // UF|Cidade|Paisagem".
    QStringList linhas(const QString& sql) { return tableRows(m_sessao->banco(), sql); }

    // Report `codigo` of the city module, by the maker when `numero` is 1 or more.
    void relatorio(int codigo, int numero = 0)
    {
        // A report with numerorelatorio 0 is one the user made; with 1 or more it is the maker's,
        // which the list refuses to change or delete.
        banco(QStringLiteral("insert into relatorio (codrelatorio, nomerelatorio, modulo, numerorelatorio) "
                             "values (:c, 'Cidades', 'Cidade', :n)"),
              {{QStringLiteral("c"), codigo}, {QStringLiteral("n"), numero}});
    }
    // A column of report 1: "campo:tipocampo", positions 0, 1, 2... in the order given.
    void colunas(const QStringList& campos)
    {
        // Each entry splits at ':' into field and type; campo and caption take the same value and
        // every column is visible. For {"a:TStringField", "b:TStringField"} the rows are a at
        // position 0 and b at position 1.
        for (int i = 0; i < campos.size(); ++i) {
            const QStringList partes = campos[i].split(QLatin1Char(':'));
            banco(
                QStringLiteral("insert into relatoriocampo (codrelatorio, campo, caption, posicao, visivel, "
                               "tipocampo) values (1, :c, :c, :p, true, :t)"),
                {{QStringLiteral("c"), partes[0]},
                 {QStringLiteral("p"), i},
                 {QStringLiteral("t"), partes[1]}});
        }
    }
    // Columns of report 1 as "caption:position" joined in position order, as in "a:0,b:1,c:2".
    QString ordemCampos()
    {
        return banco(QStringLiteral("select string_agg(caption || ':' || posicao, ',' order by posicao) "
                                    "from relatoriocampo where codrelatorio = 1"))
            .toString();
    }
    // Orderings of report 1 in the same form; their positions start at 1, as in "a:1,b:2,c:3".
    QString ordemOrdenacoes()
    {
        return banco(QStringLiteral("select string_agg(caption || ':' || posicao, ',' order by posicao) "
                                    "from relatorioordenacao where codrelatorio = 1"))
            .toString();
    }

    // Runs `passos` in the register window of report 1, opened by "Alterar" of its list, and
    // leaves it by "Cancelar" ("Operação Cancelada Com Sucesso!").
    void alteraRelatorio(ScriptedDialogs& dialogs, const std::function<void(TFCadastroRelatorio&)>& passos)
    {
        // The cancel answer is queued after passos runs, so any alerts raised inside passos take
        // the answers the caller queued first, and the cancel alert takes this one.
        NextModal<TFListaRelatorio> lista([&](TFListaRelatorio& l) {
            NextModal<TFCadastroRelatorio> cadastro([&](TFCadastroRelatorio& j) {
                passos(j);
                dialogs.answerAlerta(true);
                QTest::keyClick(&j, Qt::Key_F10);
            });
            // F2 opens the selected report's register window; report 1 is the only one after init
            // plus the test's inserts.
            QTest::keyClick(l.DGLista, Qt::Key_F2);
            QVERIFY(cadastro.ran());
            // F9 leaves the list once the register window has closed.
            QTest::keyClick(l.DGLista, Qt::Key_F9);
        });
        // Opens the list of the "Cidade" module's reports, with the city grid as the source for a
        // new report's columns.
        UCRelatorio::ChamaListaRelatorio(QStringLiteral("Cidade"), m_grade.get());
        QVERIFY(lista.ran());
    }

    // The report list of the cities, with `passos` run in it before it is left.
    void listaRelatorios(const std::function<void(TFListaRelatorio&)>& passos)
    {
        // Only F9 is pressed after passos, so any window passos opens must be closed inside it.
        NextModal<TFListaRelatorio> lista([&](TFListaRelatorio& l) {
            passos(l);
            QTest::keyClick(l.DGLista, Qt::Key_F9);
        });
        UCRelatorio::ChamaListaRelatorio(QStringLiteral("Cidade"), m_grade.get());
        QVERIFY(lista.ran());
    }

    // One row "reports|columns|filters|orderings|history"; "1|0|0|0|0" means a single report with
    // no rows of its own and no history.
    QString contagens()
    {
        return linhas(QStringLiteral(
                          "select (select count(*) from relatorio), (select count(*) from relatoriocampo),"
                          " (select count(*) from relatoriofiltro), (select count(*) from "
                          "relatorioordenacao), (select count(*) from historicoregistro)"))
            .value(0);
    }

    // Clicks the centre of the cell, so the grid's current row moves as it would for a user; the
    // column chosen can also toggle a marker there.
    static void clicaLinha(TDBGridC* grade, int linha, int coluna = 0)
    {
        const QModelIndex i = grade->model()->index(linha, coluna);
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(i).center());
    }

private slots:
    void initTestCase()
    {
        m_sessao = std::make_unique<SessaoTeste>();
        // The cashier is the user whose rights the denied-rights test takes away.
        m_sessao->entraComoCaixa();
        // Exactly two cities, both in MT; their municipal codes are the ones summed in the check
        // at the end of the first test.
        banco(QStringLiteral("delete from emitente; delete from cidade;"
                             "insert into cidade (codcidade, nomecidade, uf, codigomunicipio) values "
                             "(1, 'Sinop', 'MT', 5107909), (2, 'Cuiaba', 'MT', 5103403)"));
        // The grid needs the query open to have columns, which a new report copies.
        DMCidade().QListaCidade().open();
        m_grade = std::make_unique<TDBGridC>();
        m_grade->setDataSource(DMCidade().DSListaCidade());
        // The lambda checks the list's SQL names the city table, then records the code; the
        // returned value is the routine it replaced.
        m_impressao = UCRelatorio::TrocaImpressaoRelatorio([this](int codigo, const ListaModulo& lista) {
            QVERIFY(lista.sql.contains(QStringLiteral("cidade")));
            m_impressos << codigo;
        });
    }

    void cleanupTestCase()
    {
        // Restores the real print routine before the grid and the session go away.
        UCRelatorio::TrocaImpressaoRelatorio(m_impressao);
        m_grade.reset();
        m_sessao.reset();
    }

    void init()
    {
        // setval with false makes the next nextval return 1, so a new report gets code 1 and a
        // cancelled one gives it back; a plain setval(seq, 1) would make it 2.
        banco(QStringLiteral("delete from relatorio; delete from relatoriocampo; delete from relatoriofiltro;"
                             "delete from relatorioordenacao; delete from historicoregistro;"
                             "select setval('relatorio_codrelatorio_seq', 1, false)"));
        m_impressos.clear();
    }

    void aReportIsDefinedFromTheCityList()
    {
        // Registering makes the city list show its report button, checked below; RetiraRelatorio
        // undoes it once the list is closed.
        UCRelatorio::RegistraRelatorio();
        ScriptedDialogs dialogs;
        // Five successes: the calculated column, the filter, two orderings and the report itself.
        for (int i = 0; i < 5; ++i)
            dialogs.answerAlerta(true); // "Operação realizada com sucesso!" of each window
        QStringList campos;
        NextModal<TFListaCidade> cidades([&](TFListaCidade& cidade) {
            QVERIFY(cidade.BtnRelatorio->isVisible());
            // Hidden in the city grid, so the report starts with "regiao" not visible, as the
            // captured rows show with False.
            cidade.DGLista->setColumnVisible(cidade.DGLista->columnOf(QStringLiteral("regiao")), false);
            NextModal<TFListaRelatorio> lista([&](TFListaRelatorio& l) {
                // The history button is hidden in the report list.
                QVERIFY(!l.BtnHistorico->isVisible());
                NextModal<TFCadastroRelatorio> cadastro([&](TFCadastroRelatorio& j) {
                    // On show: no navigation, the columns' tab, no hints.
                    QVERIFY(!j.BtnPrimeiro->isEnabled() && !j.BtnProximo->isEnabled());
                    QCOMPARE(j.PageControl1->currentWidget(), j.TabCampos);
                    QVERIFY(!j.testAttribute(Qt::WA_AlwaysShowToolTips));
                    QHelpEvent dica(QEvent::ToolTip, QPoint(2, 2), j.BtnNovoCampo->mapToGlobal(QPoint(2, 2)));
                    QApplication::sendEvent(j.BtnNovoCampo, &dica);
                    QVERIFY(!QToolTip::isVisible());
                    // The columns the new report copied from the city grid, read before any step
                    // below changes them.
                    campos = queryRows(*j.DGListaCampo->query(),
                                       {"campo", "caption", "posicao", "visivel", "tipocampo"});
                    digita(j.edtNomeRelatorio, QStringLiteral("Cidades por UF"));
                    // "Paisagem", so that every column fits: a click on its circle.
                    QRadioButton* paisagem = j.rgOrientacao->botao(1);
                    QTest::mouseClick(paisagem, Qt::LeftButton, {}, QPoint(8, paisagem->height() / 2));
                    // The hidden column is marked by a click on its marker.
                    const int regiao = int(campos.size()) - 1;
                    // A click on its "visivel" cell marks the hidden column to be printed: it is
                    // saved with t.
                    clicaLinha(j.DGListaCampo, regiao, j.DGListaCampo->columnOf(QStringLiteral("visivel")));

                    NextModal<TFCadastroCampoCalculado> calculado([](TFCadastroCampoCalculado& c) {
                        // In this window Enter does not act as Tab.
                        QVERIFY(!c.EnterTabC1->EnterAsTab());
                        digita(c.edtCampo, QStringLiteral("Dobro"));
                        // The printed number columns, by title.
                        Query& numeros = DMRelatorio().QListaCampoCalcular();
                        QCOMPARE(queryRows(numeros, {"caption"}), QStringList({"Código", "Código IBGE"}));
                        QVERIFY(numeros.locate(QStringLiteral("caption"), QStringLiteral("Código IBGE")));
                        // Chooses the list entry by its codrelatoriocampo key, found by locating
                        // its caption in the query.
                        escolheNaLista(c.dblListaCampos,
                                       numeros.fieldByName(QStringLiteral("codrelatoriocampo")).value());
                        // BtnAdicionar puts the quoted title into the formula; the text typed at
                        // the end then gives ' "Código IBGE" * 2', as the saved row shows.
                        clica(c.BtnAdicionar);
                        c.mmFormula->setFocus();
                        c.mmFormula->moveCursor(QTextCursor::End);
                        digita(c.mmFormula, QStringLiteral("* 2"));
                        QTest::keyClick(c.mmFormula, Qt::Key_F9);
                    });
                    // F1 in the columns grid opens a new calculated column; F9 in it saves and
                    // adds it after the six copied columns.
                    QTest::keyClick(j.DGListaCampo, Qt::Key_F1);
                    QVERIFY(calculado.ran());
                    // Printed too: a click on its marker.
                    clicaLinha(j.DGListaCampo, regiao + 1,
                               j.DGListaCampo->columnOf(QStringLiteral("visivel")));

                    // The filter buttons act on the filter tab's grid, so it is shown first.
                    j.PageControl1->setCurrentWidget(j.TabFiltro);
                    NextModal<TFCadastroFiltro> filtro([](TFCadastroFiltro& f) {
                        escolheNaLista(f.dblCampo, QStringLiteral("uf"));
                        QCOMPARE(f.PcFiltro->currentWidget(), f.TabTexto);
                        f.cbFiltroTexto->setCurrentText(QStringLiteral("Igual"));
                        // setCurrentText does not emit activated, so the signal a user's choice
                        // would send is emitted by hand.
                        Q_EMIT f.cbFiltroTexto->activated(f.cbFiltroTexto->currentIndex());
                        digita(f.edtValorTexto, QStringLiteral("MT"));
                        clica(f.BtnConfirmar);
                    });
                    clica(j.BtnNovoFiltro);
                    QVERIFY(filtro.ran());

                    j.PageControl1->setCurrentWidget(j.TabOrdenacao);
                    // Two orderings in turn: uf descending, then nomecidade ascending; they are
                    // saved at positions 1 and 2.
                    for (const auto& [campo, decrescente] :
                         {std::pair{"uf", true}, std::pair{"nomecidade", false}}) {
                        NextModal<TFCadastroOrdenacaoRelatorio> ordenacao(
                            [&](TFCadastroOrdenacaoRelatorio& o) {
                                escolheNaLista(o.dblCampo, QString::fromLatin1(campo));
                                if (decrescente)
                                    clica(o.ckDecrescente);
                                QTest::keyClick(&o, Qt::Key_F9);
                            });
                        QTest::keyClick(j.DGListaOrdenacao, Qt::Key_F1);
                        QVERIFY(ordenacao.ran());
                    }
                    // Confirming saves the report with all its rows and writes one "Inserção" to
                    // the history.
                    clica(j.BtnConfirmar);
                });
                QTest::keyClick(l.DGLista, Qt::Key_F1);
                QVERIFY(cadastro.ran());
                // "Relatório" of the report list prints the report chosen.
                QTest::keyClick(l.DGLista, Qt::Key_F7);
                QTest::keyClick(l.DGLista, Qt::Key_F9);
            });
            // F7 in the city list opens its report list.
            QTest::keyClick(cidade.DGLista, Qt::Key_F7);
            QVERIFY(lista.ran());
            QTest::keyClick(cidade.DGLista, Qt::Key_F9);
        });
        UCCidade::ChamaLista();
        UCRelatorio::RetiraRelatorio();
        QVERIFY(cidades.ran());

        // The copied columns keep the grid's order and field types; only the column hidden in the
        // grid starts not visible.
        QCOMPARE(
            campos,
            QStringList({"codcidade|Código|0|True|TIntegerField", "nomecidade|Cidade|1|True|TStringField",
                         "uf|UF|2|True|TStringField", "codigomunicipio|Código IBGE|3|True|TIntegerField",
                         "exterior|Exterior|4|True|TBooleanField", "regiao|Região|5|False|TStringField"}));
        QCOMPARE(dialogs.alertTexts(), QStringList(5, QStringLiteral("Operação realizada com sucesso!")));
        QCOMPARE(
            linhas(QStringLiteral("select codrelatorio, nomerelatorio, modulo, orientacao from relatorio")),
            QStringList({"1|Cidades por UF|Cidade|Paisagem"}));
        // The saved width of "Região" is the city grid's width of column 5, and the calculated
        // column gets 64.
        QCOMPARE(linhas(QStringLiteral("select caption, posicao, visivel, tipocampo, largura, formula from "
                                       "relatoriocampo where posicao >= 5 order by posicao")),
                 QStringList({"Região|5|t|TStringField|" + QString::number(m_grade->columnWidth(5)) + "|",
                              "Dobro|6|t|Calculado|64| \"Código IBGE\" * 2"}));
        QCOMPARE(linhas(QStringLiteral(
                     "select campo, caption, filtro, valorpadrao, tipocampo from relatoriofiltro")),
                 QStringList({"uf|UF|Igual|MT|TStringField"}));
        QCOMPARE(linhas(QStringLiteral("select campo, caption, decrescente, posicao from relatorioordenacao "
                                       "order by posicao")),
                 QStringList({"uf|UF|t|1", "nomecidade|Cidade|f|2"}));
        QCOMPARE(linhas(QStringLiteral("select modulo, tipoalteracao from historicoregistro")),
                 QStringList({"Relatório|Inserção"}));
        QCOMPARE(m_impressos, QList<int>({1}));

        // Printed for real: MT's cities, UF descending then by name, the doubled codes summed.
        QTemporaryDir pasta;
        const QString pdf = pasta.filePath(QStringLiteral("cidades.pdf"));
        ReportPreview::chooseFile() = [pdf](QWidget*) { return pdf; };
        // F9 accepts the filter values as they come, so the default "MT" is used.
        NextModal<TFFiltroRelatorio> valores([](TFFiltroRelatorio& f) { QTest::keyClick(&f, Qt::Key_F9); });
        NextModal<ReportPreview> previa([](ReportPreview& v) {
            clica(v.BtnExportar);
            clica(v.BtnFechar);
        });
        m_impressao(1, ListaDaGrade(m_grade.get()));
        QVERIFY(valores.ran() && previa.ran());
        const QString texto = pdfText(pdf);
        // Both cities are in MT, so the descending UF ordering ties and the name puts Cuiaba
        // before Sinop.
        QVERIFY2(texto.indexOf(QStringLiteral("Cuiaba")) >= 0 &&
                     texto.indexOf(QStringLiteral("Cuiaba")) < texto.indexOf(QStringLiteral("Sinop")),
                 qPrintable(texto));
        // 2 × (5107909 + 5103403) = 2 × 10211312 = 20422624, the total of the doubled codes.
        QVERIFY2(texto.contains(QString::number(2 * (5107909 + 5103403))), qPrintable(texto));
    }
    // Rows under code 1 are in place before any report has that code, and the new report is given
    // it.
    void cancellingANewReportLeavesNoRows()
    {
        // Rows a crash left behind for the code the next report gets.
        banco(QStringLiteral(
            "insert into relatoriofiltro (codrelatorio, campo) values (1, 'uf');"
            "insert into relatorioordenacao (codrelatorio, campo, posicao) values (1, 'uf', 1)"));
        ScriptedDialogs dialogs;
        // One answer for the filter's success, one for the report's cancel.
        dialogs.answerAlerta(true).answerAlerta(true);
        QStringList herdados;
        listaRelatorios([&](TFListaRelatorio& l) {
            NextModal<TFCadastroRelatorio> cadastro([&](TFCadastroRelatorio& j) {
                // Both counts must be 0: the new window does not show the leftover rows.
                herdados << QString::number(j.DGListaFiltro->query()->recordCount())
                         << QString::number(j.DGListaOrdenacao->query()->recordCount());
                j.PageControl1->setCurrentWidget(j.TabFiltro);
                NextModal<TFCadastroFiltro> filtro([](TFCadastroFiltro& f) {
                    escolheNaLista(f.dblCampo, QStringLiteral("nomecidade"));
                    f.cbFiltroTexto->setCurrentText(QStringLiteral("Contém"));
                    Q_EMIT f.cbFiltroTexto->activated(f.cbFiltroTexto->currentIndex());
                    QTest::keyClick(&f, Qt::Key_F9);
                });
                QTest::keyClick(j.DGListaFiltro, Qt::Key_F1);
                QVERIFY(filtro.ran());
                QTest::keyClick(&j, Qt::Key_F10);
            });
            QTest::keyClick(l.DGLista, Qt::Key_F1);
            QVERIFY(cadastro.ran());
        });
        QCOMPARE(herdados, QStringList({"0", "0"}));
        QCOMPARE(dialogs.alertTexts(),
                 QStringList({"Operação realizada com sucesso!", "Operação Cancelada Com Sucesso!"}));
        // All zero, the leftover rows included, so a cancel removes every row under the new code
        // and not only those the window added.
        QCOMPARE(contagens(), QStringLiteral("0|0|0|0|0"));
        // The cancelled report's code is given back: the next one is 1 again.
        QCOMPARE(banco(QStringLiteral("select nextval('relatorio_codrelatorio_seq')")).toInt(), 1);
    }

    void makerReportsPrintButRefuseChanges()
    {
        // numero 3 makes it the maker's report.
        relatorio(1, 3);
        colunas({QStringLiteral("uf:TStringField")});
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(true).answerAlerta(true);
        listaRelatorios([](TFListaRelatorio& l) {
            // F2 (change) and F3 (delete) are each refused with the same alert; F7 (print) goes
            // through.
            for (const Qt::Key tecla : {Qt::Key_F2, Qt::Key_F3, Qt::Key_F7})
                QTest::keyClick(l.DGLista, tecla);
        });
        const QString fabricante = QStringLiteral("Relatório Elaborado Pela Veltrisa, Caso Seja Necessário "
                                                  "Altera-lo Entre em Contato Com o Suporte!");
        QCOMPARE(dialogs.alertTexts(), QStringList({fabricante, fabricante}));
        // Nothing changed: the report and its one column are still there, with no history.
        QCOMPARE(contagens(), QStringLiteral("1|1|0|0|0"));
        QCOMPARE(m_impressos, QList<int>({1}));
    }

    void theSearchPrintsTheReportChosen()
    {
        relatorio(1);
        // A report of another module, which the search of the city reports must not list.
        banco(
            QStringLiteral("insert into relatorio (codrelatorio, nomerelatorio, modulo) values (2, 'Outro', "
                           "'Emitente')"));
        int linhasPesquisa = 0;
        listaRelatorios([&](TFListaRelatorio& l) {
            NextModal<TFPesquisaRelatorio> pesquisa([&](TFPesquisaRelatorio& p) {
                // Only the "Cidade" report is listed, so the count must be 1.
                linhasPesquisa = p.DGLista->query()->recordCount();
                QVERIFY(p.BtnImprimir->isVisible());
                // Printing from the search records the code of its current row, 1.
                clica(p.BtnImprimir);
                QTest::keyClick(&p, Qt::Key_Escape);
            });
            QTest::keyClick(l.DGLista, Qt::Key_F4);
            QVERIFY(pesquisa.ran());
        });
        QCOMPARE(linhasPesquisa, 1);
        QCOMPARE(m_impressos, QList<int>({1}));
    }

    void sumsAndFormatsOnlyForDecimalAndCalculatedColumns()
    {
        relatorio(1);
        // Rows in order: 0 codcidade, 1 nomecidade, 2 valor, 3 dobro, 4 criado.
        colunas({QStringLiteral("codcidade:TIntegerField"), QStringLiteral("nomecidade:TStringField"),
                 QStringLiteral("valor:TFloatField"), QStringLiteral("dobro:Calculado"),
                 QStringLiteral("criado:TDateField")});
        ScriptedDialogs dialogs;
        QStringList habilitados;
        alteraRelatorio(dialogs, [&](TFCadastroRelatorio& j) {
            const auto anota = [&] {
                // "caption:totals enabled:format enabled", with 1 or 0 for each state, as in
                // "valor:1:1".
                habilitados
                    << QStringLiteral("%1:%2:%3")
                           .arg(j.DGListaCampo->query()->fieldByName(QStringLiteral("caption")).asString())
                           .arg(j.ckTotalizar->isEnabled())
                           .arg(j.rgFormatacao->isEnabled());
            };
            // Row 0 is current when the window opens, so it is noted before any click.
            anota();
            // Clicks rows 2, 1, 3, 4, so the controls are seen for every kind of column and the
            // edit made on row 2 is written by moving to row 1.
            for (const int linha : {2, 1, 3, 4}) {
                clicaLinha(j.DGListaCampo, linha);
                anota();
                if (linha == 2) {
                    // The column's controls edit it; moving on writes it.
                    for (QRadioButton* item : {j.rgFormatacao->botao(1), j.rgAlinhamento->botao(2)})
                        QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(6, item->height() / 2));
                }
            }
        });
        // Totals and formats are enabled only for the float column and the calculated one.
        QCOMPARE(habilitados,
                 QStringList({"codcidade:0:0", "valor:1:1", "nomecidade:0:0", "dobro:1:1", "criado:0:0"}));
        // Only "valor" took the edits; the cancel of the report window afterwards does not undo
        // them.
        QCOMPARE(linhas(QStringLiteral("select campo, alinhamento, formato from relatoriocampo where "
                                       "alinhamento <> 'Esquerda' or formato <> 'Nenhuma'")),
                 QStringList({"valor|Direita|2 Casas Decimais"}));
    }

    void movesSwapNeighboursAndStopAtTheEnds_data()
    {
        // ordenacao picks the orderings grid over the columns grid; linha is the row clicked; sobe
        // moves it up; esperada is the result in ordemCampos form.
        QTest::addColumn<bool>("ordenacao");
        QTest::addColumn<int>("linha");
        QTest::addColumn<bool>("sobe");
        QTest::addColumn<QString>("esperada");
        // Moving the first row up or the last down changes nothing.
        QTest::newRow("first column up") << false << 0 << true << "a:0,b:1,c:2";
        QTest::newRow("last column down") << false << 2 << false << "a:0,b:1,c:2";
        QTest::newRow("second column up") << false << 1 << true << "b:0,a:1,c:2";
        QTest::newRow("first column down") << false << 0 << false << "b:0,a:1,c:2";
        // Ordering positions start at 1, column positions at 0.
        QTest::newRow("first ordering up") << true << 0 << true << "a:1,b:2,c:3";
        QTest::newRow("last ordering down") << true << 2 << false << "a:1,b:2,c:3";
        // Row 2 (c) moves up past b: "a:1,c:2,b:3".
        QTest::newRow("third ordering up") << true << 2 << true << "a:1,c:2,b:3";
    }

    void movesSwapNeighboursAndStopAtTheEnds()
    {
        QFETCH(bool, ordenacao);
        QFETCH(int, linha);
        QFETCH(bool, sobe);
        QFETCH(QString, esperada);
        relatorio(1);
        colunas({QStringLiteral("a:TStringField"), QStringLiteral("b:TStringField"),
                 QStringLiteral("c:TStringField")});
        // Three orderings of the same fields at positions 1 to 3.
        banco(QStringLiteral("insert into relatorioordenacao (codrelatorio, campo, caption, posicao) "
                             "values (1, 'a', 'a', 1), (1, 'b', 'b', 2), (1, 'c', 'c', 3)"));
        ScriptedDialogs dialogs;
        alteraRelatorio(dialogs, [&](TFCadastroRelatorio& j) {
            if (ordenacao)
                j.PageControl1->setCurrentWidget(j.TabOrdenacao);
            // Column 0 is clicked, so only the current row changes and no marker toggles.
            clicaLinha(ordenacao ? j.DGListaOrdenacao : j.DGListaCampo, linha, 0);
            if (ordenacao)
                clica(sobe ? j.BtnSobeOrdenacao : j.BtnDesceOrdenacao);
            else
                clica(sobe ? j.BtnSobeCampo : j.BtnDesceCampo);
        });
        // The move is written as it happens: the cancel that closes the window afterwards leaves
        // it.
        QCOMPARE(ordenacao ? ordemOrdenacoes() : ordemCampos(), esperada);
    }

    void aFilterShowsThePageOfItsFieldsKind()
    {
        relatorio(1);
        colunas({QStringLiteral("codcidade:TIntegerField"), QStringLiteral("nomecidade:TStringField"),
                 QStringLiteral("criado:TDateField"), QStringLiteral("valor:TFloatField")});
        // An integer filter "Maior" 42, the window's starting state.
        banco(QStringLiteral(
            "insert into relatoriofiltro (codrelatorio, campo, caption, filtro, valorpadrao, "
            "tipocampo) values (1, 'codcidade', 'codcidade', 'Maior', '42', 'TIntegerField')"));
        ScriptedDialogs dialogs;
        // One answer for the refused save and one for the cancel.
        dialogs.answerAlerta(true).answerAlerta(true);
        QStringList paginas;
        alteraRelatorio(dialogs, [&](TFCadastroRelatorio& j) {
            j.PageControl1->setCurrentWidget(j.TabFiltro);
            NextModal<TFCadastroFiltro> filtro([&](TFCadastroFiltro& f) {
                const auto anota = [&] {
                    // "page:value" with the page's object name and the value the window would
                    // save.
                    paginas << f.PcFiltro->currentWidget()->objectName() + QLatin1Char(':') + f.ValorPadrao();
                };
                anota();
                // A whole number takes digits only, a decimal a comma too.
                f.edtValorNumero->clear();
                // The whole number field keeps digits only: "1,5x" becomes "15".
                digita(f.edtValorNumero, QStringLiteral("1,5x"));
                anota();
                for (const char* campo : {"criado", "valor", "nomecidade"}) {
                    // criado switches to TabData with no value, valor to TabNumero with none, and
                    // nomecidade to TabTexto; typing "1,5x" for valor keeps "1,5".
                    escolheNaLista(f.dblCampo, QString::fromLatin1(campo));
                    anota();
                    if (f.PcFiltro->currentWidget() == f.TabNumero) {
                        digita(f.edtValorNumero, QStringLiteral("1,5x"));
                        anota();
                    }
                }
                // "Maior" is no comparison of a text.
                QTest::keyClick(&f, Qt::Key_F9);
                QVERIFY(f.isVisible());
                // F10 cancels, so the stored filter keeps codcidade and 42.
                QTest::keyClick(&f, Qt::Key_F10);
            });
            clica(j.BtnAlterarFiltro);
            QVERIFY(filtro.ran());
        });
        QCOMPARE(paginas, QStringList({"TabNumero:42", "TabNumero:15",
                                       "TabData:", "TabNumero:", "TabNumero:1,5", "TabTexto:"}));
        QCOMPARE(dialogs.alertTexts().mid(0, 2),
                 QStringList({"Selecione o Filtro Para Continuar!", "Operação Cancelada Com Sucesso!"}));
        QCOMPARE(linhas(QStringLiteral("select campo, valorpadrao from relatoriofiltro")),
                 QStringList({"codcidade|42"}));
    }

    void restoringTheColumnsRemovesCalculatedOnes()
    {
        relatorio(1);
        colunas({QStringLiteral("uf:TStringField"), QStringLiteral("dobro:Calculado")});
        ScriptedDialogs dialogs;
        // The yes to the reload question; alteraRelatorio queues the one for the cancel.
        dialogs.answerAlerta(true);
        alteraRelatorio(dialogs, [](TFCadastroRelatorio& j) {
            // What a right click on the rows delivers.
            QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5),
                                   j.DGListaCampo->viewport()->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(j.DGListaCampo->viewport(), &menu);
            // QTRY_VERIFY waits until the menu is shown instead of checking once.
            QTRY_VERIFY(j.PopupCampos->isVisible());
            QTest::mouseClick(j.PopupCampos, Qt::LeftButton, {},
                              j.PopupCampos->actionGeometry(j.RestaurarCampos1).center());
        });
        QCOMPARE(dialogs.alertTexts().value(0),
                 QStringLiteral("Deseja Carregar Novamente os Campos Para Este Relatório"));
        // The six columns come back from the city grid in its order and the calculated one is
        // gone; the cancel afterwards does not undo it.
        QCOMPARE(
            linhas(QStringLiteral("select string_agg(campo, ',' order by posicao), "
                                  "count(*) filter (where tipocampo = 'Calculado') from relatoriocampo")),
            QStringList({"codcidade,nomecidade,uf,codigomunicipio,exterior,regiao|0"}));
    }

    void onlyCalculatedColumnsAreChangedButAnyIsDeleted()
    {
        relatorio(1);
        colunas({QStringLiteral("uf:TStringField"), QStringLiteral("dobro:Calculado")});
        ScriptedDialogs dialogs;
        // Four answers plus alteraRelatorio's one give the five alerts below.
        dialogs.answerAlerta(true).answerAlerta(true).answerAlerta(true).answerAlerta(true);
        alteraRelatorio(dialogs, [](TFCadastroRelatorio& j) {
            // Row 0 is "uf", not calculated, so changing it is refused; the two deletions then
            // take "uf" and "dobro" after their confirmations.
            clica(j.BtnAlterarCampo);
            clica(j.BtnExcluirCampo);
            clica(j.BtnExcluirCampo);
            // An empty list says so before anything is asked of the column.
            clica(j.BtnAlterarCampo);
        });
        QCOMPARE(
            dialogs.alertTexts(),
            QStringList({"Apenas Campo Calculado Pode Ser Alterado!",
                         "Deseja Excluir O Registro Selecionado?", "Deseja Excluir O Registro Selecionado?",
                         "Não Existe Informação A Ser Alterada!", "Operação Cancelada Com Sucesso!"}));
        // Both columns are gone despite the cancel: deletions are written at once.
        QCOMPARE(contagens(), QStringLiteral("1|0|0|0|0"));
    }

    void aDeletionTakesTheReportAndItsRowsOrNothing_data()
    {
        // falha blocks deletion of orderings with a trigger; restam is the contagens result
        // expected after F3.
        QTest::addColumn<bool>("falha");
        QTest::addColumn<QString>("restam");
        QTest::newRow("deleted") << false << "0|0|0|0|1";
        // A refused deletion leaves the report and all its rows, with no history.
        QTest::newRow("refused") << true << "1|1|1|1|0";
    }

    void aDeletionTakesTheReportAndItsRowsOrNothing()
    {
        QFETCH(bool, falha);
        QFETCH(QString, restam);
        relatorio(1);
        // Here the next key is 2, so a nextval of 1 afterwards shows the deleted report's key
        // given back.
        banco(QStringLiteral("select setval('relatorio_codrelatorio_seq', 1)"));
        colunas({QStringLiteral("uf:TStringField")});
        banco(QStringLiteral(
            "insert into relatoriofiltro (codrelatorio, campo) values (1, 'uf');"
            "insert into relatorioordenacao (codrelatorio, campo, posicao) values (1, 'uf', 1)"));
        if (falha)
            banco(QStringLiteral("create function nao_apaga() returns trigger language plpgsql as "
                                 "$$ begin raise exception 'bloqueado'; end $$;"
                                 "create trigger nao_apaga before delete on relatorioordenacao "
                                 "for each row execute function nao_apaga()"));
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(true);
        // The second answer is for the failure alert.
        if (falha)
            dialogs.answerAlerta(true);
        // F3 asks for confirmation and deletes the selected report with its rows.
        listaRelatorios([](TFListaRelatorio& l) { QTest::keyClick(l.DGLista, Qt::Key_F3); });
        if (falha)
            banco(QStringLiteral("drop trigger nao_apaga on relatorioordenacao; drop function nao_apaga()"));
        QCOMPARE(contagens(), restam);
        QCOMPARE(dialogs.alertTexts().size(), falha ? 2 : 1);
        if (falha)
            QCOMPARE(dialogs.alertTexts().last(),
                     QStringLiteral("Não Foi Possível Excluir o Registro Selecionado!"));
        // The key goes back only once the deletion committed.
        QCOMPARE(banco(QStringLiteral("select nextval('relatorio_codrelatorio_seq')")).toInt(),
                 falha ? 2 : 1);
    }

    void aFailedSaveWritesNoHistory()
    {
        // The database refuses the name "Recusado", so the save after it fails.
        banco(QStringLiteral(
            "alter table relatorio add constraint sem_recusado check (nomerelatorio <> 'Recusado')"));
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(true).answerAlerta(true);
        listaRelatorios([](TFListaRelatorio& l) {
            NextModal<TFCadastroRelatorio> cadastro([](TFCadastroRelatorio& j) {
                digita(j.edtNomeRelatorio, QStringLiteral("Recusado"));
                // The failed save leaves the window open, then F10 cancels it.
                QTest::keyClick(j.edtNomeRelatorio, Qt::Key_F9);
                QVERIFY(j.isVisible());
                QTest::keyClick(&j, Qt::Key_F10);
            });
            QTest::keyClick(l.DGLista, Qt::Key_F1);
            QVERIFY(cadastro.ran());
        });
        // Dropped before the checks, so later tests can save any name.
        banco(QStringLiteral("alter table relatorio drop constraint sem_recusado"));
        QCOMPARE(dialogs.alertTexts().last(), QStringLiteral("Operação Cancelada Com Sucesso!"));
        // No report and no history: the failed save wrote neither.
        QCOMPARE(contagens(), QStringLiteral("0|0|0|0|0"));
    }
    void failedDeletionsOfARowAreLoggedUnderItsTable_data()
    {
        // tabela is where the deletion is blocked, noLog the name the log must show for it, funcao
        // the function that deletes.
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<QString>("noLog");
        QTest::addColumn<QString>("funcao");
        QTest::newRow("column") << "relatoriocampo"
                                << "RelatorioCampo"
                                << "CampoCalculadoExcluir";
        QTest::newRow("filter") << "relatoriofiltro"
                                << "relatoriofiltro"
                                << "FiltroExcluir";
        QTest::newRow("ordering") << "relatorioordenacao"
                                  << "relatorioordenacao"
                                  << "OrdenacaoRelatorioExcluir";
    }

    void failedDeletionsOfARowAreLoggedUnderItsTable()
    {
        QFETCH(QString, tabela);
        QFETCH(QString, noLog);
        QFETCH(QString, funcao);
        relatorio(1);
        colunas({QStringLiteral("uf:TStringField")});
        banco(QStringLiteral(
                  "insert into relatoriofiltro (codrelatorio, campo) values (1, 'uf');"
                  "insert into relatorioordenacao (codrelatorio, campo, posicao) values (1, 'uf', 1);"
                  "create function nao_apaga() returns trigger language plpgsql as "
                  "$$ begin raise exception 'bloqueado'; end $$;"
                  "create trigger nao_apaga before delete on %1 for each row execute function nao_apaga()")
                  .arg(tabela));
        QTemporaryDir pasta;
        // The error log is written into the temporary folder, where it is read back below.
        ErrorLog::instance().setDirectory(pasta.path());
        ScriptedDialogs dialogs;
        // One answer for the deletion's confirmation, one for the failure alert.
        dialogs.answerAlerta(true).answerAlerta(true);
        // Opens report 1's lists on the shared DMRelatorio, which the deletion functions read.
        UCRelatorio::AbreListasRelatorio(1);
        TDMRelatorio& dm = DMRelatorio();
        DataSource campos(&dm.TabCampo());
        // The deletion to run for each table, all on report 1.
        const QHash<QString, std::function<void()>> exclui = {
            {QStringLiteral("relatoriocampo"), [&] { UCRelatorio::CampoCalculadoExcluir(&campos, 1); }},
            {QStringLiteral("relatoriofiltro"), [&] { UCRelatorio::FiltroExcluir(dm.DSListaFiltro(), 1); }},
            {QStringLiteral("relatorioordenacao"),
             [&] { UCRelatorio::OrdenacaoRelatorioExcluir(dm.DSListaOrdenacao(), 1); }}};
        exclui[tabela]();
        ErrorLog::instance().reset();
        // Dropped before the checks, as in the deletion test.
        banco(QStringLiteral("drop trigger nao_apaga on %1; drop function nao_apaga()").arg(tabela));
        QCOMPARE(dialogs.alertTexts().last(),
                 QStringLiteral("Não Foi Possível Excluir O Registro Selecionado!"));
        // Only the log's file name is taken and joined to the temporary folder the log was sent
        // to.
        QFile log(QDir(pasta.path()).filePath(QFileInfo(ErrorLog::instance().filePath()).fileName()));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString texto = QString::fromUtf8(log.readAll());
        // The log names the module, the table as given, the function and the database's message.
        for (const QString& esperado :
             {QStringLiteral("Relatório"), noLog, funcao, QStringLiteral("bloqueado")})
            QVERIFY2(texto.contains(esperado), qPrintable(esperado + QStringLiteral(" in ") + texto));
        // Nothing was deleted and no history was written.
        QCOMPARE(contagens(), QStringLiteral("1|1|1|1|0"));
    }
    void columnsComeFromTheGridAsItShowsThem()
    {
        relatorio(1);
        colunas({QStringLiteral("antiga:TStringField")});
        Query lista(DMRelatorio().TabCampo().connection());
        // An integer, two floats and a text column: preco is marked as currency below, taxa is
        // hidden and nome moved first.
        lista.setSql(
            QStringLiteral("select 1 as codigo, cast(1.5 as float8) as preco, cast(2.5 as float8) as taxa, "
                           "cast('x' as varchar(10)) as nome"));
        lista.open();
        lista.fieldByName(QStringLiteral("preco")).setCurrency(true);
        DataSource fonte(&lista);
        TDBGridC grade;
        grade.setDataSource(&fonte);
        // Makes a title click sort the grid, which the click below relies on.
        grade.set_01OrdenaPorTitulo(true);
        grade.moveColumn(grade.columnOf(QStringLiteral("nome")), 0);
        grade.setColumnVisible(grade.columnOf(QStringLiteral("taxa")), false);
        grade.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grade));
        // Sorted by a title click: the title shows a marker, the report's caption does not.
        QHeaderView* titulos = grade.horizontalHeader();
        // A click 5 pixels inside preco's title sorts by it.
        QTest::mouseClick(
            titulos->viewport(), Qt::LeftButton, {},
            QPoint(titulos->sectionViewportPosition(grade.columnOf(QStringLiteral("preco"))) + 5,
                   titulos->height() / 2));
        QCOMPARE(grade.sortMark(grade.columnOf(QStringLiteral("preco"))), TDBGridC::SortMark::Ascending);
        UCRelatorio::AbreListasRelatorio(1);
        // Replaces the column "antiga" with the grid's columns in the order shown: nome 0, codigo
        // 1, preco 2, taxa 3 not visible; the currency column gets "R$ 2 Casas Decimais", and the
        // sort marker does not reach the caption.
        UCRelatorio::CarregaCamposRelatorio(1, &grade);
        QCOMPARE(linhas(QStringLiteral("select campo, caption, posicao, visivel, tipocampo, formato from "
                                       "relatoriocampo order by posicao")),
                 QStringList({"nome|nome|0|t|TStringField|Nenhuma", "codigo|codigo|1|t|TIntegerField|Nenhuma",
                              "preco|preco|2|t|TFloatField|R$ 2 Casas Decimais",
                              "taxa|taxa|3|f|TFloatField|Nenhuma"}));
    }
    // A right of module "Relatório" denied to the cashier holds: asked for the administrator,
    // answered "Não", nothing opens and nothing changes.
    void deniedRightsOfTheReportModuleHold_data()
    {
        QTest::addColumn<QString>("operacao");
        // The key pressed inside the list; 0 tests the right to open the list itself.
        QTest::addColumn<int>("tecla"); // in the report list; 0: the list itself
        QTest::newRow("list") << "Lista" << 0;
        QTest::newRow("new") << "Novo" << int(Qt::Key_F1);
        QTest::newRow("change") << "Alterar" << int(Qt::Key_F2);
        QTest::newRow("delete") << "Excluir" << int(Qt::Key_F3);
    }
    void deniedRightsOfTheReportModuleHold()
    {
        QFETCH(QString, operacao);
        QFETCH(int, tecla);
        relatorio(1);
        // A disabled right for the cashier on the given operation of module "Relatório".
        banco(
            QStringLiteral("insert into permissaofuncionario (codfuncionario, modulo, campooperacao, tipo,"
                           " caption, habilitado) select codfuncionario, 'Relatório', :o, 'Geral', :o, false"
                           " from funcionario where usuario = 'caixa'"),
            {{QStringLiteral("o"), operacao}});
        ScriptedDialogs dialogs;
        // "Não" to the offer to enter the administrator's password.
        dialogs.answerAlerta(false);
        NextModal<TFListaRelatorio> lista([&](TFListaRelatorio& l) {
            // Were the register window opened anyway, it would close at once; ran() must stay
            // false.
            NextModal<TFCadastroRelatorio> cadastro([](TFCadastroRelatorio& j) { j.reject(); });
            QTest::keyClick(l.DGLista, Qt::Key(tecla));
            QVERIFY(!cadastro.ran());
            QTest::keyClick(l.DGLista, Qt::Key_F9);
        });
        UCRelatorio::ChamaListaRelatorio(QStringLiteral("Cidade"), m_grade.get());
        // Removed before the checks, so later tests have every right again.
        banco(QStringLiteral("delete from permissaofuncionario where modulo = 'Relatório'"));
        // The denied list never opens; the other operations open it but deny the key.
        QCOMPARE(lista.ran(), tecla != 0);
        QCOMPARE(dialogs.alertTexts(),
                 QStringList{QStringLiteral("Usuário sem Permissão Para Esta Operação, "
                                            "Deseja Informar a Senha do Administrador?")});
        // Only the inserted report: nothing opened, nothing changed.
        QCOMPARE(contagens(), QStringLiteral("1|0|0|0|0"));
    }

    // A changed report is saved with its "Alteração" in the change history, or, refused by the
    // database, neither is written.
    void aChangedReportIsSavedWithItsHistory_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QStringList>("mensagens");
        QTest::addColumn<QStringList>("historico");
        // nome is typed into the name; mensagens gives how many alerts come and the last one;
        // historico the expected history rows.
        QTest::newRow("saved") << "Cidades por UF" << QStringList{"Operação realizada com sucesso!"}
                               << QStringList{"Relatório|relatorio|1|Alteração"};
        // Only the count and the last message are compared, so the first entry is left empty.
        QTest::newRow("refused") << "Recusado" << QStringList{QString(), "Operação Cancelada Com Sucesso!"}
                                 << QStringList{};
    }
    void aChangedReportIsSavedWithItsHistory()
    {
        QFETCH(QString, nome);
        QFETCH(QStringList, mensagens);
        QFETCH(QStringList, historico);
        relatorio(1);
        banco(QStringLiteral(
            "alter table relatorio add constraint sem_recusado check (nomerelatorio <> 'Recusado')"));
        ScriptedDialogs dialogs;
        // One queued answer for each alert expected.
        for (int i = 0; i < mensagens.size(); ++i)
            dialogs.answerAlerta(true);
        listaRelatorios([&](TFListaRelatorio& l) {
            NextModal<TFCadastroRelatorio> cadastro([&](TFCadastroRelatorio& j) {
                j.edtNomeRelatorio->setFocus();
                // Ctrl+A selects the old name so the typing replaces it.
                QTest::keyClick(j.edtNomeRelatorio, Qt::Key_A, Qt::ControlModifier);
                digita(j.edtNomeRelatorio, nome);
                QTest::keyClick(j.edtNomeRelatorio, Qt::Key_F9);
                // A refused save leaves the window open; it is then cancelled.
                if (j.isVisible())
                    QTest::keyClick(&j, Qt::Key_F10);
            });
            QTest::keyClick(l.DGLista, Qt::Key_F2);
            QVERIFY(cadastro.ran());
        });
        banco(QStringLiteral("alter table relatorio drop constraint sem_recusado"));
        QCOMPARE(dialogs.alertTexts().size(), mensagens.size());
        QCOMPARE(dialogs.alertTexts().last(), mensagens.last());
        // A refused save keeps the name "Cidades" that relatorio() inserted.
        QCOMPARE(banco(QStringLiteral("select nomerelatorio from relatorio")).toString(),
                 historico.isEmpty() ? QStringLiteral("Cidades") : nome);
        // module, table, record code and kind of change of the one history row.
        QCOMPARE(linhas(QStringLiteral("select modulo, tabelabanco, codregistro, tipoalteracao from "
                                       "historicoregistro")),
                 historico);
    }

    // A new calculated column, filter or ordering abandoned gives its key back.
    void aCancelledNewRowGivesItsKeyBack_data()
    {
        QTest::addColumn<QString>("sequencia");
        QTest::newRow("calculated column") << "relatoriocampo_codrelatoriocampo_seq";
        QTest::newRow("filter") << "relatoriofiltro_codrelatoriofiltro_seq";
        QTest::newRow("ordering") << "relatorioordenacao_codrelatorioordenacao_seq";
    }
    void aCancelledNewRowGivesItsKeyBack()
    {
        QFETCH(QString, sequencia);
        relatorio(1);
        colunas({QStringLiteral("uf:TStringField")});
        // The next key would be 6; a cancel that gives back the key it took keeps it at 6.
        banco(QStringLiteral("select setval('%1', 5)").arg(sequencia));
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(true);
        UCRelatorio::AbreListasRelatorio(1);
        TDMRelatorio& dm = DMRelatorio();
        DataSource campos(&dm.TabCampo());
        // F10 cancels whichever of the three windows opens.
        const auto cancela = [](QDialog& janela) { QTest::keyClick(&janela, Qt::Key_F10); };
        // The sequence name picks the kind of new row: calculated column, filter or ordering.
        if (sequencia.startsWith(QStringLiteral("relatoriocampo"))) {
            NextModal<TFCadastroCampoCalculado> janela(cancela);
            UCRelatorio::CampoCalculadoNovo(&campos, 1);
            QVERIFY(janela.ran());
        } else if (sequencia.startsWith(QStringLiteral("relatoriofiltro"))) {
            NextModal<TFCadastroFiltro> janela(cancela);
            UCRelatorio::FiltroNovo(dm.DSListaFiltro(), 1);
            QVERIFY(janela.ran());
        } else {
            NextModal<TFCadastroOrdenacaoRelatorio> janela(cancela);
            UCRelatorio::OrdenacaoRelatorioNovo(dm.DSListaOrdenacao(), 1);
            QVERIFY(janela.ran());
        }
        // Each cancel raises the same one alert.
        QCOMPARE(dialogs.alertTexts(), QStringList{QStringLiteral("Operação Cancelada Com Sucesso!")});
        QCOMPARE(banco(QStringLiteral("select nextval('%1')").arg(sequencia)).toInt(), 6);
        // Only the report and its one column remain.
        QCOMPARE(contagens(), QStringLiteral("1|1|0|0|0"));
    }

    // An existing filter and ordering changed in their windows are saved as changed.
    void aFilterAndAnOrderingAreChanged()
    {
        relatorio(1);
        colunas({QStringLiteral("uf:TStringField"), QStringLiteral("codigomunicipio:TIntegerField")});
        // A text filter "Igual" MT on uf and one ordering on uf, both to be changed.
        banco(QStringLiteral(
            "insert into relatoriofiltro (codrelatorio, campo, caption, filtro, tipocampo, valorpadrao)"
            " values (1, 'uf', 'uf', 'Igual', 'TStringField', 'MT');"
            "insert into relatorioordenacao (codrelatorio, campo, caption, posicao) values (1, 'uf', 'uf', "
            "1)"));
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(true).answerAlerta(true);
        // Opens report 1's lists so FiltroAlterar and OrdenacaoRelatorioAlterar act on their
        // current rows.
        UCRelatorio::AbreListasRelatorio(1);
        TDMRelatorio& dm = DMRelatorio();
        NextModal<TFCadastroFiltro> filtro([](TFCadastroFiltro& f) {
            escolheNaLista(f.dblCampo, QStringLiteral("codigomunicipio"));
            // Choosing an integer field switches the window to its number page.
            QCOMPARE(f.PcFiltro->currentWidget(), f.TabNumero);
            f.cbFiltroNumero->setCurrentText(QStringLiteral("Maior"));
            Q_EMIT f.cbFiltroNumero->activated(f.cbFiltroNumero->currentIndex());
            digita(f.edtValorNumero, QStringLiteral("5100000"));
            clica(f.BtnConfirmar);
        });
        UCRelatorio::FiltroAlterar(dm.DSListaFiltro(), 1);
        QVERIFY(filtro.ran());
        NextModal<TFCadastroOrdenacaoRelatorio> ordenacao([](TFCadastroOrdenacaoRelatorio& o) {
            escolheNaLista(o.dblCampo, QStringLiteral("codigomunicipio"));
            clica(o.ckDecrescente);
            QTest::keyClick(&o, Qt::Key_F9);
        });
        UCRelatorio::OrdenacaoRelatorioAlterar(dm.DSListaOrdenacao(), 1);
        QVERIFY(ordenacao.ran());
        QCOMPARE(dialogs.alertTexts(), QStringList({QStringLiteral("Operação realizada com sucesso!"),
                                                    QStringLiteral("Operação realizada com sucesso!")}));
        // The filter now carries the new field, its type, "Maior" and 5100000.
        QCOMPARE(linhas(QStringLiteral("select campo, filtro, tipocampo, valorpadrao from relatoriofiltro")),
                 QStringList{QStringLiteral("codigomunicipio|Maior|TIntegerField|5100000")});
        // The caption follows the new field's, which colunas made equal to its name.
        QCOMPARE(linhas(QStringLiteral("select campo, caption, decrescente from relatorioordenacao")),
                 QStringList{QStringLiteral("codigomunicipio|codigomunicipio|t")});
    }

    // An ordering without its field would make every print of the report fail: refused at save,
    // the window left open to choose one.
    void anOrderingIsSavedOnlyWithItsField()
    {
        relatorio(1);
        colunas({QStringLiteral("nomecidade:TStringField"), QStringLiteral("uf:TStringField")});
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(true).answerAlerta(true);
        UCRelatorio::AbreListasRelatorio(1);
        NextModal<TFCadastroOrdenacaoRelatorio> ordenacao([&](TFCadastroOrdenacaoRelatorio& o) {
            // Saving with no field is refused with "Informe o campo da ordenação", the window
            // stays open and nothing is written.
            QTest::keyClick(&o, Qt::Key_F9);
            QVERIFY(o.isVisible());
            QCOMPARE(banco(QStringLiteral("select count(*) from relatorioordenacao")).toInt(), 0);
            escolheNaLista(o.dblCampo, QStringLiteral("uf"));
            QTest::keyClick(&o, Qt::Key_F9);
        });
        UCRelatorio::OrdenacaoRelatorioNovo(DMRelatorio().DSListaOrdenacao(), 1);
        QVERIFY(ordenacao.ran());
        QCOMPARE(dialogs.alertTexts(), QStringList({QStringLiteral("Informe o campo da ordenação"),
                                                    QStringLiteral("Operação realizada com sucesso!")}));
        QCOMPARE(linhas(QStringLiteral("select campo, caption from relatorioordenacao")),
                 QStringList{QStringLiteral("uf|uf")});
    }

    void aCalculatedColumnsTitleIsUniqueInItsReport_data()
    {
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QStringList>("mensagens");
        // "Dobro" is already a calculated column of report 1, so adding it again is refused and
        // cancelled.
        QTest::newRow("taken in this report")
            << "Dobro"
            << QStringList({"Campo Dobro já Informado no Código Campo 1", "Operação Cancelada Com Sucesso!"});
        // "Triplo" exists only in report 2, so report 1 accepts it.
        QTest::newRow("taken in another report")
            << "Triplo" << QStringList({"Operação realizada com sucesso!"});
    }

    void aCalculatedColumnsTitleIsUniqueInItsReport()
    {
        QFETCH(QString, titulo);
        QFETCH(QStringList, mensagens);
        relatorio(1);
        relatorio(2);
        // The sequence restarts, so "Dobro" gets key 1, the code the refusal message names, and
        // "Triplo" gets 2.
        banco(QStringLiteral("alter sequence relatoriocampo_codrelatoriocampo_seq restart;"
                             "insert into relatoriocampo (codrelatorio, caption, posicao, tipocampo) values "
                             "(1, 'Dobro', 0, 'Calculado'), (2, 'Triplo', 0, 'Calculado')"));
        ScriptedDialogs dialogs;
        for (int i = 0; i < mensagens.size(); ++i)
            dialogs.answerAlerta(true);
        UCRelatorio::AbreListasRelatorio(1);
        DataSource campos(&DMRelatorio().TabCampo());
        NextModal<TFCadastroCampoCalculado> calculado([&](TFCadastroCampoCalculado& c) {
            digita(c.edtCampo, titulo);
            // A refused save leaves the window open, then F10 cancels it.
            QTest::keyClick(c.edtCampo, Qt::Key_F9);
            if (c.isVisible())
                QTest::keyClick(&c, Qt::Key_F10);
        });
        UCRelatorio::CampoCalculadoNovo(&campos, 1);
        QVERIFY(calculado.ran());
        QCOMPARE(dialogs.alertTexts(), mensagens);
        // Report 1 has 2 columns when the save succeeded, 1 when it was refused.
        QCOMPARE(banco(QStringLiteral("select count(*) from relatoriocampo where codrelatorio = 1")).toInt(),
                 mensagens.size() == 1 ? 2 : 1);
    }
};

// QTEST_MAIN creates the application and runs the slots, each data row of a data-driven test
// between init and cleanup.
QTEST_MAIN(TestUCRelatorio)
#include "tst_ucrelatorio.moc"
