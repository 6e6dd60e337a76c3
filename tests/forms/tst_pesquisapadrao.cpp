/*
 * Drives the standard search window through a city search subclass with real keystrokes and mouse
 * clicks, and checks what reaches the search query and the window's public fields. init rewrites
 * five cities and builds a search query over them with columns of each kind, two computed ones, a
 * :uf parameter and display titles; each test then builds its own window over that query. Filters
 * go through filtra, which picks a column on the filter tab, arms NextModal with the dialog steps
 * and clicks the add button; preencheFiltro types those steps. cleanup unregisters the print and
 * sort-order actions, so each test sees them hidden unless it registers them itself.
 */
#include "NextModal.h"
#include "NomesCidades.h"
#include "ScriptedDialogs.h"
#include "SessaoTeste.h"
#include "controls/TDBGridC.h"
#include "controls/TDBLookupComboBoxC.h"
#include "controls/TEditFiltroC.h"
#include "database/TDMConexao.h"
#include "forms/AcoesLista.h"
#include "forms/TFPesquisaPadrao.h"
#include "forms/filtro/TFFiltroPadrao.h"
#include "platform/data/DataSource.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {
// A module's search form as the modules build it: the city search, whose "Novo" may add a
// row the way the controller does (written, then the search read again).
class TFPesquisaCidadeTeste : public TFPesquisaPadrao
{
public:
    // Parametros[1] replaces the search's :uf value when the window shows. With "XX", which no
    // city has, the clause uf <> :uf keeps all five rows.
    explicit TFPesquisaCidadeTeste(Query& pesquisa)
    {
        setObjectName(QStringLiteral("FPesquisaCidade"));
        setWindowTitle(QStringLiteral("Pesquisa Cidade"));
        DSPesquisa->setQuery(&pesquisa);
        CampoCodigo = QStringLiteral("codcidade");
        Modulo = QStringLiteral("Cidade");
        Parametros[1] = {QStringLiteral("uf"), QStringLiteral("XX")};
        // The Novo action records its call and then runs aoNovo if one is set; Alterar only
        // records its call.
        Acoes = {.novo =
                     [this](DataSource*) {
                         chamadas << QStringLiteral("Novo");
                         if (aoNovo)
                             aoNovo();
                     },
                 .alterar = [this](DataSource*) { chamadas << QStringLiteral("Alterar"); }};
    }

    // Action calls in the order they happened, checked by functionKeysAndDoubleClick.
    QStringList chamadas;
    std::function<void()> aoNovo;
};

// In a filter dialog: the operator by its place in the list (0: none), Enter to the value, the
// value typed, and Enter on to "Confirmar" and on it.
void preencheFiltro(TFFiltroPadrao& d, int operador, const QString& valor)
{
    // Each Down moves the operator from none to the next entry, so operador 1 selects the first
    // entry.
    for (int i = 0; i < operador; ++i)
        QTest::keyClick(d.cbOperador, Qt::Key_Down);
    QWidget* controle = d.focusWidget();
    // The option dialog has no operator: a space typed into the focused box checks it, an empty
    // text leaves it alone, and F9 confirms.
    if (operador == 0) { // the option dialog: the box, then F9
        QTest::keyClicks(controle, valor);
        QTest::keyClick(controle, Qt::Key_F9);
        return;
    }
    // Return on the operator box moves focus to the value control, which then receives the typing.
    if (controle == d.cbOperador) {
        QTest::keyClick(controle, Qt::Key_Return);
        controle = d.focusWidget();
    }
    // A date edit takes each part in its own section, split on '/', in the day/month/year order of
    // the locale set in initTestCase.
    if (auto* data = qobject_cast<QDateEdit*>(controle)) {
        // A date is typed section by section: day, month, year.
        const QStringList partes = valor.split(QLatin1Char('/'));
        const QDateTimeEdit::Section secoes[] = {QDateTimeEdit::DaySection, QDateTimeEdit::MonthSection,
                                                 QDateTimeEdit::YearSection};
        for (int i = 0; i < partes.size() && i < 3; ++i) {
            data->setSelectedSection(secoes[i]);
            QTest::keyClicks(data, partes[i]);
        }
    } else {
        QTest::keyClicks(controle, valor);
    }
    // Enter on the value must move focus to Confirmar, and a second Enter presses it.
    QTest::keyClick(controle, Qt::Key_Return);
    QVERIFY(d.focusWidget() == d.BtnConfirmar);
    QTest::keyClick(d.BtnConfirmar, Qt::Key_Return);
}
} // namespace

