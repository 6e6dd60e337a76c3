#include "ZipBuilder.h"

#include <QFile>
#include <zip.h>

bool writeZip(const QString& path, const QList<ZipEntrySpec>& entries, QString* error)
{
    QFile::remove(path);
    int code = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_EXCL, &code);
    const auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        if (zip)
            zip_discard(zip);
        return false;
    };
    if (!zip)
        return fail(QStringLiteral("zip_open: %1").arg(code));
    for (const ZipEntrySpec& e : entries) {
        const QByteArray name = e.name.toUtf8();
        // The buffer is copied by libzip only at zip_close, so it must live until then: the
        // entries list holds it.
        zip_source_t* source =
            zip_source_buffer(zip, e.contents.constData(), zip_uint64_t(e.contents.size()), 0);
        const zip_int64_t index = source ? zip_file_add(zip, name.constData(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            zip_source_free(source);
            return fail(QStringLiteral("zip_file_add %1: %2").arg(e.name, zip_strerror(zip)));
        }
        // Mode 0: an entry as Windows writes it, with DOS attributes and no Unix mode.
        const zip_uint8_t system = e.mode == 0 ? ZIP_OPSYS_DOS : ZIP_OPSYS_UNIX;
        if (zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, system, e.mode << 16) != 0)
            return fail(QStringLiteral("attributes %1: %2").arg(e.name, zip_strerror(zip)));
    }
    if (zip_close(zip) != 0)
        return fail(QStringLiteral("zip_close: %1").arg(zip_strerror(zip)));
    return true;
}
