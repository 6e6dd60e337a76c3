#pragma once

#include <QString>
#include <QTemporaryDir>

// A temporary folder standing for the executable's folder, holding a copy of defaults.ini.
class TempAppDir
{
public:
    TempAppDir();
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }
    // Writes a file into the folder (for arquivo.ini and the like).
    void write(const QString& name, const QByteArray& content) const;

private:
    QTemporaryDir m_dir;
};
