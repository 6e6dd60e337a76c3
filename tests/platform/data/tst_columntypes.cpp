/*
 * Checks the mapping from a PostgreSQL type oid, plus its declared length and precision, to a
 * field kind, and then to a class name and a QVariant meta type. Each row of kinds_data is one
 * declared column type. kinds() resolves the kind once and checks the class name through both the
 * free function fieldClassName and Field::className, so the two lookups must agree for every kind.
 */
#include "platform/data/ColumnTypes.h"

#include <QTest>

class TestColumnTypes : public QObject
{
    Q_OBJECT

private slots:
    // A length or precision of -1 means the type was declared without that modifier. The rows fix
    // these rules: varchar(60) and char(2) are TStringField but a bare varchar is TMemoField;
    // numeric with at most 18 digits and at most 4 decimals is TBCDField, while 19 digits, 5
    // decimals or no modifier at all give TFMTBCDField. Every numeric kind still reads as Double,
    // and the oid type 26 reads as LongLong like bigint.
    void kinds_data()
    {
        QTest::addColumn<int>("oid");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("precision");
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("valueType");
        QTest::newRow("boolean") << 16 << -1 << -1 << "TBooleanField" << int(QMetaType::Bool);
        QTest::newRow("bytea") << 17 << -1 << -1 << "TBlobField" << int(QMetaType::QByteArray);
        QTest::newRow("bigint") << 20 << -1 << -1 << "TLargeintField" << int(QMetaType::LongLong);
        QTest::newRow("smallint") << 21 << -1 << -1 << "TSmallintField" << int(QMetaType::Int);
        QTest::newRow("integer") << 23 << -1 << -1 << "TIntegerField" << int(QMetaType::Int);
        QTest::newRow("text") << 25 << -1 << -1 << "TMemoField" << int(QMetaType::QString);
        QTest::newRow("oid") << 26 << -1 << -1 << "TLargeintField" << int(QMetaType::LongLong);
        QTest::newRow("json") << 114 << -1 << -1 << "TMemoField" << int(QMetaType::QString);
        QTest::newRow("jsonb") << 3802 << -1 << -1 << "TMemoField" << int(QMetaType::QString);
        QTest::newRow("real") << 700 << -1 << -1 << "TFloatField" << int(QMetaType::Double);
        QTest::newRow("double") << 701 << -1 << -1 << "TFloatField" << int(QMetaType::Double);
        QTest::newRow("char(2)") << 1042 << 2 << -1 << "TStringField" << int(QMetaType::QString);
        QTest::newRow("varchar(60)") << 1043 << 60 << -1 << "TStringField" << int(QMetaType::QString);
        QTest::newRow("varchar") << 1043 << -1 << -1 << "TMemoField" << int(QMetaType::QString);
        QTest::newRow("date") << 1082 << -1 << -1 << "TDateField" << int(QMetaType::QDate);
        QTest::newRow("time") << 1083 << -1 << -1 << "TTimeField" << int(QMetaType::QTime);
        QTest::newRow("timestamp") << 1114 << -1 << -1 << "TDateTimeField" << int(QMetaType::QDateTime);
        QTest::newRow("timestamptz") << 1184 << -1 << -1 << "TDateTimeField" << int(QMetaType::QDateTime);
        QTest::newRow("numeric(12,2)") << 1700 << 12 << 2 << "TBCDField" << int(QMetaType::Double);
        QTest::newRow("numeric(18,4)") << 1700 << 18 << 4 << "TBCDField" << int(QMetaType::Double);
        QTest::newRow("numeric(19,2)") << 1700 << 19 << 2 << "TFMTBCDField" << int(QMetaType::Double);
        QTest::newRow("numeric(10,5)") << 1700 << 10 << 5 << "TFMTBCDField" << int(QMetaType::Double);
        QTest::newRow("numeric") << 1700 << -1 << -1 << "TFMTBCDField" << int(QMetaType::Double);
        QTest::newRow("uuid") << 2950 << -1 << -1 << "TStringField" << int(QMetaType::QString);
    }
    void kinds()
    {
        QFETCH(int, oid);
        QFETCH(int, length);
        QFETCH(int, precision);
        QFETCH(QString, className);
        QFETCH(int, valueType);
        // One kind is derived here and used by all three checks below, so a row fails if either
        // name lookup or the value type disagrees with the table.
        const Field::Kind kind = fieldKindOfType(oid, length, precision);
        QCOMPARE(fieldClassName(kind), className);
        QCOMPARE(Field::className(kind), className);
        QCOMPARE(int(fieldValueType(kind)), valueType);
    }
};

QTEST_GUILESS_MAIN(TestColumnTypes)
#include "tst_columntypes.moc"
