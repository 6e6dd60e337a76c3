#pragma once

#include <QByteArray>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <atomic>
#include <functional>

struct DownloadLimits
{
    int deadlineMs = 60 * 1000;    // the whole transfer, connection and handshake included
    int idleTimeoutMs = 30 * 1000; // without a byte arriving
    qint64 maxBytes = qint64(100) * 1024 * 1024;
};

struct DownloadResult
{
    enum class Outcome { Done, Refused, Failed, TimedOut, TooLarge, Cancelled };

    Outcome outcome = Outcome::Failed;
    int httpStatus = 0; // 0 when no HTTP answer came
    qint64 bytes = 0;
    QByteArray sha256; // of the bytes written, lower-case hex; only when Done
    QString message;   // why it failed, for the log; never holds the body

    bool ok() const { return outcome == Outcome::Done; }
};

// Fetches `url` into `file` (created or emptied) over HTTPS only, with the TLS settings `tls`;
// a redirect may lead only to https again. Bytes are hashed as they are written, so the caller
// can check the file before trusting it. On any failure the file is removed.
//
// Blocks the calling thread in a local event loop until the end: meant for a worker thread.
// `cancel` is looked at every 100 ms; `progress` (bytes so far, total or -1) runs on the calling
// thread.
DownloadResult downloadToFile(const QUrl& url, const QSslConfiguration& tls, const QString& file,
                              const DownloadLimits& limits, const std::atomic<bool>* cancel = nullptr,
                              const std::function<void(qint64, qint64)>& progress = {});

// The SHA-256 of a file in lower-case hex; empty when it cannot be read or `cancel` was raised.
QByteArray fileSha256(const QString& file, const std::atomic<bool>* cancel = nullptr);
