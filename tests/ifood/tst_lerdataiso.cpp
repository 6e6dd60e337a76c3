/*
 * Tests LerDataIso, which turns ISO 8601 text into a QDateTime in local time. The data-driven
 * cases give offsets, fractions and date-only text with the local time each must yield. Two
 * fallbacks are pinned down: empty text gives DataHoraZero, a fixed local midnight on 1899-12-30,
 * while any other text that fails to parse gives the current time.
 */
#include "ApoioIfood.h"
#include "ifood/pedido/LerDataIso.h"

#include <QTest>

// Runs in America/Sao_Paulo (UTC-3 all year since 2019).
class TestLerDataIso : public QObject
{
    Q_OBJECT

private slots:
    // Empty text has its own result, the zero date, unlike unparsable text, which yields the
    // current time.
    void emptyTextIsTheZeroDate()
    {
        QCOMPARE(LerDataIso(QString()), DataHoraZero());
        QCOMPARE(DataHoraZero().date(), QDate(1899, 12, 30));
        QCOMPARE(DataHoraZero().time(), QTime(0, 0));
        QCOMPARE(DataHoraZero().timeSpec(), Qt::LocalTime);
    }

    void convertsToLocalTime_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QDateTime>("local");
        // Built without a time spec, so each expected value is local time.
        const auto local = [](int y, int mo, int d, int h, int mi, int s, int ms = 0) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
        };
        // 22:15:31 UTC minus three hours gives 19:15:31 local.
        QTest::newRow("Z") << "2024-05-10T22:15:31Z" << local(2024, 5, 10, 19, 15, 31);
        // 01:30 UTC less three hours falls on the previous local day, 22:30 on the 10th.
        QTest::newRow("Z, day before locally") << "2024-05-11T01:30:00Z" << local(2024, 5, 10, 22, 30, 0);
        QTest::newRow("+02:00") << "2024-05-10T22:15:31+02:00" << local(2024, 5, 10, 17, 15, 31);
        QTest::newRow("-03:00, already local")
            << "2024-05-10T22:15:31-03:00" << local(2024, 5, 10, 22, 15, 31);
        QTest::newRow("+00:00") << "2024-05-10T22:15:31+00:00" << local(2024, 5, 10, 19, 15, 31);
        QTest::newRow("milliseconds") << "2024-05-10T22:15:31.482Z" << local(2024, 5, 10, 19, 15, 31, 482);
        // A single digit counts tenths, so .5 becomes 500 ms, not 5 ms.
        QTest::newRow("one decimal") << "2024-05-10T22:15:31.5Z" << local(2024, 5, 10, 19, 15, 31, 500);
        // Only millisecond precision survives: .123456 becomes 123 ms.
        QTest::newRow("microseconds") << "2024-05-10T22:15:31.123456Z" << local(2024, 5, 10, 19, 15, 31, 123);
        QTest::newRow("fraction with offset")
            << "2024-05-10T22:15:31.250+01:00" << local(2024, 5, 10, 18, 15, 31, 250);
        // With no offset the clock time is kept as written, not shifted.
        QTest::newRow("no offset: local as written")
            << "2024-05-10T22:15:31" << local(2024, 5, 10, 22, 15, 31);
        QTest::newRow("date only") << "2024-05-10" << local(2024, 5, 10, 0, 0, 0);
        QTest::newRow("leap day") << "2024-02-29T12:00:00Z" << local(2024, 2, 29, 9, 0, 0);
    }

    void convertsToLocalTime()
    {
        QFETCH(QString, texto);
        QFETCH(QDateTime, local);
        const QDateTime lida = LerDataIso(texto);
        // Comparing spec, date and time separately fails a result that is the right instant but in
        // UTC.
        QCOMPARE(lida.timeSpec(), Qt::LocalTime);
        QCOMPARE(lida.date(), local.date());
        QCOMPARE(lida.time(), local.time());
    }

    void unparsableTextIsNow_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::newRow("word") << "amanhã";
        QTest::newRow("blank") << "   ";
        // Whitespace or extra characters around a valid date reject the whole text.
        QTest::newRow("leading blank") << " 2024-05-10T22:15:31Z";
        QTest::newRow("trailing text") << "2024-05-10T22:15:31Zx";
        QTest::newRow("month 13") << "2024-13-10T22:15:31Z";
        QTest::newRow("30 February") << "2024-02-30T10:00:00Z";
        QTest::newRow("offset out of range") << "2024-05-10T22:15:31+25:00";
        QTest::newRow("Brazilian format") << "10/05/2024 22:15";
        QTest::newRow("epoch number") << "1715379331";
    }

    void unparsableTextIsNow()
    {
        QFETCH(QString, texto);
        // The fallback is the current time, so the result must fall between two clock reads taken
        // around the call.
        const QDateTime antes = QDateTime::currentDateTime();
        const QDateTime lida = LerDataIso(texto);
        const QDateTime depois = QDateTime::currentDateTime();
        QVERIFY(lida.isValid());
        QCOMPARE(lida.timeSpec(), Qt::LocalTime);
        QVERIFY(antes <= lida && lida <= depois);
    }
};

QV_IFOOD_TESTE_MAIN(TestLerDataIso)
#include "tst_lerdataiso.moc"