class TestPesquisaPadrao : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessaoTeste> m_sessao;
    std::unique_ptr<Query> m_pesquisa;

    // The same connection the window's queries use, so rows written here are the rows it reads.
    Connection& conexao() { return DMConexao().DBPostgres(); }
    int cidadesGravadas() { return conexao().scalar(QStringLiteral("select count(*) from cidade")).toInt(); }

    static void escolheColuna(TFPesquisaPadrao& j, const QString& caption)
    {
        // Selects the column by its display title; QCOMPARE fails the test when the title is not
        // offered.
        j.PcTipoPesquisa->setCurrentWidget(j.TabFiltro);
        j.DBLookupComboBoxC1->setCurrentIndex(j.DBLookupComboBoxC1->findText(caption));
        QCOMPARE(j.DBLookupComboBoxC1->currentText(), caption);
    }

    // Adds a filter on a column through the window, the dialog run by `passos`.
    static void filtra(TFPesquisaPadrao& j, const QString& caption,
                       const std::function<void(TFFiltroPadrao&)>& passos)
    {
        escolheColuna(j, caption);
        // The steps are armed before the click that opens the modal dialog; ran() proves the
        // dialog actually opened.
        NextModal<TFFiltroPadrao> dialogo(passos);
        QTest::mouseClick(j.btnAdicionarFiltro, Qt::LeftButton);
        QVERIFY(dialogo.ran());
    }

    static void clicaTitulo(TDBGridC& grade, const QString& campo)
    {
        QHeaderView* titulos = grade.horizontalHeader();
        // Looks the column up by field name, because hiding columns changes nothing about which
        // field a given column shows.
        const int coluna = grade.columnOf(campo);
        QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {},
                          QPoint(titulos->sectionViewportPosition(coluna) + 5, titulos->height() / 2));
    }

