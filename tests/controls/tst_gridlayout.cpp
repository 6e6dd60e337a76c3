/*
 * Checks the binary grid-layout codec and the step that reconciles saved columns with a model's
 * fields. encodeGridLayout and decodeGridLayout must round-trip a column list, giving equal
 * columns and the same bytes again. decodeGridLayout must refuse every stream that breaks the
 * header, the count or a per-column rule, and it must fill a non-empty reason when one is asked
 * for. rawLayout writes streams by hand through QDataStream so the decoder can be fed input the
 * encoder would never produce. reconcileGridColumns is checked to merge a saved list with the
 * current field list, building missing columns through the factory it is given.
 */
#include "controls/GridLayout.h"

#include <QDataStream>
#include <QIODevice>
#include <QTest>

namespace {
// Builds a GridColumn with the test defaults. The braced initializer puts order fifth, after
// visible, so this helper's argument order differs from the field order inside the struct.
GridColumn column(const QString& field, int order, const QString& title = {}, int width = 80,
                  bool visible = true, int alignment = 0)
{
    return GridColumn{field, title, width, visible, order, alignment};
}

// A raw column as the stream holds it, so tests can write what the encoder never would.
struct RawColumn
{
    QString field;
    QString title;
    qint32 width;
    bool visible;
    qint32 order;
    qint32 alignment;
};

// Writes magic, version and count, then the six values of each column in the order the decoder
// reads them. The count is written exactly as passed, not taken from columns.size(), so a count
// that disagrees with the list can be tested.
QByteArray rawLayout(quint32 magic, quint16 version, qint32 count, const QList<RawColumn>& columns)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Pins the stream format, so the bytes do not depend on the running Qt's default QDataStream
    // version.
    out.setVersion(QDataStream::Qt_6_0);
    out << magic << version << count;
    for (const RawColumn& c : columns)
        out << c.field << c.title << c.width << c.visible << c.order << c.alignment;
    return bytes;
}

// The header value that valid streams begin with; the rejection rows swap it out to test refusal.
const quint32 kMagic = 0x51474C59;
// Two valid columns with distinct fields and orders 0 and 1. kNome differs from kCodigo in every
// value, so a column read into the wrong slot would not compare equal.
const RawColumn kCodigo{QStringLiteral("codcidade"), QString(), 60, true, 0, 0};
const RawColumn kNome{QStringLiteral("nomecidade"), QStringLiteral("Cidade"), 200, false, 1,
                      int(Qt::AlignRight)};
} // namespace

class TestGridLayout : public QObject
{
    Q_OBJECT

private slots:
    // Covers an empty list, a minimal column, and three columns whose orders differ from list
    // order. These include a title with non-ASCII and quote characters, a zero width and a hidden
    // column.
    void roundTrip_data()
    {
        QTest::addColumn<QList<GridColumn>>("columns");
        QTest::newRow("none") << QList<GridColumn>();
        QTest::newRow("one") << QList<GridColumn>{column(QStringLiteral("uf"), 0)};
        QTest::newRow("settings") << QList<GridColumn>{
            column(QStringLiteral("codcidade"), 2, QString(), 45),
            column(QStringLiteral("nomecidade"), 0, QStringLiteral("Município ↓ de 'x'"), 310, true,
                   int(Qt::AlignHCenter | Qt::AlignVCenter)),
            column(QStringLiteral("uf"), 1, QStringLiteral("UF"), 0, false, int(Qt::AlignRight))};
    }
    void roundTrip()
    {
        QFETCH(QList<GridColumn>, columns);
        const QByteArray bytes = encodeGridLayout(columns);
        const auto back = decodeGridLayout(bytes);
        QVERIFY(back.has_value());
        QCOMPARE(*back, columns);
        // Encoding the decoded list must give back the very same bytes, so no value is lost or
        // normalised along the way.
        QCOMPARE(encodeGridLayout(*back), bytes);
    }

