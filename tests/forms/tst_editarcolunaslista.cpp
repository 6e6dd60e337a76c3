/*
 * Drives the list-column editor and the grid permission and search helpers against a grid of
 * cities, checking what the user is offered, what the grid shows afterwards and which permission
 * rows get written. Each test gets a freshly built query, data source and grid from init(), over
 * one session opened once for the class. The grid's font starts at size 10 in every test. A script
 * handed to NextModal acts on the editor window while EditarColunasLista has it open, and ran()
 * tells whether that window appeared at all.
 */
#include "NextModal.h"
#include "ScriptedDialogs.h"
#include "SessaoListas.h"
#include "controls/TDBGridC.h"
#include "database/TDMConexao.h"
#include "forms/ConfiguracaoFormulario.h"
#include "forms/EditarColunasLista.h"
#include "forms/FiltroListaGrade.h"
#include "forms/PermissaoGrade.h"
#include "forms/TFEditarLista.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {
// The exact alert raised when the current user lacks a right; the denial test compares it whole,
// so a change of wording breaks that test.
const QString kSemPermissao =
    QStringLiteral("Usuário sem Permissão Para Esta Operação, Deseja Informar a Senha do Administrador?");

// The editor's entries as "title[x]" (checked) or "title[ ]".
QStringList entradas(const TFEditarLista& janela)
{
    QStringList lidas;
    for (int i = 0; i < janela.clCampos->count(); ++i) {
        const QListWidgetItem* item = janela.clCampos->item(i);
        lidas << item->text() +
                     (item->checkState() == Qt::Checked ? QStringLiteral("[x]") : QStringLiteral("[ ]"));
    }
    return lidas;
}
} // namespace

class TestEditarColunasLista : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessaoListas> m_sessao;

    // The session's connection, used both to seed denials and to read back the permission rows the
    // code under test writes.
    Connection& banco() { return m_sessao->banco(); }

    std::unique_ptr<Query> m_cidades;
    std::unique_ptr<DataSource> m_dsCidades;
    std::unique_ptr<TDBGridC> m_grade;
    // The session's user code; nega() files its denials under it so they apply to the user who
    // runs the editor.
    int m_caixa = 0;

    // Records a disabled permission for module Cidade under the given operation name, with the
    // same text bound as caption; an operation is either a grid field name or a right such as
    // Alterar Lista.
    void nega(const QString& campooperacao)
    {
        banco().exec(
            QStringLiteral("insert into permissaofuncionario (codfuncionario, modulo, campooperacao, "
                           "tipo, caption, habilitado) values (:u, 'Cidade', :c, 'Geral', :c, false)"),
            {{QStringLiteral("u"), m_caixa}, {QStringLiteral("c"), campooperacao}});
    }

    // Walks the visual positions from left to right and maps each to its logical column, so the
    // result lists visible fields in the order the user sees them, not in query order.
    QStringList visiveis() const
    {
        QStringList campos;
        for (int ordem = 0; ordem < m_grade->columnCount(); ++ordem)
            if (const int c = m_grade->columnAtOrder(ordem); m_grade->isColumnVisible(c))
                campos << m_grade->columnField(c);
        return campos;
    }

