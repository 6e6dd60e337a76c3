/*
 * Matches saved columns to a model's fields, and turns column lists into bytes and back. Encoding
 * writes a magic number, a version and a count, then each column's values in a fixed order;
 * decoding reads them in the same order. Decoding stops at the first bad value, so a caller gets
 * either a full list or a reason. A full list has non-empty, unique field names and orders that
 * are a permutation of 0..count-1.
 */
#include "controls/GridLayout.h"

#include <QDataStream>
#include <QIODevice>
#include <QSet>
#include <algorithm>
#include <limits>

namespace {
constexpr quint32 kMagic = 0x51474C59; // "QGLY"
constexpr quint16 kVersion = 1;
constexpr auto kStreamVersion = QDataStream::Qt_6_0;
// Far beyond any real grid; only keeps garbage from asking for absurd work.
constexpr qint32 kMaxColumns = 4096;
constexpr qint32 kMaxWidth = 100000;
constexpr int kAlignmentMask = Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask;

// Sets the reason only when the caller asked for one, and returns the empty result, so each check
// ends in a single line.
std::optional<QList<GridColumn>> fail(QString* reason, const QString& why)
{
    if (reason)
        *reason = why;
    return std::nullopt;
}
} // namespace

QList<GridColumn> reconcileGridColumns(const QList<GridColumn>& previous, const QStringList& fields,
                                       const std::function<GridColumn(const QString& field)>& makeDefault)
{
    QList<GridColumn> out;
    out.reserve(fields.size());
    // Screen position wanted for each model column: kept columns by their old order, new
    // ones after all of them, in model order.
    QList<std::pair<qint64, int>> wanted;
    // Columns of `previous` whose field is no longer in the model are dropped. A field named twice
    // there matches its first column.
    for (int i = 0; i < fields.size(); ++i) {
        const auto old = std::find_if(previous.begin(), previous.end(),
                                      [&](const GridColumn& c) { return c.field == fields[i]; });
        if (old != previous.end()) {
            out << *old;
            wanted << std::pair<qint64, int>(old->order, i);
        } else {
            GridColumn fresh = makeDefault(fields[i]);
            fresh.field = fields[i];
            out << fresh;
            // A new column's key lies above any int order and is offset by its model index.
            // Example: with fields a, b, c, where a was at order 5, b is new and c was at order 2,
            // the keys are (5,0), (max+1,1) and (2,2). After sorting, c gets 0, a gets 1 and b
            // gets 2.
            wanted << std::pair<qint64, int>(qint64(std::numeric_limits<int>::max()) + i, i);
        }
    }
    std::stable_sort(wanted.begin(), wanted.end());
    // Positions are renumbered 0..n-1 in sorted order, which closes the gaps left by dropped
    // columns.
    for (int pos = 0; pos < wanted.size(); ++pos)
        out[wanted[pos].second].order = pos;
    return out;
}

QByteArray encodeGridLayout(const QList<GridColumn>& columns)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The stream version is fixed on both sides, so strings and integers are encoded the same way
    // across Qt releases.
    out.setVersion(kStreamVersion);
    out << kMagic << kVersion << qint32(columns.size());
    for (const GridColumn& c : columns)
        out << c.field << c.title << qint32(c.width) << c.visible << qint32(c.order) << qint32(c.alignment);
    return bytes;
}

std::optional<QList<GridColumn>> decodeGridLayout(const QByteArray& bytes, QString* reason)
{
    QDataStream in(bytes);
    in.setVersion(kStreamVersion);
    quint32 magic = 0;
    quint16 version = 0;
    qint32 count = -1;
    in >> magic >> version >> count;
    if (in.status() != QDataStream::Ok || magic != kMagic)
        return fail(reason, QStringLiteral("Layout da grade em formato desconhecido"));
    if (version != kVersion)
        return fail(reason,
                    QStringLiteral("Layout da grade na versão %1, esperada a %2").arg(version).arg(kVersion));
    if (count < 0 || count > kMaxColumns)
        return fail(reason, QStringLiteral("Layout da grade com %1 colunas").arg(count));

    QList<GridColumn> columns;
    QSet<QString> names;
    // orderTaken is sized by count. The check below rejects any order outside 0..count-1 before it
    // is used as an index, and refuses a repeated order, so the orders form a permutation.
    QList<bool> orderTaken(count, false);
    for (qint32 i = 0; i < count; ++i) {
        GridColumn c;
        qint32 width = 0, order = 0, alignment = 0;
        in >> c.field >> c.title >> width >> c.visible >> order >> alignment;
        if (in.status() != QDataStream::Ok)
            return fail(reason, QStringLiteral("Layout da grade incompleto"));
        // Any alignment bit outside Qt's horizontal and vertical alignment masks makes the column
        // invalid.
        if (c.field.isEmpty() || names.contains(c.field) || width < 0 || width > kMaxWidth || order < 0 ||
            order >= count || orderTaken[order] || (alignment & ~kAlignmentMask) != 0)
            return fail(reason, QStringLiteral("Layout da grade com a coluna %1 inválida").arg(i + 1));
        names.insert(c.field);
        orderTaken[order] = true;
        c.width = width;
        c.order = order;
        c.alignment = alignment;
        columns << c;
    }
    // Bytes left after the last column make the whole layout invalid; they are not ignored.
    if (!in.atEnd())
        return fail(reason, QStringLiteral("Layout da grade com dados a mais"));
    return columns;
}
