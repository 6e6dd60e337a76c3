/*
 * Writes one error-log entry, tagged AppFiles, for each reason AppFiles::ignoredFiles reports.
 */
#include "base/ArquivosIgnorados.h"

#include "base/uFuncoesUteis.h"
#include "platform/os/AppFiles.h"

void GravaArquivosIgnorados(const QString& modulo)
{
    for (const QString& motivo : AppFiles::ignoredFiles())
        GravaLogErro(modulo, QString(), false, motivo, QStringLiteral("AppFiles"));
}
