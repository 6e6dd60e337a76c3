#include "platform/report/ReportExport.h"

#include "platform/report/ReportLayout.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QSaveFile>
#include <vector>

bool renderPages(const ReportLayout& layout, QPagedPaintDevice& device, const ReportProgress& progress)
{
    if (!device.setPageLayout(layout.pageLayout()))
        return false;
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const int count = layout.pageCount();
    for (int page = 0; page < count; ++page) {
        if (page > 0 && !device.newPage())
            return false;
        layout.paintPage(page, painter);
        if (progress && !progress(page + 1, count))
            return false;
    }
    return painter.end();
}

bool printPages(const ReportLayout& layout, QPagedPaintDevice& device, const ReportProgress& progress,
                bool* cancelled, QString* error)
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (cancelled)
        *cancelled = false;
    // A picture replays its page at the device's resolution, fonts included.
    const int count = layout.pageCount();
    std::vector<QPicture> pages(size_t(qMax(count, 0)));
    for (int page = 0; page < count; ++page) {
        QPainter recorder(&pages[size_t(page)]);
        layout.paintPage(page, recorder);
        recorder.end();
        if (progress && !progress(page + 1, count)) {
            if (cancelled)
                *cancelled = true;
            return false;
        }
    }
    if (!device.setPageLayout(layout.pageLayout()))
        return fail(QStringLiteral("a impressora não aceita a página A4 do relatório"));
    QPainter painter;
    if (!painter.begin(&device))
        return fail(QStringLiteral("a impressora não aceitou o trabalho"));
    for (int page = 0; page < count; ++page) {
        if (page > 0 && !device.newPage())
            return fail(QStringLiteral("a impressora recusou a página %1 de %2").arg(page + 1).arg(count));
        painter.drawPicture(0, 0, pages[size_t(page)]);
    }
    if (!painter.end())
        return fail(QStringLiteral("a impressora não recebeu o trabalho inteiro"));
    return true;
}

bool exportPdf(const ReportLayout& layout, const QString& path, const ReportProgress& progress,
               QString* error)
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("Não foi possível gravar %1: %2").arg(path, file.errorString()));
    bool cancelled = false;
    bool done = false;
    {
        QPdfWriter writer(&file);
        writer.setTitle(layout.definition().title);
        writer.setCreator(QStringLiteral("Quorvane Integração"));
        done = renderPages(layout, writer, [&](int page, int count) {
            cancelled = progress && !progress(page, count);
            return !cancelled;
        });
    }
    if (!done) {
        file.cancelWriting();
        return fail(cancelled
                        ? QStringLiteral("Exportação cancelada.")
                        : QStringLiteral("Não foi possível gravar %1: %2").arg(path, file.errorString()));
    }
    if (!file.commit())
        return fail(QStringLiteral("Não foi possível gravar %1: %2").arg(path, file.errorString()));
    return true;
}
