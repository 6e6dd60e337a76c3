/*
 * Runs an HTTP or HTTPS listener on a background thread with a pool of workers, and routes every
 * GET, POST, PUT, PATCH and DELETE, whatever the path, through one route: the request becomes a
 * RecordedRequest, the caller's handler returns a SimAnswer, and the answer is written back. The
 * answer goes out whole, trickled one byte per interval, or as generated filler bytes, with or
 * without a Content-Length. start builds and binds the server, then waits for the accept loop.
 * stop raises a stopping flag that the trickle and filler callbacks poll, so held connections give
 * up before the listener thread is joined.
 */
#include "HttpFrontEnd.h"

#include <QUrl>
#include <atomic>
#include <chrono>
#include <httplib.h>
#include <openssl/ssl.h>
#include <thread>

namespace ifoodsim {

// State shared by the owner, the listener thread and the worker callbacks. listenEnded, stopping
// and streamed are atomic because other threads write or read them while the owner thread also
// uses them.
struct HttpFrontEnd::Private
{
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    std::atomic<bool> listenEnded{false};
    std::atomic<bool> stopping{false};
    std::atomic<qint64> streamed{0};
    quint16 port = 0;
    bool tls = false;
};

namespace {

constexpr int kWorkerThreads = 24; // requests left hanging hold a worker each

// The query is the raw text after the first '?' of the target, so "/a?x=1&y=2" gives "x=1&y=2",
// and no '?' leaves it empty. Form fields are parsed only when Content-Type begins with the
// urlencoded type, so a trailing "; charset=utf-8" still matches. For TLS requests, the SNI name
// is stored only if the client sent one.
RecordedRequest toRecord(const httplib::Request& req)
{
    RecordedRequest r;
    r.method = QByteArray::fromStdString(req.method);
    r.path = QString::fromStdString(req.path);
    const auto q = req.target.find('?');
    if (q != std::string::npos)
        r.query = QString::fromStdString(req.target.substr(q + 1));
    for (const auto& [name, value] : req.headers)
        r.headers.append({QByteArray::fromStdString(name), QByteArray::fromStdString(value)});
    r.body = QByteArray::fromStdString(req.body);
    if (req.get_header_value("Content-Type").find("application/x-www-form-urlencoded") == 0)
        r.form = parseFormBody(r.body);
    if (req.ssl) {
        if (const char* sni = SSL_get_servername(req.ssl, TLSEXT_NAMETYPE_host_name))
            r.tlsServerName = QString::fromUtf8(sni);
        r.tlsVersion = QString::fromLatin1(SSL_get_version(req.ssl));
    }
    r.receivedAtUtc = QDateTime::currentDateTimeUtc();
    return r;
}

// Waits `ms` in small steps; false when the server is stopping meanwhile.
bool waitUnlessStopping(int ms, const std::atomic<bool>& stopping)
{
    // Sleeps in steps of at most 10 ms, so a stop is seen within about 10 ms; with ms = 3 each
    // step is 3 ms. With ms <= 0 no step runs and only the flag decides.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        if (stopping)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 10)));
    }
    return !stopping;
}

} // namespace

// Empty parts are skipped, so "a=1&&b=2" gives two fields. Only the first '=' splits, and a part
// without '=' gets an empty value. '+' becomes a space before percent-decoding, so "a=1+2&b%3D=c"
// gives ("a", "1 2") and ("b=", "c"). Repeated names stay as separate entries.
QList<QPair<QString, QString>> parseFormBody(const QByteArray& body)
{
    QList<QPair<QString, QString>> fields;
    for (const QByteArray& part : body.split('&')) {
        if (part.isEmpty())
            continue;
        const int eq = part.indexOf('=');
        auto decode = [](QByteArray s) { return QUrl::fromPercentEncoding(s.replace('+', ' ')); };
        if (eq < 0)
            fields.append({decode(part), QString()});
        else
            fields.append({decode(part.left(eq)), decode(part.mid(eq + 1))});
    }
    return fields;
}

HttpFrontEnd::HttpFrontEnd() : d(std::make_unique<Private>()) {}

// Stopping here joins the listener thread before Private, which the callbacks point into, is
// freed.
HttpFrontEnd::~HttpFrontEnd()
{
    stop();
}

