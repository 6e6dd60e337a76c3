#pragma once

#include "dialogs/ModalDialog.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QScrollArea;
class ReportLayout;
class ReportPage;

// The preview of a report: one page at a time, painted when it is looked at (never all pages
// first), with page navigation, zoom, search for a text, printing through the system's print
// dialog and export to a PDF file. Printing and export show the page being written and can be
// cancelled: a cancelled print sends the printer nothing, a cancelled export leaves no file.
class ReportPreview : public ModalDialog
{
    Q_OBJECT

public:
    explicit ReportPreview(const ReportLayout& layout, QWidget* parent = nullptr);
    ~ReportPreview() override;

    // The page shown, from 0.
    int currentPage() const { return m_page; }
    void showPage(int index);
    // 1.0 is the paper's real size on the screen.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // Shows the next page, after the one shown and round to the first, that holds `text`
    // (letter case ignored); false when none does.
    bool find(const QString& text);
    // Writes the PDF, showing the page being written with "Cancelar"; a failure is shown.
    bool exportPdf(const QString& path);
    // Prints on a printer set up by the caller, showing progress with "Cancelar": cancelled, the
    // printer gets nothing; refused, the reason is shown.
    bool print(QPrinter& printer);

    // How the export asks for its file and the printing for its printer; tests put their own.
    static std::function<QString(QWidget* parent)>& chooseFile();
    static std::function<bool(QPrinter& printer, QWidget* parent)>& choosePrinter();

    QPushButton* BtnPrimeira;
    QPushButton* BtnAnterior;
    QPushButton* BtnProxima;
    QPushButton* BtnUltima;
    QLabel* lbPagina;
    QComboBox* cbZoom;
    QLineEdit* edtLocalizar;
    QPushButton* BtnLocalizar;
    QPushButton* BtnImprimir;
    QPushButton* BtnExportar;
    QPushButton* BtnFechar;

private:
    QPushButton* addButton(const QString& name, const QString& caption, std::function<void()> click);
    // Runs `paint` with a progress window over the pages; false when cancelled.
    bool withProgress(const QString& action,
                      const std::function<bool(const std::function<bool(int, int)>&)>& paint);
    void updateNavigation();

    const ReportLayout& m_layout;
    ReportPage* m_pageWidget;
    QScrollArea* m_scroll;
    int m_page = 0;
    double m_zoom = 1.0;
    bool m_cancelled = false;
};
