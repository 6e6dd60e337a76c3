// Downloads into a file from an HTTPS peer: the body and its SHA-256, the certificate check, the
// refusal of plain http, the size cap, the deadline, an HTTP error; nothing stays after a failure.
#include "HttpsPeer.h"
#include "platform/net/HttpsDownload.h"
#include "platform/net/TlsConfiguration.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Outcome = DownloadResult::Outcome;
// Registering Outcome as a metatype lets QTest store it in a data column and QFETCH it back in
// download().
Q_DECLARE_METATYPE(DownloadResult::Outcome)

class TestHttpsDownload : public QObject
{
    Q_OBJECT

    HttpsPeer m_peer;
    // The body served at /pacote.zip. The downloaded file and its hash in download() are compared
    // against it.
    QByteArray m_body;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_peer.start(&error), qPrintable(error));
        // The numbers 0 to 19999, each followed by a space, give 10·1 + 90·2 + 900·3 + 9000·4 +
        // 10000·5 + 20000 = 108890 bytes. That stays under the 128 KiB (131072 bytes) cap set in
        // download().
        for (int i = 0; i < 20000; ++i)
            m_body += QByteArray::number(i) + ' ';
        m_peer.serve(QStringLiteral("/pacote.zip"), m_body);
        ifoodsim::SimAnswer big;
        // 256 KiB of filler is twice the 128 KiB cap, so both /grande rows expect TooLarge.
        big.fillerBytes = 256 * 1024;
        m_peer.serve(QStringLiteral("/grande"), big);
        // The same filler is served again with fillerDeclared cleared, and the row "além do
        // limite, sem tamanho" expects TooLarge from it as well.
        big.fillerDeclared = false;
        m_peer.serve(QStringLiteral("/grande-sem-tamanho"), big);
        // The /parado path is expected to end as TimedOut within the 1500 ms deadline.
        m_peer.hang(QStringLiteral("/parado"));
    }

    void download_data()
    {
        QTest::addColumn<QString>("url"); // a path of the peer, or a whole address
        QTest::addColumn<bool>("trustsPeer");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<bool>("reachesPeer");
        QTest::newRow("arquivo") << "/pacote.zip" << true << Outcome::Done << true;
        // Without the peer's CA the download fails and the peer counts no request for the path.
        QTest::newRow("certificado desconhecido") << "/pacote.zip" << false << Outcome::Failed << false;
        // A plain http address is Refused and the peer's count stays unchanged. The address also
        // names port 1, not the peer's port.
        QTest::newRow("http") << "http://127.0.0.1:1/pacote.zip" << true << Outcome::Refused << false;
        QTest::newRow("não encontrado") << "/outro.zip" << true << Outcome::Failed << true;
        QTest::newRow("além do limite") << "/grande" << true << Outcome::TooLarge << true;
        QTest::newRow("além do limite, sem tamanho")
            << "/grande-sem-tamanho" << true << Outcome::TooLarge << true;
        QTest::newRow("sem resposta") << "/parado" << true << Outcome::TimedOut << true;
    }
    void download()
    {
        QFETCH(QString, url);
        QFETCH(bool, trustsPeer);
        QFETCH(Outcome, outcome);
        QFETCH(bool, reachesPeer);
        // This is the path whose request count is compared. For a whole address only its path is
        // kept: "/pacote.zip" for the http row.
        const QString path = url.startsWith(QLatin1Char('/')) ? url : QUrl(url).path();
        const int before = m_peer.requests(path);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("baixado.zip"));
        DownloadLimits limits;
        // The 1500 ms deadline keeps the hanging row short, and the 5000 ms bound below checks
        // that it really ended.
        limits.deadlineMs = 1500;
        limits.maxBytes = 128 * 1024;
        QElapsedTimer clock;
        clock.start();
        const DownloadResult r =
            downloadToFile(QUrl(url.startsWith(QLatin1Char('/')) ? m_peer.url(url) : url),
                           verifiedTlsConfiguration(trustsPeer ? m_peer.caFile() : QString()), file, limits);
        QVERIFY2(r.outcome == outcome, qPrintable(r.message));
        QVERIFY(clock.elapsed() < 5000);
        QCOMPARE(m_peer.requests(path) > before, reachesPeer);
        if (outcome == Outcome::Done) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), m_body);
            QCOMPARE(r.sha256, QCryptographicHash::hash(m_body, QCryptographicHash::Sha256).toHex());
            QCOMPARE(fileSha256(file), r.sha256);
            return;
        }
        // Every failed outcome must give a message, leave sha256 empty and leave no file at the
        // target path.
        QVERIFY(!r.message.isEmpty());
        QVERIFY(r.sha256.isEmpty());
        QVERIFY(!QFile::exists(file));
    }

    void unreadableCaFileIsSaid()
    {
        bool read = true;
        verifiedTlsConfiguration(QStringLiteral("/nenhum/ca.pem"), &read);
        QVERIFY(!read);
        verifiedTlsConfiguration(m_peer.caFile(), &read);
        QVERIFY(read);
    }
};

QTEST_GUILESS_MAIN(TestHttpsDownload)
#include "tst_httpsdownload.moc"
