/*
 * Drives the DemoControles window with simulated mouse clicks and keys, as a user would. It then
 * checks the controls, the dataset behind them and the rows stored in the database. init builds a
 * database from the empty template, a connection on it and the window, and waits until the window
 * is active so that focus and key events land. cleanup tears them down in reverse order before the
 * next test. Typing goes through digita, which sends keys to whichever widget has focus, so each
 * step also checks where focus moved.
 */
#include "DemoControles.h"
#include "ScriptedDialogs.h"
#include "TableRows.h"
#include "TestDatabase.h"
#include "controls/TDBComboBoxC.h"
#include "controls/TDBEditC.h"
#include "controls/TDBGridC.h"
#include "controls/TDBLookupComboBoxC.h"
#include "controls/TDBMemoC.h"
#include "platform/data/Connection.h"
#include "platform/data/Query.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {
// Returns the first push button under the window whose text matches exactly, or nullptr when none
// does.
QPushButton* botao(QWidget& janela, const QString& texto)
{
    for (auto* b : janela.findChildren<QPushButton*>())
        if (b->text() == texto)
            return b;
    return nullptr;
}

// Types into the focused control and leaves it with Enter, as a user of the register would.
void digita(const QString& texto)
{
    // Both keys go to the widget focused at that moment, so typing lands in whichever control the
    // previous step left focused.
    QTest::keyClicks(QApplication::focusWidget(), texto);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}
} // namespace

class TestDemoControles : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that cleanup decides the order in which they go.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<Connection> m_conn;
    std::unique_ptr<DemoControles> m_demo;

