/*
 * Runs the SMTP script as a child python3 process and learns its port from the first output line.
 * Each later line is read as a JSON event.
 */
#include "SmtpsPeer.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonDocument>

SmtpsPeer::SmtpsPeer(Mode mode, const QString& certFile, const QString& keyFile, const QString& host)
{
    static const char* const modes[] = {"accept", "refuse-login", "silent", "plain"};
    // The build copies the script beside the test programs.
    const QString script =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("smtps_peer.py"));
    // Only standard output is read here; the script's errors go to the test's own stderr.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    {script, QString::fromLatin1(modes[int(mode)]), host, certFile, keyFile});
    if (!m_process.waitForStarted(10000)) {
        m_error = m_process.errorString();
        return;
    }
    // Waits until a whole line is available, or until a 10-second wait passes with no output.
    while (!m_process.canReadLine() && m_process.waitForReadyRead(10000)) {
    }
    const QByteArray first = m_process.readLine().trimmed();
    if (!first.startsWith("PORT "))
        m_error = QStringLiteral("the SMTP peer did not start: \"%1\"").arg(QString::fromUtf8(first));
    else
        m_port = first.mid(5).toInt();
}

SmtpsPeer::~SmtpsPeer()
{
    m_process.kill();
    m_process.waitForFinished(5000);
}

QList<QJsonObject> SmtpsPeer::events()
{
    // A trailing partial line stays in m_pending for the next call. Each call returns all events
    // seen so far, and a line that is not JSON gives an empty object.
    m_pending += m_process.readAllStandardOutput();
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        m_events << QJsonDocument::fromJson(m_pending.left(end)).object();
        m_pending.remove(0, end + 1);
    }
    return m_events;
}

QList<QJsonObject> SmtpsPeer::events(const QString& kind)
{
    QList<QJsonObject> chosen;
    for (const QJsonObject& e : events())
        if (e.value(QStringLiteral("event")).toString() == kind)
            chosen << e;
    return chosen;
}
