#include "platform/data/FoldedText.h"

#include <cstring>

bool isAscii(QByteArrayView bytes)
{
    // Eight bytes at a time: the lists' text is mostly short and plain.
    qsizetype i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        quint64 word;
        std::memcpy(&word, bytes.data() + i, 8);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; i < bytes.size(); ++i)
        if (uchar(bytes[i]) >= 0x80)
            return false;
    return true;
}

bool isAscii(QStringView text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}
