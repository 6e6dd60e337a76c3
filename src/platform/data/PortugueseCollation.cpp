#include "platform/data/PortugueseCollation.h"

#include <QString>
#include <algorithm>
#include <array>
#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>

namespace {
// A collator per thread: ICU's are not shared between threads that compare at once.
class Collator
{
public:
    Collator()
    {
        UErrorCode status = U_ZERO_ERROR;
        m_collator = ucol_open("pt_BR", &status);
        if (U_FAILURE(status))
            m_collator = nullptr; // no collation data: case-folded order stands in
    }
    ~Collator()
    {
        if (m_collator)
            ucol_close(m_collator);
    }
    Collator(const Collator&) = delete;
    Collator& operator=(const Collator&) = delete;
    UCollator* get() const { return m_collator; }

private:
    UCollator* m_collator;
};

UCollator* collator()
{
    thread_local Collator perThread;
    return perThread.get();
}

// The primary weights of a text as bytes, as ICU's sort key holds them before its first level
// separator (without its order-keeping compression).
class PrimaryBytes
{
public:
    bool full() const { return m_size == 16; }
    // The non-zero bytes of the primary part of a 32-bit collation element (a continuation
    // element carries the primary's next two bytes the same way).
    void addElement(quint32 element)
    {
        for (int shift = 24; shift >= 16 && !full(); shift -= 8)
            if (const quint8 byte = quint8(element >> shift))
                m_bytes[size_t(m_size++)] = byte;
    }
    void addBytes(const quint8* bytes, int count)
    {
        for (int i = 0; i < count && !full(); ++i)
            m_bytes[size_t(m_size++)] = bytes[i];
    }
    int size() const { return m_size; }
    const quint8* data() const { return m_bytes.data(); }
    SortPrefix prefix() const
    {
        quint64 packed[2] = {0, 0};
        for (size_t i = 0; i < 16; ++i)
            packed[i / 8] = (packed[i / 8] << 8) | m_bytes[i];
        return {packed[0], packed[1]};
    }

private:
    std::array<quint8, 16> m_bytes{};
    int m_size = 0;
};

void addElements(PrimaryBytes& out, const UChar* text, int32_t length)
{
    UErrorCode status = U_ZERO_ERROR;
    UCollationElements* elements = ucol_openElements(collator(), text, length, &status);
    if (U_FAILURE(status))
        return;
    for (int32_t element;
         !out.full() && (element = ucol_next(elements, &status)) != UCOL_NULLORDER && U_SUCCESS(status);)
        out.addElement(quint32(element));
    ucol_closeElements(elements);
}

// Every character below U+0250 (Latin letters, digits, punctuation) has weights of its own in
// this collation, not joined with its neighbours', so a text of them is weighed a character at a
// time from a table made once, as fast as reading it.
constexpr char16_t kTableEnd = 0x250;
struct Weights
{
    quint8 count = 0;
    quint8 bytes[7] = {};
    bool known = false;
};

using WeightTable = std::array<Weights, kTableEnd>;

const WeightTable& weightTable()
{
    static const WeightTable table = [] {
        WeightTable t{};
        if (!collator())
            return t;
        for (char16_t c = 0; c < kTableEnd; ++c) {
            PrimaryBytes one;
            const UChar unit = c;
            addElements(one, &unit, 1);
            if (one.size() > int(sizeof(Weights::bytes)))
                continue; // a long expansion: weighed by ICU itself
            t[c].count = quint8(one.size());
            std::copy(one.data(), one.data() + one.size(), t[c].bytes);
            t[c].known = true;
        }
        return t;
    }();
    return table;
}

bool addFromTable(const WeightTable& table, PrimaryBytes& out, char32_t c)
{
    if (c >= kTableEnd || !table[c].known)
        return false;
    out.addBytes(table[c].bytes, table[c].count);
    return true;
}
} // namespace

int comparePortuguese(QStringView a, QStringView b)
{
    UCollator* c = collator();
    if (!c)
        return a.compare(b, Qt::CaseInsensitive);
    switch (ucol_strcoll(c, a.utf16(), int32_t(a.size()), b.utf16(), int32_t(b.size()))) {
    case UCOL_LESS:
        return -1;
    case UCOL_GREATER:
        return 1;
    case UCOL_EQUAL:
        break;
    }
    return 0;
}

SortPrefix sortPrefix(QStringView text)
{
    if (!collator())
        return {};
    const WeightTable& table = weightTable();
    PrimaryBytes out;
    qsizetype i = 0;
    for (; i < text.size() && !out.full(); ++i)
        if (!addFromTable(table, out, text[i].unicode()))
            break;
    if (i < text.size() && !out.full()) {
        out = PrimaryBytes();
        addElements(out, text.utf16(), int32_t(text.size()));
    }
    return out.prefix();
}

std::optional<SortPrefix> sortPrefix(QByteArrayView utf8)
{
    if (!collator())
        return SortPrefix{};
    const WeightTable& table = weightTable();
    PrimaryBytes out;
    for (qsizetype i = 0; i < utf8.size() && !out.full(); ++i) {
        const quint8 lead = quint8(utf8[i]);
        char32_t c = lead;
        if (lead >= 0x80) {
            // Two-byte sequences reach U+07FF; the table ends below that.
            const quint8 next = i + 1 < utf8.size() ? quint8(utf8[i + 1]) : 0;
            if ((lead & 0xE0) != 0xC0 || (next & 0xC0) != 0x80)
                return std::nullopt;
            c = (char32_t(lead & 0x1F) << 6) | (next & 0x3F);
            ++i;
        }
        if (!addFromTable(table, out, c))
            return std::nullopt;
    }
    return out.prefix();
}
