/*
 * Sends mail through sendMail and SmtpSend to a local SmtpsPeer and checks what the peer recorded:
 * the decoded message, the login, the envelope and the raw commands. Each test starts its own peer
 * in the mode it needs. Accept takes a message, PlainText answers without TLS, and Silent leaves
 * the client waiting. settings() supplies the connection and trusts the generated test certificate
 * through caFile. The peer's records may arrive after a call returns, so tests wait with
 * QTRY_COMPARE or a short pause before reading them.
 */
#include "SmtpsPeer.h"
#include "TestCertificate.h"
#include "platform/mail/SmtpClient.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

namespace {
const QString kPassword = QStringLiteral("s3nh@-de-teste");

// One to and three cc addresses, so the envelope must give each address its own recipient, to
// first and then cc in order.
MailMessage mail(const QString& subject, const QString& body)
{
    MailMessage m;
    m.from = QStringLiteral("sugestoes@quorvane.example");
    m.to = {QStringLiteral("contato@quorvane.example")};
    m.cc = {QStringLiteral("a@quorvane.example"), QStringLiteral("b@quorvane.example"),
            QStringLiteral("c@quorvane.example")};
    m.subject = subject;
    m.body = body;
    return m;
}
} // namespace

class TestSmtpClient : public QObject
{
    Q_OBJECT

    TestCertificate m_certificate;
    // These members are declared after m_certificate and so are initialized after it, which means
    // the file names come from a certificate already made. Moving them above m_certificate would
    // read a member not yet constructed.
    const QString m_cert = m_certificate.certFile(), m_key = m_certificate.keyFile();

    // The default host is the loopback address the peer listens on. caFile makes the test
    // certificate the trusted authority, and the 10-second deadline bounds each send.
    SmtpSettings settings(const SmtpsPeer& peer, const QString& host = QStringLiteral("127.0.0.1")) const
    {
        SmtpSettings s;
        s.host = host;
        s.port = peer.port();
        s.user = QStringLiteral("sugestoes@quorvane.example");
        s.password = kPassword;
        s.caFile = m_cert;
        s.deadlineMs = 10000;
        return s;
    }

private slots:
    // A failed certificate would break every test, so it is checked once and its message is shown.
    void initTestCase() { QVERIFY2(m_certificate.error().isEmpty(), qPrintable(m_certificate.error())); }