bool HttpFrontEnd::start(const QString& host, quint16 port, const QString& certFile, const QString& keyFile,
                         Handler handler, QString* error)
{
    auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    // A non-null server means a previous start succeeded and stop has not run since.
    if (d->server)
        return fail(QStringLiteral("already running"));
    // TLS needs both files; with only one given, the server quietly uses plain HTTP.
    d->tls = !certFile.isEmpty() && !keyFile.isEmpty();
    if (d->tls) {
        d->server = std::make_unique<httplib::SSLServer>(certFile.toLocal8Bit().constData(),
                                                         keyFile.toLocal8Bit().constData());
    } else {
        d->server = std::make_unique<httplib::Server>();
    }
    if (!d->server->is_valid()) {
        d->server.reset();
        return fail(QStringLiteral("cannot load the TLS certificate or key"));
    }
    d->server->new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
    // Short keep-alive waits so that stop() returns promptly.
    d->server->set_keep_alive_timeout(1);
    // Small answers go out at once instead of waiting on the client's delayed acknowledgement.
    d->server->set_tcp_nodelay(true);
    // The route lambdas capture this raw pointer; stop joins the listener thread before it resets
    // the server, and Private outlives the server.
    Private* p = d.get();
    // A filler answer takes precedence over a trickled one, and a trickled one over a plain body.
    // An empty body with neither sets no content.
    auto route = [handler, p](const httplib::Request& req, httplib::Response& res) {
        RecordedRequest record = toRecord(req);
        const SimAnswer answer = handler(record);
        res.status = answer.status;
        for (const auto& [name, value] : answer.headers)
            res.set_header(name.toStdString(), value.toStdString());
        const std::string type = answer.contentType.toStdString();
        if (answer.fillerBytes > 0) {
            const size_t total = size_t(answer.fillerBytes);
            // Every call writes up to one 64 KiB block of 'x'; for total = 150000 the offsets 0,
            // 65536 and 131072 write 65536, 65536 and 18928 bytes. sink.done is called after the
            // last block only when the sink provides it.
            auto filler = [p, total](size_t offset, httplib::DataSink& sink) {
                static const std::string block(64 * 1024, 'x');
                if (p->stopping)
                    return false;
                const size_t n = std::min(block.size(), total - offset);
                if (!sink.write(block.data(), n))
                    return false;
                // This counter is never reset, not even by stop or start.
                p->streamed += qint64(n);
                if (offset + n >= total && sink.done)
                    sink.done();
                return true;
            };
            // Declared: the library sends Content-Length = total and asks for each offset.
            // Otherwise the same generator feeds a chunked body.
            if (answer.fillerDeclared)
                res.set_content_provider(total, type,
                                         [filler](size_t offset, size_t, httplib::DataSink& sink) {
                                             return filler(offset, sink);
                                         });
            else
                res.set_chunked_content_provider(type, filler);
        } else if (answer.trickleMs > 0 && !answer.body.isEmpty()) {
            // The body is copied into the lambda, so it stays alive until the last byte has gone
            // out.
            const std::string body = answer.body.toStdString();
            const int ms = answer.trickleMs;
            res.set_content_provider(
                body.size(), type, [p, body, ms](size_t offset, size_t, httplib::DataSink& sink) {
                    // Each call waits ms and then sends one byte, so a 200-byte body at 50 ms
                    // takes about 10 s. A stop or a failed write ends the answer early.
                    if (!waitUnlessStopping(ms, p->stopping) || !sink.write(body.data() + offset, 1))
                        return false;
                    ++p->streamed;
                    return true;
                });
        } else if (!answer.body.isEmpty()) {
            res.set_content(answer.body.toStdString(), type);
        }
    };
    // The ".*" pattern matches every path, which leaves routing by path to the handler.
    d->server->Get(".*", route);
    d->server->Post(".*", route);
    d->server->Put(".*", route);
    d->server->Patch(".*", route);
    d->server->Delete(".*", route);

    const std::string h = host.toStdString();
    // Port 0 lets the library choose and return a free port. Otherwise the bind result becomes
    // either the asked port or -1, so bound <= 0 means failure.
    int bound = port == 0 ? d->server->bind_to_any_port(h) : (d->server->bind_to_port(h, port) ? port : -1);
    if (bound <= 0) {
        d->server.reset();
        return fail(QStringLiteral("cannot listen on %1:%2").arg(host).arg(port));
    }
    d->port = quint16(bound);
    // Cleared before the thread starts, so a value left over from an earlier run cannot end the
    // wait below at once.
    d->listenEnded = false;
    d->thread = std::thread([this] {
        d->server->listen_after_bind();
        d->listenEnded = true;
    });
    // stop() only acts on a running server, so wait until the accept loop is up.
    while (!d->server->is_running() && !d->listenEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void HttpFrontEnd::stop()
{
    // With no server, stop does nothing, so the destructor may safely follow an explicit stop.
    if (!d->server)
        return;
    d->stopping = true; // trickled and filler answers give up
    // Ends the accept loop, which lets listen_after_bind return on the listener thread.
    d->server->stop();
    if (d->thread.joinable())
        d->thread.join();
    d->server.reset();
    d->port = 0;
    // Cleared only after the server is gone, so the callbacks of a later start do not see a stale
    // stop.
    d->stopping = false;
}

bool HttpFrontEnd::isRunning() const
{
    return d->server && d->server->is_running();
}

quint16 HttpFrontEnd::port() const
{
    return d->port;
}

bool HttpFrontEnd::isTls() const
{
    return d->tls;
}

qint64 HttpFrontEnd::streamedBytes() const
{
    return d->streamed;
}

} // namespace ifoodsim
