/*
 * Qt Test suite for the standard list window TFListaPadrao and the basic list TFListaBasicoPadrao
 * on a SessaoListas database. Two test subclasses put DGLista on a DataSource over a shared city
 * query and record which actions keys, buttons and double clicks call. initTestCase adds one sort
 * order, "Por nome", descending on nomecidade. init clears stored form settings and rebuilds the
 * query excluding uf RO, and cleanup unregisters the report, contact and sort-editor actions. The
 * tests cover the status bar, keys, hints, registered actions, navigation, title sorting, settings
 * kept between windows, the column editor and the embedded basic list.
 */
#include "NextModal.h"
#include "ScriptedDialogs.h"
#include "SessaoListas.h"
#include "controls/TDBGridC.h"
#include "controls/TDBLookupComboBoxC.h"
#include "database/TDMConexao.h"
#include "forms/AcoesLista.h"
#include "forms/ConfiguracaoFormulario.h"
#include "forms/TFEditarLista.h"
#include "forms/TFListaBasicoPadrao.h"
#include "forms/TFListaPadrao.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"

#include <QContextMenuEvent>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

namespace {
// A module's list window as the modules build it: the grid on the module's list, and the
// action buttons recording what the controller would be asked.
class TFListaCidadeTeste : public TFListaPadrao
{
public:
    // The data source is parented to the window, so it dies with it while the query stays with the
    // test.
    explicit TFListaCidadeTeste(Query& lista)
    {
        setObjectName(QStringLiteral("FListaCidade"));
        setWindowTitle(QStringLiteral("Cidades"));
        Modulo = QStringLiteral("Cidade");
        m_fonte = new DataSource(&lista, this);
        DGLista->setDataSource(m_fonte);
        // Every action button records its own name. Through anota, it also checks that it was
        // handed this window's data source.
        Acoes = {.novo = anota(QStringLiteral("Novo")),
                 .alterar = anota(QStringLiteral("Alterar")),
                 .excluir = anota(QStringLiteral("Excluir")),
                 .pesquisa = anota(QStringLiteral("Pesquisa")),
                 .historico = anota(QStringLiteral("Historico"))};
    }

    // Names of the actions called, in call order, which the tests compare after keys and clicks.
    QStringList chamadas;

private:
    // The closure captures the window and the action name. A QCOMPARE failure inside it returns
    // from the closure and marks the running test failed.
    AcoesModulo::Acao anota(const QString& acao)
    {
        return [this, acao](DataSource* lista) {
            QCOMPARE(lista, m_fonte);
            chamadas << acao;
        };
    }
    DataSource* m_fonte;
};

// Basic list with only new, change and delete actions, so F4 has nothing to call.
class TFListaCamposTeste : public TFListaBasicoPadrao
{
public:
    explicit TFListaCamposTeste(Query& lista)
    {
        setObjectName(QStringLiteral("FListaCamposTeste"));
        m_fonte = new DataSource(&lista, this);
        DGLista->setDataSource(m_fonte);
        Acoes = {.novo = [this](DataSource*) { chamadas << QStringLiteral("Novo"); },
                 .alterar = [this](DataSource*) { chamadas << QStringLiteral("Alterar"); },
                 .excluir = [this](DataSource*) { chamadas << QStringLiteral("Excluir"); }};
    }

    QStringList chamadas;

private:
    DataSource* m_fonte;
};

// Point in the header viewport at the middle of a column's title. For a section starting at x=100,
// 80 wide, in a 24-high header, the point is (140, 12).
QPoint centroTitulo(const TDBGridC& grade, int coluna)
{
    const QHeaderView* h = grade.horizontalHeader();
    return {h->sectionViewportPosition(coluna) + h->sectionSize(coluna) / 2, h->height() / 2};
}
} // namespace