    void theServerDecodesWhatWasWritten_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("expectedSubject");
        QTest::addColumn<QString>("body");
        QTest::newRow("accents") << QStringLiteral("MSG: Reclamação Açaí & Cia")
                                 << QStringLiteral("MSG: Reclamação Açaí & Cia")
                                 << QStringLiteral("Olá, ação!\nSegunda linha\n.linha com ponto");
        // Longer than one encoded word, with two-byte and four-byte characters at the cuts.
        const QString longSubject =
            QString(40, QChar(0xe7)) + QStringLiteral("😀 fim ") + QString(30, QLatin1Char('x'));
        // 40 ç take 80 bytes in UTF-8. One encoded word of 75 characters, minus the 12 of
        // =?UTF-8?B? and ?=, leaves 63 for base64, which means 60 characters or 45 bytes. So this
        // subject must be split over several words.
        QTest::newRow("long") << longSubject << longSubject << QStringLiteral("corpo");
        // CR and LF are dropped from the subject rather than replaced, so the text meant as a Bcc
        // header stays inside the subject.
        QTest::newRow("line breaks") << QStringLiteral("Linha1\r\nBcc: x@y.example\nLinha3\r")
                                     << QStringLiteral("Linha1Bcc: x@y.exampleLinha3")
                                     << QStringLiteral("corpo");
    }

    // The peer parses with Python's email package: what it reads is what a mail program shows.
    void theServerDecodesWhatWasWritten()
    {
        QFETCH(QString, subject);
        QFETCH(QString, expectedSubject);
        QFETCH(QString, body);
        SmtpsPeer peer(SmtpsPeer::Mode::Accept, m_cert, m_key);
        QVERIFY2(peer.startError().isEmpty(), qPrintable(peer.startError()));
        const SmtpResult result = sendMail(settings(peer), mail(subject, body));
        QVERIFY2(result.ok, qPrintable(result.error));
        // The peer's record of the message may come after sendMail returns, so the count is
        // polled.
        QTRY_COMPARE(peer.events(QStringLiteral("message")).size(), 1);
        const QJsonObject m = peer.events(QStringLiteral("message")).first();
        QCOMPARE(m.value("subject").toString(), expectedSubject);
        // Even the all-ASCII subject of the line breaks row is sent as a base64 UTF-8 encoded
        // word.
        QVERIFY(m.value("raw_subject").toString().startsWith(QStringLiteral("=?UTF-8?B?")));
        // The body's LF line ends arrive as CR LF, and the line that starts with a dot arrives
        // with its single dot.
        QCOMPARE(m.value("body").toString(),
                 QString(body).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
        QCOMPARE(m.value("content_type").toString(), QStringLiteral("text/plain"));
        QCOMPARE(m.value("charset").toString(), QStringLiteral("utf-8"));
        QCOMPARE(m.value("from").toString(), QStringLiteral("sugestoes@quorvane.example"));
        QCOMPARE(m.value("to").toString(), QStringLiteral("contato@quorvane.example"));
        QCOMPARE(m.value("cc").toString(),
                 QStringLiteral("a@quorvane.example, b@quorvane.example, c@quorvane.example"));
        QCOMPARE(m.value("sender").toString(), QStringLiteral("<sugestoes@quorvane.example>"));
        // Envelope recipients come to first and then cc in order, each in angle brackets.
        QCOMPARE(m.value("recipients").toArray().toVariantList(),
                 QVariantList({"<contato@quorvane.example>", "<a@quorvane.example>", "<b@quorvane.example>",
                               "<c@quorvane.example>"}));
        const QList<QJsonObject> logins = peer.events(QStringLiteral("auth"));
        QCOMPARE(logins.size(), 1);
        QCOMPARE(logins.first().value("user").toString(), QStringLiteral("sugestoes@quorvane.example"));
        // The peer saw exactly one login, with the user and password from settings().
        QCOMPARE(logins.first().value("password").toString(), kPassword);
        // RFC 2047: no encoded word beyond 75 characters, so no header line beyond 76.
        for (const QByteArray& line : encodeSubject(subject).split('\n'))
            QVERIFY2(line.trimmed().size() <= 75, line.constData());
    }

    // The sender's name as a mail program reads it back: quoted where it holds an address or a
    // quote, encoded where it is not ASCII, never a header of its own.
    void theSenderKeepsItsName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("from");
        const QString address = QStringLiteral("sugestoes@quorvane.example");
        // With no name, the From header is the bare address.
        QTest::newRow("no name") << QString() << address;
        // A name holding @ is quoted so that it is not read as an address.
        QTest::newRow("the address as its name") << address << QStringLiteral("\"%1\" <%1>").arg(address);
        QTest::newRow("accents") << QStringLiteral("Sugestões Quorvane")
                                 << QStringLiteral("Sugestões Quorvane <%1>").arg(address);
        // Inside the quotes, each double quote and each backslash gets a backslash before it.
        QTest::newRow("quotes") << QStringLiteral("Loja \"Boa\" \\ Cia")
                                << QStringLiteral("\"Loja \\\"Boa\\\" \\\\ Cia\" <%1>").arg(address);
        // CR LF is dropped and the rest is quoted, so no second header appears.
        QTest::newRow("line break") << QStringLiteral("Ana\r\nBcc: x@y.example")
                                    << QStringLiteral("\"AnaBcc: x@y.example\" <%1>").arg(address);
    }
    void theSenderKeepsItsName()
    {
        QFETCH(QString, name);
        QFETCH(QString, from);
        SmtpsPeer peer(SmtpsPeer::Mode::Accept, m_cert, m_key);
        QVERIFY2(peer.startError().isEmpty(), qPrintable(peer.startError()));
        MailMessage m = mail(QStringLiteral("assunto"), QStringLiteral("corpo"));
        m.fromName = name;
        const SmtpResult result = sendMail(settings(peer), m);
        QVERIFY2(result.ok, qPrintable(result.error));
        QTRY_COMPARE(peer.events(QStringLiteral("message")).size(), 1);
        QCOMPARE(peer.events(QStringLiteral("message")).first().value("from").toString(), from);
    }

    void nothingGoesToAServerItCannotTrust_data()
    {
        // The mode goes through the data table as an int and is cast back to SmtpsPeer::Mode where
        // it is used.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("withCaFile");
        QTest::newRow("unknown authority") << int(SmtpsPeer::Mode::Accept) << "127.0.0.1" << false;
        QTest::newRow("certificate of another name") << int(SmtpsPeer::Mode::Accept) << "127.0.0.2" << true;
        QTest::newRow("plain text") << int(SmtpsPeer::Mode::PlainText) << "127.0.0.1" << true;
    }

    void nothingGoesToAServerItCannotTrust()
    {
        QFETCH(int, mode);
        QFETCH(QString, host);
        QFETCH(bool, withCaFile);
        SmtpsPeer peer(SmtpsPeer::Mode(mode), m_cert, m_key, host);
        QVERIFY2(peer.startError().isEmpty(), qPrintable(peer.startError()));
        SmtpSettings s = settings(peer, host);
        if (!withCaFile)
            s.caFile.clear();
        const SmtpResult result = sendMail(s, mail(QStringLiteral("assunto"), QStringLiteral("corpo")));
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        // The error text must never carry the password.
        QVERIFY2(!result.error.contains(kPassword), qPrintable(result.error));
        // A plain-text server sees the TLS greeting as a line of noise, and nothing else.
        QTest::qWait(200);
        // The pause gives late events time to arrive, so empty lists mean that nothing came.
        QCOMPARE(peer.events(QStringLiteral("auth")).size(), 0);
        QCOMPARE(peer.events(QStringLiteral("message")).size(), 0);
        // No EHLO appears in clear text, so the client spoke TLS from its first byte and stopped
        // when TLS failed.
        for (const QJsonObject& command : peer.events(QStringLiteral("command")))
            QVERIFY(!command.value("line").toString().contains(QStringLiteral("EHLO")));
    }

    // An address from the settings that would add a command or a header is not used at all.
    void anAddressThatWouldChangeTheCommandsIsRefused()
    {
        SmtpsPeer peer(SmtpsPeer::Mode::Accept, m_cert, m_key);
        QVERIFY2(peer.startError().isEmpty(), qPrintable(peer.startError()));
        MailMessage m = mail(QStringLiteral("assunto"), QStringLiteral("corpo"));
        // The extra cc closes the address and adds a RCPT TO line of its own.
        m.cc << QStringLiteral("d@quorvane.example>\r\nRCPT TO:<intruso@outro.example");
        const SmtpResult result = sendMail(settings(peer), m);
        QVERIFY(!result.ok);
        // The error names the refused address.
        QVERIFY2(result.error.contains(QStringLiteral("intruso@outro.example")), qPrintable(result.error));
        QTest::qWait(200);
        // The peer recorded no event at all, so the address was refused before anything reached
        // it.
        QCOMPARE(peer.events(), QList<QJsonObject>());
    }

    void aSilentServerEndsAtTheDeadline()
    {
        SmtpsPeer peer(SmtpsPeer::Mode::Silent, m_cert, m_key);
        QVERIFY2(peer.startError().isEmpty(), qPrintable(peer.startError()));
        SmtpSettings s = settings(peer);
        // Shorter than the 10-second default so the test stays quick.
        s.deadlineMs = 1500;
        QElapsedTimer elapsed;
        elapsed.start();
        const SmtpResult result = sendMail(s, mail(QStringLiteral("assunto"), QStringLiteral("corpo")));
        QVERIFY(!result.ok);
        // The window from 1400 to 4000 ms allows for timer slack around the 1500 ms deadline and
        // still tells it apart from the 10-second default.
        QVERIFY2(elapsed.elapsed() >= 1400 && elapsed.elapsed() < 4000,
                 qPrintable(QString::number(elapsed.elapsed())));
        QVERIFY2(result.error.contains(QStringLiteral("Timeout"), Qt::CaseInsensitive),
                 qPrintable(result.error));
    }

    // What the program's end does to a send still running.
    void aCancelledSendEndsAtOnce()
    {
        SmtpsPeer peer(SmtpsPeer::Mode::Silent, m_cert, m_key);
        QVERIFY2(peer.startError().isEmpty(), qPrintable(peer.startError()));
        // start returns at once with the send still running; its result comes only through
        // finished.
        SmtpSend* send =
            SmtpSend::start(settings(peer), mail(QStringLiteral("assunto"), QStringLiteral("corpo")));
        QSignalSpy finished(send, &SmtpSend::finished);
        // The pause lets the send get under way against the silent peer before it is cancelled.
        QTest::qWait(300);
        QElapsedTimer elapsed;
        elapsed.start();
        send->cancel();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 3000);
        // The send ended far below the 10-second deadline, so cancel ended it, not the timeout.
        QVERIFY(elapsed.elapsed() < 3000);
        // The signal's first argument is the SmtpResult, and it must report failure.
        QVERIFY(!finished.first().first().value<SmtpResult>().ok);
    }
};

QTEST_MAIN(TestSmtpClient)
#include "tst_smtpclient.moc"
