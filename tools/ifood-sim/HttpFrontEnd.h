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

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Splits an application/x-www-form-urlencoded body, keeping the fields in the order sent.
QList<QPair<QString, QString>> parseFormBody(const QByteArray& body);

} // namespace ifoodsim
