#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One entry of a ZIP archive made for a test: a file, a folder (name ending in '/'), or a link
// whose contents are its target. `mode` is the Unix mode kept in the entry (type bits included);
// 0 keeps none, as an archive made on Windows.
struct ZipEntrySpec
{
    QString name;
    QByteArray contents;
    quint32 mode = 0100644;
};

inline ZipEntrySpec zipExecutable(const QString& name, const QByteArray& contents)
{
    return {name, contents, 0100755};
}
inline ZipEntrySpec zipLink(const QString& name, const QByteArray& target)
{
    return {name, target, 0120777};
}

// Writes the entries, names exactly as given (no checks), into a new ZIP file at `path`.
bool writeZip(const QString& path, const QList<ZipEntrySpec>& entries, QString* error = nullptr);
