/*
 * Report preview dialog. A toolbar of buttons, each wired through connectGuarded, sits over a
 * scroll area that holds one ReportPage, which paints only the current page through
 * ReportLayout::paintPage. The dialog keeps m_page and m_zoom; showPage clamps the index, resizes
 * and repaints the page widget, then refreshes the toolbar. Printing and export call the layout's
 * printPages and exportPdf through withProgress, whose callback moves a progress dialog and
 * records a cancel in m_cancelled. chooseFile and choosePrinter are static, replaceable hooks.
 */
#include "reports/ReportPreview.h"

#include "base/GuardedRunner.h"
#include "base/uFuncoesUteis.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportLayout.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// The unit name given to every guarded connection, together with a handler name such as
// "BtnImprimirClick".
const QString kUnidade = QStringLiteral("ReportPreview");
} // namespace

// One page of the report, painted at the zoom chosen each time the screen needs it.
class ReportPage : public QWidget
{
public:
    ReportPage(const ReportLayout& layout, QWidget* parent) : QWidget(parent), m_layout(layout) {}

    // The widget size is the page in device pixels: page size in screen units times zoom times the
    // screen's dpi over 96. A page 800 units wide at zoom 1.5 on a 96-dpi screen is 1200 px wide.
    void mostra(int page, double zoom)
    {
        m_page = page;
        m_zoom = zoom;
        const QSizeF paper = m_layout.pageSize() * m_zoom * logicalDpiX() / 96.0;
        setFixedSize(paper.toSize());
        update();
    }

protected:
    // Runs on every repaint, so only a page that is on screen is ever drawn. The paper is filled
    // white first, then the page is painted at the zoom.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(m_zoom, m_zoom);
        m_layout.paintPage(m_page, painter);
    }

private:
    // The same layout the dialog refers to; it must outlive both the dialog and this widget.
    const ReportLayout& m_layout;
    int m_page = 0;
    double m_zoom = 1.0;
};

std::function<QString(QWidget*)>& ReportPreview::chooseFile()
{
    // Static and shared: replacing it changes every later preview. An empty path means the user
    // cancelled, and the export is then skipped.
    static std::function<QString(QWidget*)> choose = [](QWidget* parent) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Exportar PDF"), QString(),
                                            QStringLiteral("PDF (*.pdf)"));
    };
    return choose;
}

std::function<bool(QPrinter&, QWidget*)>& ReportPreview::choosePrinter()
{
    // True only when the dialog is accepted, with the printer as the user set it up.
    static std::function<bool(QPrinter&, QWidget*)> choose = [](QPrinter& printer, QWidget* parent) {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    };
    return choose;
}

ReportPreview::ReportPreview(const ReportLayout& layout, QWidget* parent)
    : ModalDialog(parent, Qt::Window), m_layout(layout)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("Visualização"));
    auto* janela = new QVBoxLayout(this);
    auto* barra = new QHBoxLayout;
    janela->addLayout(barra);
    // Creates a guarded button and puts it on the toolbar in call order, so the order of the calls
    // below is the order on screen.
    const auto botao = [&](const QString& nome, const QString& legenda, std::function<void()> clique) {
        QPushButton* b = addButton(nome, legenda, std::move(clique));
        barra->addWidget(b);
        return b;
    };
    BtnPrimeira = botao(QStringLiteral("BtnPrimeira"), QStringLiteral("|<"), [this] { showPage(0); });
    // Previous and next may pass -1 or pageCount; showPage clamps them.
    BtnAnterior = botao(QStringLiteral("BtnAnterior"), QStringLiteral("<"), [this] { showPage(m_page - 1); });
    lbPagina = new QLabel(this);
    lbPagina->setObjectName(QStringLiteral("lbPagina"));
    barra->addWidget(lbPagina);
    BtnProxima = botao(QStringLiteral("BtnProxima"), QStringLiteral(">"), [this] { showPage(m_page + 1); });
    BtnUltima = botao(QStringLiteral("BtnUltima"), QStringLiteral(">|"),
                      [this] { showPage(m_layout.pageCount() - 1); });
    cbZoom = new QComboBox(this);
    cbZoom->setObjectName(QStringLiteral("cbZoom"));
    // Each item carries its factor as data: "150%" holds 1.5. Index 2 is 100%, matching m_zoom's
    // initial 1.0.
    for (const int percent : {50, 75, 100, 150, 200})
        cbZoom->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    cbZoom->setCurrentIndex(2);
    barra->addWidget(cbZoom);
    // activated is emitted only on a user's choice, so a programmatic setCurrentIndex does not
    // change the zoom.
    connectGuarded(cbZoom, &QComboBox::activated, this, kUnidade, QStringLiteral("cbZoomChange"),
                   [this] { setZoom(cbZoom->currentData().toDouble()); });
    edtLocalizar = new QLineEdit(this);
    edtLocalizar->setObjectName(QStringLiteral("edtLocalizar"));
    edtLocalizar->setPlaceholderText(QStringLiteral("Localizar"));
    barra->addWidget(edtLocalizar);
    BtnLocalizar = botao(QStringLiteral("BtnLocalizar"), QStringLiteral("Localizar"), [this] {
        // An empty search box does nothing and shows no alert.
        if (!edtLocalizar->text().isEmpty() && !find(edtLocalizar->text()))
            ExibeAlerta(QStringLiteral("Texto não encontrado."), TAPressioneESC);
    });
    barra->addStretch(1);
    BtnImprimir = botao(QStringLiteral("BtnImprimir"), QStringLiteral("Imprimir"), [this] {
        // Printing uses the printer's resolution, not the screen's.
        QPrinter printer(QPrinter::HighResolution);
        if (choosePrinter()(printer, this))
            print(printer);
    });
    BtnExportar = botao(QStringLiteral("BtnExportar"), QStringLiteral("Exportar PDF"), [this] {
        const QString caminho = chooseFile()(this);
        if (!caminho.isEmpty())
            exportPdf(caminho);
    });
    BtnFechar = botao(QStringLiteral("BtnFechar"), QStringLiteral("Fechar"), [this] { reject(); });

    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // setWidget gives the scroll area ownership of the page widget.
    m_pageWidget = new ReportPage(m_layout, m_scroll);
    m_scroll->setWidget(m_pageWidget);
    janela->addWidget(m_scroll, 1);
    resize(900, 700);
    // Sizes the page widget and fills the page label before the first show.
    showPage(0);
}

