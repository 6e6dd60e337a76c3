#pragma once

#include <QByteArrayView>
#include <QStringView>
#include <QtGlobal>
#include <compare>
#include <optional>

// Text ordered as a Brazilian reader orders it, whatever the machine's locale: letters first by
// their base ("Água Santa" between "Aceguá" and "Agudo"), accents and then case only among texts
// otherwise equal, lower case first. ICU's collation for pt-BR.
int comparePortuguese(QStringView a, QStringView b);

// The first sixteen bytes of the text's primary collation weights (its letters without accents
// or case) packed into two numbers, zeros past the end. When two prefixes differ they order the
// texts as comparePortuguese does; when equal, only comparePortuguese tells them apart.
struct SortPrefix
{
    quint64 high = 0;
    quint64 low = 0;
    auto operator<=>(const SortPrefix&) const = default;
};
SortPrefix sortPrefix(QStringView text);
// The same from UTF-8 bytes, for text of the Latin letters a shop's lists hold; none when the
// bytes need the full collation (then the caller asks with a string).
std::optional<SortPrefix> sortPrefix(QByteArrayView utf8);