private slots:
    void init()
    {
        // Built from the empty template, so the products and cities the test reads were not in the
        // template.
        m_db = std::make_unique<TestDatabase>(TestDatabase::Template::Empty, QStringLiteral("democontroles"));
        m_conn = std::make_unique<Connection>(m_db->settings());
        m_demo = std::make_unique<DemoControles>(*m_conn);
        m_demo->show();
        // Waits for activation so that focus and simulated keys reach the window.
        QVERIFY(QTest::qWaitForWindowActive(m_demo.get()));
    }

    void cleanup()
    {
        // The window was built on the connection, and the connection on the database, so they go
        // in the reverse order of init.
        m_demo.reset();
        m_conn.reset();
        m_db.reset();
    }

    void aNewProductIsTypedAndSaved()
    {
        DemoControles& d = *m_demo;
        // There are 30 products before typing, so the new record is expected under codproduto 31.
        QCOMPARE(d.produtos().recordCount(), 30);
        // The description label is bold and underlined while its editor lacks focus. Focusing the
        // editor drops the underline, and leaving it restores the underline.
        QVERIFY(d.lbDescricao->font().bold() && d.lbDescricao->font().underline());
        QTest::mouseClick(botao(d, QStringLiteral("Novo")), Qt::LeftButton);
        QTRY_VERIFY(d.edtDescricao->hasFocus());
        QVERIFY(d.lbDescricao->font().bold() && !d.lbDescricao->font().underline());
        digita(QStringLiteral("Caneta azul"));
        QVERIFY(d.edtPreco->hasFocus());
        QVERIFY(d.lbDescricao->font().bold() && d.lbDescricao->font().underline());
        // The price editor drops the letter and the minus sign: "1a2.5-" is stored as 12.50.
        digita(QStringLiteral("1a2.5-"));
        QVERIFY(d.edtCnpjCpf->hasFocus());
        {
            // ScriptedDialogs answers the alert for the rejected CNPJ/CPF and records its text.
            // The block limits it to this step, and the field is stored empty.
            ScriptedDialogs dialogs;
            dialogs.answerAlerta(true);
            digita(QStringLiteral("123"));
            QTRY_COMPARE(dialogs.alertTexts(), QStringList{QStringLiteral("Valor Digitado Incorretamente")});
        }
        QVERIFY(d.edtTelefone->hasFocus());
        digita(QStringLiteral("65999998888"));
        QVERIFY(d.cbUnidade->hasFocus());
        // QTRY because the phone mask is applied as focus leaves: the eleven digits come back as
        // (65)99999-8888.
        QTRY_COMPARE(d.edtTelefone->text(), QStringLiteral("(65)99999-8888"));
        QTest::keyClick(d.cbUnidade, Qt::Key_Down); // from nothing to UN
        // A second Down moves one item past UN, and the stored unit is KG.
        QTest::keyClick(d.cbUnidade, Qt::Key_Down);
        QTest::keyClick(d.cbUnidade, Qt::Key_Return);
        QVERIFY(d.dblCidade->hasFocus());
        QTest::keyClick(d.dblCidade, Qt::Key_Down); // the list starts at nothing: the first city by name
        QCOMPARE(d.dblCidade->currentText(), QStringLiteral("Alta Floresta D'Oeste - RO"));
        // Enter keeps the highlighted city, which is stored as codcidade 3.
        QTest::keyClick(d.dblCidade, Qt::Key_Return);
        QVERIFY(d.dbmObservacao->hasFocus());
        QTest::keyClicks(d.dbmObservacao, QStringLiteral("Tinta azul"));
        // The query below reads the saved record back from the table, not from the dataset.
        QTest::mouseClick(botao(d, QStringLiteral("Gravar")), Qt::LeftButton);

        // The expected row lists the selected columns in order, with the empty CNPJ/CPF included.
        QCOMPARE(tableRows(*m_conn,
                           QStringLiteral("select descricao, preco::text, cnpjcpf, telefone, unidade, "
                                          "codcidade, observacao from demo_produto where codproduto = 31")),
                 QStringList{"Caneta azul|12.50||(65)99999-8888|KG|3|Tinta azul"});
    }

    // The grid shows the same rows the controls edit: a title sorts them, a marker click
    // toggles the flag of the row, and the controls follow the grid's current row.
    void theGridDrivesTheControls()
    {
        DemoControles& d = *m_demo;
        TDBGridC& g = *d.grade;
        // Columns are looked up by field name, so the test does not depend on the grid's column
        // order.
        const int descricao = g.columnOf(QStringLiteral("descricao"));
        const int ativo = g.columnOf(QStringLiteral("ativo"));
        QHeaderView* titulos = g.horizontalHeader();
        // A point 5 pixels inside the left edge of the Descrição title, halfway down the header.
        const QPoint titulo(titulos->sectionViewportPosition(descricao) + 5, titulos->height() / 2);
        QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {}, titulo);
        // The second click on the same title reverses the order, so the sort is descending.
        QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {}, titulo);
        QCOMPARE(d.produtos().indexFieldNames(), QStringLiteral("descricao DESC"));
        // The header text carries the sort arrow, while columnTitle keeps the plain caption.
        QCOMPARE(g.model()->headerData(descricao, Qt::Horizontal).toString(), QStringLiteral("Descrição ↑"));
        QCOMPARE(g.columnTitle(descricao), QStringLiteral("Descrição"));

        const QRect celula = g.visualRect(g.model()->index(0, ativo));
        // Row 0 after the sort is expected to be Produto 30, the record written back as codproduto
        // 30 at the end.
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, celula.center()); // selects the cell
        QCOMPARE(d.edtDescricao->text(), QStringLiteral("Produto 30"));
        const bool antes = d.produtos().fieldByName(QStringLiteral("ativo")).asBoolean();
        // A left click on the flag cell of the current row toggles ativo in the dataset; the right
        // click below leaves it unchanged.
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, celula.center());
        QCOMPARE(d.produtos().fieldByName(QStringLiteral("ativo")).asBoolean(), !antes);
        QTest::mouseClick(g.viewport(), Qt::RightButton, {}, celula.center());
        QCOMPARE(d.produtos().fieldByName(QStringLiteral("ativo")).asBoolean(), !antes);
        // Saving sends the toggled flag to the table.
        QTest::mouseClick(botao(d, QStringLiteral("Gravar")), Qt::LeftButton);
        QCOMPARE(
            m_conn->scalar(QStringLiteral("select ativo from demo_produto where codproduto = 30")).toBool(),
            !antes);
    }

    void aFilterNarrowsTheListWithBoundValues()
    {
        DemoControles& d = *m_demo;
        // Field index 1 is the integer Código; index 0 below is the description.
        d.cbCampoFiltro->setCurrentIndex(1); // Código, an integer
        d.cbFiltro->setCurrentText(QStringLiteral("Maior ou Igual"));
        d.edtFiltro->setFocus();
        // The editor keeps only the digits, so "2x8" filters codproduto >= 28 and leaves 28, 29
        // and 30.
        QTest::keyClicks(d.edtFiltro, QStringLiteral("2x8"));
        QTest::mouseClick(botao(d, QStringLiteral("Filtrar")), Qt::LeftButton);
        QCOMPARE(d.produtos().recordCount(), 3);
        QCOMPARE(d.lbFiltro->text(), QStringLiteral("codproduto >= 28 "));

        d.cbCampoFiltro->setCurrentIndex(0);
        d.cbFiltro->setCurrentText(QStringLiteral("Contém"));
        // Spliced into SQL, the quote and or 'x'='x' would match all 30 rows; bound as one value,
        // the text matches none.
        QTest::keyClicks(d.edtFiltro, QStringLiteral("to 1' or 'x'='x"));
        QTest::mouseClick(botao(d, QStringLiteral("Filtrar")), Qt::LeftButton);
        QCOMPARE(d.produtos().recordCount(), 0);
        d.edtFiltro->clear();
        // The match ignores case: TO 1 finds 10 rows.
        QTest::keyClicks(d.edtFiltro, QStringLiteral("TO 1"));
        QTest::mouseClick(botao(d, QStringLiteral("Filtrar")), Qt::LeftButton);
        QCOMPARE(d.produtos().recordCount(), 10);

        // Pasted text that is no number is refused; the list stays as it was.
        d.cbCampoFiltro->setCurrentIndex(2);
        // setText skips the typing checks, as a paste would, so only the check on Filtrar catches
        // the commas.
        d.edtFiltro->setText(QStringLiteral("1,2,3"));
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(true);
        QTest::mouseClick(botao(d, QStringLiteral("Filtrar")), Qt::LeftButton);
        QCOMPARE(dialogs.alertTexts(), QStringList{QStringLiteral("Valor Digitado Incorretamente")});
        // The rejected filter leaves the previous 10 rows in place.
        QCOMPARE(d.produtos().recordCount(), 10);

        // Limpar drops the filter, giving all 30 rows and an empty filter label.
        QTest::mouseClick(botao(d, QStringLiteral("Limpar")), Qt::LeftButton);
        QCOMPARE(d.produtos().recordCount(), 30);
        QCOMPARE(d.lbFiltro->text(), QString());
    }
};

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(TestDemoControles)
#include "tst_democontroles.moc"
