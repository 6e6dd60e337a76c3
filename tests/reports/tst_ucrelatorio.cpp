#include "../modules/ApoioModulos.h"
#include "Gestures.h"
#include "NextModal.h"
#include "ScriptedDialogs.h"
#include "SessaoTeste.h"
#include "TableRows.h"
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
#include "reports/TDMRelatorio.h"
#include "reports/TFCadastroCampoCalculado.h"
#include "reports/TFCadastroFiltro.h"
#include "reports/TFCadastroOrdenacaoRelatorio.h"
#include "reports/TFCadastroRelatorio.h"
#include "reports/TFListaRelatorio.h"
#include "reports/TFPesquisaRelatorio.h"
#include "reports/UCRelatorio.h"

#include <QAction>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <memory>

// Report definitions as a user makes them from a module's list: the columns taken from the
// list, calculated columns, filters and orderings, the maker's reports, and what a save, a
// cancel and a deletion leave in the database.
class TstUCRelatorio : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessaoTeste> m_sessao;
    std::unique_ptr<TDBGridC> m_grade;
    QList<int> m_impressos;
    UCRelatorio::ImpressaoRelatorio m_impressao;

    QVariant banco(const QString& sql, const QVariantMap& params = {})
    {
        return consulta(m_sessao->banco(), sql, params);
    }
    QStringList linhas(const QString& sql) { return tableRows(m_sessao->banco(), sql); }

    // Report `codigo` of the city module, by the maker when `numero` is 1 or more.
    void relatorio(int codigo, int numero = 0)
    {
        banco(QStringLiteral("insert into relatorio (codrelatorio, nomerelatorio, modulo, numerorelatorio) "
                             "values (:c, 'Cidades', 'Cidade', :n)"),
              {{QStringLiteral("c"), codigo}, {QStringLiteral("n"), numero}});
    }
    // A column of report 1: "campo:tipocampo", positions 0, 1, 2... in the order given.
    void colunas(const QStringList& campos)
    {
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
    QString ordemCampos()
    {
        return banco(QStringLiteral("select string_agg(caption || ':' || posicao, ',' order by posicao) "
                                    "from relatoriocampo where codrelatorio = 1"))
            .toString();
    }

    // Runs `passos` in the register window of report 1, opened by "Alterar" of its list.
    void alteraRelatorio(const std::function<void(TFCadastroRelatorio&)>& passos)
    {
        NextModal<TFListaRelatorio> lista([&](TFListaRelatorio& l) {
            NextModal<TFCadastroRelatorio> cadastro([&](TFCadastroRelatorio& j) {
                passos(j);
                if (j.isVisible())
                    QTest::keyClick(&j, Qt::Key_F10);
            });
            QTest::keyClick(l.DGLista, Qt::Key_F2);
            QVERIFY(cadastro.ran());
            QTest::keyClick(l.DGLista, Qt::Key_F9);
        });
        UCRelatorio::ChamaListaRelatorio(QStringLiteral("Cidade"), m_grade.get());
        QVERIFY(lista.ran());
    }

    static void clicaLinha(TDBGridC* grade, int linha, int coluna = 1)
    {
        const QModelIndex i = grade->model()->index(linha, coluna);
        QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, grade->visualRect(i).center());
    }