ReportPreview::~ReportPreview() = default;

QPushButton* ReportPreview::addButton(const QString& name, const QString& caption,
                                      std::function<void()> click)
{
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    // With autoDefault off, no button becomes the dialog's default, so Enter, for example in the
    // search box, does not click a button.
    b->setAutoDefault(false);
    connectGuarded(b, &QPushButton::clicked, this, kUnidade, name + QStringLiteral("Click"),
                   std::move(click));
    return b;
}

void ReportPreview::showPage(int index)
{
    // Clamps to the pages: with 5 pages, 7 becomes 4 and -1 becomes 0.
    m_page = qBound(0, index, m_layout.pageCount() - 1);
    m_pageWidget->mostra(m_page, m_zoom);
    updateNavigation();
}

void ReportPreview::setZoom(double zoom)
{
    m_zoom = zoom;
    showPage(m_page);
}

void ReportPreview::updateNavigation()
{
    const int last = m_layout.pageCount() - 1;
    // Shown from 1: page index 2 of 5 reads "3 de 5".
    lbPagina->setText(QStringLiteral("%1 de %2").arg(m_page + 1).arg(last + 1));
    BtnPrimeira->setEnabled(m_page > 0);
    BtnAnterior->setEnabled(m_page > 0);
    BtnProxima->setEnabled(m_page < last);
    BtnUltima->setEnabled(m_page < last);
}

bool ReportPreview::find(const QString& text)
{
    const int count = m_layout.pageCount();
    // Starts after the shown page and wraps, checking the shown page last: with 4 pages and page 2
    // shown, the order is 3, 0, 1, 2. A match must lie inside one cell's text.
    for (int step = 1; step <= count; ++step) {
        const int page = (m_page + step) % count;
        for (const QString& cell : m_layout.pageTexts(page)) {
            if (cell.contains(text, Qt::CaseInsensitive)) {
                showPage(page);
                return true;
            }
        }
    }
    return false;
}

bool ReportPreview::withProgress(const QString& action,
                                 const std::function<bool(const std::function<bool(int, int)>&)>& paint)
{
    // Range 0..pageCount. A minimum duration of 0 shows the dialog at once, and window modality
    // blocks only this dialog.
    QProgressDialog progress(action, QStringLiteral("Cancelar"), 0, m_layout.pageCount(), this);
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    // Reset for each run, so a cancel from an earlier run does not hide a new failure's alert.
    m_cancelled = false;
    return paint([&](int done, int count) {
        progress.setLabelText(QStringLiteral("%1: página %2 de %3").arg(action).arg(done).arg(count));
        progress.setValue(done);
        // processEvents lets a click on "Cancelar" register between pages; returning false tells
        // the painting function to stop.
        QCoreApplication::processEvents();
        m_cancelled = progress.wasCanceled();
        return !m_cancelled;
    });
}

bool ReportPreview::exportPdf(const QString& path)
{
    QString error;
    const bool written = withProgress(QStringLiteral("Exportando"), [&](const auto& progress) {
        return ::exportPdf(m_layout, path, progress, &error);
    });
    // A failure is shown only when the user did not cancel.
    if (!written && !m_cancelled)
        ExibeAlerta(error, TAPressioneESC);
    return written;
}

bool ReportPreview::print(QPrinter& printer)
{
    QString error;
    const bool printed = withProgress(QStringLiteral("Imprimindo"), [&](const auto& progress) {
        return printPages(m_layout, printer, progress, nullptr, &error);
    });
    if (!printed && !m_cancelled) {
        // Names the output file when printing to one, and the printer otherwise.
        const QString where =
            printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
        ExibeAlerta(QStringLiteral("Não foi possível imprimir em \"%1\": %2.").arg(where, error),
                    TAPressioneESC);
    }
    return printed;
}
