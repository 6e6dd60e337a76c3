/*
 * Sends a ReportLayout's pages to a paged device in three ways. renderPages paints straight onto
 * the device and stops at the first refusal or when progress answers false. printPages records
 * every page into a QPicture first and opens the device only afterwards, so a cancel during
 * painting never reaches it; its errors are sentences for the user. exportPdf runs renderPages
 * through a QPdfWriter into a QSaveFile or, when links are refused, into a temporary file that
 * replaceFile puts in place of the path.
 */
#include "platform/report/ReportExport.h"

#include "platform/os/ReplaceFile.h"
#include "platform/report/ReportLayout.h"

#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QSaveFile>
#include <QTemporaryFile>
#include <vector>

bool renderPages(const ReportLayout& layout, QPagedPaintDevice& device, const ReportProgress& progress)
{
    // Set before painter.begin, which opens the first page, so that page gets the A4 layout too.
    if (!device.setPageLayout(layout.pageLayout()))
        return false;
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const int count = layout.pageCount();
    for (int page = 0; page < count; ++page) {
        // begin already opened the first page, so newPage comes only between pages; calling it
        // before page 0 would leave a blank first page.
        if (page > 0 && !device.newPage())
            return false;
        layout.paintPage(page, painter);
        // Progress is called as (1,3), (2,3), (3,3) for three pages. Returning early leaves the
        // painter active, and its destructor ends it.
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
    // qMax keeps a negative page count from becoming a huge size_t; all pages stay in memory until
    // the device has them.
    std::vector<QPicture> pages(size_t(qMax(count, 0)));
    for (int page = 0; page < count; ++page) {
        // Each recorder is ended before the next page is painted, so each picture holds one whole
        // page.
        QPainter recorder(&pages[size_t(page)]);
        layout.paintPage(page, recorder);
        recorder.end();
        // A cancel returns before setPageLayout or begin, so the device gets nothing and no error
        // text is set.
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
    // end() is where the device reports a job it did not fully take.
    if (!painter.end())
        return fail(QStringLiteral("a impressora não recebeu o trabalho inteiro"));
    return true;
}

namespace {
// Paints the pages into a PDF on `file`; false when cancelled (`cancelled` set) or not written.
bool writePdf(const ReportLayout& layout, QIODevice& file, const ReportProgress& progress, bool& cancelled)
{
    // Reset first, so any false answer not caused by progress reads as a write error.
    cancelled = false;
    QPdfWriter writer(&file);
    writer.setTitle(layout.definition().title);
    writer.setCreator(QStringLiteral("Quorvane Integração"));
    // The wrapper remembers whether progress cancelled, because renderPages answers false both for
    // a cancel and for a failed write.
    return renderPages(layout, writer, [&](int page, int count) {
        cancelled = progress && !progress(page, count);
        return !cancelled;
    });
}

QString notWritten(const QString& path, const QString& reason)
{
    return QStringLiteral("Não foi possível gravar %1: %2").arg(path, reason);
}

// QSaveFile follows a link at the path (even one naming no file yet); a temporary file of our own
// renamed over the name replaces the link instead.
bool exportBesideLink(const ReportLayout& layout, const QString& path, const ReportProgress& progress,
                      QString& error)
{
    const QFileInfo target(path);
    // Refused before any file is created, so the link and its target stay as they were.
    if (target.isSymLink()) {
        error = QStringLiteral("%1 é um link simbólico; o relatório não foi gravado").arg(path);
        return false;
    }
    // The temporary file is hidden by a leading dot and lies in the target's folder, beside the
    // name it will replace. For example, /tmp/r.pdf gives /tmp/.r.pdf.XXXXXX, where QTemporaryFile
    // fills in the X's.
    QTemporaryFile file(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                        QStringLiteral(".XXXXXX"));
    if (!file.open()) {
        error = notWritten(path, file.errorString());
        return false;
    }
    bool cancelled = false;
    // flush pushes the buffered data out here, so a write error is reported before anything is
    // renamed.
    if (!writePdf(layout, file, progress, cancelled) || !file.flush()) {
        error = cancelled ? QStringLiteral("Exportação cancelada.") : notWritten(path, file.errorString());
        return false;
    }
    // QTemporaryFile creates its file readable by the owner only; the report keeps rw-r--r-- once
    // renamed.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    file.close();
    QString reason;
    // On failure autoRemove is still on, so the temporary file is deleted when it goes out of
    // scope.
    if (!replaceFile(file.fileName(), path, &reason)) {
        error = notWritten(path, reason);
        return false;
    }
    file.setAutoRemove(false); // it is the report now
    return true;
}
} // namespace

bool exportPdf(const ReportLayout& layout, const QString& path, const ReportProgress& progress,
               QString* error, LinkAtPath link)
{
    auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // Refuse writes through a temporary file of its own, because QSaveFile below would follow a
    // link at the path.
    if (link == LinkAtPath::Refuse) {
        QString reason;
        return exportBesideLink(layout, path, progress, reason) || fail(reason);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(notWritten(path, file.errorString()));
    bool cancelled = false;
    if (!writePdf(layout, file, progress, cancelled)) {
        // An uncommitted QSaveFile discards its temporary file, so whatever was at the path stays
        // as it was.
        file.cancelWriting();
        return fail(cancelled ? QStringLiteral("Exportação cancelada.")
                              : notWritten(path, file.errorString()));
    }
    // commit puts the finished file at the path; until then any earlier file there is untouched.
    if (!file.commit())
        return fail(notWritten(path, file.errorString()));
    return true;
}
