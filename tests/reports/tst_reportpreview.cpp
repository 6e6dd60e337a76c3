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
    QVariant value(int row, int) const override { return QStringLiteral("Item %1").arg(row + 1); }

private:
    int m_count;
};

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
    const Items m_rows{200};
    std::unique_ptr<ReportLayout> m_layout;
    std::unique_ptr<ReportPreview> m_preview;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_layout = std::make_unique<ReportLayout>(itemReport(), m_rows);
        QVERIFY(m_layout->pageCount() >= 4);
    }
    void init()
    {
        m_preview = std::make_unique<ReportPreview>(*m_layout);
        m_preview->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_preview.get()));
    }
    void cleanup() { m_preview.reset(); }

    // The user chose the name of a link: the report goes to the file it names, the link stays.
    void exportFollowsALinkTheUserChose()
    {
        QTemporaryDir elsewhere;
        const QString target = elsewhere.filePath(QStringLiteral("itens.pdf"));
        const QString link = m_dir.filePath(QStringLiteral("atalho.pdf"));
        QVERIFY(QFile::link(target, link));
        ReportPreview::chooseFile() = [link](QWidget*) { return link; };
        clica(m_preview->BtnExportar);
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(pdfText(target).contains(QStringLiteral("Item 1")));
    }

    // A printer that will not take the job: the user is told which and why.
    void printThatFailsSaysWhy()
    {
        const QString path = m_dir.filePath(QStringLiteral("nao-existe/impresso.pdf"));
        ReportPreview::choosePrinter() = [path](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            return true;
        };
        ScriptedDialogs dialogs;
        dialogs.answerAlerta(true);
        clica(m_preview->BtnImprimir);
        QCOMPARE(dialogs.alertTexts(),
                 QStringList{QStringLiteral("Não foi possível imprimir em \"%1\": a impressora não aceitou o "
                                            "trabalho.")
                                 .arg(path)});
    }
};

QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
