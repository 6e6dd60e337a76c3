#pragma once

#include <QDir>
#include <QDirIterator>
#include <QStringList>

// Every file and folder below `dir`, relative to it and sorted: what a test expects a folder to
// hold, and nothing else.
inline QStringList fileTree(const QString& dir)
{
    QStringList found;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(QDir(dir).relativeFilePath(it.next()));
    found.sort();
    return found;
}
