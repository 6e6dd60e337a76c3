/*
 * Drives a ReportPreview through its page buttons, zoom combo, search field, export and print, as
 * a user would, over one left-aligned column of 200 numbered rows. initTestCase builds the
 * ReportLayout once and checks it spans at least four pages. init then makes a new preview over
 * that layout for each test and waits until it is exposed, and cleanup destroys it. Failures are
 * seen through ScriptedDialogs, which queues answers to alerts and records their texts, and
 * through the chooseFile and choosePrinter hooks, which stand in for the save and print dialogs
 * with lambdas giving fixed paths or printer settings.
 */
#include "Gestures.h"
#include "PdfText.h"
#include "ScriptedDialogs.h"
#include "platform/report/ReportLayout.h"
#include "reports/ReportPreview.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

namespace {
// "Item 1" … "Item N", one a row: several pages.
class Items final : public ReportRows
{
public:
    explicit Items(int count) : m_count(count) {}
    int rowCount() const override { return m_count; }
    // The column argument is ignored and the row is zero-based, so row 0 gives "Item 1" and row
    // 199 gives "Item 200".
    QVariant value(int row, int) const override { return QStringLiteral("Item %1").arg(row + 1); }

private:
    int m_count;
};

// One 300-wide left-aligned column in 13-pixel Arial, with a fixed print time so the header text
// is the same on every run.
ReportDefinition itemReport()
{
    ReportDefinition d;
    d.title = QStringLiteral("Itens");
    d.company = QStringLiteral("Mercado Boa Vista Ltda");
    d.printedAt = QDateTime(QDate(2026, 3, 14), QTime(9, 5, 7));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    d.columns = {{QStringLiteral("Descrição"), 300, CellAlignment::Left, NumberFormat::None, font, false}};
    return d;
}
} // namespace