private slots:
    void initTestCase()
    {
        // Brazilian Portuguese gives the decimal comma and the day/month/year dates that the tests
        // type.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        m_sessao = std::make_unique<SessaoTeste>();
        // Enters as a logged user; deniedColumnsAreHidden reads that user's code back.
        m_sessao->entraComoCaixa();
    }

    void cleanupTestCase() { m_sessao.reset(); }

    void init()
    {
        // Five cities: three in MT, one in RO and one abroad (EX, exterior true); codes 1 to 5
        // drive the worked numbers below.
        conexao().exec(QStringLiteral(
            "delete from permissaofuncionario; delete from ordenacao; delete from emitente; delete from "
            "cidade;"
            "insert into cidade (codcidade, nomecidade, uf, exterior) values (1, 'Cuiabá', 'MT', false),"
            " (2, 'Sinop', 'MT', false), (3, 'Alta Floresta D''Oeste', 'RO', false), (4, 'Sorriso', 'MT', "
            "false),"
            " (5, 'Assunção', 'EX', true)"));
        // A search with columns of every kind, two of them computed, and its own where clause.
        m_pesquisa = std::make_unique<Query>(conexao());
        // fator is codcidade times 1.5, fundacao is a fixed date plus codcidade days, and
        // observacao is regiao as text, which is the memo kind in otherColumnKindsOpenNothing.
        m_pesquisa->setSql(
            QStringLiteral("select codcidade, nomecidade, uf, exterior, codcidade * 1.5::float8 as fator,"
                           " date '2024-01-01' + codcidade as fundacao, regiao::text as observacao from "
                           "cidade where uf <> :uf"));
        const QList<std::pair<const char*, const char*>> titulos = {
            {"codcidade", "Código"},     {"nomecidade", "Cidade"}, {"uf", "UF"},
            {"exterior", "Exterior"},    {"fator", "Fator"},       {"fundacao", "Fundação"},
            {"observacao", "Observação"}};
        // The titles appear in the grid, in the simple-search label, in the filter column list and
        // in the filter summaries.
        for (const auto& [campo, titulo] : titulos)
            m_pesquisa->setDisplayLabel(QString::fromUtf8(campo), QString::fromUtf8(titulo));
        // Sorting by code gives the simple search a column to match on by default.
        m_pesquisa->setIndexFieldNames(QStringLiteral("codcidade"));
    }

    void cleanup()
    {
        // Unregisters both actions after each test, so a registration made in one test never shows
        // buttons in another.
        RegistraAcaoLista(AcaoLista::Impressao, nullptr);
        RegistraAcaoLista(AcaoLista::Ordenacao, nullptr);
    }

    void showLoadsTheSearchWithItsParameters()
    {
        m_pesquisa->setParam(QStringLiteral("uf"), QStringLiteral("MT"));
        TFPesquisaCidadeTeste j(*m_pesquisa);
        j.show();
        QVERIFY(QTest::qWaitForWindowActive(&j));
        // The MT set before construction is overwritten by the window's own parameter.
        QCOMPARE(m_pesquisa->param(QStringLiteral("uf")), QVariant(QStringLiteral("XX")));
        QCOMPARE(m_pesquisa->recordCount(), 5);
        // SqlOriginal holds the statement as shown; confirming and clearing filters restore it.
        QCOMPARE(j.SqlOriginal, m_pesquisa->sql());
        QCOMPARE(j.PcTipoPesquisa->currentWidget(), j.TabPesquisaSimples);
        QVERIFY(j.edtPesquisaSimples->hasFocus());
        // The label names the title of the sort column, which is what the simple search matches
        // on.
        QCOMPARE(j.lbPesquisaSimples->text(), QStringLiteral("Código"));
        QCOMPARE(j.size(), QSize(917, 482));
        QVERIFY(!j.BtnImprimir->isVisible()); // nobody registered the printed list
        QVERIFY(!j.Ordenao1->isVisible());
        QVERIFY(j.EditarLista1->isVisible()); // the column editor is always there
    }

    void simpleSearchUsesTheSortColumns()
    {
        // With no sort column the label is empty, and typing raises an alert instead of searching.
        m_pesquisa->setIndexFieldNames(QString());
        TFPesquisaCidadeTeste j(*m_pesquisa);
        j.show();
        QVERIFY(QTest::qWaitForWindowActive(&j));
        QCOMPARE(j.lbPesquisaSimples->text(), QString());
        {
            ScriptedDialogs dialogos;
            dialogos.answerAlerta(true);
            QTest::keyClicks(j.edtPesquisaSimples, QStringLiteral("s"));
            QCOMPARE(dialogos.alertTexts(),
                     QStringList{QStringLiteral("Selecione uma Coluna a ser Pesquisada!")});
            QCOMPARE(m_pesquisa->recordCount(), 5);
        }
        j.edtPesquisaSimples->clear();

        // A title click sorts by that column and the label follows it; no saved order is chosen,
        // so CodigoUltimaOrdenacao stays 0.
        clicaTitulo(*j.DGLista, QStringLiteral("nomecidade"));
        QCOMPARE(j.lbPesquisaSimples->text(), QStringLiteral("Cidade"));
        QCOMPARE(j.CodigoUltimaOrdenacao, 0);
        QTest::keyClicks(j.edtPesquisaSimples, QStringLiteral("SO"));
        // The match is a case-insensitive contains in name order: "SO" appears only in Sorriso,
        // while "S" also hits Alta Floresta D'Oeste, Assunção and Sinop, but not Cuiabá.
        QCOMPARE(nomesCidades(*m_pesquisa), QStringList{QStringLiteral("Sorriso")});
        QTest::keyClick(j.edtPesquisaSimples, Qt::Key_Backspace); // at every keystroke
        QCOMPARE(nomesCidades(*m_pesquisa),
                 (QStringList{"Alta Floresta D'Oeste", "Assunção", "Sinop", "Sorriso"}));
        // Enter leaves the filtered rows and moves focus to the grid; clearing the text brings
        // back all five.
        QTest::keyClick(j.edtPesquisaSimples, Qt::Key_Return);
        QVERIFY(j.DGLista->hasFocus());
        j.edtPesquisaSimples->clear();
        QCOMPARE(m_pesquisa->recordCount(), 5);
    }

    void advancedSearchNeedsEveryWordSomewhere()
    {
        TFPesquisaCidadeTeste j(*m_pesquisa);
        j.show();
        QVERIFY(QTest::qWaitForWindowActive(&j));
        j.PcTipoPesquisa->setCurrentWidget(j.TabPesquisaAvancada);
        QVERIFY(j.edtPesquisaAvancada->hasFocus());
        QTest::keyClicks(j.edtPesquisaAvancada, QStringLiteral("mt*so"));
        QCOMPARE(m_pesquisa->recordCount(), 5); // only Enter searches
        // Words are split on '*' and each one must appear in some column: Sorriso is in MT and
        // contains "so", while Cuiabá and Sinop match "mt" only.
        QTest::keyClick(j.edtPesquisaAvancada, Qt::Key_Return);
        QCOMPARE(nomesCidades(*m_pesquisa), QStringList{QStringLiteral("Sorriso")});
        QVERIFY(j.DGLista->hasFocus());

        // Back on the tab: the text is cleared, the search stays until the next Enter.
        j.PcTipoPesquisa->setCurrentWidget(j.TabPesquisaSimples);
        j.PcTipoPesquisa->setCurrentWidget(j.TabPesquisaAvancada);
        QCOMPARE(j.edtPesquisaAvancada->text(), QString());
        // Leaving the tab clears only the text; the one-row result stays.
        QCOMPARE(m_pesquisa->recordCount(), 1);
        QTest::keyClicks(j.edtPesquisaAvancada, QStringLiteral("mt"));
        // F4 searches as well; "mt" alone keeps the three MT rows in code order.
        QTest::keyClick(j.edtPesquisaAvancada, Qt::Key_F4);
        QCOMPARE(nomesCidades(*m_pesquisa), (QStringList{"Cuiabá", "Sinop", "Sorriso"}));
    }

    void confirmReturnsTheCurrentRow()
    {
        TFPesquisaCidadeTeste j(*m_pesquisa);
        // Campo names the column whose value comes back in ValorCampo.
        j.Campo = QStringLiteral("nomecidade");
        j.show();
        QVERIFY(QTest::qWaitForWindowActive(&j));
        m_pesquisa->moveTo(2);
        j.DGLista->setFocus();
        QTest::keyClick(j.DGLista, Qt::Key_Return);
        QVERIFY(!j.isVisible());
        QCOMPARE(j.result(), int(ModalDialog::mrOk));
        QCOMPARE(j.codigo, 2);
        QCOMPARE(j.ValorCampo, QStringLiteral("Sinop"));
        // Confirming closes the query and puts back its original statement, as the next check
        // shows.
        QVERIFY(!m_pesquisa->isActive()); // closed on its original statement
        QCOMPARE(m_pesquisa->sql(), j.SqlOriginal);
    }

    void confirmOnNoRowReturnsZero()
    {
        TFPesquisaCidadeTeste j(*m_pesquisa);
        j.show();
        QVERIFY(QTest::qWaitForWindowActive(&j));
        QTest::keyClicks(j.edtPesquisaSimples, QStringLiteral("zzz"));
        QCOMPARE(m_pesquisa->recordCount(), 0);
        // F9 confirms from the text box too; with no current row the returned code is 0.
        QTest::keyClick(j.edtPesquisaSimples, Qt::Key_F9);
        QVERIFY(!j.isVisible());
        QCOMPARE(j.codigo, 0);
    }

    void escReturnsZeroWhateverRowIsCurrent_data()
    {
        QTest::addColumn<bool>("naGrade");
        QTest::newRow("in the grid") << true;
        QTest::newRow("in the simple text") << false;
    }

    void escReturnsZeroWhateverRowIsCurrent()
    {
        QFETCH(bool, naGrade);
        TFPesquisaCidadeTeste j(*m_pesquisa);
        j.show();
        QVERIFY(QTest::qWaitForWindowActive(&j));
        m_pesquisa->moveTo(3);
        // Esc cancels from either place and returns 0 even with a row current.
        QWidget* alvo = naGrade ? static_cast<QWidget*>(j.DGLista) : j.edtPesquisaSimples;
        alvo->setFocus();
        QTest::keyClick(alvo, Qt::Key_Escape);
        QVERIFY(!j.isVisible());
        QCOMPARE(j.result(), int(ModalDialog::mrCancel));
        QCOMPARE(j.codigo, 0);
    }

    void functionKeysAndDoubleClick()
    {
        TFPesquisaCidadeTeste j(*m_pesquisa);
        // F1 calls Novo even though the button is hidden.
        j.BtnNovo->hide(); // F1 does not look at the button
        j.show();
        QVERIFY(QTest::qWaitForWindowActive(&j));
        QTest::keyClick(j.edtPesquisaSimples, Qt::Key_F1);
        const QRect celula = j.DGLista->visualRect(j.DGLista->model()->index(1, 1));
        // A widget's double click comes alone: the press before it is the user's first click.
        QTest::mouseClick(j.DGLista->viewport(), Qt::LeftButton, {}, celula.center());
        QTest::mouseDClick(j.DGLista->viewport(), Qt::LeftButton, {}, celula.center());
        QCOMPARE(j.chamadas, (QStringList{"Novo", "Alterar"}));
        j.BtnAlterar->setFocus();
        // Enter presses the focused button; Alterar leaves the window open.
        QTest::keyClick(j.BtnAlterar, Qt::Key_Return); // Enter presses the button it is on
        QCOMPARE(j.chamadas, (QStringList{"Novo", "Alterar", "Alterar"}));
        QVERIFY(j.isVisible());
    }

    // As in the list windows: a hint names the key that presses its button, and only that.
    void hintsNameTheKeyThatPressesEachButton()
    {
        TFPesquisaCidadeTeste j(*m_pesquisa);
        j.show();
        QVERIFY(QTest::qWaitForWindowActive(&j));
        const QList<std::pair<QPushButton*, QString>> dicas = {{j.BtnPesquisar, "F4"},
                                                               {j.BtnNovo, "F1"},
                                                               {j.BtnAlterar, ""},
                                                               {j.BtnImprimir, ""},
                                                               {j.BtnConfirma, "F9"}}; // it closes: last
        for (const auto& [botao, dica] : dicas) {
            QCOMPARE(botao->toolTip(), dica);
            if (dica.isEmpty())
                continue;
            QSignalSpy clique(botao, &QPushButton::clicked);
            // Turns the hint text into its key and sends it to the grid, so each key works from
            // there.
            QTest::keyClick(j.DGLista, QKeySequence::fromString(dica)[0].key());
            QCOMPARE(clique.count(), 1);
        }
        QVERIFY(!j.isVisible());
    }

    void rowsAddedMeanwhileRefreshTheCaller_data()
    {
        QTest::addColumn<bool>("pelaJanela");
        QTest::addColumn<int>("linhasDoChamador");
        QTest::newRow("added through Novo: the caller is read again") << true << 6;
        QTest::newRow("same count: the caller is left alone") << false << 5;
    }

    void rowsAddedMeanwhileRefreshTheCaller()
    {
        QFETCH(bool, pelaJanela);
        QFETCH(int, linhasDoChamador);
        // The caller's list is opened before the insert, so it still holds 5 rows unless something
        // reads it again.
        Query lista(conexao());
        lista.setSql(QStringLiteral("select codcidade, nomecidade from cidade"));
        lista.open();
        DataSource dsLista(&lista);
        TFPesquisaCidadeTeste j(*m_pesquisa);
        j.ListaChamada = &dsLista;
        j.aoNovo = [&] {
            conexao().exec(QStringLiteral(
                "insert into cidade (codcidade, nomecidade, uf) values (6, 'Nova Mutum', 'MT')"));
            if (pelaJanela)
                m_pesquisa->refresh();
        };
        j.show();
        QVERIFY(QTest::qWaitForWindowActive(&j));
        // F1 runs Novo and Esc cancels. With the refresh, the search holds 6 rows and the caller
        // is read again to 6; without it, the search still counts 5 and the caller keeps its 5
        // rows.
        QTest::keyClick(j.edtPesquisaSimples, Qt::Key_F1);
        QTest::keyClick(j.edtPesquisaSimples, Qt::Key_Escape);
        QCOMPARE(j.codigo, 0);
        QCOMPARE(lista.recordCount(), linhasDoChamador);
    }

    void eachDialogAddsItsBoundCondition_data()
    {
        QTest::addColumn<QString>("coluna");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<int>("operador"); // place in the list, 1 = first
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QStringList>("linhas");
        QTest::addColumn<int>("tipoValor"); // QMetaType of the bound value; 0: none bound
        // All cities in code order; todas.mid picks the tails that the worked cases expect.
        const QStringList todas = {"Cuiabá", "Sinop", "Alta Floresta D'Oeste", "Sorriso", "Assunção"};
        QTest::newRow("text contains")
            << "Cidade"
            << "Filtrar Texto" << 3 << "so"
            << "Cidade Contém so" << QStringList{"Sorriso"} << int(QMetaType::QString);
        // Each dialog has its own operator list. For text, 1 is Igual, 2 Diferente and 3 Contém;
        // for numbers, 1 is Maior ou Igual, 3 Maior and 6 Diferente.
        QTest::newRow("text equal, any case")
            << "Cidade"
            << "Filtrar Texto" << 1 << "SINOP"
            << "Cidade Igual SINOP" << QStringList{"Sinop"} << int(QMetaType::QString);
        QTest::newRow("text different")
            << "Cidade"
            << "Filtrar Texto" << 2 << "alta floresta d'oeste"
            << "Cidade Diferente alta floresta d'oeste"
            << QStringList{"Cuiabá", "Sinop", "Sorriso", "Assunção"} << int(QMetaType::QString);
        QTest::newRow("integer greater")
            << "Código"
            << "Filtrar Valor" << 3 << "3"
            << "Código Maior 3" << QStringList{"Sorriso", "Assunção"} << int(QMetaType::LongLong);
        QTest::newRow("integer different")
            << "Código"
            << "Filtrar Valor" << 6 << "1"
            << "Código Diferente 1" << todas.mid(1) << int(QMetaType::LongLong);
        // "4,5" is read with the Brazilian comma; 1.5 × code ≥ 4.5 keeps codes 3, 4 and 5.
        QTest::newRow("decimal with a comma")
            << "Fator"
            << "Filtrar Valor" << 1 << "4,5"
            << "Fator Maior ou Igual 4,5" << todas.mid(2) << int(QMetaType::Double);
        // The typed date equals the fundacao of code 2, so a strictly smaller date keeps only code
        // 1.
        QTest::newRow("date less") << "Fundação"
                                   << "Filtro Data" << 3 << "03/01/2024"
                                   << "Fundação Menor 03/01/2024" << QStringList{"Cuiabá"}
                                   << int(QMetaType::QDate);
        // A checked box gives Sim and matches only the city abroad; a box left alone gives Não and
        // matches the other four.
        QTest::newRow("option checked") << "Exterior"
                                        << "Filtrar Opção" << 0 << " "
                                        << "Exterior Sim" << QStringList{"Assunção"} << 0;
        QTest::newRow("option left alone") << "Exterior"
                                           << "Filtrar Opção" << 0 << ""
                                           << "Exterior Não" << todas.mid(0, 4) << 0;
    }

    void eachDialogAddsItsBoundCondition()
    {
        QFETCH(QString, coluna);
        QFETCH(QString, titulo);
        QFETCH(int, operador);
        QFETCH(QString, digitado);
        QFETCH(QString, memo);
        QFETCH(QStringList, linhas);
        QFETCH(int, tipoValor);
        TFPesquisaCidadeTeste j(*m_pesquisa);
        j.show();
        QVERIFY(QTest::qWaitForWindowActive(&j));
        QString tituloVisto;
        QString legenda;
        filtra(j, coluna, [&](TFFiltroPadrao& d) {
            tituloVisto = d.windowTitle();
            // The column caption is read only while it is visible; the option dialog hides it
            // along with the operator.
            legenda = d.lbCampo->isVisible() ? d.lbCampo->text() : QString();
            QCOMPARE(d.cbOperador->currentIndex(), -1); // none chosen for the user
            QCOMPARE(d.cbOperador->isVisible(), operador > 0);
            preencheFiltro(d, operador, digitado);
        });
        QCOMPARE(tituloVisto, titulo);
        QCOMPARE(legenda, operador > 0 ? coluna : QString());
        QCOMPARE(j.mFiltroAplicado->toPlainText(), memo);
        QCOMPARE(nomesCidades(*m_pesquisa), linhas);
        // Every clause starts with " where ". Typed values are bound as :filtro1 with the column's
        // type, while the option condition binds no value.
        QVERIFY(j.parametro.clausula.startsWith(QStringLiteral(" where ")));
        if (tipoValor) {
            QCOMPARE(j.parametro.valores.size(), 1);
            QCOMPARE(j.parametro.valores.first().typeId(), tipoValor);
            QVERIFY(j.parametro.clausula.contains(QStringLiteral(":filtro1")));
        } else {
            QVERIFY(j.parametro.valores.isEmpty());
        }
    }

    void twoFiltersThenLimpar()
    {
        TFPesquisaCidadeTeste j(*m_pesquisa);
        j.show();
        QVERIFY(QTest::qWaitForWindowActive(&j));
        m_pesquisa->setIndexFieldNames(QStringLiteral("nomecidade"));
        // The simple search and the name sort stay in force on top of the filters.
        QTest::keyClicks(j.edtPesquisaSimples, QStringLiteral("a")); // stays in force over the filters
        filtra(j, QStringLiteral("Cidade"),
               [](TFFiltroPadrao& d) { preencheFiltro(d, 3, QStringLiteral("o")); });
        filtra(j, QStringLiteral("Código"),
               [](TFFiltroPadrao& d) { preencheFiltro(d, 3, QStringLiteral("2")); });
        // Parameters are numbered in the order the filters were added.
        QCOMPARE(j.parametro.clausula,
                 QStringLiteral(
                     " where  \"nomecidade\" ilike :filtro1 escape '!'  and  \"codcidade\" > :filtro2 "));
        // The filtered statement wraps the original one as a subquery named pesquisa, with the
        // clause after it.
        QCOMPARE(m_pesquisa->sql(), QStringLiteral("select * from (") + j.SqlOriginal +
                                        QStringLiteral("\n) pesquisa") + j.parametro.clausula);
        QCOMPARE(j.mFiltroAplicado->toPlainText(), QStringLiteral("Cidade Contém o\n | Código Maior 2"));
        // Codes above 2 containing "o" are Alta Floresta D'Oeste, Sorriso and Assunção; the simple
        // "a" then drops Sorriso.
        QCOMPARE(nomesCidades(*m_pesquisa), (QStringList{"Alta Floresta D'Oeste", "Assunção"}));

        QTest::mouseClick(j.btnLimparFiltro, Qt::LeftButton);
        QCOMPARE(m_pesquisa->sql(), j.SqlOriginal);
        QCOMPARE(j.mFiltroAplicado->toPlainText(), QString());
        QVERIFY(j.parametro.isEmpty());
        // With the filters cleared, only the simple "a" applies: Alta Floresta D'Oeste, Assunção
        // and Cuiabá, in name order.
        QCOMPARE(nomesCidades(*m_pesquisa), (QStringList{"Alta Floresta D'Oeste", "Assunção", "Cuiabá"}));
    }

    void filterColumnsAreTheVisibleOnesByTitle()
    {
        TFPesquisaCidadeTeste j(*m_pesquisa);
        j.show();
        QVERIFY(QTest::qWaitForWindowActive(&j));
        j.DGLista->setColumnVisible(j.DGLista->columnOf(QStringLiteral("uf")), false);
        j.PcTipoPesquisa->setCurrentWidget(j.TabFiltro);
        QStringList oferecidas;
        for (int i = 0; i < j.DBLookupComboBoxC1->count(); ++i)
            oferecidas << j.DBLookupComboBoxC1->itemText(i);
        // Only visible columns are offered, sorted by title, so the hidden UF column is left out
        // and the first title is selected.
        QCOMPARE(oferecidas,
                 (QStringList{"Cidade", "Código", "Exterior", "Fator", "Fundação", "Observação"}));
        QCOMPARE(j.DBLookupComboBoxC1->currentIndex(), 0);
    }

    void otherColumnKindsOpenNothing()
    {
        TFPesquisaCidadeTeste j(*m_pesquisa);
        j.show();
        QVERIFY(QTest::qWaitForWindowActive(&j));
        escolheColuna(j, QStringLiteral("Observação")); // a memo column
        NextModal<TFFiltroPadrao> dialogo([](TFFiltroPadrao&) {});
        QTest::mouseClick(j.btnAdicionarFiltro, Qt::LeftButton);
        // Gives a dialog time to open before checking that none did.
        QTest::qWait(50);
        QVERIFY(!dialogo.ran());
        QVERIFY(j.parametro.isEmpty());
        QCOMPARE(m_pesquisa->sql(), j.SqlOriginal);
    }

    void refusedConditionIsTakenBackAndShown()
    {
        // A column computed here, not by the server: a condition on it is refused.
        m_pesquisa->addCalculatedField(QStringLiteral("apelido"), Field::Kind::String,
                                       [](const RowRef& r) { return r.value(QStringLiteral("nomecidade")); });
        TFPesquisaCidadeTeste j(*m_pesquisa);
        j.show();
        QVERIFY(QTest::qWaitForWindowActive(&j));
        filtra(j, QStringLiteral("Cidade"),
               [](TFFiltroPadrao& d) { preencheFiltro(d, 3, QStringLiteral("o")); });
        // Snapshot of the state before the refused filter, to show that nothing of it changes.
        const FiltrosPesquisa antes = j.parametro;
        const QString sqlAntes = m_pesquisa->sql();
        ScriptedDialogs dialogos;
        dialogos.answerAlerta(true);
        filtra(j, QStringLiteral("apelido"),
               [](TFFiltroPadrao& d) { preencheFiltro(d, 1, QStringLiteral("Sinop")); });
        QCOMPARE(dialogos.alertTexts().size(), 1);
        QVERIFY2(dialogos.alertTexts().first().contains(QStringLiteral("apelido")),
                 qPrintable(dialogos.alertTexts().first()));
        QCOMPARE(j.mFiltroAplicado->toPlainText(), QStringLiteral("Cidade Contém o"));
        QCOMPARE(j.parametro.clausula, antes.clausula);
        QCOMPARE(j.parametro.valores, antes.valores);
        QCOMPARE(m_pesquisa->sql(), sqlAntes);
        QVERIFY(m_pesquisa->isActive());
        // The earlier "o" filter still holds, in code order.
        QCOMPARE(nomesCidades(*m_pesquisa),
                 (QStringList{"Sinop", "Alta Floresta D'Oeste", "Sorriso", "Assunção"}));
        QVERIFY(m_sessao->ambiente().log().contains(QStringLiteral("AdicionaFiltro")));
    }

    void valueWithoutOperatorIsRefused()
    {
        TFPesquisaCidadeTeste j(*m_pesquisa);
        j.show();
        QVERIFY(QTest::qWaitForWindowActive(&j));
        ScriptedDialogs dialogos;
        dialogos.answerAlerta(true);
        bool continuouAberto = false;
        filtra(j, QStringLiteral("Cidade"), [&](TFFiltroPadrao& d) {
            // Return with no operator still moves on to the value. F9 is then refused with an
            // alert, and the dialog stays open with focus back on the operator. F10 ends the
            // dialog without a condition, as the checks after filtra show.
            QTest::keyClick(d.cbOperador, Qt::Key_Return);
            QTest::keyClicks(d.focusWidget(), QStringLiteral("Sinop"));
            QTest::keyClick(d.focusWidget(), Qt::Key_F9);
            continuouAberto = d.isVisible();
            QVERIFY(d.cbOperador->hasFocus());
            QTest::keyClick(d.cbOperador, Qt::Key_F10);
        });
        QVERIFY(continuouAberto);
        QCOMPARE(dialogos.alertTexts(), QStringList{QStringLiteral("Selecione um Operador!")});
        QCOMPARE(j.mFiltroAplicado->toPlainText(), QString());
        QVERIFY(j.parametro.isEmpty());
        QCOMPARE(m_pesquisa->recordCount(), 5);
    }

    void emptyValueAddsNothingWhateverTheOperator()
    {
        TFPesquisaCidadeTeste j(*m_pesquisa);
        j.show();
        QVERIFY(QTest::qWaitForWindowActive(&j));
        // Operator 5 with an empty value adds no condition and leaves the statement untouched.
        filtra(j, QStringLiteral("Código"), [](TFFiltroPadrao& d) { preencheFiltro(d, 5, QString()); });
        QCOMPARE(j.mFiltroAplicado->toPlainText(), QString());
        QVERIFY(j.parametro.isEmpty());
        QCOMPARE(m_pesquisa->sql(), j.SqlOriginal);
    }

    void typedPayloadsMatchNothingAndHarmNothing_data()
    {
        QTest::addColumn<QString>("coluna");
        QTest::addColumn<int>("operador");
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("valorVisto"); // what the value control holds after typing
        QTest::addColumn<int>("linhas");
        // SQL-looking text is bound as a value, so text filters match no city. Number controls
        // keep only digits: "1 or 1=1" becomes "111", which is no code, and the other text keeps
        // none, so no filter is added and all 5 rows stay.
        const QString drop = QStringLiteral("x'); drop table cidade; --");
        const QString ouUm = QStringLiteral("1 or 1=1");
        QTest::newRow("text equal, drop") << "Cidade" << 1 << drop << drop << 0;
        QTest::newRow("text equal, or") << "Cidade" << 1 << ouUm << ouUm << 0;
        QTest::newRow("text contains, drop") << "Cidade" << 3 << drop << drop << 0;
        QTest::newRow("text contains, quote or") << "Cidade" << 3 << "' or '1'='1"
                                                 << "' or '1'='1" << 0;
        QTest::newRow("integer, or: digits only") << "Código" << 5 << ouUm << "111" << 0;
        QTest::newRow("integer, drop: nothing left, no filter") << "Código" << 5 << drop << "" << 5;
        QTest::newRow("decimal, or: digits only") << "Fator" << 5 << ouUm << "111" << 0;
        QTest::newRow("date, drop: the date stays a date") << "Fundação" << 1 << drop << "" << 0;
    }

    void typedPayloadsMatchNothingAndHarmNothing()
    {
        QFETCH(QString, coluna);
        QFETCH(int, operador);
        QFETCH(QString, digitado);
        QFETCH(QString, valorVisto);
        QFETCH(int, linhas);
        TFPesquisaCidadeTeste j(*m_pesquisa);
        j.show();
        QVERIFY(QTest::qWaitForWindowActive(&j));
        QString visto;
        filtra(j, coluna, [&](TFFiltroPadrao& d) {
            for (int i = 0; i < operador; ++i)
                QTest::keyClick(d.cbOperador, Qt::Key_Down);
            QTest::keyClick(d.cbOperador, Qt::Key_Return);
            QWidget* valor = d.focusWidget();
            QTest::keyClicks(valor, digitado);
            // Only a line edit's text is read; for the date column visto stays empty, so its check
            // is skipped.
            if (auto* edit = qobject_cast<QLineEdit*>(valor))
                visto = edit->text();
            QTest::keyClick(valor, Qt::Key_F9);
        });
        if (coluna != QStringLiteral("Fundação"))
            QCOMPARE(visto, valorVisto);
        QCOMPARE(m_pesquisa->recordCount(), linhas);
        // The table still holds five rows, and the typed text never enters the statement.
        QCOMPARE(cidadesGravadas(), 5);
        QVERIFY(!m_pesquisa->sql().contains(QStringLiteral("drop")));
    }

    void pastedTextThatIsNoNumberIsRefused()
    {
        TFPesquisaCidadeTeste j(*m_pesquisa);
        j.show();
        QVERIFY(QTest::qWaitForWindowActive(&j));
        ScriptedDialogs dialogos;
        dialogos.answerAlerta(true);
        filtra(j, QStringLiteral("Código"), [](TFFiltroPadrao& d) {
            QTest::keyClick(d.cbOperador, Qt::Key_Down);
            // setText skips the per-key filtering, so only the dialog's own check on confirm
            // stands between the text and the filter.
            d.findChild<TEditFiltroC*>()->setText(QStringLiteral("1 or 1=1"));
            QTest::keyClick(d.cbOperador, Qt::Key_F9);
            QVERIFY(d.isVisible());
            QTest::keyClick(d.cbOperador, Qt::Key_F10);
        });
        QCOMPARE(dialogos.alertTexts(), QStringList{QStringLiteral("Valor Digitado Incorretamente")});
        QVERIFY(j.parametro.isEmpty());
        QCOMPARE(m_pesquisa->recordCount(), 5);
    }

    void deniedColumnsAreHidden()
    {
        // Disables uf for the logged user, which hides it in the grid and leaves it out of the
        // filter columns.
        conexao().exec(
            QStringLiteral("insert into permissaofuncionario (codfuncionario, modulo, campooperacao, tipo,"
                           " caption, habilitado) values (:f, 'Cidade', 'uf', 'Geral', 'UF', false)"),
            {{QStringLiteral("f"),
              DMConexao().QFuncionarioLogado().fieldByName(QStringLiteral("codfuncionario")).value()}});
        TFPesquisaCidadeTeste j(*m_pesquisa);
        j.show();
        QVERIFY(QTest::qWaitForWindowActive(&j));
        QVERIFY(!j.DGLista->isColumnVisible(j.DGLista->columnOf(QStringLiteral("uf"))));
        QVERIFY(j.DGLista->isColumnVisible(j.DGLista->columnOf(QStringLiteral("nomecidade"))));
        j.PcTipoPesquisa->setCurrentWidget(j.TabFiltro);
        QCOMPARE(j.DBLookupComboBoxC1->findText(QStringLiteral("UF")), -1);
    }

    void printAndSortOrdersThroughTheirOwners()
    {
        QStringList impresso;
        // The handlers record what each action receives; the sort-order handler also saves an
        // order for the module.
        RegistraAcaoLista(AcaoLista::Impressao, [&](const ContextoAcao& c) {
            impresso << c.grade->objectName() << c.modulo << c.filtros << c.pesquisa;
        });
        QStringList editado;
        RegistraAcaoLista(AcaoLista::Ordenacao, [&](const ContextoAcao& c) {
            editado << c.modulo << c.grade->objectName();
            conexao().exec(
                QStringLiteral("insert into ordenacao (modulo, nomeordenacao) values ('Cidade', 'Por UF')"));
        });
        TFPesquisaCidadeTeste j(*m_pesquisa);
        j.show();
        QVERIFY(QTest::qWaitForWindowActive(&j));
        QVERIFY(j.BtnImprimir->isVisible());
        QVERIFY(j.Ordenao1->isVisible());
        m_pesquisa->setIndexFieldNames(QStringLiteral("nomecidade"));
        QTest::keyClicks(j.edtPesquisaSimples, QStringLiteral("s"));
        filtra(j, QStringLiteral("Código"),
               [](TFFiltroPadrao& d) { preencheFiltro(d, 1, QStringLiteral("2")); });
        j.PcTipoPesquisa->setCurrentWidget(j.TabPesquisaAvancada);
        QTest::keyClicks(j.edtPesquisaAvancada, QStringLiteral("mt"));
        QTest::mouseClick(j.BtnImprimir, Qt::LeftButton);
        // The context carries the grid, the module, the filter summary and the search text, the
        // simple "s" followed by the advanced "mt".
        QCOMPARE(impresso, (QStringList{"DGLista", "Cidade", "Código Maior ou Igual 2", "smt"}));

        QCOMPARE(j.dblOrdenacao->count(), 0);
        j.Ordenao1->trigger();
        QCOMPARE(editado, (QStringList{"Cidade", "DGLista"}));
        // Saved orders are read again after the action runs, so the one it added appears in the
        // lookup.
        QTRY_COMPARE(j.dblOrdenacao->count(), 1);
        QCOMPARE(j.dblOrdenacao->itemText(0), QStringLiteral("Por UF"));
    }

    void titleSortClearsTheChosenSortOrder()
    {
        conexao().exec(QStringLiteral(
            "insert into ordenacao (codordenacao, modulo, nomeordenacao) values (7, 'Cidade', 'Por UF')"));
        TFPesquisaCidadeTeste j(*m_pesquisa);
        j.show();
        QVERIFY(QTest::qWaitForWindowActive(&j));
        // Saved order 7 is chosen both in the lookup and as the last applied order.
        j.dblOrdenacao->setKeyValue(7);
        j.CodigoUltimaOrdenacao = 7;
        QCOMPARE(j.dblOrdenacao->currentText(), QStringLiteral("Por UF"));
        clicaTitulo(*j.DGLista, QStringLiteral("uf"));
        // A title click drops the chosen order and points the simple search at the clicked column.
        QCOMPARE(j.dblOrdenacao->keyValue().toInt(), 0);
        QCOMPARE(j.CodigoUltimaOrdenacao, 0);
        QCOMPARE(j.lbPesquisaSimples->text(), QStringLiteral("UF"));
    }
};

QTEST_MAIN(TestPesquisaPadrao)
#include "tst_pesquisapadrao.moc"
