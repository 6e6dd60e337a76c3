/*
 * Extracts a zip, from a file or from memory, into a target folder in two passes. The first pass
 * checks every entry and writes nothing: each name must be a relative path without "..", Unix
 * entries may be only regular files or folders, and the declared sizes together must stay within
 * maxBytes. The second pass has Writer create folders and write files, counting bytes actually
 * read against the same limit. It checks the cancel flag before each chunk and never writes over
 * an existing file. Each failure stores a message in *error, when given, and returns false.
 */
#include "platform/archive/ZipExtractor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <memory>
#include <zip.h>

namespace {

// File types of the mode a Unix zip keeps in the upper half of the external attributes.
constexpr quint32 kTypeMask = 0170000;
// Octal file-type values of the Unix mode.
constexpr quint32 kRegular = 0100000;
constexpr quint32 kDirectory = 0040000;
// Only the owner's execute bit is read; permissionsOf then grants execute to everyone.
constexpr quint32 kOwnerExecute = 0100;

struct Entry
{
    // Position in the archive, used to open the entry for reading.
    zip_uint64_t index = 0;
    QString path; // relative, '/'-separated, no "." or empty steps
    bool directory = false;
    bool executable = false;
};

struct ZipCloser
{
    // zip_discard closes the archive without writing anything back.
    void operator()(zip_t* zip) const { zip_discard(zip); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

struct FileCloser
{
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

bool fail(QString* error, const QString& message)
{
    // The error pointer is optional; the return is always false, so callers can write return
    // fail(...).
    if (error)
        *error = message;
    return false;
}

QString refused(const QString& name, const QString& why)
{
    return QStringLiteral("Pacote recusado: a entrada \"%1\" %2").arg(name, why);
}

// The entry's path inside the target, or the reason it has none.
bool relativePath(const QString& name, QString* path, QString* why)
{
    // A name such as "C:x" counts as absolute, like "/x" or "\x".
    const bool drive = name.size() >= 2 && name.at(1) == QLatin1Char(':');
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')) || drive)
        return fail(why, QStringLiteral("tem caminho absoluto"));
    QStringList steps;
    // Backslashes count as separators: a Windows tool may write them, and a Windows reader would
    // follow them.
    for (const QString& step :
         name.split(QRegularExpression(QStringLiteral("[/\\\\]")), Qt::SkipEmptyParts)) {
        if (step == QLatin1String(".."))
            return fail(why, QStringLiteral("sai da pasta de destino (\"..\")"));
        if (step != QLatin1String("."))
            steps.append(step);
    }
    // A name made only of "." steps, or an empty name, is refused here.
    if (steps.isEmpty())
        return fail(why, QStringLiteral("não tem nome"));
    *path = steps.join(QLatin1Char('/'));
    return true;
}

bool readEntry(zip_t* zip, zip_uint64_t index, Entry* entry, qint64* size, QString* error)
{
    const char* raw = zip_get_name(zip, index, ZIP_FL_ENC_GUESS);
    // A missing name becomes empty and is refused as having no name.
    const QString name = raw ? QString::fromUtf8(raw) : QString();
    QString why;
    if (!relativePath(name, &entry->path, &why))
        return fail(error, refused(name, why));
    entry->index = index;
    // A trailing separator marks a folder even when the attributes carry no type.
    entry->directory = name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip, index, 0, &system, &attributes) != 0)
        return fail(error, refused(name, QStringLiteral("não pôde ser lida")));
    if (system == ZIP_OPSYS_UNIX) {
        // The mode is in the upper 16 bits; a type of 0, meaning none recorded, is accepted.
        const quint32 mode = attributes >> 16;
        const quint32 type = mode & kTypeMask;
        if (type != 0 && type != kRegular && type != kDirectory)
            return fail(error, refused(name, QStringLiteral("é um link ou arquivo especial")));
        entry->directory = entry->directory || type == kDirectory;
        entry->executable = (mode & kOwnerExecute) != 0;
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The size must be known, since the first pass adds it up against the limit.
    if (zip_stat_index(zip, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
        return fail(error, refused(name, QStringLiteral("não pôde ser lida")));
    *size = qint64(stat.size);
    return true;
}

QString tooLarge()
{
    return QStringLiteral("Pacote recusado: conteúdo maior que o limite");
}

QFileDevice::Permissions permissionsOf(const Entry& entry)
{
    // Files get 0644, or 0755 when executable.
    QFileDevice::Permissions p =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (entry.executable)
        p |= QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    return p;
}

class Writer
{
public:
    Writer(zip_t* zip, const QDir& target, qint64 maxBytes, const std::atomic<bool>* cancel)
        : m_zip(zip), m_target(target), m_left(maxBytes), m_cancel(cancel)
    {}

    bool write(const Entry& entry, QString* error)
    {
        // mkpath also succeeds when the folder already exists.
        if (entry.directory)
            return m_target.mkpath(entry.path) ||
                   fail(error, QStringLiteral("Não foi possível criar a pasta %1")
                                   .arg(m_target.filePath(entry.path)));
        const QString path = m_target.filePath(entry.path);
        QFile out(path);
        // NewOnly: an entry named twice, or anything already there, is never written over.
        if (!m_target.mkpath(QFileInfo(entry.path).path()) ||
            !out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return fail(error, QStringLiteral("Não foi possível gravar %1: %2").arg(path, out.errorString()));
        const std::unique_ptr<zip_file_t, FileCloser> in(zip_fopen_index(m_zip, entry.index, 0));
        if (!in)
            return fail(
                error, QStringLiteral("Pacote danificado: %1").arg(zip_error_strerror(zip_get_error(m_zip))));
        // Reads 64 KiB at a time.
        char buffer[64 * 1024];
        for (;;) {
            if (m_cancel && m_cancel->load())
                return fail(error, QStringLiteral("Cancelado pelo usuário"));
            const zip_int64_t n = zip_fread(in.get(), buffer, sizeof buffer);
            if (n < 0)
                return fail(error, QStringLiteral("Pacote danificado: %1")
                                       .arg(zip_error_strerror(zip_file_get_error(in.get()))));
            if (n == 0)
                break;
            // Counts the bytes really decompressed, so an entry bigger than its declared size
            // still stops at the limit.
            m_left -= n;
            if (m_left < 0)
                return fail(error, tooLarge());
            if (out.write(buffer, n) != n)
                return fail(error,
                            QStringLiteral("Não foi possível gravar %1: %2").arg(path, out.errorString()));
        }
        // Closed before permissions are set, so all data is written first.
        out.close();
        return out.setPermissions(permissionsOf(entry)) ||
               fail(error, QStringLiteral("Não foi possível gravar %1: %2").arg(path, out.errorString()));
    }

private:
    zip_t* m_zip;
    QDir m_target;
    qint64 m_left;
    const std::atomic<bool>* m_cancel;
};

bool damaged(QString* error, zip_error_t* reason)
{
    const QString why = QString::fromUtf8(zip_error_strerror(reason));
    zip_error_fini(reason);
    return fail(error, QStringLiteral("Pacote danificado: %1").arg(why));
}

bool extractOpened(zip_t* zip, const QString& target, QString* error, const std::atomic<bool>* cancel,
                   qint64 maxBytes)
{
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    QList<Entry> entries;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        Entry entry;
        qint64 size = 0;
        if (!readEntry(zip, zip_uint64_t(i), &entry, &size, error))
            return false;
        // The check compares with maxBytes - total so that total + size cannot overflow. With
        // maxBytes 100 and total 80, a size of 30 is refused since 30 > 20.
        if (size < 0 || size > maxBytes - total)
            return fail(error, tooLarge());
        total += size;
        entries.append(entry);
    }
    // Reached only when every entry passed; a bad entry anywhere stops the extraction before any
    // file exists.
    Writer writer(zip, QDir(target), maxBytes, cancel);
    for (const Entry& entry : std::as_const(entries))
        if (!writer.write(entry, error))
            return false;
    return true;
}
} // namespace

bool extractZip(const QString& archive, const QString& target, QString* error,
                const std::atomic<bool>* cancel, qint64 maxBytes)
{
    int code = 0;
    // ZIP_CHECKCONS asks libzip for extra consistency checks on opening; encodeName gives the
    // local file-name encoding.
    const ZipHandle zip(zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!zip) {
        zip_error_t reason;
        zip_error_init_with_code(&reason, code);
        return damaged(error, &reason);
    }
    return extractOpened(zip.get(), target, error, cancel, maxBytes);
}

bool extractZipData(const QByteArray& archive, const QString& target, QString* error,
                    const std::atomic<bool>* cancel, qint64 maxBytes)
{
    zip_error_t reason;
    zip_error_init(&reason);
    zip_source_t* source =
        zip_source_buffer_create(archive.constData(), zip_uint64_t(archive.size()), 0, &reason);
    if (!source)
        return damaged(error, &reason);
    const ZipHandle zip(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &reason));
    if (!zip) {
        // A failed open leaves the source with the caller, so it is freed here; once open, the zip
        // owns it.
        zip_source_free(source);
        return damaged(error, &reason);
    }
    // Only needed for the failure paths.
    zip_error_fini(&reason);
    return extractOpened(zip.get(), target, error, cancel, maxBytes);
}