// The preview as a user drives it: pages, zoom, search, export and printing, and what it says
// when the file or the printer fails.
class TestReportPreview : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared before m_layout, so it is destroyed after the layout built over it.
    const Items m_rows{200};
    std::unique_ptr<ReportLayout> m_layout;
    std::unique_ptr<ReportPreview> m_preview;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_layout = std::make_unique<ReportLayout>(itemReport(), m_rows);
        // With four or more pages, page 3 is neither first nor last, and page n - 1 is at least 3,
        // so every step of the page walk lands on a distinct page.
        QVERIFY(m_layout->pageCount() >= 4);
    }
    void init()
    {
        // A new preview for each test, so the page, zoom and search text one test leaves behind do
        // not reach the next.
        m_preview = std::make_unique<ReportPreview>(*m_layout);
        m_preview->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_preview.get()));
    }
    void cleanup() { m_preview.reset(); }

    void pageButtonsWalkThePages()
    {
        ReportPreview& v = *m_preview;
        const int n = m_layout->pageCount();
        // The label reads "<page> de <count>" with a one-based page, while currentPage() is
        // zero-based: page 3 must give currentPage() == 2.
        const auto shows = [&](int page) {
            return v.lbPagina->text() == QStringLiteral("%1 de %2").arg(page).arg(n) &&
                   v.currentPage() == page - 1;
        };
        QVERIFY(shows(1));
        // On the first page there is nothing before, so both backward buttons are off.
        QVERIFY(!v.BtnPrimeira->isEnabled() && !v.BtnAnterior->isEnabled());
        clica(v.BtnProxima);
        clica(v.BtnProxima);
        QVERIFY(shows(3));
        QVERIFY(v.BtnPrimeira->isEnabled() && v.BtnUltima->isEnabled());
        clica(v.BtnUltima);
        QVERIFY(shows(n));
        // On the last page both forward buttons are off.
        QVERIFY(!v.BtnProxima->isEnabled() && !v.BtnUltima->isEnabled());
        clica(v.BtnAnterior);
        QVERIFY(shows(n - 1));
        clica(v.BtnPrimeira);
        QVERIFY(shows(1));
    }

    // The zoom chosen by the keys scales the page shown; the page stays the same.
    void zoomScalesThePage()
    {
        ReportPreview& v = *m_preview;
        // Moves to page 2 first, so the check at the end can tell that zooming kept the page.
        clica(v.BtnProxima);
        // The scroll area's content widget is the page drawn; its width is taken before the zoom
        // changes.
        const QWidget* page = v.findChild<QScrollArea*>()->widget();
        const int width = page->width();
        v.cbZoom->setFocus();
        // Key_Down on the focused combo selects the next entry, expected to be "150%", which
        // zoom() reports as the factor 1.5.
        QTest::keyClick(v.cbZoom, Qt::Key_Down);
        QCOMPARE(v.cbZoom->currentText(), QStringLiteral("150%"));
        QCOMPARE(v.zoom(), 1.5);
        // Two pixels of slack for rounding: a page 600 wide must come out between 898 and 902.
        QVERIFY2(qAbs(page->width() - width * 1.5) <= 2, qPrintable(QString::number(page->width())));
        QCOMPARE(v.lbPagina->text(), QStringLiteral("2 de %1").arg(m_layout->pageCount()));
    }

    void findGoesToThePageOrSaysSo()
    {
        ReportPreview& v = *m_preview;
        // The last "Item " line of page index 2, so a search that lands on its text must show
        // currentPage() == 2.
        const QString onPage3 = m_layout->pageTexts(2).filter(QStringLiteral("Item ")).last();
        QTest::keyClicks(v.edtLocalizar, onPage3);
        clica(v.BtnLocalizar);
        QCOMPARE(v.currentPage(), 2);

        // The one alert a failed search raises is answered by the queued true.
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(true);
        v.edtLocalizar->clear();
        QTest::keyClicks(v.edtLocalizar, QStringLiteral("Item 9999"));
        clica(v.BtnLocalizar);
        QCOMPARE(dialogs.alertTexts(), QStringList{QStringLiteral("Texto não encontrado.")});
        // A failed search leaves the preview on the page it was showing.
        QCOMPARE(v.currentPage(), 2);
    }

    // A folder that is not there: the export says so, and names the file.
    void exportThatFailsSaysWhy()
    {
        // The folder "nao-existe" is never created under m_dir, so writing the file there must
        // fail.
        const QString path = m_dir.filePath(QStringLiteral("nao-existe/itens.pdf"));
        // The hook returns the path in place of a save dialog.
        ReportPreview::chooseFile() = [path](QWidget*) { return path; };
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(true);
        clica(m_preview->BtnExportar);
        QCOMPARE(dialogs.alertTexts().size(), 1);
        QVERIFY2(dialogs.alertTexts().first().startsWith(QStringLiteral("Não foi possível gravar ") + path),
                 qPrintable(dialogs.alertTexts().first()));
        // The failed export leaves no partial file behind.
        QVERIFY(!QFile::exists(path));
    }

    // The user chose the name of a link: the report goes to the file it names, the link stays.
    void exportFollowsALinkTheUserChose()
    {
        // The target lies in another temporary folder, and the link to it is made before the
        // target exists.
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("itens.pdf"));
        const QString link = m_dir.filePath(QStringLiteral("atalho.pdf"));
        QVERIFY(QFile::link(target, link));
        ReportPreview::chooseFile() = [link](QWidget*) { return link; };
        clica(m_preview->BtnExportar);
        // The link is still a link after the export, so the PDF was written through it and did not
        // replace it.
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(pdfText(target).contains(QStringLiteral("Item 1")));
    }

    // A printer that will not take the job: the user is told which and why.
    void printThatFailsSaysWhy()
    {
        const QString path = m_dir.filePath(QStringLiteral("nao-existe/impresso.pdf"));
        // The hook sets PDF output into a folder that does not exist and returns true as an
        // accepted dialog would, so the failure comes from the printer taking the job.
        ReportPreview::choosePrinter() = [path](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            return true;
        };
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(true);
        clica(m_preview->BtnImprimir);
        // The message quotes the output path and gives the fixed reason.
        QCOMPARE(dialogs.alertTexts(),
                 QStringList{QStringLiteral("Não foi possível imprimir em \"%1\": a impressora não aceitou o "
                                            "trabalho.")
                                 .arg(path)});
    }
};

// QTEST_MAIN creates the application and runs the private slots in order, with init and cleanup
// around each test.
QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
