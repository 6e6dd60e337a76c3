/*
 * Sends one MailMessage over SMTPS with libcurl. sendMail checks the settings and addresses, then
 * builds an easy handle whose options hold it to the named host with verified TLS. It feeds the
 * composed mail through readUpload and returns the outcome as an SmtpResult. Cancelling works
 * through an atomic flag that libcurl polls via checkCancel. SmtpSend runs sendMail on the global
 * thread pool and posts the result back to its own thread, where it emits finished() and deletes
 * itself.
 */
#include "platform/mail/SmtpClient.h"

#include <QCoreApplication>
#include <QFile>
#include <QThreadPool>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <curl/curl.h>
#include <mutex>

namespace {
struct Upload
{
    // data holds the whole composed mail. sent counts what libcurl has already taken, so each call
    // resumes where the last one stopped.
    QByteArray data;
    qsizetype sent = 0;
};

size_t readUpload(char* buffer, size_t size, size_t count, void* userdata)
{
    auto* upload = static_cast<Upload*>(userdata);
    // libcurl asks for at most size times count bytes. Once everything is sent, n is 0, which ends
    // the upload.
    const size_t n = std::min(size * count, size_t(upload->data.size() - upload->sent));
    memcpy(buffer, upload->data.constData() + upload->sent, n);
    upload->sent += qsizetype(n);
    return n;
}

int checkCancel(void* userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* cancel = static_cast<const std::atomic_bool*>(userdata);
    // A nonzero return makes libcurl abort the transfer. With no flag given it never aborts.
    return cancel && cancel->load() ? 1 : 0;
}

// Lets one unique_ptr deleter type free both the easy handle and the recipient list.
struct CurlDeleter
{
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// The system's authorities with the extra ones after them: setting CURLOPT_CAINFO alone would
// replace the system's.
bool authoritiesWith(CURL* curl, const QString& caFile, QByteArray& bundle, QString& error)
{
    QFile extra(caFile);
    if (!extra.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read the certificate authorities in %1: %2")
                    .arg(caFile, extra.errorString());
        return false;
    }
    char* systemBundle = nullptr;
    // This asks libcurl for the path of its default bundle, which may be null.
    curl_easy_getinfo(curl, CURLINFO_CAINFO, &systemBundle);
    // When the system bundle cannot be read, only the extra authorities are used. The added
    // newline keeps its last certificate apart from the first extra one.
    if (QFile system(QString::fromLocal8Bit(systemBundle)); systemBundle && system.open(QIODevice::ReadOnly))
        bundle = system.readAll() + "\n";
    bundle += extra.readAll();
    return true;
}

QString errorText(CURLcode code, const char* detail, const QString& password)
{
    QString text = QString::fromUtf8(curl_easy_strerror(code));
    if (detail && *detail)
        text += QStringLiteral(": ") + QString::fromUtf8(detail).trimmed();
    // Every occurrence of the password in the text is masked before it reaches SmtpResult::error.
    if (!password.isEmpty())
        text.replace(password, QStringLiteral("***"));
    return text;
}

QString refusedAddress(const MailMessage& message)
{
    // The sender is checked along with every recipient, and the first refused address is the one
    // named in the error.
    for (const QString& address : QStringList{message.from} + message.to + message.cc)
        if (!isPlainMailAddress(address))
            return address;
    return {};
}
} // namespace

SmtpResult sendMail(const SmtpSettings& settings, const MailMessage& message, const std::atomic_bool* cancel)
{
    static std::once_flag initialised;
    // curl_global_init must run once per process, whichever thread sends first.
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    QUrl url;
    url.setScheme(QStringLiteral("smtps"));
    // StrictMode leaves the URL invalid when the host has characters not allowed in one, which the
    // check below then refuses.
    url.setHost(settings.host, QUrl::StrictMode);
    url.setPort(settings.port);
    if (settings.host.isEmpty() || !url.isValid() || settings.port < 1 || settings.port > 65535)
        return {false, QStringLiteral("invalid mail server %1:%2").arg(settings.host).arg(settings.port)};
    if (message.to.isEmpty())
        return {false, QStringLiteral("the mail has no recipient")};
    if (const QString address = refusedAddress(message); !address.isNull())
        return {false, QStringLiteral("invalid mail address \"%1\"").arg(address)};

    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return {false, QStringLiteral("cannot start libcurl")};
    CURL* c = curl.get();
    if (!settings.caFile.isEmpty()) {
        QByteArray authorities;
        QString error;
        if (!authoritiesWith(c, settings.caFile, authorities, error))
            return {false, error};
        // CURL_BLOB_COPY makes libcurl copy the bytes, so the local bundle may go out of scope
        // after setopt.
        curl_blob blob{authorities.data(), size_t(authorities.size()), CURL_BLOB_COPY};
        curl_easy_setopt(c, CURLOPT_CAINFO_BLOB, &blob);
    }

    const QByteArray urlText = url.toString(QUrl::FullyEncoded).toUtf8();
    const QByteArray user = settings.user.toUtf8(), password = settings.password.toUtf8();
    const QByteArray from = message.from.toUtf8();
    std::unique_ptr<curl_slist, CurlDeleter> recipients;
    // To and Cc both become envelope recipients; the header only lists them.
    for (const QString& address : message.to + message.cc)
        recipients.reset(curl_slist_append(recipients.release(), address.toUtf8().constData()));
    // The mail is composed once, dated now in UTC.
    Upload upload{composeMail(message, QDateTime::currentDateTimeUtc())};
    // libcurl writes its detailed error text here. The buffer must be CURL_ERROR_SIZE bytes and
    // must outlive curl_easy_perform.
    char detail[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(c, CURLOPT_URL, urlText.constData());
    // No protocol but smtps is accepted, TLS is required, and TLS 1.2 is the lowest version
    // allowed.
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtps");
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // A proxy from the environment would take the mail to a host the settings do not name.
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    // This keeps libcurl from using signals for its time-outs, which matters because the call runs
    // on worker threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // The same value serves both options, so the connection and the whole send share one deadline.
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(settings.deadlineMs));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(settings.deadlineMs));
    // The progress callback runs only with NOPROGRESS set to 0. It receives cancel, which may be
    // null.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, checkCancel);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, cancel);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
    // Without a user name the client does not log in.
    if (!user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    }
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    // The exact size lets libcurl know when the upload is complete.
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(upload.data.size()));

    const CURLcode code = curl_easy_perform(c);
    if (code != CURLE_OK)
        return {false, errorText(code, detail, settings.password)};
    return {true, {}};
}

SmtpSend::SmtpSend()
    : QObject(QCoreApplication::instance()), m_cancel(std::make_shared<std::atomic_bool>(false))
{
    // aboutToQuit raises the flag, so a send in progress aborts at libcurl's next progress call.
    // The application is the parent, so the object also goes with it.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &SmtpSend::cancel);
}

SmtpSend* SmtpSend::start(const SmtpSettings& settings, const MailMessage& message)
{
    auto* send = new SmtpSend;
    // The object outlives the worker: it goes only after finished(), or with the application,
    // whose end waits for the worker first.
    QThreadPool::globalInstance()->start([send, settings, message, cancel = send->m_cancel] {
        const SmtpResult result = sendMail(settings, message, cancel.get());
        // With send as its context, the lambda is queued to send's thread, where finished() is
        // emitted and the object is then deleted.
        QMetaObject::invokeMethod(send, [send, result] {
            emit send->finished(result);
            send->deleteLater();
        });
    });
    return send;
}