class TestListaPadrao : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessaoListas> m_sessao;

    Connection& banco() { return m_sessao->banco(); }

    std::unique_ptr<Query> m_cidades;
    int m_porNome = 0; // sort order "Por nome" descending, positioned at the end

    // Waits for activation rather than exposure, because key clicks need the window to hold focus.
    void mostra(TFListaPadrao& janela)
    {
        janela.show();
        QVERIFY(QTest::qWaitForWindowActive(&janela));
    }

    QString nomeAtual() const { return m_cidades->fieldByName(QStringLiteral("nomecidade")).asString(); }

    void clicaTitulo(TFListaPadrao& janela, const QString& campo)
    {
        QTest::mouseClick(janela.DGLista->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          centroTitulo(*janela.DGLista, janela.DGLista->columnOf(campo)));
    }

    // Chooses the order through the keyboard, so the box's own change handling applies it, as a
    // user's choice would.
    void escolheOrdenacao(TFListaPadrao& janela)
    {
        janela.dblOrdenacao->setFocus();
        QTest::keyClick(janela.dblOrdenacao, Qt::Key_Down); // the only sort order of the module
    }

private slots:
    // One sort order with one field, nomecidade descending, for module Cidade.
    void initTestCase()
    {
        m_sessao = std::make_unique<SessaoListas>();
        banco().exec(
            QStringLiteral("insert into ordenacao (modulo, nomeordenacao, posicionainiciolista) values "
                           "('Cidade', 'Por nome', false);"
                           "insert into ordenacaocampo (codordenacao, campo, caption, decrescente, posicao)"
                           " select codordenacao, 'nomecidade', 'Cidade', true, 1 from ordenacao"));
        // Reading codordenacao without a condition relies on this being the only row in ordenacao.
        m_porNome = banco().scalar(QStringLiteral("select codordenacao from ordenacao")).toInt();
    }

    void cleanupTestCase()
    {
        m_cidades.reset();
        m_sessao.reset();
    }

    void init()
    {
        // Clears stored layouts, sorts and font sizes so each test starts with no saved settings.
        // The grid rows go first because they refer to their form through
        // codconfiguracaoformulario.
        banco().exec(
            QStringLiteral("delete from configuracaoformulariolistas; delete from configuracaoformulario"));
        m_cidades = std::make_unique<Query>(DMConexao().DBPostgres());
        // The query excludes one uf through :ufexcluida, set to RO below, which leaves three
        // cities.
        m_cidades->setSql(
            QStringLiteral("select codcidade, nomecidade, uf from cidade where uf <> :ufexcluida "
                           "order by codcidade"));
        m_cidades->setDisplayLabel(QStringLiteral("nomecidade"), QStringLiteral("Cidade"));
        m_cidades->setDisplayLabel(QStringLiteral("uf"), QStringLiteral("UF"));
        m_cidades->setParam(QStringLiteral("ufexcluida"), QStringLiteral("RO"));
    }

    void cleanup()
    {
        // Unregisters the actions registerActions installs, so later windows show no report,
        // contact or sort-editor entry.
        for (AcaoLista a : {AcaoLista::Relatorio, AcaoLista::Contato, AcaoLista::Ordenacao})
            RegistraAcaoLista(a, nullptr);
    }

    // An empty Parametros value leaves RO in place, giving 3 rows. "MT" gives 2. "XX" excludes
    // nothing, yet the in-memory uf = 'SP' filter survives the F5 re-read and leaves 0.
    void theStatusBarTellsTheListAndItsSort()
    {
        TFListaCidadeTeste janela(*m_cidades);
        janela.Parametros[5] = {QStringLiteral("ufexcluida"), QString()}; // no value: the query keeps its own
        mostra(janela);
        QCOMPARE(janela.PainelStatus(1)->text(), QStringLiteral("Cidades"));
        QCOMPARE(janela.PainelStatus(2)->text(), QStringLiteral("Registros : 3"));
        QCOMPARE(janela.PainelStatus(3)->text(), QString());
        // The window is expected to fill the available area of its screen.
        QCOMPARE(janela.geometry(), janela.screen()->availableGeometry());

        janela.Parametros[5].valor = QStringLiteral("MT");
        QTest::keyClick(janela.DGLista, Qt::Key_F5);
        QCOMPARE(janela.PainelStatus(2)->text(), QStringLiteral("Registros : 2"));

        janela.Parametros[5].valor = QStringLiteral("XX");
        m_cidades->setFilter(QStringLiteral("uf = 'SP'"));
        m_cidades->setFiltered(true);
        QTest::keyClick(janela.DGLista, Qt::Key_F5);
        QCOMPARE(janela.PainelStatus(2)->text(), QStringLiteral("Registros : 0"));
    }

    // An empty call means nothing is called. F3 is silent because BtnApagar is hidden, F7 because
    // no report action is registered, and Shift+F1 because only the bare key counts.
    void functionKeysPressTheShownButtons_data()
    {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<int>("modificadores");
        QTest::addColumn<QString>("chamada"); // empty: nothing happens
        QTest::newRow("F1") << int(Qt::Key_F1) << int(Qt::NoModifier) << "Novo";
        QTest::newRow("F2") << int(Qt::Key_F2) << int(Qt::NoModifier) << "Alterar";
        QTest::newRow("F3 of a hidden button") << int(Qt::Key_F3) << int(Qt::NoModifier) << "";
        QTest::newRow("F4") << int(Qt::Key_F4) << int(Qt::NoModifier) << "Pesquisa";
        QTest::newRow("F6") << int(Qt::Key_F6) << int(Qt::NoModifier) << "Historico";
        QTest::newRow("F7 without reports") << int(Qt::Key_F7) << int(Qt::NoModifier) << "";
        QTest::newRow("Shift+F1") << int(Qt::Key_F1) << int(Qt::ShiftModifier) << "";
    }

    // Each key is tried with focus on the grid and again in the sort-order box. The box's
    // drop-down must stay closed and the window open.
    void functionKeysPressTheShownButtons()
    {
        QFETCH(int, tecla);
        QFETCH(int, modificadores);
        QFETCH(QString, chamada);
        TFListaCidadeTeste janela(*m_cidades);
        janela.BtnApagar->hide(); // as a module does for a user who may not delete
        mostra(janela);
        QVERIFY(!janela.BtnRelatorio->isVisible());
        // The keys reach the window wherever the focus is, also in the sort-order box.
        for (QWidget* foco :
             {static_cast<QWidget*>(janela.DGLista), static_cast<QWidget*>(janela.dblOrdenacao)}) {
            janela.chamadas.clear();
            foco->setFocus();
            QTest::keyClick(foco, Qt::Key(tecla), Qt::KeyboardModifiers(modificadores));
            QCOMPARE(janela.chamadas, chamada.isEmpty() ? QStringList() : QStringList{chamada});
            QVERIFY(janela.isVisible());
            QVERIFY(!janela.dblOrdenacao->view()->isVisible());
        }
    }

    // F8 raises exactly one alert, answered here. F9 closes the window and stores the form as
    // FListaCidade with one grid row for DGLista.
    void supportAndExitKeys()
    {
        TFListaCidadeTeste janela(*m_cidades);
        mostra(janela);
        {
            ScriptedDialogs dialogos;
            dialogos.answerAlerta(true);
            QTest::keyClick(janela.DGLista, Qt::Key_F8);
            QCOMPARE(dialogos.calls().size(), 1);
        }
        QTest::keyClick(janela.DGLista, Qt::Key_F9);
        QVERIFY(!janela.isVisible());
        QCOMPARE(banco().scalar(QStringLiteral("select formulario from configuracaoformulario")),
                 QVariant(QStringLiteral("FListaCidade")));
        // The layout is stored although nobody changed it.
        QCOMPARE(banco().scalar(QStringLiteral("select nomelista from configuracaoformulariolistas")),
                 QVariant(QStringLiteral("DGLista")));
    }

    // Every button's hint names its key. BtnContato has no key and an empty hint.
    void hintsNameTheKeyThatPressesEachButton()
    {
        TFListaCidadeTeste janela(*m_cidades);
        const QList<std::pair<QPushButton*, QString>> esperadas = {
            {janela.BtnNovo, "F1"},     {janela.BtnAlterar, "F2"},   {janela.BtnApagar, "F3"},
            {janela.BtnPesquisa, "F4"}, {janela.BtnHistorico, "F6"}, {janela.BtnRelatorio, "F7"},
            {janela.BtnSuporte, "F8"},  {janela.BtnSair, "F9"},      {janela.BtnContato, ""}};
        for (const auto& [botao, dica] : esperadas)
            QCOMPARE(botao->toolTip(), dica);
    }

    // Registering the report, contact and sort-editor actions shows their button or menu item.
    // Each call receives the module, and the report also gets the grid.
    void registeredActionsShowTheirButtonsAndTakeTheirKeys()
    {
        QStringList chamadas;
        RegistraAcaoLista(AcaoLista::Relatorio, [&](const ContextoAcao& c) {
            chamadas << QStringLiteral("Relatorio:") + c.modulo + QLatin1Char(':') + c.grade->objectName();
        });
        RegistraAcaoLista(AcaoLista::Contato,
                          [&](const ContextoAcao&) { chamadas << QStringLiteral("Contato"); });
        RegistraAcaoLista(AcaoLista::Ordenacao, [&](const ContextoAcao& c) {
            chamadas << QStringLiteral("Ordenacao:") + c.modulo;
            // A sort order created in the editor shows in the box afterwards.
            banco().exec(
                QStringLiteral("insert into ordenacao (modulo, nomeordenacao) values ('Cidade', 'Nova')"));
        });
        // Removes the "Nova" order even when a check fails, so the single-order assumption of
        // later tests holds.
        const auto apaga = qScopeGuard(
            [this] { banco().exec(QStringLiteral("delete from ordenacao where nomeordenacao = 'Nova'")); });
        TFListaCidadeTeste janela(*m_cidades);
        mostra(janela);
        QVERIFY(janela.BtnRelatorio->isVisible());
        QVERIFY(janela.BtnContato->isVisible());
        QVERIFY(janela.Ordenao1->isVisible());
        // Before the editor runs, only "Por nome" is offered.
        QCOMPARE(janela.dblOrdenacao->count(), 1);
        QTest::keyClick(janela.DGLista, Qt::Key_F7);
        QTest::mouseClick(janela.BtnContato, Qt::LeftButton);
        janela.Ordenao1->trigger();
        QCOMPARE(chamadas, (QStringList{"Relatorio:Cidade:DGLista", "Contato", "Ordenacao:Cidade"}));
        // After the editor action adds "Nova", the box is expected to reload and offer both
        // orders; QTRY allows for the reload coming later.
        QTRY_COMPARE(janela.dblOrdenacao->count(), 2);
    }

    // With no sort editor registered, the menu keeps only the layout item, captioned "Coluna".
    void withoutTheSortOrderEditorItsMenuItemIsHidden()
    {
        TFListaCidadeTeste janela(*m_cidades);
        QVERIFY(!janela.Ordenao1->isVisible());
        QVERIFY(janela.EditarLayoutdaGrida1->isVisible());
        QCOMPARE(janela.EditarLayoutdaGrida1->text(), QStringLiteral("Coluna"));
    }

    // Rows follow codcidade, so Last goes to "Bom Jesus" and Previous, or First then Next, lands
    // on the middle row, "Sinop". A double click on a row calls the change action.
    void navigationAndDoubleClick()
    {
        TFListaCidadeTeste janela(*m_cidades);
        mostra(janela);
        QTest::mouseClick(janela.BtnUltimo, Qt::LeftButton);
        QCOMPARE(nomeAtual(), QStringLiteral("Bom Jesus"));
        QTest::mouseClick(janela.BtnAnterior, Qt::LeftButton);
        QCOMPARE(nomeAtual(), QStringLiteral("Sinop"));
        QTest::mouseClick(janela.BtnPrimeiro, Qt::LeftButton);
        QTest::mouseClick(janela.BtnProximo, Qt::LeftButton);
        QCOMPARE(nomeAtual(), QStringLiteral("Sinop"));
        const QRect celula = janela.DGLista->visualRect(janela.DGLista->model()->index(0, 1));
        // A double click arrives as a click followed by its second press.
        QTest::mouseClick(janela.DGLista->viewport(), Qt::LeftButton, {}, celula.center());
        QTest::mouseDClick(janela.DGLista->viewport(), Qt::LeftButton, {}, celula.center());
        QCOMPARE(janela.chamadas, QStringList{"Alterar"});
    }

    // A chosen order stores its code and moves to the last row. A title click drops the order
    // (code 0, no box selection) and sorts that column ascending. The status names the column by
    // its display label, and a second click on the same title sorts it descending.
    void aTitleClickClearsTheSortOrderAndShowsItsColumn()
    {
        TFListaCidadeTeste janela(*m_cidades);
        mostra(janela);
        escolheOrdenacao(janela);
        QCOMPARE(janela.CodigoUltimaOrdenacao, m_porNome);
        QCOMPARE(janela.dblOrdenacao->currentText(), QStringLiteral("Por nome"));
        QCOMPARE(nomeAtual(), QStringLiteral("Bom Jesus")); // descending, at the end
        QCOMPARE(janela.PainelStatus(3)->text(), QString());
        m_cidades->first();
        QTest::keyClick(janela.DGLista, Qt::Key_F5); // read again, still in the chosen order
        QCOMPARE(janela.CodigoUltimaOrdenacao, m_porNome);
        // The chosen order's sort text starts with a space, while title sorts such as "uf ASC" do
        // not.
        QCOMPARE(m_cidades->indexFieldNames(), QStringLiteral(" nomecidade DESC"));
        QCOMPARE(nomeAtual(), QStringLiteral("Bom Jesus"));

        clicaTitulo(janela, QStringLiteral("uf"));
        QCOMPARE(janela.CodigoUltimaOrdenacao, 0);
        QCOMPARE(janela.dblOrdenacao->keyValue().toInt(), 0);
        QCOMPARE(janela.dblOrdenacao->currentIndex(), -1);
        QCOMPARE(m_cidades->indexFieldNames(), QStringLiteral("uf ASC"));
        QCOMPARE(janela.PainelStatus(3)->text(), QStringLiteral("Ordenação :  UF"));
        clicaTitulo(janela, QStringLiteral("nomecidade"));
        clicaTitulo(janela, QStringLiteral("nomecidade"));
        QCOMPARE(janela.PainelStatus(3)->text(), QStringLiteral("Ordenação :  Cidade"));
    }

    // Three windows in turn on one query. The first sorts by title and resizes uf to 77. The
    // second must get back the same layout and title sort without moving to the end. The third
    // must get back the chosen sort order with its code, positioned on the last row.
    void settingsAreStoredOnCloseAndBackOnTheNextShow()
    {
        QByteArray layout;
        {
            TFListaCidadeTeste janela(*m_cidades);
            mostra(janela);
            clicaTitulo(janela, QStringLiteral("nomecidade"));
            clicaTitulo(janela, QStringLiteral("nomecidade"));
            janela.DGLista->horizontalHeader()->resizeSection(janela.DGLista->columnOf(QStringLiteral("uf")),
                                                              77);
            layout = janela.DGLista->saveLayout();
            QTest::mouseClick(janela.BtnSair, Qt::LeftButton);
            QVERIFY(!janela.isVisible());
        }
        // Closing the query and clearing its sort means the next window can only take them from
        // storage.
        m_cidades->close();
        m_cidades->setIndexFieldNames(QString());
        {
            TFListaCidadeTeste janela(*m_cidades);
            mostra(janela);
            QCOMPARE(janela.DGLista->saveLayout(), layout);
            QCOMPARE(janela.DGLista->columnWidth(janela.DGLista->columnOf(QStringLiteral("uf"))), 77);
            QCOMPARE(m_cidades->indexFieldNames(), QStringLiteral("nomecidade DESC"));
            QCOMPARE(janela.CodigoUltimaOrdenacao, 0);
            QCOMPARE(janela.dblOrdenacao->currentIndex(), -1);
            QCOMPARE(janela.PainelStatus(3)->text(), QStringLiteral("Ordenação :  Cidade"));
            QCOMPARE(nomeAtual(), QStringLiteral("Sinop"));

            escolheOrdenacao(janela);
            m_cidades->first();
            janela.close(); // the window's own close stores too
        }
        m_cidades->close();
        {
            TFListaCidadeTeste janela(*m_cidades);
            mostra(janela);
            QCOMPARE(janela.CodigoUltimaOrdenacao, m_porNome);
            QCOMPARE(janela.dblOrdenacao->currentText(), QStringLiteral("Por nome"));
            QCOMPARE(m_cidades->indexFieldNames(), QStringLiteral(" nomecidade DESC"));
            QCOMPARE(nomeAtual(), QStringLiteral("Bom Jesus"));
            QTest::keyClick(janela.DGLista, Qt::Key_F9);
        }
        // Repeated closes of the same form and grid update one stored row rather than adding rows.
        QCOMPARE(banco().scalar(QStringLiteral("select count(*) from configuracaoformulariolistas")).toInt(),
                 1);
    }

    // In the editor, End reaches the last field, "UF", Space unticks it and Escape closes it. The
    // column must then stay hidden in this window and in a new one.
    void theColumnEditorOpensFromThePopup()
    {
        TFListaCidadeTeste janela(*m_cidades);
        mostra(janela);
        NextModal<TFEditarLista> editor([](TFEditarLista& e) {
            QTest::keyClick(e.clCampos, Qt::Key_End); // "UF"
            QTest::keyClick(e.clCampos, Qt::Key_Space);
            QTest::keyClick(e.clCampos, Qt::Key_Escape);
        });
        const QRect celula = janela.DGLista->visualRect(janela.DGLista->model()->index(0, 1));
        // What a right click on the rows delivers.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, celula.center(),
                               janela.DGLista->viewport()->mapToGlobal(celula.center()));
        // The context menu event is sent straight to the rows' viewport, as a right click would
        // deliver it.
        QApplication::sendEvent(janela.DGLista->viewport(), &menu);
        QTRY_VERIFY(janela.PopupLayout->isVisible());
        // Down then Return picks the column editor entry from the open menu.
        QTest::keyClick(janela.PopupLayout, Qt::Key_Down);
        QTest::keyClick(janela.PopupLayout, Qt::Key_Return);
        QTRY_VERIFY(editor.ran());
        QTRY_VERIFY(!janela.DGLista->isColumnVisible(janela.DGLista->columnOf(QStringLiteral("uf"))));
        QTest::keyClick(janela.DGLista, Qt::Key_F9);
        m_cidades->close();
        TFListaCidadeTeste outra(*m_cidades);
        mostra(outra);
        QVERIFY(!outra.DGLista->isColumnVisible(outra.DGLista->columnOf(QStringLiteral("uf"))));
        outra.close();
    }

    // A stored sort on bairro, a field the query lacks, must not stop the rows loading. The window
    // is left unsorted and the bad sort text is written to the session log.
    void aStoredSortOfAFieldTheListLostStillShowsTheRows()
    {
        {
            TFListaCidadeTeste janela(*m_cidades);
            mostra(janela);
            janela.close();
        }
        banco().exec(QStringLiteral("update configuracaoformulariolistas set ordenacao = 'bairro DESC'"));
        m_cidades->close();
        ScriptedDialogs dialogos; // logged, not shown
        TFListaCidadeTeste janela(*m_cidades);
        mostra(janela);
        QCOMPARE(janela.PainelStatus(2)->text(), QStringLiteral("Registros : 3"));
        QCOMPARE(m_cidades->indexFieldNames(), QString());
        QVERIFY(m_sessao->log().contains(QStringLiteral("bairro DESC")));
        janela.close();
    }

    // Embedded in a dialog's panel with MostraEm, the basic list fills :codordenacao from
    // CodigoPai/CampoPai, here m_porNome, and loads its single field row "Cidade". F1 to F3 still
    // call their actions although BtnApagar is hidden; F4 has no action. F5 re-reads the rows, and
    // a font size set on the grid is stored on close under FListaCamposTeste.
    void theBasicListLoadsTheParentsRowsAndAlwaysTakesItsKeys()
    {
        Query campos(DMConexao().DBPostgres());
        campos.setSql(QStringLiteral("select codordenacaocampo, campo, caption from ordenacaocampo "
                                     "where codordenacao = :codordenacao order by posicao"));
        QDialog anfitriao;
        auto* painel = new QWidget(&anfitriao);
        (new QVBoxLayout(&anfitriao))->addWidget(painel);
        anfitriao.resize(500, 300);
        auto* lista = new TFListaCamposTeste(campos);
        lista->CodigoPai = m_porNome;
        lista->CampoPai = QStringLiteral("codordenacao");
        lista->BtnApagar->hide();
        lista->MostraEm(painel);
        anfitriao.show();
        QVERIFY(QTest::qWaitForWindowActive(&anfitriao));
        QCOMPARE(campos.recordCount(), 1);
        QCOMPARE(campos.fieldByName(QStringLiteral("caption")).asString(), QStringLiteral("Cidade"));

        lista->DGLista->setFocus();
        for (const Qt::Key tecla : {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4})
            QTest::keyClick(lista->DGLista, tecla);
        // "Excluir" is called although its button is hidden, and F4 adds nothing.
        QCOMPARE(lista->chamadas, (QStringList{"Novo", "Alterar", "Excluir"}));
        const QRect celula = lista->DGLista->visualRect(lista->DGLista->model()->index(0, 0));
        QTest::mouseClick(lista->DGLista->viewport(), Qt::LeftButton, {}, celula.center());
        QTest::mouseDClick(lista->DGLista->viewport(), Qt::LeftButton, {}, celula.center());
        QCOMPARE(lista->chamadas.last(), QStringLiteral("Alterar"));

        banco().exec(QStringLiteral("insert into ordenacaocampo (codordenacao, campo, caption, posicao) "
                                    "select codordenacao, 'uf', 'UF', 2 from ordenacao"));
        const auto apaga = qScopeGuard(
            [this] { banco().exec(QStringLiteral("delete from ordenacaocampo where campo = 'uf'")); });
        QTest::keyClick(lista->DGLista, Qt::Key_F5);
        // The re-read picks up the second field row, uf, inserted above.
        QCOMPARE(campos.recordCount(), 2);

        AplicaTamanhoFonte(lista->DGLista, 15);
        lista->close();
        QCOMPARE(banco()
                     .scalar(QStringLiteral("select l.tamanhofonte from configuracaoformulariolistas l "
                                            "join configuracaoformulario c using (codconfiguracaoformulario) "
                                            "where c.formulario = 'FListaCamposTeste'"))
                     .toInt(),
                 15);
    }
};

QTEST_MAIN(TestListaPadrao)
#include "tst_listapadrao.moc"
