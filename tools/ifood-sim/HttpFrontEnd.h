#pragma once

#include "SimulatorTypes.h"

#include <functional>
#include <memory>

namespace ifoodsim {

struct SimAnswer
{
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json; charset=utf-8";
    HeaderList headers;
    int trickleMs = 0;          // > 0: the body goes out one byte at a time, this far apart
    qint64 fillerBytes = 0;     // > 0: instead of the body, this many filler bytes, made as they go out
    bool fillerDeclared = true; // the filler with a Content-Length; false: chunked
};

// The HTTP(S) listener: turns each request into a RecordedRequest, asks the handler for the
// answer (on the listener's worker thread) and writes it back.
class HttpFrontEnd
{
public:
    using Handler = std::function<SimAnswer(RecordedRequest&)>;

    HttpFrontEnd();
    ~HttpFrontEnd();
    HttpFrontEnd(const HttpFrontEnd&) = delete;
    HttpFrontEnd& operator=(const HttpFrontEnd&) = delete;

    // HTTPS when both certificate and key files are given. Port 0 picks a free one.
    bool start(const QString& host, quint16 port, const QString& certFile, const QString& keyFile,
               Handler handler, QString* error);
    void stop();
    bool isRunning() const;
    quint16 port() const;
    bool isTls() const;
    // Body bytes handed to the network by trickled and filler answers since the start.
    qint64 streamedBytes() const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Splits an application/x-www-form-urlencoded body, keeping the fields in the order sent.
QList<QPair<QString, QString>> parseFormBody(const QByteArray& body);

} // namespace ifoodsim
