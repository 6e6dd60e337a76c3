/*
 * Exercises the standard register window TFCadastroPadrao and the basic TFCadastroBasicoPadrao
 * over a throwaway database of three cities: which buttons are enabled or visible per editing
 * state and list position, function keys, refused close requests, and navigation through a calling
 * list. A subclass builds a window as modules do, with one required edit bound to a cached-updates
 * record query, and records in chamadas what its confirm and cancel actions and the field's exit
 * hook are asked. init gives each test a fresh list query ordered by code and a parameterised
 * record query; each test opens the record, sets ListaChamada when a list should drive navigation,
 * shows the window and compares buttons through Estado.
 */
#include "ScriptedDialogs.h"
#include "TestDatabase.h"
#include "controls/TDBEditC.h"
#include "forms/TFCadastroBasicoPadrao.h"
#include "forms/TFCadastroPadrao.h"
#include "platform/data/Connection.h"
#include "platform/data/DataSource.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <memory>

namespace {
// A module's register window as the modules build it: one required field, and the clicks
// record what the controller would be asked.
class TFCadastroCidadeTeste : public TFCadastroPadrao
{
public:
    // Keeps a pointer to the query, so the query must outlive the window.
    TFCadastroCidadeTeste(Query& registro)
    {
        DSTabela->setQuery(&registro);
        auto* layout = new QVBoxLayout(PainelSuperior);
        nome = new TDBEditC(PainelSuperior);
        nome->setDataSource(DSTabela);
        nome->setDataField(QStringLiteral("nomecidade"));
        nome->set_01Obrigatorio(true);
        // Recording the field's exit lets tests see it runs before the confirm action.
        nome->_OnExit = [this](QObject*) { chamadas << QStringLiteral("saiu"); };
        layout->addWidget(nome);
        // Reads the field at call time, so "Gravar:" shows whether typed text had reached the
        // record when confirm ran.
        Acoes.confirmar = [this] {
            chamadas << QStringLiteral("Gravar:") +
                            DSTabela->query()->fieldByName(QStringLiteral("nomecidade")).asString();
        };
        Acoes.cancelar = [this] { chamadas << QStringLiteral("Cancelar"); };
    }

    TDBEditC* nome;
    QStringList chamadas;

protected:
    // Navigation is enabled after the base FormShow; the expected states still show it disabled
    // without a calling list or at its ends.
    void FormShow() override
    {
        TFCadastroPadrao::FormShow();
        HabilitaBotoesNavegacao(true);
    }
};

struct Estado
{
    // Enabled state for confirm and navigation, visibility for cancel and exit, so "hidden" and
    // "disabled" are told apart.
    bool confirmar, cancelar, sair, primeiro, anterior, proximo, ultimo;
    bool operator==(const Estado&) const = default;
};

Estado estado(const TFCadastroPadrao& f)
{
    return {f.BtnConfirmar->isEnabled(), f.BtnCancelar->isVisible(), f.BtnSair->isVisible(),
            f.BtnPrimeiro->isEnabled(),  f.BtnAnterior->isEnabled(), f.BtnProximo->isEnabled(),
            f.BtnUltimo->isEnabled()};
}

// What the window system sends for the title bar's close and Alt+F4.
void pedeFechamento(QWidget& janela)
{
    // Sent to the QWindow rather than calling close(), so the window's handling of a platform
    // close request is what is tested.
    QCloseEvent fecho;
    QApplication::sendEvent(janela.windowHandle(), &fecho);
}

// The basic register window with its two clicks recorded.
class TFCadastroBasicoTeste : public TFCadastroBasicoPadrao
{
public:
    TFCadastroBasicoTeste()
    {
        Acoes = {.confirmar = [this] { chamadas << QStringLiteral("Confirmar"); },
                 .cancelar = [this] { chamadas << QStringLiteral("Cancelar"); }};
    }

    QStringList chamadas;
};

// Found by QCOMPARE through argument lookup, so a failure prints the flags, e.g. the first-row
// case prints "confirmar 1 cancelar 1 sair 0 nav 0011".
char* toString(const Estado& e)
{
    return QTest::toString(QString::asprintf("confirmar %d cancelar %d sair %d nav %d%d%d%d", e.confirmar,
                                             e.cancelar, e.sair, e.primeiro, e.anterior, e.proximo,
                                             e.ultimo));
}
} // namespace

