/*
 * Gives a test a temporary folder acting as the executable's folder. The constructor seeds it with
 * the real defaults.ini when one exists, and write replaces a file's contents there.
 */
#include "TempAppDir.h"

#include <QCoreApplication>
#include <QFile>

TempAppDir::TempAppDir()
{
    const QString defaults = QCoreApplication::applicationDirPath() + QStringLiteral("/defaults.ini");
    if (QFile::exists(defaults))
        QFile::copy(defaults, m_dir.filePath(QStringLiteral("defaults.ini")));
}

void TempAppDir::write(const QString& name, const QByteArray& content) const
{
    QFile f(m_dir.filePath(name));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(content);
}
