// A `cafile` adds a private authority to the system's: a server that a system authority signs
// stays trusted with one set. The system's authorities are the folder Qt reads them from
// (/etc/ssl/certs), which system_authorities.sh replaces by a copy in a mount namespace of the
// test's own, so that the test can add one without touching the machine's.
#include "HttpsPeer.h"
#include "TestCertificate.h"
#include "platform/net/HttpsDownload.h"
#include "platform/net/TlsConfiguration.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestSystemAuthorities : public QObject
{
    Q_OBJECT

    HttpsPeer m_public;  // signed by an authority of the system
    HttpsPeer m_private; // signed by an authority only a cafile names
    TestCertificate m_unrelated;
    QString m_installed;

    // As c_rehash does: the file, and the link OpenSSL looks it up by.
    bool install(const QString& folder, const QString& pem)
    {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"), {"x509", "-subject_hash", "-noout", "-in", pem});
        if (!openssl.waitForFinished(10000) || openssl.exitCode() != 0)
            return false;
        const QString hash = QString::fromLatin1(openssl.readAllStandardOutput()).trimmed();
        const QString name = QStringLiteral("quorvane-test.pem");
        m_installed = QDir(folder).filePath(name);
        if (!QFile::copy(pem, m_installed))
            return false;
        for (int i = 0; i < 10; ++i)
            if (QFile::link(name, QDir(folder).filePath(QStringLiteral("%1.%2").arg(hash).arg(i))))
                return true;
        return false;
    }

private slots:
    void initTestCase()
    {
        const QString folder = qEnvironmentVariable("QV_SYSTEM_AUTHORITIES");
        if (folder.isEmpty())
            QSKIP("the system's authorities change only in a mount namespace of the test's own (root)");
        QString error;
        QVERIFY2(m_public.start(&error), qPrintable(error));
        QVERIFY2(m_private.start(&error), qPrintable(error));
        QVERIFY2(m_unrelated.error().isEmpty(), qPrintable(m_unrelated.error()));
        QVERIFY(install(folder, m_public.caFile()));
        m_public.serve(QStringLiteral("/a"), QByteArray("public"));
        m_private.serve(QStringLiteral("/a"), QByteArray("private"));
    }

    void cafileAddsToTheSystemsAuthorities_data()
    {
        QTest::addColumn<bool>("signedBySystem");
        QTest::addColumn<QString>("cafile"); // "" or "unrelated"
        QTest::addColumn<bool>("trusted");
        // A private authority trusted through its cafile is tst_httpsdownload's: here the test
        // certificates all name "localhost", and OpenSSL tries only the first authority of a name.
        QTest::newRow("system's, no cafile") << true << "" << true;
        QTest::newRow("system's, a cafile") << true << "unrelated" << true;
        QTest::newRow("private, no cafile") << false << "" << false;
        QTest::newRow("private, another cafile") << false << "unrelated" << false;
    }
    void cafileAddsToTheSystemsAuthorities()
    {
        QFETCH(bool, signedBySystem);
        QFETCH(QString, cafile);
        QFETCH(bool, trusted);
        HttpsPeer& peer = signedBySystem ? m_public : m_private;
        const QString file = cafile.isEmpty() ? QString() : m_unrelated.certFile();
        bool read = false;
        const QSslConfiguration tls = verifiedTlsConfiguration(file, &read);
        QVERIFY(read);
        QTemporaryDir dir;
        DownloadLimits limits;
        limits.deadlineMs = 5000;
        const int before = peer.requests(QStringLiteral("/a"));
        const DownloadResult r = downloadToFile(QUrl(peer.url(QStringLiteral("/a"))), tls,
                                                dir.filePath(QStringLiteral("a")), limits);
        QVERIFY2(r.ok() == trusted, qPrintable(r.message));
        QCOMPARE(peer.requests(QStringLiteral("/a")) > before, trusted);
    }

    void cleanupTestCase()
    {
        if (!m_installed.isEmpty())
            QFile::remove(m_installed);
    }
};

QTEST_GUILESS_MAIN(TestSystemAuthorities)
#include "tst_systemauthorities.moc"
