/*
 * Downloads one https URL into a file under a byte cap, a deadline, an idle time-out and
 * cancellation, and hashes what it writes with SHA-256. downloadToFile refuses other addresses,
 * opens the file and starts the request. It then hands the reply to a Transfer, which runs a local
 * event loop and writes each chunk as it arrives. The first limit reached records a Stop and
 * aborts the reply, and downloadToFile prefers that Stop over the reply's own outcome. A file that
 * did not end as Done is removed. fileSha256 hashes an existing file in the same chunk size.
 */
#include "platform/net/HttpsDownload.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <memory>
#include <optional>

namespace {

using Outcome = DownloadResult::Outcome;

// 1 MiB serves as both the read size and the bound on the reply's read buffer.
const qint64 kChunk = 1024 * 1024;

bool raised(const std::atomic<bool>* flag)
{
    // A null flag means the download cannot be cancelled.
    return flag && flag->load();
}

QString shownUrl(const QUrl& url)
{
    // User info, query and fragment are removed, so credentials in the URL never reach a message.
    return url.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

// Why a transfer ended early, with the text the log gets.
struct Stop
{
    Outcome outcome;
    QString message;
};

// Streams the reply into `out` until it ends or a limit stops it.
class Transfer
{
public:
    Transfer(QNetworkReply& reply, QFile& out, const DownloadLimits& limits)
        : m_reply(reply), m_out(out), m_limits(limits)
    {}

    std::optional<Stop> run(const std::atomic<bool>* cancel,
                            const std::function<void(qint64, qint64)>& progress)
    {
        QEventLoop loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        QTimer poll;
        // The deadline counts the whole transfer from its start; the idle time-out is left to the
        // request.
        QObject::connect(&deadline, &QTimer::timeout, &loop, [this] {
            interrupt(Outcome::TimedOut,
                      QStringLiteral("Prazo de %1 s esgotado").arg(m_limits.deadlineMs / 1000.0));
        });
        // The flag is polled every 100 ms, because a std::atomic cannot wake the loop.
        QObject::connect(&poll, &QTimer::timeout, &loop, [this, cancel] {
            if (raised(cancel))
                interrupt(Outcome::Cancelled, QStringLiteral("Cancelado pelo usuário"));
        });
        // The announced length is checked as soon as the headers arrive, so a file announced as
        // oversized stops before any byte is written. Without a length, drain still enforces the
        // cap.
        QObject::connect(&m_reply, &QNetworkReply::metaDataChanged, &loop, [this] {
            bool known = false;
            const qint64 size = m_reply.header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
            if (known && size > m_limits.maxBytes)
                tooLarge();
        });
        QObject::connect(&m_reply, &QNetworkReply::readyRead, &loop, [this] { drain(); });
        // progress is captured by reference, which is valid because run returns before
        // downloadToFile's caller regains control.
        QObject::connect(&m_reply, &QNetworkReply::downloadProgress, &loop,
                         [&progress](qint64 done, qint64 total) {
                             if (progress)
                                 progress(done, total);
                         });
        QObject::connect(&m_reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // A reply that has already finished skips the loop, and its data is drained below.
        if (!m_reply.isFinished()) {
            deadline.start(m_limits.deadlineMs);
            poll.start(100);
            loop.exec();
        }
        if (!m_reply.isFinished())
            m_reply.abort(); // the thread is ending
        // Data still buffered after the loop is written now; after a stop, nothing more is
        // written.
        if (!m_stop)
            drain();
        return m_stop;
    }

    qint64 received() const { return m_received; }
    QByteArray sha256() const { return m_hash.result().toHex(); }

private:
    void interrupt(Outcome outcome, const QString& message)
    {
        // Only the first stop counts, and a reply that finished on its own keeps its own outcome.
        if (m_stop || m_reply.isFinished())
            return;
        m_stop = Stop{outcome, message};
        // The abort makes finished fire, which quits the loop.
        m_reply.abort();
    }
    void tooLarge()
    {
        interrupt(Outcome::TooLarge,
                  QStringLiteral("Arquivo maior que o limite de %1 bytes").arg(m_limits.maxBytes));
    }
    void drain()
    {
        while (!m_stop && m_reply.bytesAvailable() > 0) {
            const QByteArray chunk = m_reply.read(kChunk);
            // For example, with maxBytes at 10 MiB and 9.5 MiB received, a 1 MiB chunk would make
            // 10.5 MiB. It is refused whole, and none of it is written.
            if (m_received + chunk.size() > m_limits.maxBytes) {
                tooLarge();
                return;
            }
            // A short write counts as a failure, just as an error does.
            if (m_out.write(chunk) != chunk.size()) {
                interrupt(Outcome::Failed, QStringLiteral("Não foi possível gravar %1: %2")
                                               .arg(m_out.fileName(), m_out.errorString()));
                return;
            }
            // A chunk is hashed only after it is written, so the hash covers exactly the bytes in
            // the file.
            m_hash.addData(chunk);
            m_received += chunk.size();
        }
    }

    QNetworkReply& m_reply;
    QFile& m_out;
    const DownloadLimits& m_limits;
    QCryptographicHash m_hash{QCryptographicHash::Sha256};
    qint64 m_received = 0;
    std::optional<Stop> m_stop;
};

// The outcome of a reply that ended by itself.
Stop replyOutcome(const QNetworkReply& reply, int status)
{
    switch (reply.error()) {
    case QNetworkReply::NoError:
        if (status >= 200 && status < 300)
            return {Outcome::Done, QString()};
        return {Outcome::Failed, QStringLiteral("Resposta HTTP %1").arg(status)};
    // An abort from the request's idle time-out arrives as a cancellation, so it is reported as
    // TimedOut.
    case QNetworkReply::OperationCanceledError: // the idle time-out aborts this way
    case QNetworkReply::TimeoutError:
        return {Outcome::TimedOut, QStringLiteral("Sem resposta: %1").arg(reply.errorString())};
    default:
        return {Outcome::Failed, reply.errorString()};
    }
}

} // namespace

DownloadResult downloadToFile(const QUrl& url, const QSslConfiguration& tls, const QString& file,
                              const DownloadLimits& limits, const std::atomic<bool>* cancel,
                              const std::function<void(qint64, qint64)>& progress)
{
    DownloadResult result;
    // The scheme is compared without case, so HTTPS is accepted; a URL without a host is refused.
    if (url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 || url.host().isEmpty()) {
        result.outcome = Outcome::Refused;
        result.message = QStringLiteral("Endereço recusado, só https é aceito: \"%1\"").arg(shownUrl(url));
        return result;
    }
    if (raised(cancel)) {
        result.outcome = Outcome::Cancelled;
        result.message = QStringLiteral("Cancelado pelo usuário");
        return result;
    }
    QFile out(file);
    // Truncate empties any earlier file of the same name before the download starts.
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        result.message = QStringLiteral("Não foi possível gravar %1: %2").arg(file, out.errorString());
        return result;
    }

    QNetworkAccessManager network;
    // Redirects are followed, but never from https to http, and at most 5 of them.
    network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkRequest request(url);
    request.setSslConfiguration(tls);
    // The request aborts when no data arrives for this long, which replyOutcome reports as
    // TimedOut.
    request.setTransferTimeout(limits.idleTimeoutMs);
    request.setMaximumRedirectsAllowed(5);
    // The cap counts bytes as sent: nothing compressed that grows past it once unpacked.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // The reply is declared after the manager, so it is deleted first and never outlives it.
    const std::unique_ptr<QNetworkReply> reply(network.get(request));
    // Without a bound the network thread reads a flood ahead of us, all of it into memory.
    reply->setReadBufferSize(kChunk);

    Transfer transfer(*reply, out, limits);
    const std::optional<Stop> stop = transfer.run(cancel, progress);
    // This is read after run, and it is 0 when no HTTP response arrived.
    result.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const Stop end = stop ? *stop : replyOutcome(*reply, result.httpStatus);
    result.outcome = end.outcome;
    result.message =
        end.message.isEmpty() ? QString() : QStringLiteral("%1: %2").arg(shownUrl(url), end.message);
    result.bytes = transfer.received();
    // Data can still sit in QFile's buffer, and a failed flush turns a success into Failed.
    if (result.ok() && !out.flush()) {
        result.outcome = Outcome::Failed;
        result.message = QStringLiteral("Não foi possível gravar %1: %2").arg(file, out.errorString());
    }
    out.close();
    // The hash is set only on success, and any other outcome deletes the partial file.
    if (result.ok())
        result.sha256 = transfer.sha256();
    else
        out.remove();
    return result;
}

QByteArray fileSha256(const QString& file, const std::atomic<bool>* cancel)
{
    QFile in(file);
    // An unreadable file, a read error and cancelling all give an empty result.
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kChunk);
        // An empty read before atEnd means the read failed.
        if (chunk.isEmpty() || raised(cancel))
            return {};
        hash.addData(chunk);
    }
    return hash.result().toHex();
}
