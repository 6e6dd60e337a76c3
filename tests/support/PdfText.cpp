/*
 * Both helpers run pdftotext or pdfinfo as child processes, wait up to 30 seconds, and read their
 * standard output.
 */
#include "PdfText.h"

#include <QProcess>

QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    // Replacing U+00A0 lets tests compare against text written with ordinary spaces.
    return QString::fromUtf8(p.readAllStandardOutput()).replace(QChar(0xA0), QLatin1Char(' '));
}

QString pdfPageSize(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(30000);
    for (const QString& linha : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (linha.startsWith(QStringLiteral("Page size:")))
            return linha.simplified();
    return {};
}
