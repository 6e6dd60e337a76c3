#include "platform/ini/IniFile.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>
#include <array>

namespace {
// 0x80 to 0x9F of Windows-1252; the five holes keep their C1 code points, as Windows maps them.
// Written out because Qt decodes Windows-1252 only through ICU, which a build may lack.
constexpr std::array<char16_t, 32> kWindows1252C1{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString fromWindows1252(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = static_cast<unsigned char>(bytes.at(i));
        text[i] = (c >= 0x80 && c < 0xA0) ? QChar(kWindows1252C1[c - 0x80]) : QChar(c);
    }
    return text;
}

// Windows drops one pair of quotes around a value: "a b" and 'a b' both read a b.
QString unquoted(QStringView value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2).toString();
    return value.toString();
}

QString name(QStringView text)
{
    return text.trimmed().toString().toCaseFolded();
}
} // namespace

QString IniFile::decode(const QByteArray& bytes)
{
    // Stateless, so that a sequence cut off at the end counts as an error too.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    return utf8.hasError() ? fromWindows1252(bytes) : text;
}

QString IniFile::id(const QString& section, const QString& key)
{
    return name(section) + QLatin1Char('\n') + name(key);
}

IniFile IniFile::parse(const QByteArray& bytes)
{
    IniFile ini;
    QString text = decode(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));

    QSet<QString> sections;
    QString section;
    bool inSection = false; // keys before any section, or in a repeated one, are not read
    for (const QStringView raw : QStringView(text).split(u'\n')) {
        const QStringView line = raw.trimmed();
        if (line.isEmpty() || line.front() == u';' || line.front() == u'#')
            continue;
        if (line.front() == u'[') {
            const qsizetype end = line.indexOf(u']');
            section = name(line.mid(1, end < 0 ? -1 : end - 1));
            inSection = !sections.contains(section);
            sections.insert(section);
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inSection || equals < 0 || line.left(equals).trimmed().isEmpty())
            continue;
        const QString key = id(section, line.left(equals).toString());
        if (!ini.m_values.contains(key))
            ini.m_values.insert(key, unquoted(line.mid(equals + 1).trimmed()));
    }
    return ini;
}

IniFile IniFile::load(const QString& path, bool* exists)
{
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    if (exists)
        *exists = opened;
    return opened ? parse(file.readAll()) : IniFile();
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const
{
    const auto it = m_values.constFind(id(section, key));
    if (it == m_values.cend())
        return std::nullopt;
    return *it;
}
