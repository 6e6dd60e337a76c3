#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>

// Unpacks the ZIP file `archive` into the folder `target`, which must exist and be empty (one made
// for this call). Every entry is checked before anything is written, and one bad entry refuses the
// whole archive: a name that is absolute ("/x", "\x", "C:x"), that holds a ".." step, a link or
// any other entry that is neither a file nor a folder, or contents past `maxBytes` in all.
// Files keep the owner's executable bit and nothing else of their mode.
//
// False with the reason in `error` on a refusal, a damaged archive, a write that fails or a raised
// `cancel`; what was written by then stays in `target` for the caller to remove.
bool extractZip(const QString& archive, const QString& target, QString* error,
                const std::atomic<bool>* cancel = nullptr, qint64 maxBytes = qint64(1) << 30);

// The same from the archive's bytes in memory (`archive` must outlive the call): what was checked
// is what is unpacked, with no file to be swapped in between.
bool extractZipData(const QByteArray& archive, const QString& target, QString* error,
                    const std::atomic<bool>* cancel = nullptr, qint64 maxBytes = qint64(1) << 30);