private slots:
    // The session is opened once and shared by every test; init() only rebuilds what a test can
    // disturb.
    void initTestCase()
    {
        m_sessao = std::make_unique<SessaoListas>();
        m_caixa = m_sessao->caixa();
    }

    // Released in reverse order of dependence: the grid points at the data source and the data
    // source at the query, so each goes before what it refers to.
    void cleanupTestCase()
    {
        m_grade.reset();
        m_dsCidades.reset();
        m_cidades.reset();
        m_sessao.reset();
    }

    void init()
    {
        // Clears the permission rows left by the previous test, so each test's denials and the
        // rows it reads back start from nothing.
        banco().exec(QStringLiteral("delete from permissaofuncionario"));
        m_cidades = std::make_unique<Query>(DMConexao().DBPostgres());
        m_cidades->setSql(QStringLiteral("select codcidade, nomecidade, uf, codigomunicipio from cidade"));
        m_cidades->setDisplayLabel(QStringLiteral("codcidade"), QStringLiteral("Código"));
        m_cidades->setDisplayLabel(QStringLiteral("nomecidade"), QStringLiteral("Cidade"));
        m_cidades->setDisplayLabel(QStringLiteral("uf"), QStringLiteral("UF"));
        // With this field hidden the grid starts with three columns, codcidade, nomecidade and uf,
        // in that order.
        m_cidades->setFieldVisible(QStringLiteral("codigomunicipio"), false); // never a column
        m_cidades->open();
        m_dsCidades = std::make_unique<DataSource>(m_cidades.get());
        m_grade = std::make_unique<TDBGridC>();
        m_grade->setObjectName(QStringLiteral("DGLista"));
        m_grade->setDataSource(m_dsCidades.get());
        m_grade->show();
        // Waits until the grid is actually on screen before the test works with it.
        QVERIFY(QTest::qWaitForWindowExposed(m_grade.get()));
        // Every test measures font changes against this size of 10.
        AplicaTamanhoFonte(m_grade.get(), 10);
    }

    void theUserHidesAColumnAndSetsTheFont()
    {
        // Moving uf to the front gives the screen order uf, codcidade, nomecidade, which the
        // editor's list must follow.
        m_grade->moveColumn(m_grade->columnOf(QStringLiteral("uf")), 0);
        QStringList oferecidas;
        NextModal<TFEditarLista> resposta([&](TFEditarLista& janela) {
            oferecidas = entradas(janela);
            QTRY_VERIFY(janela.clCampos->hasFocus());
            QCOMPARE(janela.EdtFonte->text(), QStringLiteral("10"));
            // Focus starts on the first entry, so one Down lands on the second, Código, and Space
            // unchecks it.
            QTest::keyClick(janela.clCampos, Qt::Key_Down); // "Código"
            QTest::keyClick(janela.clCampos, Qt::Key_Space);
            janela.EdtFonte->setFocus();
            // Ctrl+A selects the shown 10 so the typed text replaces it; of 1x4 only 1 and 4 are
            // kept, giving 14, and Return accepts.
            QTest::keyClick(janela.EdtFonte, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(janela.EdtFonte, QStringLiteral("1x4")); // only digits are taken
            QTest::keyClick(janela.EdtFonte, Qt::Key_Return);
        });
        EditarColunasLista(QStringLiteral("Cidade"), m_grade.get());
        QVERIFY(resposta.ran());
        // In the order the user sees them.
        QCOMPARE(oferecidas, (QStringList{"UF[x]", "Código[x]", "Cidade[x]"}));
        // Código was unchecked, so only uf and nomecidade remain, still in screen order.
        QCOMPARE(visiveis(), (QStringList{"uf", "nomecidade"}));
        QCOMPARE(TamanhoFonte(m_grade.get()), 14);
        // Each column was asked about once, as the module's own operation.
        QCOMPARE(
            banco().scalar(QStringLiteral("select string_agg(campooperacao || ':' || caption, ',' order by "
                                          "codpermissaofuncionario) from permissaofuncionario")),
            QVariant(QStringLiteral("Alterar Lista:Alterar Lista,uf:UF,codcidade:Código,nomecidade:Cidade")));
    }

    void restoringTheDefaultShowsEveryFieldColumnAtSizeEight()
    {
        // Two columns hidden and uf moved first, so the editor opens with one checked entry
        // leading and two unchecked ones behind it.
        m_grade->setColumnVisible(m_grade->columnOf(QStringLiteral("nomecidade")), false);
        m_grade->setColumnVisible(m_grade->columnOf(QStringLiteral("codcidade")), false);
        m_grade->moveColumn(m_grade->columnOf(QStringLiteral("uf")), 0);
        NextModal<TFEditarLista> resposta([&](TFEditarLista& janela) {
            QCOMPARE(entradas(janela), (QStringList{"UF[x]", "Código[ ]", "Cidade[ ]"}));
            QTest::mouseClick(janela.BtnRestaurar, Qt::LeftButton);
        });
        EditarColunasLista(QStringLiteral("Cidade"), m_grade.get());
        QVERIFY(resposta.ran());
        // The default shows the field columns again and puts them back in query order, undoing the
        // move of uf; codigomunicipio stays out because its field is hidden.
        QCOMPARE(visiveis(), (QStringList{"codcidade", "nomecidade", "uf"}));
        QCOMPARE(TamanhoFonte(m_grade.get()), 8);
    }

    void aDeniedColumnIsNotOfferedAndIsHidden()
    {
        // The denial exists before the editor opens, so uf is left out of the list and hidden in
        // the grid.
        nega(QStringLiteral("uf"));
        QStringList oferecidas;
        NextModal<TFEditarLista> resposta([&](TFEditarLista& janela) {
            oferecidas = entradas(janela);
            QTest::mouseClick(janela.BtnRestaurar, Qt::LeftButton); // even the default keeps it out
        });
        ScriptedDialogs dialogos; // code 8 denies without a word
        EditarColunasLista(QStringLiteral("Cidade"), m_grade.get());
        QVERIFY(resposta.ran());
        QCOMPARE(oferecidas, (QStringList{"Código[x]", "Cidade[x]"}));
        // uf stays hidden even after the restore, although the default otherwise shows every field
        // column.
        QCOMPARE(visiveis(), (QStringList{"codcidade", "nomecidade"}));
    }

    void withoutTheRightToChangeTheListNothingOpens()
    {
        // Denying the right to change the list stops the editor before it opens;
        // answerAlerta(false) declines the offer to enter the administrator password.
        nega(QStringLiteral("Alterar Lista"));
        ScriptedDialogs dialogos;
        dialogos.answerAlerta(false);
        NextModal<TFEditarLista> resposta([](TFEditarLista&) {});
        EditarColunasLista(QStringLiteral("Cidade"), m_grade.get());
        // Gives a wrongly opened editor time to appear before ran() is checked.
        QTest::qWait(350);
        QVERIFY(!resposta.ran());
        // Exactly one alert was raised, with the permission text, and the grid kept its three
        // columns.
        QCOMPARE(dialogos.alertTexts(), QStringList{kSemPermissao});
        QCOMPARE(visiveis(), (QStringList{"codcidade", "nomecidade", "uf"}));
    }

    void aFontSizeLeftEmptyOrOutOfRangeKeepsTheSize_data()
    {
        QTest::addColumn<QString>("digitado");
        // The rows cover an empty field, a size of zero and a size too large; each must leave the
        // starting size of 10.
        QTest::newRow("empty") << QString();
        QTest::newRow("zero") << QStringLiteral("0");
        QTest::newRow("too large") << QStringLiteral("900");
    }

    void aFontSizeLeftEmptyOrOutOfRangeKeepsTheSize()
    {
        QFETCH(QString, digitado);
        NextModal<TFEditarLista> resposta([&](TFEditarLista& janela) {
            janela.EdtFonte->setFocus();
            janela.EdtFonte->selectAll();
            // Clears the field first so only the typed text remains, which makes the empty row
            // really empty.
            QTest::keyClick(janela.EdtFonte, Qt::Key_Backspace);
            QTest::keyClicks(janela.EdtFonte, digitado);
            QTest::keyClick(janela.clCampos, Qt::Key_Escape); // Esc closes and keeps what is shown
        });
        EditarColunasLista(QStringLiteral("Cidade"), m_grade.get());
        QVERIFY(resposta.ran());
        QCOMPARE(TamanhoFonte(m_grade.get()), 10);
    }

    void gridPermissionsHideDeniedColumnsOnly()
    {
        nega(QStringLiteral("nomecidade"));
        m_grade->setColumnVisible(m_grade->columnOf(QStringLiteral("uf")), false); // the user's own choice
        // nomecidade is denied and so hidden; uf stays hidden because the user hid it, leaving
        // only codcidade.
        DesabilitaCamposLista(QStringLiteral("Cidade"), m_grade.get());
        QCOMPARE(visiveis(), QStringList{"codcidade"});
        // Enables every permission row, so on the second pass nothing is denied.
        banco().exec(QStringLiteral("update permissaofuncionario set habilitado = true"));
        DesabilitaCamposLista(QStringLiteral("Cidade"), m_grade.get());
        QCOMPARE(visiveis(), QStringList{"codcidade"}); // allowed again, but not shown by itself
    }

    void theGridSearchUsesTheShownColumnsInScreenOrder()
    {
        m_grade->moveColumn(m_grade->columnOf(QStringLiteral("uf")), 0);
        m_grade->setColumnVisible(m_grade->columnOf(QStringLiteral("codcidade")), false);
        // With uf first and codcidade hidden, the shown columns are uf then nomecidade; mode 1
        // cuts mt*sin at the star, tries each word on every shown column joined with or, and joins
        // the words with and.
        PesquisaFiltrarLista(m_grade.get(), nullptr, QStringLiteral("mt*sin"), 1);
        QCOMPARE(m_cidades->filter(), QStringLiteral("(uf like'%mt%' or nomecidade like'%mt%') and "
                                                     "(uf like'%sin%' or nomecidade like'%sin%')"));
        QCOMPARE(m_cidades->recordCount(), 1);
        PesquisaFiltrarLista(m_grade.get(), m_dsCidades.get(), QString(), 1);
        // An empty search text drops the filter, bringing back all four rows.
        QCOMPARE(m_cidades->recordCount(), 4);
    }
};

QTEST_MAIN(TestEditarColunasLista)
#include "tst_editarcolunaslista.moc"