class TestCadastroPadrao : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<Connection> m_conn;
    std::unique_ptr<Query> m_lista;
    std::unique_ptr<Query> m_registro;
    std::unique_ptr<DataSource> m_dsLista;

private slots:
    void initTestCase()
    {
        // A database made from the Base template for this test alone.
        m_db = std::make_unique<TestDatabase>(TestDatabase::Template::Base, QStringLiteral("cadastropadrao"));
        m_conn = std::make_unique<Connection>(m_db->settings());
        // Codes 1 to 3 in name order give known first, middle and last rows.
        m_conn->exec(
            QStringLiteral("insert into cidade (codcidade, nomecidade, uf) values (1, 'Cuiaba', 'MT'),"
                           " (2, 'Sinop', 'MT'), (3, 'Sorriso', 'MT')"));
    }

    void init()
    {
        // Rebuilt for each test, so a filter or position left by one test does not reach the next.
        m_lista = std::make_unique<Query>(*m_conn);
        m_lista->setSql(QStringLiteral("select codcidade, nomecidade from cidade order by codcidade"));
        m_lista->open();
        m_dsLista = std::make_unique<DataSource>(m_lista.get());
        m_registro = std::make_unique<Query>(*m_conn);
        m_registro->setSql(QStringLiteral("select * from cidade where codcidade = :codcidade"));
        // Cached updates keep append, edit and cancel inside the query, so nothing is written to
        // the table.
        m_registro->setCachedUpdates(true);
    }

    void buttonsFollowTheStateAndThePosition_data()
    {
        QTest::addColumn<int>("linha"); // of the calling list; 0: opened without one
        QTest::addColumn<bool>("inserindo");
        QTest::addColumn<bool>("listaDeUm");
        QTest::addColumn<Estado>("esperado");
        // Each row gives list position, insert or edit, and a one-row list, with the buttons
        // expected; only the middle row enables every navigation button.
        QTest::newRow("inserting") << 2 << true << false
                                   << Estado{true, true, false, false, false, false, false};
        QTest::newRow("editing the first row")
            << 1 << false << false << Estado{true, true, false, false, false, true, true};
        QTest::newRow("editing a middle row")
            << 2 << false << false << Estado{true, true, false, true, true, true, true};
        QTest::newRow("editing the last row")
            << 3 << false << false << Estado{true, true, false, true, true, false, false};
        QTest::newRow("a list of one row")
            << 1 << false << true << Estado{true, true, false, false, false, false, false};
        QTest::newRow("no calling list")
            << 0 << false << false << Estado{true, true, false, false, false, false, false};
    }

    void buttonsFollowTheStateAndThePosition()
    {
        QFETCH(int, linha);
        QFETCH(bool, inserindo);
        QFETCH(bool, listaDeUm);
        QFETCH(Estado, esperado);
        if (listaDeUm) {
            // The filter leaves only Cuiaba, so the single row is both first and last.
            m_lista->setFilter(QStringLiteral("codcidade = 1"));
            m_lista->setFiltered(true);
        }
        // Row 0 still positions the list on row 1 to get a code for the record; only ListaChamada
        // is left unset.
        m_lista->moveTo(std::max(linha, 1));
        m_registro->setParam(QStringLiteral("codcidade"),
                             m_lista->fieldByName(QStringLiteral("codcidade")).value());
        m_registro->open();
        inserindo ? m_registro->append() : m_registro->edit();
        TFCadastroCidadeTeste janela(*m_registro);
        if (linha > 0)
            janela.ListaChamada = m_dsLista.get();
        janela.show();
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        QCOMPARE(estado(janela), esperado);
        // The first field has focus as the window opens.
        QVERIFY(janela.nome->hasFocus());

        m_registro->cancel(); // browsing: "Sair" instead of "Cancelar", nothing to confirm
        QCOMPARE(estado(janela).confirmar, false);
        QCOMPARE(estado(janela).cancelar, false);
        QCOMPARE(estado(janela).sair, true);
    }

    void functionKeysAndAltF4()
    {
        m_lista->moveTo(2);
        m_registro->setParam(QStringLiteral("codcidade"), 2);
        m_registro->open();
        TFCadastroCidadeTeste janela(*m_registro);
        janela.ListaChamada = m_dsLista.get();
        janela.show();
        QVERIFY(QTest::qWaitForWindowActive(&janela));

        // A close request is refused, whether from the title bar or, below, Alt+F4 reaching the
        // window.
        pedeFechamento(janela);
        QVERIFY(janela.isVisible());
        QTest::keyClick(&janela, Qt::Key_F4, Qt::AltModifier); // where no window manager takes it
        QVERIFY(janela.isVisible());
        QTest::keyClick(janela.nome, Qt::Key_F10); // "Cancelar" is hidden while browsing
        QCOMPARE(janela.chamadas, QStringList{});
        QTest::keyClick(janela.nome, Qt::Key_F9); // shown though disabled: its handler decides
        // The exit hook runs before the confirm action, and the record still holds Sinop.
        QCOMPARE(janela.chamadas, QStringList({"saiu", "Gravar:Sinop"}));

        // Typing edits the row; F9 right away saves what is typed, after the field's exit action.
        janela.chamadas.clear();
        janela.nome->setFocus();
        // Typing puts the record in edit, which shows "Cancelar" again.
        QTest::keyClicks(janela.nome, QStringLiteral(" Norte"));
        QVERIFY(janela.BtnCancelar->isVisible());
        QTest::keyClick(janela.nome, Qt::Key_F9);
        QCOMPARE(janela.chamadas, QStringList({"saiu", "Gravar:Sinop Norte"}));
        QTest::keyClick(&janela, Qt::Key_F10);
        QCOMPARE(janela.chamadas.last(), QStringLiteral("Cancelar"));
    }

    void navigationReloadsTheRecordWhileBrowsing()
    {
        m_lista->moveTo(1);
        m_registro->setParam(QStringLiteral("codcidade"), 1);
        m_registro->open();
        TFCadastroCidadeTeste janela(*m_registro);
        janela.ListaChamada = m_dsLista.get();
        janela.show();
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        // While browsing, each navigation button moves the list and reloads the record shown.
        QTest::mouseClick(janela.BtnProximo, Qt::LeftButton);
        QCOMPARE(janela.nome->text(), QStringLiteral("Sinop"));
        QTest::mouseClick(janela.BtnUltimo, Qt::LeftButton);
        QCOMPARE(janela.nome->text(), QStringLiteral("Sorriso"));
        // On the last row only "Primeiro" and "Anterior" stay enabled, with nothing to confirm.
        QCOMPARE(estado(janela), (Estado{false, false, true, true, true, false, false}));
        QTest::mouseClick(janela.BtnPrimeiro, Qt::LeftButton);
        QCOMPARE(janela.nome->text(), QStringLiteral("Cuiaba"));

        m_registro->edit(); // a pending change: navigation waits for the save
        QTest::mouseClick(janela.BtnProximo, Qt::LeftButton);
        // With a pending change the list stays on row 1 and the field keeps Cuiaba.
        QCOMPARE(m_lista->recNo(), 1);
        QCOMPARE(janela.nome->text(), QStringLiteral("Cuiaba"));
        QVERIFY(!janela.BtnSair->isVisible());
        m_registro->cancel();
        QTest::mouseClick(janela.BtnSair, Qt::LeftButton);
        QVERIFY(!janela.isVisible());
    }

    void basicWindowKeysActWhateverIsShown()
    {
        TFCadastroBasicoTeste janela;
        // Hiding the buttons shows F10, F9 and F7 still act on them.
        for (QPushButton* b : {janela.BtnConfirmar, janela.BtnCancelar, janela.BtnSuporte})
            b->hide();
        janela.show();
        QVERIFY(QTest::qWaitForWindowActive(&janela));
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(true);
        QTest::keyClick(&janela, Qt::Key_F10);
        QTest::keyClick(&janela, Qt::Key_F9);
        QCOMPARE(janela.chamadas, QStringList({"Cancelar", "Confirmar"}));
        QTest::keyClick(&janela, Qt::Key_F7);
        QCOMPARE(dialogs.calls().size(), 1); // the support function answered
        pedeFechamento(janela);
        QVERIFY(janela.isVisible());
        QTest::keyClick(&janela, Qt::Key_Escape);
        QVERIFY(janela.isVisible());
        // Neither the close request nor Escape added a call or closed the window.
        QCOMPARE(janela.chamadas.size(), 2);
    }
};

QTEST_MAIN(TestCadastroPadrao)
#include "tst_cadastropadrao.moc"