    void rejects_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("text") << QByteArray("nomecidade=200;uf=30");
        // Each row breaks exactly one rule of an otherwise valid one- or two-column stream. These
        // include the header, a count that is negative, far too large, or above or below the
        // columns present, an empty or repeated field, a repeated, negative or out-of-range order,
        // a negative or oversized width, and alignment bits outside the accepted set.
        QTest::newRow("magic") << rawLayout(0x12345678, 1, 1, {kCodigo});
        QTest::newRow("version 2") << rawLayout(kMagic, 2, 1, {kCodigo});
        QTest::newRow("version 0") << rawLayout(kMagic, 0, 1, {kCodigo});
        QTest::newRow("count negative") << rawLayout(kMagic, 1, -1, {});
        QTest::newRow("count huge") << rawLayout(kMagic, 1, 1 << 30, {kCodigo});
        QTest::newRow("count above columns") << rawLayout(kMagic, 1, 3, {kCodigo, kNome});
        QTest::newRow("count below columns") << rawLayout(kMagic, 1, 1, {kCodigo, kNome});
        QTest::newRow("empty field") << rawLayout(kMagic, 1, 1, {{QString(), QString(), 60, true, 0, 0}});
        QTest::newRow("field twice") << rawLayout(kMagic, 1, 2,
                                                  {kCodigo, {kCodigo.field, QString(), 60, true, 1, 0}});
        QTest::newRow("order twice") << rawLayout(kMagic, 1, 2,
                                                  {kCodigo, {kNome.field, QString(), 60, true, 0, 0}});
        QTest::newRow("order beyond")
            << rawLayout(kMagic, 1, 2, {kCodigo, {kNome.field, QString(), 60, true, 2, 0}});
        QTest::newRow("order negative")
            << rawLayout(kMagic, 1, 1, {{kCodigo.field, QString(), 60, true, -1, 0}});
        QTest::newRow("width negative")
            << rawLayout(kMagic, 1, 1, {{kCodigo.field, QString(), -5, true, 0, 0}});
        QTest::newRow("width absurd")
            << rawLayout(kMagic, 1, 1, {{kCodigo.field, QString(), 1 << 24, true, 0, 0}});
        QTest::newRow("alignment bits")
            << rawLayout(kMagic, 1, 1, {{kCodigo.field, QString(), 60, true, 0, 0x10000}});
        QTest::newRow("odd string length")
            << rawLayout(kMagic, 1, 1, {}) + QByteArray::fromHex("00000003616263");
    }
    void rejects()
    {
        QFETCH(QByteArray, bytes);
        QString reason;
        // A refusal must come with a reason, so callers can say why the layout was dropped.
        QVERIFY(!decodeGridLayout(bytes, &reason).has_value());
        QVERIFY(!reason.isEmpty());
    }

    void rejectsEveryTruncationAndTrailingBytes()
    {
        const QByteArray whole = rawLayout(kMagic, 1, 2, {kCodigo, kNome});
        QVERIFY(decodeGridLayout(whole).has_value());
        // Cuts the valid stream at every length from 0 to size-1, so each prefix fails, including
        // those that end in the middle of a field. The cut length is the failure message.
        for (int n = 0; n < whole.size(); ++n)
            QVERIFY2(!decodeGridLayout(whole.left(n)).has_value(), qPrintable(QString::number(n)));
        // One extra zero byte after a complete stream must also fail, so the decoder requires the
        // input to end right after the last column.
        QVERIFY(!decodeGridLayout(whole + '\0').has_value());
    }

    void reconcile_data()
    {
        QTest::addColumn<QList<GridColumn>>("previous");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QList<GridColumn>>("expected");
        const QString a = QStringLiteral("a"), b = QStringLiteral("b"), c = QStringLiteral("c");
        // The factory's columns take orders 0 and 1 in field order, when nothing was saved.
        QTest::newRow("defaults in model order")
            << QList<GridColumn>() << QStringList{a, b}
            << QList<GridColumn>{column(a, 0, {}, 10), column(b, 1, {}, 10)};
        QTest::newRow("kept settings and order")
            << QList<GridColumn>{column(a, 1, QStringLiteral("A"), 50, false), column(b, 0)}
            << QStringList{a, b}
            << QList<GridColumn>{column(a, 1, QStringLiteral("A"), 50, false), column(b, 0)};
        // The saved list is b then a, and the fields are a, c, b. The kept columns keep orders 1
        // and 0, c gets 2 (one past the highest kept order), and the result is listed in field
        // order.
        QTest::newRow("new field goes last")
            << QList<GridColumn>{column(b, 0), column(a, 1)} << QStringList{a, c, b}
            << QList<GridColumn>{column(a, 1), column(c, 2, {}, 10), column(b, 0)};
        // Dropping c at order 0 leaves orders 1 and 2, which are renumbered to 0 and 1 while
        // keeping their relative order.
        QTest::newRow("missing field closes the gap")
            << QList<GridColumn>{column(c, 0), column(a, 1), column(b, 2)} << QStringList{a, b}
            << QList<GridColumn>{column(a, 0), column(b, 1)};
        QTest::newRow("layout in another field order")
            << QList<GridColumn>{column(c, 0), column(b, 1), column(a, 2)} << QStringList{a, b, c}
            << QList<GridColumn>{column(a, 2), column(b, 1), column(c, 0)};
    }
    void reconcile()
    {
        QFETCH(QList<GridColumn>, previous);
        QFETCH(QStringList, fields);
        QFETCH(QList<GridColumn>, expected);
        // The factory gives order 99, which never appears in any expected list, so the reconciler
        // must assign every new column's order itself.
        const auto made =
            reconcileGridColumns(previous, fields, [](const QString& f) { return column(f, 99, {}, 10); });
        QCOMPARE(made, expected);
    }
};

// A guiless main is enough here, because these tests create no widgets.
QTEST_GUILESS_MAIN(TestGridLayout)
#include "tst_gridlayout.moc"
