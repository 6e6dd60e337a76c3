#pragma once

#include "HttpFrontEnd.h"

#include <QHash>
#include <QMutex>
#include <QString>
#include <QTemporaryDir>
#include <atomic>

// An HTTPS server on 127.0.0.1 with a certificate made for it, serving fixed answers by path.
// Clients reach it as https://localhost:<port> and trust it through caFile().
class HttpsPeer
{
public:
    HttpsPeer();
    ~HttpsPeer();
    HttpsPeer(const HttpsPeer&) = delete;
    HttpsPeer& operator=(const HttpsPeer&) = delete;

    bool start(QString* error = nullptr);
    // Answers GET `path` with `answer` (200 and a body by default).
    void serve(const QString& path, const ifoodsim::SimAnswer& answer);
    void serve(const QString& path, const QByteArray& body);
    // Requests for `path` are taken and never answered, until the peer goes away.
    void hang(const QString& path);

    QString url(const QString& path) const;
    QString caFile() const;
    int requests(const QString& path) const;

private:
    QTemporaryDir m_dir;
    ifoodsim::HttpFrontEnd m_server;
    mutable QMutex m_mutex;
    QHash<QString, ifoodsim::SimAnswer> m_answers;
    QHash<QString, int> m_requests;
    QStringList m_hanging;
    std::atomic<bool> m_closing{false};
};
