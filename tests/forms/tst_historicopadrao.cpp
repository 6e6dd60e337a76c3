/*
 * Qt Test suite that drives the history window TFHistoricoPadrao against a test database session.
 * initTestCase logs in as the cashier and writes four history rows for module Cidade around the
 * start of the current month. init builds a fresh query on SqlHistorico(kCidade) and a fresh
 * window bound to it for record 1. cleanup drops the administrator hook, then the window, then the
 * query. The tests cover the default month, user and record filters, widening them, the
 * administrator prompt, error logging, column widths, time sorting, the text viewer and a refused
 * permission.
 */
#include "NextModal.h"
#include "ScriptedDialogs.h"
#include "SessaoTeste.h"
#include "TableRows.h"
#include "controls/TDBGridC.h"
#include "controls/TDBMemoC.h"
#include "database/ModulosDados.h"
#include "forms/TFHistoricoPadrao.h"
#include "forms/TFVisualizaHistoricoRegistro.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "security/FiltroHistorico.h"
#include "security/uADM.h"

#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

namespace {
// Table description handed to SqlHistorico, which gives the history query a codcidade column. The
// first test reads that column as the record's code, or as "Excluído" for a record missing from
// cidade.
const RegistroHistorico kCidade{QStringLiteral("cidade"), QStringLiteral("codcidade"),
                                QStringLiteral("codcidade"), 8};
} // namespace

class TestHistoricoPadrao : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessaoTeste> m_sessao;
    // Owned by the test. The window's data source points at it, which is why cleanup destroys the
    // window first.
    std::unique_ptr<Query> m_historico;
    std::unique_ptr<TFHistoricoPadrao> m_janela;
    int m_caixa = 0;
    int m_admin = 0;

    // Inserts one history row for table cidade with sequence 0. Its informacoes text names the
    // type and the record, for example "entrada Exclusão de 999999", and listadas compares against
    // that text.
    void entrada(const QDateTime& quando, int codregistro, int funcionario, const QString& tipo)
    {
        consulta(
            m_sessao->banco(),
            QStringLiteral("insert into historicoregistro (codfuncionario, datahora, modulo, tabelabanco,"
                           " codregistro, sequenciaregistro, informacoes, tipoalteracao) values (:f, :q,"
                           " 'Cidade', 'cidade', :r, 0, :i, :t)"),
            {{QStringLiteral("f"), funcionario},
             {QStringLiteral("q"), quando},
             {QStringLiteral("r"), codregistro},
             {QStringLiteral("i"), QStringLiteral("entrada %1 de %2").arg(tipo).arg(codregistro)},
             {QStringLiteral("t"), tipo}});
    }
    // Reads informacoes from every row the query currently shows and sorts the result, so the
    // checks do not depend on grid order.
    QStringList listadas() const
    {
        QStringList out = queryRows(*m_historico, {QStringLiteral("informacoes")});
        out.sort();
        return out;
    }

    // The four rows each fall out of a different filter. Row 1 (cashier, record 1) is at
    // 00:00:00.500 on the 1st, so the month start keeps its half second. Row 2 is for record
    // 999999, which has just been deleted from cidade. Row 3 belongs to the administrator. Row 4
    // is at 23:59:59.500 on the previous month's last day.
    void preparaBanco()
    {
        m_sessao = std::make_unique<SessaoTeste>();
        m_admin = m_sessao->administrador();
        // The window filters by this logged-in user, so the cashier's code is kept to tell the
        // rows apart.
        m_caixa = m_sessao->entraComoCaixa();
        consulta(m_sessao->banco(), QStringLiteral("delete from cidade where codcidade = 999999"));
        const QDateTime hoje = QDateTime::currentDateTime();
        const QDate primeiro(hoje.date().year(), hoje.date().month(), 1);
        entrada(QDateTime(primeiro, QTime(0, 0, 0, 500)), 1, m_caixa, QStringLiteral("Inserção"));
        entrada(QDateTime(primeiro.addDays(1), QTime(9, 0)), 999999, m_caixa, QStringLiteral("Exclusão"));
        entrada(QDateTime(primeiro.addDays(2), QTime(9, 0)), 1, m_admin, QStringLiteral("Alteração"));
        entrada(QDateTime(primeiro.addDays(-1), QTime(23, 59, 59, 500)), 1, m_caixa,
                QStringLiteral("Alteração"));
    }

