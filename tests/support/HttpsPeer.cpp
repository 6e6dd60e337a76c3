/*
 * Runs a local HTTPS server with a freshly written self-signed certificate. Tests register an
 * answer per path with serve, mark paths with hang so their requests block until shutdown, and
 * read per-path request counts. The request callback runs on the server's workers, so every shared
 * map is guarded by m_mutex. m_closing alone releases hanging requests.
 */
#include "HttpsPeer.h"

#include "SelfSignedCertificate.h"

#include <QMutexLocker>
#include <chrono>
#include <thread>

HttpsPeer::HttpsPeer() = default;

HttpsPeer::~HttpsPeer()
{
    // Set before stop so that any blocked request leaves its wait loop and the server can finish.
    m_closing = true; // lets the hanging requests go, so the server's workers can stop
    m_server.stop();
}

bool HttpsPeer::start(QString* error)
{
    const QString key = m_dir.filePath(QStringLiteral("key.pem"));
    // Writes the certificate and key into the peer's folder; on failure the error is reported and
    // the server is not started.
    if (!ifoodsim::writeSelfSignedCertificate(caFile(), key, error))
        return false;
    // Port 0 lets the system pick a free port, which url reads back afterwards.
    return m_server.start(
        QStringLiteral("127.0.0.1"), 0, caFile(), key,
        [this](ifoodsim::RecordedRequest& request) {
            bool hangs = false;
            ifoodsim::SimAnswer answer;
            // A path with no registered answer gets a 404.
            answer.status = 404;
            {
                QMutexLocker lock(&m_mutex);
                // The count is raised before the answer is looked up, so even requests that hang
                // are counted.
                ++m_requests[request.path];
                hangs = m_hanging.contains(request.path);
                answer = m_answers.value(request.path, answer);
            }
            // Polls outside the lock every 20 ms, so tests can keep calling serve and requests
            // while a request hangs.
            while (hangs && !m_closing)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return answer;
        },
        error);
}

void HttpsPeer::serve(const QString& path, const ifoodsim::SimAnswer& answer)
{
    QMutexLocker lock(&m_mutex);
    m_answers.insert(path, answer);
}

void HttpsPeer::serve(const QString& path, const QByteArray& body)
{
    ifoodsim::SimAnswer answer;
    answer.body = body;
    // The body is served as a zip file.
    answer.contentType = "application/zip";
    serve(path, answer);
}

void HttpsPeer::hang(const QString& path)
{
    QMutexLocker lock(&m_mutex);
    m_hanging.append(path);
}

QString HttpsPeer::url(const QString& path) const
{
    return QStringLiteral("https://localhost:%1%2").arg(m_server.port()).arg(path);
}

QString HttpsPeer::caFile() const
{
    return m_dir.filePath(QStringLiteral("ca.pem"));
}

int HttpsPeer::requests(const QString& path) const
{
    QMutexLocker lock(&m_mutex);
    // A path never requested gives zero.
    return m_requests.value(path);
}
