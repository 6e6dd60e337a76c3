#include "platform/data/FoldedText.h"

#include <QChar>
#include <cstring>

namespace {
// The folded text of a string, one UTF-16 unit at a time, without building it.
class FoldedUnits
{
public:
    explicit FoldedUnits(QStringView text) : m_text(text) {}

    // The next unit, or -1 past the end.
    int next()
    {
        if (m_pending) {
            const char16_t unit = m_pending;
            m_pending = 0;
            return unit;
        }
        if (m_at >= m_text.size())
            return -1;
        const char16_t c = m_text[m_at++].unicode();
        if (c < 0x80)
            return foldAscii(char(c));
        char32_t code = c;
        if (QChar::isHighSurrogate(c) && m_at < m_text.size() && m_text[m_at].isLowSurrogate())
            code = QChar::surrogateToUcs4(c, m_text[m_at++].unicode());
        code = QChar::toCaseFolded(code);
        if (!QChar::requiresSurrogates(code))
            return int(code);
        m_pending = QChar::lowSurrogate(code);
        return QChar::highSurrogate(code);
    }

private:
    QStringView m_text;
    qsizetype m_at = 0;
    char16_t m_pending = 0;
};
} // namespace

int compareFolded(QStringView a, QStringView b)
{
    FoldedUnits ua(a), ub(b);
    for (;;) {
        const int x = ua.next(), y = ub.next();
        if (x != y)
            return x < y ? -1 : 1;
        if (x < 0)
            return 0;
    }
}

FoldedPrefix foldedPrefix(QStringView text)
{
    FoldedUnits units(text);
    quint64 packed[2] = {0, 0};
    bool ended = false;
    for (int i = 0; i < 8; ++i) {
        const int unit = ended ? -1 : units.next();
        ended = unit < 0;
        packed[i / 4] = (packed[i / 4] << 16) | quint64(ended ? 0 : unit);
    }
    return {packed[0], packed[1]};
}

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

FoldedPrefix foldedPrefix(QByteArrayView ascii)
{
    quint64 packed[2] = {0, 0};
    for (qsizetype i = 0; i < 8; ++i)
        packed[i / 4] = (packed[i / 4] << 16) | (i < ascii.size() ? foldAscii(ascii[i]) : 0);
    return {packed[0], packed[1]};
}