private slots:
    void initTestCase()
    {
        // A setup exception becomes a reported failure with its message instead of ending the run.
        try {
            preparaBanco();
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
    }

    void init()
    {
        // A new query per test, so a filter or sort order left by one test cannot reach the next.
        m_historico = std::make_unique<Query>(DMConexao().DBPostgres());
        m_historico->setSql(SqlHistorico(kCidade));
        m_janela = std::make_unique<TFHistoricoPadrao>();
        m_janela->modulo = QStringLiteral("Cidade");
        m_janela->CodigoSelecionado = 1;
        m_janela->dsHistoricoRegistro->setQuery(m_historico.get());
    }

    void cleanup()
    {
        // Clears the hook set by allUsersNeedTheAdministrator. Then the window goes before the
        // query it reads.
        RegistraJanelaADM(nullptr);
        m_janela.reset();
        m_historico.reset();
    }

    void cleanupTestCase() { m_sessao.reset(); }

    // With the defaults (this month, cashier, record 1) only row 1 remains. Widening the record
    // filter adds row 2. A start date one month earlier then brings in row 4.
    void startsOnTheMonthTheUserAndTheRecord()
    {
        m_janela->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_janela.get()));
        QCOMPARE(listadas(), QStringList{"entrada Inserção de 1"}); // its first half second too
        QCOMPARE(m_historico->fieldByName(QStringLiteral("codcidade")).asString().trimmed(),
                 QStringLiteral("1"));

        ScriptedDialogs dialogs;
        dialogs.answerAlerta(true);
        m_janela->rbRegistroTodos->click();
        // A second click on the already checked button raises no alert, so alertTexts holds a
        // single entry.
        QTest::mouseClick(m_janela->rbRegistroTodos, Qt::LeftButton); // already chosen: no change
        QCOMPARE(dialogs.alertTexts(),
                 QStringList{"Será Exibido o Histórico de todos os Itens deste Módulo!"});
        QCOMPARE(listadas(), QStringList({"entrada Exclusão de 999999", "entrada Inserção de 1"}));
        QCOMPARE(m_historico->locate(QStringLiteral("codregistro"), 999999), true);
        QCOMPARE(m_historico->fieldByName(QStringLiteral("codcidade")).asString(),
                 QStringLiteral("Excluído"));

        // Typed words narrow the list in memory.
        QTest::keyClicks(m_janela->edtFiltro, QStringLiteral("exclu"));
        // The typed text filters the loaded rows in memory, leaving only row 2.
        QCOMPARE(m_historico->recordCount(), 1);
        m_janela->dtInicial->setDate(m_janela->dtInicial->date().addMonths(-1));
        m_janela->btnFiltroData->click();
        QCOMPARE(m_janela->edtFiltro->text(), QString());
        // Re-querying clears the typed filter and yields the cashier's three rows (1, 2 and 4);
        // the administrator's row 3 stays out.
        QCOMPARE(listadas().size(), 3);
    }

    // When refused, the user filter stays on "Logado", so 1 row remains, and the second click is
    // again a change and prompts again, making 2 prompts. When granted, rows 1 and 3 show, and the
    // second click changes nothing, so there is 1 prompt.
    void allUsersNeedTheAdministrator_data()
    {
        QTest::addColumn<bool>("liberado");
        QTest::addColumn<int>("linhas");
        QTest::addColumn<int>("perguntasAoRepetir"); // after "Todos" is clicked once more
        QTest::newRow("refused") << false << 1 << 2;
        QTest::newRow("granted") << true << 2 << 1;
    }

    void allUsersNeedTheAdministrator()
    {
        QFETCH(bool, liberado);
        QFETCH(int, linhas);
        QFETCH(int, perguntasAoRepetir);
        int perguntas = 0;
        // Replaces the administrator password dialog. It counts each request and answers with the
        // row's outcome.
        RegistraJanelaADM([&] {
            ++perguntas;
            return RespostaADM{liberado, m_admin, liberado ? QStringLiteral("admin") : QString()};
        });
        m_janela->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_janela.get()));
        ScriptedDialogs dialogs;
        if (!liberado)
            dialogs.answerAlerta(true); // "Senha Incorreta!"
        QTest::mouseClick(m_janela->rbUsuarioTodos, Qt::LeftButton);
        QCOMPARE(perguntas, 1);
        QCOMPARE(m_janela->rbUsuarioTodos->isChecked(), liberado);
        QCOMPARE(m_historico->recordCount(), linhas);

        // Only a change asks: "Todos" still chosen asks nothing, "Logado" back asks again.
        if (!liberado)
            dialogs.answerAlerta(true);
        QTest::mouseClick(m_janela->rbUsuarioTodos, Qt::LeftButton);
        QCOMPARE(perguntas, perguntasAoRepetir);
        QCOMPARE(m_historico->recordCount(), linhas);
    }

    // The first alert fails with the given text. The click handler is expected to log its own
    // name, show that message in a second alert (answered true) and leave the window open.
    void theRecordFilterLogsItsErrors()
    {
        m_janela->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_janela.get()));
        ScriptedDialogs dialogs;
        dialogs.failAlerta(QStringLiteral("janela indisponível")).answerAlerta(true);
        QTest::mouseClick(m_janela->rbRegistroTodos, Qt::LeftButton);
        QCOMPARE(m_sessao->ambiente().entradasDoLog().last(),
                 QStringLiteral("TFHistoricoPadrao:rgFiltroRegistroClick"));
        QCOMPARE(dialogs.alertTexts().last(), QStringLiteral("janela indisponível"));
        QVERIFY(m_janela->isVisible());
    }

    // Each width is in characters. For example, datahora at 18 characters must get a grid column
    // at least 18 average character widths wide in the grid's font.
    void columnsHaveTheirWidthsInCharacters()
    {
        ConfiguraHistorico(*m_historico, QStringLiteral("codcidade"), QStringLiteral("Código"));
        m_janela->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_janela.get()));
        const TDBGridC& g = *m_janela->DGLista;
        const int caractere = QFontMetrics(g.font()).averageCharWidth();
        const std::pair<QString, int> larguras[] = {
            {QString::fromLatin1(kCampoDataHora), 18}, {QStringLiteral("fhnome"), 20},
            {QStringLiteral("codregistro"), 6},        {QStringLiteral("codcidade"), 35},
            {QStringLiteral("tipoalteracao"), 9},
        };
        for (const auto& [campo, largura] : larguras) {
            QCOMPARE(m_historico->fieldByName(campo).displayWidth(), largura);
            QVERIFY2(g.columnWidth(g.columnOf(campo)) >= largura * caractere, qPrintable(campo));
        }
    }

    void dataHoraSortsByTimeAndADoubleClickShowsTheText()
    {
        m_janela->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_janela.get()));
        // The filters are set directly and FiltrarHistoricoRegistro is called rather than
        // clicking, so no alert is raised.
        m_janela->rbRegistroTodos->setChecked(true);
        m_janela->dtInicial->setDate(m_janela->dtInicial->date().addMonths(-1));
        m_janela->FiltrarHistoricoRegistro();
        TDBGridC& g = *m_janela->DGLista;
        const int dataHora = g.columnOf(QString::fromLatin1(kCampoDataHora));
        QHeaderView* titulos = g.horizontalHeader();
        // Clicks 5 pixels into the datahora title section.
        QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {},
                          QPoint(titulos->sectionViewportPosition(dataHora) + 5, titulos->height() / 2));
        // The sort runs on datahoraordem rather than the shown text, so the rows come out in
        // chronological order.
        QCOMPARE(m_historico->indexFieldNames(), QStringLiteral("datahoraordem ASC"));
        // The last day of the previous month comes first, though its text sorts after the 1st.
        QCOMPARE(m_historico->textAt(0, m_historico->fieldByName(QStringLiteral("informacoes")).index()),
                 QStringLiteral("entrada Alteração de 1"));

        QString mostrado;
        // Runs on the next TFVisualizaHistoricoRegistro shown modally. It keeps the memo text,
        // checks it is read-only and closes it with Escape.
        NextModal<TFVisualizaHistoricoRegistro> visualiza([&](TFVisualizaHistoricoRegistro& v) {
            mostrado = v.dbmHistorico->toPlainText();
            QVERIFY(v.dbmHistorico->isReadOnly());
            QTest::keyClick(&v, Qt::Key_Escape);
        });
        const QRect celula = g.visualRect(g.model()->index(0, dataHora));
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, celula.center());
        // A double click on the first row opens the viewer with that row's informacoes.
        QTest::mouseDClick(g.viewport(), Qt::LeftButton, {}, celula.center());
        QCOMPARE(mostrado, QStringLiteral("entrada Alteração de 1"));
    }

    // A disabled "Histórico" permission for the cashier, plus a "no" to the administrator-password
    // question, makes ChamaHistorico return false without ever showing the window.
    void historyNeedsItsPermission()
    {
        consulta(m_sessao->banco(),
                 QStringLiteral(
                     "insert into permissaofuncionario (codfuncionario, modulo, campooperacao, tipo,"
                     " caption, habilitado) values (:f, 'Cidade', 'Histórico', 'Geral', 'Histórico', false)"),
                 {{QStringLiteral("f"), m_caixa}});
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(false);
        QVERIFY(!ChamaHistorico(*m_janela));
        QCOMPARE(dialogs.alertTexts(),
                 QStringList{
                     "Usuário sem Permissão Para Esta Operação, Deseja Informar a Senha do Administrador?"});
        QVERIFY(!m_janela->isVisible());
    }
};

// QTEST_MAIN creates the application and runs the private slots in declaration order. The moc
// include is needed because the QObject class is declared in this .cpp.
QTEST_MAIN(TestHistoricoPadrao)
#include "tst_historicopadrao.moc"
