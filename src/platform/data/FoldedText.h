#pragma once

#include <QByteArrayView>
#include <QStringView>
#include <QtGlobal>
#include <compare>

// Text compared without regard to case: each code point case-folded (simple folding), the
// results compared as UTF-16, a shorter text before a longer one that begins with it.
int compareFolded(QStringView a, QStringView b);

// The first eight UTF-16 units of the folded text packed into two numbers, the first unit
// highest, zeros past the end: when two prefixes differ, they order the texts as compareFolded.
struct FoldedPrefix
{
    quint64 high = 0;
    quint64 low = 0;
    auto operator<=>(const FoldedPrefix&) const = default;
};
FoldedPrefix foldedPrefix(QStringView text);

// ASCII bytes, which read as UTF-16 one unit each: lists of loaded rows are filtered and sorted
// on their bytes where these are all ASCII, without building strings.
bool isAscii(QByteArrayView bytes);
bool isAscii(QStringView text);
inline char16_t foldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char16_t(c + ('a' - 'A')) : char16_t(c);
}
// foldedPrefix() of ASCII bytes.
FoldedPrefix foldedPrefix(QByteArrayView ascii);
