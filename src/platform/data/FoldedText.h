#pragma once

#include <QByteArrayView>
#include <QStringView>
#include <QtGlobal>

// ASCII bytes, which read as UTF-16 one unit each: lists of loaded rows are filtered on their
// bytes where these are all ASCII, without building strings.
bool isAscii(QByteArrayView bytes);
bool isAscii(QStringView text);
inline char16_t foldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char16_t(c + ('a' - 'A')) : char16_t(c);
}
