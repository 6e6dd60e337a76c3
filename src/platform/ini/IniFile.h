#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>

// A Windows INI file read the way the suite's own programs read it (GetPrivateProfileString):
// section and key names ignore case, a backslash is an ordinary character, ';' and '#' start a
// comment only at the start of a line, values are trimmed and lose one pair of enclosing quotes,
// and the first section and key of a name win. The text is UTF-8 when it is valid UTF-8 and
// Windows-1252 otherwise, as the suite's installers write it.
class IniFile
{
public:
    IniFile() = default;

    static IniFile parse(const QByteArray& bytes);
    // A file that is missing or cannot be read gives an empty IniFile and, when asked,
    // `exists` false.
    static IniFile load(const QString& path, bool* exists = nullptr);

    std::optional<QString> value(const QString& section, const QString& key) const;

    // UTF-8 (without its byte-order mark) when the bytes are valid UTF-8, else Windows-1252.
    static QString decode(const QByteArray& bytes);

private:
    static QString id(const QString& section, const QString& key);

    QHash<QString, QString> m_values;
};