private slots:
    void initTestCase()
    {
        m_sessao = std::make_unique<SessaoTeste>();
        m_sessao->entraComoCaixa();
        banco(QStringLiteral("delete from emitente; delete from cidade;"
                             "insert into cidade (codcidade, nomecidade, uf, codigomunicipio) values "
                             "(1, 'Sinop', 'MT', 5107909), (2, 'Cuiaba', 'MT', 5103403)"));
        DMCidade().QListaCidade().open();
        m_grade = std::make_unique<TDBGridC>();
        m_grade->setDataSource(DMCidade().DSListaCidade());
        m_impressao = UCRelatorio::TrocaImpressaoRelatorio([this](int codigo, const ListaModulo& lista) {
            QVERIFY(lista.sql.contains(QStringLiteral("cidade")));
            m_impressos << codigo;
        });
    }

    void cleanupTestCase()
    {
        UCRelatorio::TrocaImpressaoRelatorio(m_impressao);
        m_grade.reset();
        m_sessao.reset();
    }

    void init()
    {
        banco(QStringLiteral("delete from relatorio; delete from relatoriocampo; delete from relatoriofiltro;"
                             "delete from relatorioordenacao; delete from historicoregistro;"
                             "select setval('relatorio_codrelatorio_seq', 1, false)"));
        m_impressos.clear();
    }

    void aReportIsDefinedFromTheCityList()
    {
        UCRelatorio::RegistraRelatorio();
        ScriptedDialogs dialogs;
        for (int i = 0; i < 5; ++i)
            dialogs.answerAlerta(true); // "Operação realizada com sucesso!" of each window
        QStringList campos;
        NextModal<TFListaCidade> cidades([&](TFListaCidade& cidade) {
            QVERIFY(cidade.BtnRelatorio->isVisible());
            cidade.DGLista->setColumnVisible(cidade.DGLista->columnOf(QStringLiteral("regiao")), false);
            NextModal<TFListaRelatorio> lista([&](TFListaRelatorio& l) {
                QVERIFY(!l.BtnHistorico->isVisible());
                NextModal<TFCadastroRelatorio> cadastro([&](TFCadastroRelatorio& j) {
                    // On show: no navigation, the columns' tab, no hints.
                    QVERIFY(!j.BtnPrimeiro->isEnabled() && !j.BtnProximo->isEnabled());
                    QCOMPARE(j.PageControl1->currentWidget(), j.TabCampos);
                    QVERIFY(!j.testAttribute(Qt::WA_AlwaysShowToolTips));
                    QHelpEvent dica(QEvent::ToolTip, QPoint(2, 2), j.BtnNovoCampo->mapToGlobal(QPoint(2, 2)));
                    QVERIFY(QApplication::sendEvent(j.BtnNovoCampo, &dica));
                    campos = queryRows(*j.DGListaCampo->query(),
                                       {"campo", "caption", "posicao", "visivel", "tipocampo"});
                    digita(j.edtNomeRelatorio, QStringLiteral("Cidades por UF"));
                    // The hidden column is marked by a click on its marker.
                    const int regiao = int(campos.size()) - 1;
                    clicaLinha(j.DGListaCampo, regiao, j.DGListaCampo->columnOf(QStringLiteral("visivel")));

                    NextModal<TFCadastroCampoCalculado> calculado([](TFCadastroCampoCalculado& c) {
                        QVERIFY(!c.EnterTabC1->EnterAsTab());
                        digita(c.edtCampo, QStringLiteral("Dobro"));
                        // The printed number columns, by title.
                        Query& numeros = DMRelatorio().QListaCampoCalcular();
                        QCOMPARE(queryRows(numeros, {"caption"}), QStringList({"Código", "Código IBGE"}));
                        QVERIFY(numeros.locate(QStringLiteral("caption"), QStringLiteral("Código IBGE")));
                        escolheNaLista(c.dblListaCampos,
                                       numeros.fieldByName(QStringLiteral("codrelatoriocampo")).value());
                        clica(c.BtnAdicionar);
                        c.mmFormula->setFocus();
                        c.mmFormula->moveCursor(QTextCursor::End);
                        digita(c.mmFormula, QStringLiteral("* 2"));
                        QTest::keyClick(c.mmFormula, Qt::Key_F9);
                    });
                    QTest::keyClick(j.DGListaCampo, Qt::Key_F1);
                    QVERIFY(calculado.ran());

                    j.PageControl1->setCurrentWidget(j.TabFiltro);
                    NextModal<TFCadastroFiltro> filtro([](TFCadastroFiltro& f) {
                        escolheNaLista(f.dblCampo, QStringLiteral("uf"));
                        QCOMPARE(f.PcFiltro->currentWidget(), f.TabTexto);
                        f.cbFiltroTexto->setCurrentText(QStringLiteral("Igual"));
                        Q_EMIT f.cbFiltroTexto->activated(f.cbFiltroTexto->currentIndex());
                        digita(f.edtValorTexto, QStringLiteral("MT"));
                        clica(f.BtnConfirmar);
                    });
                    clica(j.BtnNovoFiltro);
                    QVERIFY(filtro.ran());

                    j.PageControl1->setCurrentWidget(j.TabOrdenacao);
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
                    clica(j.BtnConfirmar);
                });
                QTest::keyClick(l.DGLista, Qt::Key_F1);
                QVERIFY(cadastro.ran());
                // "Relatório" of the report list prints the report chosen.
                QTest::keyClick(l.DGLista, Qt::Key_F7);
                QTest::keyClick(l.DGLista, Qt::Key_F9);
            });
            QTest::keyClick(cidade.DGLista, Qt::Key_F7);
            QVERIFY(lista.ran());
            QTest::keyClick(cidade.DGLista, Qt::Key_F9);
        });
        UCCidade::ChamaLista();
        UCRelatorio::RetiraRelatorio();
        QVERIFY(cidades.ran());

        QCOMPARE(
            campos,
            QStringList({"codcidade|Código|0|True|TIntegerField", "nomecidade|Cidade|1|True|TStringField",
                         "uf|UF|2|True|TStringField", "codigomunicipio|Código IBGE|3|True|TIntegerField",
                         "exterior|Exterior|4|True|TBooleanField", "regiao|Região|5|False|TStringField"}));
        QCOMPARE(dialogs.alertTexts(), QStringList(5, QStringLiteral("Operação realizada com sucesso!")));
        QCOMPARE(linhas(QStringLiteral("select codrelatorio, nomerelatorio, modulo from relatorio")),
                 QStringList({"1|Cidades por UF|Cidade"}));
        QCOMPARE(linhas(QStringLiteral("select caption, posicao, visivel, tipocampo, largura, formula from "
                                       "relatoriocampo where posicao >= 5 order by posicao")),
                 QStringList({"Região|5|t|TStringField|" + QString::number(m_grade->columnWidth(5)) + "|",
                              "Dobro|6|f|Calculado|64| \"Código IBGE\" * 2"}));
        QCOMPARE(linhas(QStringLiteral(
                     "select campo, caption, filtro, valorpadrao, tipocampo from relatoriofiltro")),
                 QStringList({"uf|UF|Igual|MT|TStringField"}));
        QCOMPARE(linhas(QStringLiteral("select campo, caption, decrescente, posicao from relatorioordenacao "
                                       "order by posicao")),
                 QStringList({"uf|UF|t|1", "nomecidade|Cidade|f|2"}));
        QCOMPARE(linhas(QStringLiteral("select modulo, tipoalteracao from historicoregistro")),
                 QStringList({"Relatório|Inserção"}));
        QCOMPARE(m_impressos, QList<int>({1}));
    }
};

QTEST_MAIN(TstUCRelatorio)
#include "tst_ucrelatorio.moc"
