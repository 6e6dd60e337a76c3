/*
 * Drives the city search window the way a user does, with simulated clicks and keys, and reads the
 * printed list back from the PDF. Each case arms NextModal hooks for the orientation question and
 * the preview before it presses the print button, so each modal window that opens is answered in
 * turn. initTestCase seeds four cities and pins the report clock, so every case sees the same rows
 * and the same printed day. ReportPreview's file and printer hooks are replaced, so exports and
 * prints land in the temporary folder without a dialog.
 */
#include "NextModal.h"
#include "PdfText.h"
#include "SessaoTeste.h"
#include "TableRows.h"
#include "controls/TDBGridC.h"
#include "modules/cidade/TFPesquisaCidade.h"
#include "modules/cidade/UCCidade.h"
#include "platform/report/ReportLayout.h"
#include "reports/ImprimeLista.h"
#include "reports/ReportPreview.h"
#include "reports/TFSelecionaOrientacao.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// Printing a module's search list, as a user does it from the city search window.
class TestImprimeLista : public QObject
{
    Q_OBJECT

    std::unique_ptr<SessaoTeste> m_sessao;
    QTemporaryDir m_pasta;

    // Opens the city search, types `pesquisa`, presses "Imprimir" and answers the orientation
    // with `orientacao`; `naPrevia` acts on the preview.
    void imprime(const QString& pesquisa, const std::function<void(TFSelecionaOrientacao&)>& orientacao,
                 const std::function<void(ReportPreview&)>& naPrevia)
    {
        // The hook acts on the search window once it is shown, and ran() later tells whether it
        // did; everything else in the print happens inside it.
        NextModal<TFPesquisaCidade> busca([&](TFPesquisaCidade& p) {
            // An empty search skips typing entirely, so the whole list prints and no filter note
            // appears.
            if (!pesquisa.isEmpty()) {
                // The simple search looks in the column the list is sorted by: its title first.
                QHeaderView* titulos = p.DGLista->horizontalHeader();
                // Clicking 5 pixels into the name column's header section, halfway down, stays
                // inside that section whatever its width, and sorts the list by name.
                const int nome = p.DGLista->columnOf(QStringLiteral("nomecidade"));
                QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {},
                                  QPoint(titulos->sectionViewportPosition(nome) + 5, titulos->height() / 2));
                p.edtPesquisaSimples->setFocus();
                QTest::keyClicks(p.edtPesquisaSimples, pesquisa);
            }
            // Both hooks are armed before the click because the print button opens the orientation
            // question and then the preview while still inside this hook; after the click, both
            // must have run.
            NextModal<TFSelecionaOrientacao> pergunta(orientacao);
            NextModal<ReportPreview> previa(naPrevia);
            QTest::mouseClick(p.BtnImprimir, Qt::LeftButton);
            QVERIFY(pergunta.ran());
            QVERIFY(previa.ran());
            // Escape closes the search, so Pesquisa returns and busca.ran() can be checked.
            QTest::keyClick(&p, Qt::Key_Escape);
        });
        // The cast gives nullptr a type, so the call resolves to the DataSource* parameter.
        UCCidade::Pesquisa(static_cast<DataSource*>(nullptr));
        QVERIFY(busca.ran());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_pasta.isValid());
        m_sessao = std::make_unique<SessaoTeste>();
        m_sessao->entraComoCaixa();
        // With "s" typed, Sinop, Sorriso and Santos match and Cuiaba does not; the export case
        // checks exactly that split.
        consulta(m_sessao->banco(),
                 QStringLiteral("delete from emitente; delete from cidade;"
                                "insert into cidade (codcidade, nomecidade, uf, codigomunicipio) values"
                                " (1, 'Cuiaba', 'MT', 5103403), (2, 'Sinop', 'MT', 5107909),"
                                " (3, 'Sorriso', 'MT', 5107925), (4, 'Santos', 'SP', 3548500)"));
        RegistraImpressaoLista();
        // The clock is pinned so the printed date is fixed for the text checks.
        RelogioRelatorio() = [] { return QDateTime(QDate(2026, 12, 13), QTime(9, 30, 5)); };
    }

    void cleanupTestCase() { m_sessao.reset(); }

    // By the mouse: "Paisagem", the preview, then the PDF export holds exactly the rows shown.
    void aSearchedListExportsWhatItShows()
    {
        const QString arquivo = m_pasta.filePath(QStringLiteral("cidades.pdf"));
        // Exporting writes to the temporary folder without asking for a file.
        ReportPreview::chooseFile() = [arquivo](QWidget*) { return arquivo; };
        QString pagina;
        imprime(
            QStringLiteral("s"),
            [](TFSelecionaOrientacao& o) { QTest::mouseClick(o.BtnPaisagem, Qt::LeftButton); },
            [&](ReportPreview& v) {
                // The page label is read while the preview is open; four rows fit on one page.
                pagina = v.lbPagina->text();
                QTest::mouseClick(v.BtnExportar, Qt::LeftButton);
                QTest::mouseClick(v.BtnFechar, Qt::LeftButton);
            });
        QCOMPARE(pagina, QStringLiteral("1 de 1"));
        const QString texto = pdfText(arquivo);
        QVERIFY2(texto.contains(QStringLiteral("Relatório de Cidade")), qPrintable(texto));
        QVERIFY(texto.contains(QStringLiteral("13/12/2026")));
        QVERIFY(texto.contains(QStringLiteral("Filtro Aplicado: s")));
        QVERIFY(!texto.contains(QStringLiteral("Cuiaba")));
        for (const char* cidade : {"Sinop", "Sorriso", "Santos"})
            QVERIFY2(texto.contains(QString::fromLatin1(cidade)), cidade);
        // pdfPageSize gives width before height, so the wider-than-tall size shows that "Paisagem"
        // took effect.
        QVERIFY(pdfPageSize(arquivo).contains(QStringLiteral("842 x 595")));
    }

    // By the keys: F9 chooses "Retrato"; printing to a PDF printer gives the export's text, and no
    // note is printed without a search.
    void printingGivesTheExportsText()
    {
        const QString exportado = m_pasta.filePath(QStringLiteral("exportado.pdf"));
        const QString impresso = m_pasta.filePath(QStringLiteral("impresso.pdf"));
        ReportPreview::chooseFile() = [exportado](QWidget*) { return exportado; };
        // Printing goes to a PDF file instead of a device, and returning true accepts as a user
        // would, so the printed text can be compared with the export.
        ReportPreview::choosePrinter() = [impresso](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(impresso);
            return true;
        };
        imprime(
            QString(), [](TFSelecionaOrientacao& o) { QTest::keyClick(&o, Qt::Key_F9); },
            [](ReportPreview& v) {
                QTest::mouseClick(v.BtnExportar, Qt::LeftButton);
                QTest::mouseClick(v.BtnImprimir, Qt::LeftButton);
                QTest::keyClick(&v, Qt::Key_Escape);
            });
        const QString texto = pdfText(exportado);
        QVERIFY(texto.contains(QStringLiteral("Cuiaba")));
        QVERIFY(!texto.contains(QStringLiteral("Filtro Aplicado")));
        // Identical text shows that printing and exporting draw the same layout.
        QCOMPARE(pdfText(impresso), texto);
        // Height is greater than width here: portrait.
        QVERIFY(pdfPageSize(exportado).contains(QStringLiteral("595 x 842")));
    }

    // Closed without a choice, the orientation stays "Retrato".
    void theOrientationWindowAnswersZeroWhenClosed()
    {
        TFSelecionaOrientacao janela;
        NextModal<TFSelecionaOrientacao> fecha(
            [](TFSelecionaOrientacao& o) { QTest::keyClick(&o, Qt::Key_Escape); });
        // A non-zero value is set first, so that closing visibly resets it to 0.
        janela.orientacao = 1;
        janela.exec();
        QVERIFY(fecha.ran());
        QCOMPARE(janela.orientacao, 0);
        QCOMPARE(janela.windowTitle(), QStringLiteral("Orientação de Impressão"));
        QCOMPARE(janela.size(), QSize(163, 69));
    }
};

QTEST_MAIN(TestImprimeLista)
#include "tst_imprimelista.moc"
